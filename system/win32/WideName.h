#pragma once
// Paths of the Windows build whose name part a client chose, in UTF-8: see File::openName.
#include <cstddef>
#include <string>

namespace ZARN {

// The path in UTF-16 when its name part (the bytes from nameStart on) is valid UTF-8 beyond
// ASCII: the part before it in the ANSI code page, the name in UTF-8. False when the ANSI call
// takes the path as well (an ASCII name) or cannot be helped (invalid UTF-8).
bool widenName(const char* path, std::size_t nameStart, std::wstring& wide);

// The path in UTF-16 always: as widenName, and otherwise all of it in the ANSI code page.
// False when not even that converts.
bool widenPath(const char* path, std::size_t nameStart, std::wstring& wide);

// A name from the system in UTF-8; false when it has none (an unpaired surrogate).
bool narrowToUtf8(const wchar_t* name, std::string& utf8);

// The UTF-16 of a UTF-8 text, for the wide API; each invalid sequence becomes U+FFFD.
std::wstring widenUtf8(const char* text);
std::wstring widenUtf8(const char* text, std::size_t length);

// The UTF-8 of a text from the wide API; an unpaired surrogate becomes U+FFFD.
std::string narrowText(const wchar_t* text);
std::string narrowText(const wchar_t* text, std::size_t length);

} // namespace ZARN
