// The tokenizer: every token is what its part of the text holds, without the quotes; outside
// quotes no delimiter is part of a token; each call moves on, so the walk ends.
#include "FuzzCheck.h"

#include "core/StringTokenizer.h"

#include <cstring>

using namespace ZARN;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the delimiters: the request line's, or up to 15 bytes of the input
    // (the tokenizer takes the first 8).
    std::string input = fuzz::bytesOf(data + 1, size - 1);
    std::string delimiters = " \t,";
    if (data[0] & 1) {
        std::size_t count = std::min<std::size_t>(data[0] >> 4, input.size());
        delimiters = input.substr(0, count).c_str();
        input.erase(0, count);
    }
    const char* text = input.c_str();
    const std::size_t length = std::strlen(text);
    const std::string used = delimiters.substr(0, StringTokenizer::maxDelimiters);
    auto isDelimiter = [&](char c) { return used.find(c) != std::string::npos; };

    StringTokenizer tokenizer(text, delimiters.c_str());
    const char* position = text;
    String token;
    for (;;) {
        const char* next = tokenizer.nextToken(token);
        if (next == nullptr) {
            break;
        }
        FUZZ_CHECK(next > position);
        FUZZ_CHECK(next >= text && next <= text + length);
        std::string got = fuzz::textOf(token);
        FUZZ_CHECK(got.find('"') == std::string::npos); // quotes are never part of a token
        std::string part(position, next);
        if (part.find('"') == std::string::npos) {
            // Without quotes a token is its part with the leading delimiters skipped, and ends
            // at a delimiter or at the end of the text.
            std::size_t start = 0;
            while (start < part.size() && isDelimiter(part[start])) {
                ++start;
            }
            FUZZ_CHECK(got == part.substr(start));
            for (char c : got) {
                FUZZ_CHECK(!isDelimiter(c));
            }
            FUZZ_CHECK(*next == '\0' || isDelimiter(*next));
        } else {
            // With quotes, the token still holds only bytes of its part.
            FUZZ_CHECK(got.size() <= part.size());
        }
        position = next;
        if (*next == '\0') {
            // At the end: the next call answers null, and every one after it leaves the
            // receiver alone.
            FUZZ_CHECK(tokenizer.nextToken(token) == nullptr);
            token = "kept";
            FUZZ_CHECK(tokenizer.nextToken(token) == nullptr);
            FUZZ_CHECK(token.equals("kept") == 1);
            break;
        }
    }
    return 0;
}
