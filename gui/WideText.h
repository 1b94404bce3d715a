#pragma once
// The toolkit's texts are UTF-8; the windows it makes are Unicode windows. These cross between the
// two at the wide API.
#include <windows.h>

#include <cstddef>
#include <string>

namespace ZARN {

// A class, menu or resource name for a W function: an atom or integer id (MAKEINTRESOURCE) as it
// is, a text widened from UTF-8. Lives as long as the pointer it gives is used.
class WideName {
public:
    explicit WideName(const char* name);
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;

    LPCWSTR get() const { return pointer; }

private:
    std::wstring text;
    LPCWSTR pointer = nullptr;
};

// The window's text in UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string windowText(HWND window);
// Sets the window's text from UTF-8; a null text is the empty one.
BOOL setWindowText(HWND window, const char* text);

// The UTF-16 of a text that is UTF-8 where it can be: its valid UTF-8 sequences give their
// letters, and each run of bytes that are no part of one is read in the ANSI code page, as the
// A functions take it, so that bytes that were never UTF-8 (a name a client sent in Latin-1)
// show as they always have, beside the letters of a UTF-8 root on the same line.
std::wstring widenUtf8OrAnsi(const char* text, std::size_t length);

// text is whole cut short by a bounded format. When whole is UTF-8 and the cut fell within a
// letter, text ends before that letter, so that the rest still shows as its letters; otherwise
// (a text in the ANSI code page, or no cut) it stays as it is.
void dropCutLetter(char* text, const char* whole);

} // namespace ZARN
