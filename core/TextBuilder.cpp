/*
 * Funnels every addition through the add that takes a length, the one place that checks room,
 * moves at and writes the NUL.
 */
#include "core/TextBuilder.h"

#include <cstring>

namespace ZARN {

TextBuilder& TextBuilder::add(const char* text) {
    return text != nullptr ? add(text, std::strlen(text)) : *this;
}

TextBuilder& TextBuilder::add(const char* text, std::size_t length) {
    // The NUL's byte is not counted: a buffer of 8 takes 7 characters.
    auto room = static_cast<std::size_t>(end - at);
    if (length > room) {
        length = room;
        cut = true;
    }
    std::memcpy(at, text, length);
    at += length;
    *at = '\0';
    return *this;
}

TextBuilder& TextBuilder::add(char c) {
    return add(&c, 1);
}

TextBuilder& TextBuilder::addNumber(uint64_t value, int width, char pad) {
    // The largest 64-bit value has 20 digits; padding stops at 24 characters, whatever the width.
    char digits[24];
    char* first = digits + sizeof digits;
    // Filled from the right, and run at least once so that 0 gives "0". Value 7 with width 2
    // becomes "07".
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (digits + sizeof digits - first < width && first > digits) {
        *--first = pad;
    }
    return add(first, static_cast<std::size_t>(digits + sizeof digits - first));
}

} // namespace ZARN
