#include "core/Utf8.h"

#include <cstring>
#include <initializer_list>

namespace ZARN {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Whether the left bytes at text, fewer than their lead asks for, begin a valid sequence: some
// completion is valid. The second byte's narrower ranges (after E0, ED, F0, F4) each hold 0x80
// or 0xBF, and later bytes may be any continuation, so one of those two fillings is valid when
// any is.
bool beginsSequence(const char* text, std::size_t left) {
    for (char fill : {'\x80', '\xBF'}) {
        char whole[4] = {fill, fill, fill, fill};
        for (std::size_t i = 0; i < left && i < sizeof whole; ++i) {
            whole[i] = text[i];
        }
        uint32_t codePoint = 0;
        if (utf8Sequence(whole, sizeof whole, codePoint) > left) {
            return true;
        }
    }
    return false;
}

} // namespace

std::size_t asciiRun(const char* text, std::size_t length) {
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (uint64_t word = 0; i + sizeof word <= length; i += sizeof word) {
        std::memcpy(&word, text + i, sizeof word);
        if ((word & highBits) != 0) {
            break;
        }
    }
    while (i < length && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

std::size_t utf8Sequence(const char* text, std::size_t left, uint32_t& codePoint) {
    struct Form {
        unsigned char leadMask; // the lead's bits that belong to the code point
        uint32_t least;         // the smallest code point of this length: less is overlong
    };
    static const Form forms[] = {{0x1F, 0x80}, {0x0F, 0x800}, {0x07, 0x10000}};
    if (left == 0) {
        return 0;
    }
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead >= 0xC0 && lead < 0xE0   ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF8 ? 4
                                                       : 0;
    if (length == 0 || length > left) {
        return 0;
    }
    const Form& form = forms[length - 2];
    uint32_t value = lead & form.leadMask;
    for (std::size_t i = 1; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) {
            return 0;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < form.least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

bool isUtf8BeyondAscii(const char* text, std::size_t length, bool cutAtEnd) {
    bool beyond = false;
    std::size_t i = asciiRun(text, length);
    while (i < length) {
        beyond = true;
        uint32_t codePoint = 0;
        std::size_t sequence = utf8Sequence(text + i, length - i, codePoint);
        if (sequence == 0) {
            return cutAtEnd && length - i < 4 && beginsSequence(text + i, length - i);
        }
        i += sequence;
        i += asciiRun(text + i, length - i);
    }
    return beyond;
}

bool isDirectionControl(uint32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

} // namespace ZARN
