#pragma once
// The texts of the Windows build are UTF-8; the wide API takes and gives UTF-16.
#include <cstddef>
#include <string>

namespace ZARN {

// The UTF-8 path in UTF-16; false when it is not valid UTF-8, which names no file: a path is
// never guessed at, so that no name other than the one written is ever opened.
bool widenPath(const char* path, std::wstring& wide);

// As widenPath for the part before nameStart; the name part that a client sent, when it is not
// valid UTF-8, is taken in the ANSI code page, as clients that send the system's own bytes
// have always been answered.
bool widenName(const char* path, std::size_t nameStart, std::wstring& wide);

// A name from the system in UTF-8; false when it has none (an unpaired surrogate).
bool narrowToUtf8(const wchar_t* name, std::string& utf8);

// The UTF-16 of a UTF-8 text, for the wide API; each invalid sequence becomes U+FFFD.
std::wstring widenUtf8(const char* text);
std::wstring widenUtf8(const char* text, std::size_t length);

// The UTF-8 of a text from the wide API; an unpaired surrogate becomes U+FFFD.
std::string narrowText(const wchar_t* text);
std::string narrowText(const wchar_t* text, std::size_t length);

} // namespace ZARN
