#pragma once
#include <cstddef>
#include <cstdint>

namespace ZARN {

// How many of the length bytes at text, from the first, are ASCII (below 0x80).
std::size_t asciiRun(const char* text, std::size_t length);

// The length (2 to 4) of the valid UTF-8 sequence of a character beyond ASCII that starts at
// text, of which left bytes may be read, with its code point; 0, and codePoint unchanged, when
// none starts there: an ASCII byte, a continuation byte, a sequence cut short, an overlong
// form, a surrogate or a code point beyond U+10FFFF.
std::size_t utf8Sequence(const char* text, std::size_t left, uint32_t& codePoint);

// Whether the length bytes at text are valid UTF-8, each character beyond ASCII a sequence that
// utf8Sequence reads, with at least one byte above 0x7F. When cutAtEnd (the text is the start of
// a longer one), a sequence that the end cuts short counts as valid if its bytes so far could
// still begin one.
bool isUtf8BeyondAscii(const char* text, std::size_t length, bool cutAtEnd);

// Whether the character reorders the text around it when shown: the bidirectional embeddings,
// overrides and isolates (U+202A - U+202E, U+2066 - U+2069) and marks (U+061C, U+200E, U+200F).
bool isDirectionControl(uint32_t codePoint);

} // namespace ZARN
