// The percent-decoder: it fails only for a broken escape or an encoded NUL, and then leaves its
// outputs alone; a decoded path is the target's part before "?" or "#" with every escape
// replaced by one byte (so it holds no NUL and nothing is cut); the query is the target's part
// from "?" to "#"; encoding the path again and decoding it gives the path back.
#include "FuzzCheck.h"

#include "server/RequestPath.h"

#include <cstring>

using namespace ZARN;

namespace {

int hexValue(char c) {
    const char* digits = "0123456789abcdef";
    const char* upper = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        if (c == digits[i] || c == upper[i]) {
            return i;
        }
    }
    return -1;
}

// Whether every '%' of the path part starts a valid escape of a byte other than NUL.
bool escapesAreValid(const std::string& part) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            continue;
        }
        if (i + 2 >= part.size()) {
            return false;
        }
        int high = hexValue(part[i + 1]);
        int low = hexValue(part[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        i += 2;
    }
    return true;
}

std::string encoded(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (char c : path) {
        auto b = static_cast<unsigned char>(c);
        if (c == '%' || c == '?' || c == '#' || b < 0x21 || b >= 0x7F) {
            text += '%';
            text += hex[b >> 4];
            text += hex[b & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string input = fuzz::bytesOf(data, size);
    const char* target = input.c_str();
    const std::string text(target);
    const std::size_t end = std::strcspn(target, "?#");
    const std::string part = text.substr(0, end);

    String path("unchanged");
    String query("unchanged");
    bool decoded = decodeTarget(target, path, query);
    FUZZ_CHECK(decoded == escapesAreValid(part));
    if (!decoded) {
        FUZZ_CHECK(path.equals("unchanged") == 1);
        return 0;
    }
    std::size_t escapes = 0;
    for (char c : part) {
        escapes += c == '%' ? 1 : 0;
    }
    FUZZ_CHECK(path.getContents() != nullptr);
    FUZZ_CHECK(static_cast<std::size_t>(path.getLength()) == part.size() - 2 * escapes);
    FUZZ_CHECK(std::strlen(path.getContents()) == part.size() - 2 * escapes);
    if (escapes == 0) {
        FUZZ_CHECK(path.equals(part.c_str()) == 1);
    }

    std::string q = fuzz::textOf(query);
    if (end < text.size() && text[end] == '?') {
        FUZZ_CHECK(q == text.substr(end, text.find('#', end) - end));
    } else {
        FUZZ_CHECK(q.empty());
    }

    // The decoded path, encoded again, decodes to itself.
    std::string again = encoded(path.getContents());
    String twice;
    String twiceQuery;
    FUZZ_CHECK(decodeTarget(again.c_str(), twice, twiceQuery));
    FUZZ_CHECK(twice.equals(path.getContents()) == 1);
    FUZZ_CHECK(fuzz::textOf(twiceQuery).empty());
    return 0;
}
