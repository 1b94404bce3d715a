/*
 * Carries text between UTF-8 and the wide Win32 calls, and deals with bytes that are not valid
 * UTF-8. Resource names and window texts go straight through widenUtf8 and narrowText.
 * widenUtf8OrAnsi works line by line instead: it tries strict UTF-8 first and hands a line that
 * fails to appendMixed, which splits it into valid and invalid runs. Both add to one growing
 * string through appendIn, so the pieces keep their order. dropCutLetter edits its bytes in place.
 */
#include "gui/WideText.h"

#include "system/win32/WideName.h"

#include <climits>
#include <cstring>

namespace ZARN {

WideName::WideName(const char* name) {
    // An id is a small number in a pointer's place, so it must be passed on before widenUtf8 reads
    // it as an address. Null passes this test too and stays null.
    if (IS_INTRESOURCE(name)) {
        pointer = reinterpret_cast<LPCWSTR>(name);
        return;
    }
    text = widenUtf8(name);
    pointer = text.c_str();
}

std::string windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return std::string();
    }
    // The extra element is room for the NUL that GetWindowTextW writes. The reported length can
    // exceed the real one, so the count actually copied decides what is narrowed.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return narrowText(text.c_str(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

BOOL setWindowText(HWND window, const char* text) {
    return SetWindowTextW(window, widenUtf8(text != nullptr ? text : "").c_str());
}

namespace {

// Appends the line to wide in the code page; false when the code page does not take it.
bool appendIn(UINT codePage, DWORD flags, const char* line, int length, std::wstring& wide) {
    // This call only measures. Under MB_ERR_INVALID_CHARS a bad byte gives 0 here, before wide has
    // grown, so the caller can retry the line another way.
    const int needed = MultiByteToWideChar(codePage, flags, line, length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    const std::size_t start = wide.size();
    wide.resize(start + static_cast<std::size_t>(needed));
    MultiByteToWideChar(codePage, flags, line, length, wide.data() + start, needed);
    return true;
}

} // namespace

namespace {

// The length of the valid UTF-8 sequence at text (at most left bytes); 0 when none starts there.
std::size_t sequenceAt(const char* text, std::size_t left) {
    const auto lead = static_cast<unsigned char>(text[0]);
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF; these and
    // stray continuation bytes get size 0.
    const std::size_t size = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (size == 0 || size > left) {
        return 0;
    }
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), nullptr,
                               0) > 0
               ? size
               : 0;
}

// A line that is not valid UTF-8 as a whole: its valid sequences as their letters, each run of
// bytes between them in the ANSI code page.
void appendMixed(const char* line, std::size_t length, std::wstring& wide) {
    std::size_t at = 0;
    // Each pass takes a valid run, then an invalid one, so at moves on by at least one byte. For
    // 61 E9 62, "a" is added as UTF-8, E9 in the ANSI code page, then "b" as UTF-8.
    while (at < length) {
        std::size_t end = at;
        while (end < length && sequenceAt(line + end, length - end) != 0) {
            end += sequenceAt(line + end, length - end);
        }
        if (end > at) {
            appendIn(CP_UTF8, 0, line + at, static_cast<int>(end - at), wide);
        }
        at = end;
        while (end < length && sequenceAt(line + end, length - end) == 0) {
            ++end;
        }
        if (end > at) {
            appendIn(CP_ACP, 0, line + at, static_cast<int>(end - at), wide);
        }
        at = end;
    }
}

} // namespace

std::wstring widenUtf8OrAnsi(const char* text, std::size_t length) {
    std::wstring wide;
    if (text == nullptr) {
        return wide;
    }
    wide.reserve(length);
    std::size_t start = 0;
    while (start < length) {
        const void* newline = std::memchr(text + start, '\n', length - start);
        // The newline stays with its line. Its byte is never part of a longer UTF-8 sequence, so
        // splitting here cuts no letter.
        const std::size_t end =
            newline != nullptr ? static_cast<const char*>(newline) - text + 1 : length;
        std::size_t piece = end - start;
        // A line beyond INT_MAX bytes is taken in pieces of that size.
        piece = piece > INT_MAX ? INT_MAX : piece;
        const char* line = text + start;
        if (!appendIn(CP_UTF8, MB_ERR_INVALID_CHARS, line, static_cast<int>(piece), wide)) {
            appendMixed(line, piece, wide);
        }
        start += piece;
    }
    return wide;
}

namespace {

bool isUtf8(const char* text, std::size_t length) {
    return length == 0 ||
           (length <= INT_MAX && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text,
                                                     static_cast<int>(length), nullptr, 0) > 0);
}

} // namespace

void dropCutLetter(char* text, const char* whole) {
    if (text == nullptr || whole == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t wholeLength = std::strlen(whole);
    if (length >= wholeLength || !isUtf8(whole, wholeLength)) {
        return;
    }
    std::size_t start = length;
    // Steps back over continuation bytes (10xxxxxx) to reach the last letter's lead byte.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return;
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::size_t kept = start - 1;
    // With whole 6E C3 A9 cut to 6E C3, kept is 1 and size 2; 1 + 2 exceeds 2, so text ends after
    // 6E.
    if (size > 1 && kept + size > length) {
        text[kept] = '\0';
    }
}

} // namespace ZARN
