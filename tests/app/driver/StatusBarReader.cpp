/*
 * Queries a status bar in another process through messages whose buffers lie in that process. Each
 * query allocates a RemoteMemory block, sends the message with the block's address and copies the
 * answer back. Output parameters are assigned only once every step has succeeded, so a failed call
 * leaves them as they were.
 */
#include "StatusBarReader.h"

#include "RemoteMemory.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>

namespace ZARN::test {

namespace {

// Gives up early on a hung window, and handles no incoming sent messages while waiting.
constexpr UINT sendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
// A status bar has at most 256 parts.
constexpr int maximumParts = 256;

} // namespace

bool StatusBarReader::getParts(std::vector<int>& edges) const {
    RemoteMemory memory(statusBar, maximumParts * sizeof(int));
    DWORD_PTR count = 0;
    if (!memory.isValid() ||
        !SendMessageTimeoutA(statusBar, SB_GETPARTS, maximumParts, memory.asParameter(), sendFlags,
                             timeoutMs, &count)) {
        return false;
    }
    std::vector<int> read(count);
    // The answer is the bar's own count of parts, but the block holds only maximumParts edges, so
    // a larger count is refused.
    if (count > maximumParts || !memory.read(0, read.data(), count * sizeof(int))) {
        return false;
    }
    edges = read;
    return true;
}

bool StatusBarReader::getText(int part, std::string& text) const {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(statusBar, SB_GETTEXTLENGTHA, part, 0, sendFlags, timeoutMs,
                             &answer)) {
        return false;
    }
    // The low word is the length; the high word holds the drawing flags.
    const std::size_t length = LOWORD(answer);
    RemoteMemory memory(statusBar, length + 1);
    // The control writes no terminator for an empty part: start from zeros.
    std::string buffer(length + 1, '\0');
    if (!memory.write(0, buffer.data(), buffer.size()) ||
        !SendMessageTimeoutA(statusBar, SB_GETTEXTA, part, memory.asParameter(), sendFlags,
                             timeoutMs, &answer) ||
        !memory.read(0, buffer.data(), buffer.size())) {
        return false;
    }
    // Guarantees a terminator within the buffer, so strlen stops there and cuts the string at the
    // text's real end.
    buffer.back() = '\0';
    buffer.resize(std::strlen(buffer.c_str()));
    text = buffer;
    return true;
}

std::wstring StatusBarReader::wideText(int part) const {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(statusBar, SB_GETTEXTLENGTHW, part, 0, sendFlags, timeoutMs,
                             &answer)) {
        return std::wstring();
    }
    const std::size_t length = LOWORD(answer);
    RemoteMemory memory(statusBar, (length + 1) * sizeof(wchar_t));
    std::wstring buffer(length + 1, L'\0');
    // Remote transfers count bytes, not letters: with 2-byte wchar_t, 3 letters and the terminator
    // make 8.
    const std::size_t bytes = buffer.size() * sizeof(wchar_t);
    if (!memory.write(0, buffer.data(), bytes) ||
        !SendMessageTimeoutW(statusBar, SB_GETTEXTW, part, memory.asParameter(), sendFlags,
                             timeoutMs, &answer) ||
        !memory.read(0, buffer.data(), bytes)) {
        return std::wstring();
    }
    buffer.back() = L'\0';
    buffer.resize(std::wcslen(buffer.c_str()));
    return buffer;
}

std::string StatusBarReader::text(int part) const {
    std::string result;
    return getText(part, result) ? result : std::string();
}

} // namespace ZARN::test
