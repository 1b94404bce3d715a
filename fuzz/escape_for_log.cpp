// Log escaping: the record holds no byte below 0x20 and no 0x7F, no C1 control (neither as
// UTF-8 nor as a byte 0x80 - 0x9F outside it) and no direction control; every other byte is
// kept, and each byte of those is shown as \xHH (upper-case hex), so the input can be read
// back from it.
#include "FuzzCheck.h"

#include "core/Utf8.h"
#include "server/LogText.h"

using namespace ZARN;

namespace {

// The length of the piece at text and whether the log must escape it.
std::size_t pieceAt(const uint8_t* text, std::size_t left, bool& escaped) {
    uint32_t codePoint = 0;
    std::size_t length = utf8Sequence(reinterpret_cast<const char*>(text), left, codePoint);
    if (length == 0) {
        escaped = text[0] < 0x20 || (text[0] >= 0x7F && text[0] <= 0x9F);
        return 1;
    }
    escaped = codePoint <= 0x9F || isDirectionControl(codePoint);
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    String shown = escapeForLog(reinterpret_cast<const char*>(data), size);
    std::string text = fuzz::textOf(shown);
    FUZZ_CHECK(static_cast<std::size_t>(shown.getLength()) == text.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < size;) {
        bool escaped = false;
        std::size_t length = pieceAt(data + i, size - i, escaped);
        for (std::size_t end = i + length; i < end; ++i) {
            uint8_t c = data[i];
            if (!escaped) {
                FUZZ_CHECK(at < text.size() && static_cast<uint8_t>(text[at]) == c);
                ++at;
                continue;
            }
            FUZZ_CHECK(text.compare(at, 4, std::string{'\\', 'x', hex[c >> 4], hex[c & 0xF]}) == 0);
            at += 4;
        }
    }
    FUZZ_CHECK(at == text.size());
    // Read as a terminal or a viewer reads it, the record holds nothing that needs an escape.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        bool escaped = false;
        i += pieceAt(bytes + i, text.size() - i, escaped);
        FUZZ_CHECK(!escaped);
    }
    return 0;
}
