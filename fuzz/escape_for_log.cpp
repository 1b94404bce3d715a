// Log escaping: the record holds no byte below 0x20 and no 0x7F; every other byte is kept and
// each of those is shown as \xHH (upper-case hex), so the input can be read back from it.
#include "FuzzCheck.h"

#include "server/LogText.h"

using namespace ZARN;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    String shown = escapeForLog(reinterpret_cast<const char*>(data), size);
    std::string text = fuzz::textOf(shown);
    FUZZ_CHECK(static_cast<std::size_t>(shown.getLength()) == text.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t c = data[i];
        if (c >= 0x20 && c != 0x7F) {
            FUZZ_CHECK(at < text.size() && static_cast<uint8_t>(text[at]) == c);
            ++at;
            continue;
        }
        FUZZ_CHECK(text.compare(at, 4, std::string{'\\', 'x', hex[c >> 4], hex[c & 0xF]}) == 0);
        at += 4;
    }
    FUZZ_CHECK(at == text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(b >= 0x20 && b != 0x7F);
    }
    return 0;
}
