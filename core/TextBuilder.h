#pragma once
#include <cstddef>
#include <cstdint>

namespace ZARN {

// Puts a text together in a buffer of the caller's, as snprintf would with "%s" and "%u": what
// does not fit is cut, and the text is always NUL-terminated. Made for the texts written for
// every request (heads, dates, log records), where a format string costs more than the text.
class TextBuilder {
public:
    // size: the buffer's bytes, at least 1 (the NUL).
    TextBuilder(char* buffer, std::size_t size)
        : start(buffer), end(buffer + size - 1), at(buffer) {
        *at = '\0';
    }

    // A null text adds nothing.
    TextBuilder& add(const char* text);
    TextBuilder& add(const char* text, std::size_t length);
    TextBuilder& add(char c);
    // Decimal, at least width digits, filled with pad on the left ('0' or ' ').
    TextBuilder& addNumber(uint64_t value, int width = 0, char pad = '0');

    // The text so far, without what was cut.
    const char* text() const { return start; }
    std::size_t length() const { return static_cast<std::size_t>(at - start); }
    // Whether something did not fit.
    bool wasCut() const { return cut; }

private:
    char* start;
    char* end; // where the NUL goes when the buffer is full
    char* at;
    bool cut = false;
};

} // namespace ZARN
