/*
 * Finds windows by enumerating them against a WindowQuery, then reads, changes or clicks them with
 * messages. Top-level and child searches share one callback, which receives its query and result
 * list through the enumeration's LPARAM. Sent messages carry a timeout, so a program that stops
 * answering yields a failure instead of blocking the test; posted ones return at once and tell
 * only that the message was queued.
 */
#include "WindowSearch.h"

#include "Wait.h"

#include <cstring>
#include <cwchar>

namespace ZARN::test {

namespace {

// SMTO_ABORTIFHUNG returns early when the receiver appears hung; SMTO_BLOCK keeps this thread from
// handling other sent messages meanwhile.
constexpr UINT sendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;

// The text the system keeps for a window: for a window of another process GetWindowTextA
// sends no message, so a hung program cannot stall a search.
std::string caption(HWND window) {
    // Longer captions are cut to 1023 characters, so a query for a longer one cannot match.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Every condition set in the query must hold. IsWindowVisible also looks at the parents, so with
// visibleOnly a child of a hidden dialog does not match.
bool matches(HWND window, const WindowQuery& query) {
    if (query.visibleOnly && !IsWindowVisible(window)) {
        return false;
    }
    if (query.processId != 0) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != query.processId) {
            return false;
        }
    }
    if (query.className != nullptr &&
        lstrcmpiA(getClassName(window).c_str(), query.className) != 0) {
        return false;
    }
    if (query.caption != nullptr && caption(window) != query.caption) {
        return false;
    }
    return true;
}

// Carries one search through the enumeration. It lives on the caller's stack, which works because
// the enumeration ends before the caller returns.
struct Search {
    const WindowQuery* query;
    std::vector<HWND> found;
};

// On i686 the enumeration callbacks must be __stdcall functions, not lambdas. No exception
// may unwind through the system's enumeration: a failure ends it with what was found so far.
BOOL CALLBACK collect(HWND window, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    try {
        if (matches(window, *search->query)) {
            search->found.push_back(window);
        }
        // TRUE asks for the next window, whether or not this one matched.
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

} // namespace

std::vector<HWND> findTopLevelWindows(const WindowQuery& query) {
    Search search{&query, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Each poll overwrites window, so the handle returned comes from the last search, and is null if
// that one found nothing. The window may still close before the caller uses it.
HWND waitForTopLevelWindow(const WindowQuery& query, DWORD timeoutMs) {
    HWND window = nullptr;
    waitUntil(
        [&] {
            std::vector<HWND> found = findTopLevelWindows(query);
            window = found.empty() ? nullptr : found.front();
            return window != nullptr;
        },
        timeoutMs);
    return window;
}

bool waitForNoTopLevelWindow(const WindowQuery& query, DWORD timeoutMs) {
    WindowQuery visible = query;
    // Set on a copy, whatever the caller asked for: a dialog that is merely hidden counts as gone.
    visible.visibleOnly = true;
    return waitUntil([&] { return findTopLevelWindows(visible).empty(); }, timeoutMs);
}

std::vector<HWND> findChildren(HWND parent, const WindowQuery& query) {
    WindowQuery children = query;
    // 0 switches the process test off in matches, so a processId left in a query reused from a
    // top-level search has no effect.
    children.processId = 0;
    Search search{&children, {}};
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND findChild(HWND parent, const WindowQuery& query) {
    std::vector<HWND> found = findChildren(parent, query);
    return found.empty() ? nullptr : found.front();
}

std::string getClassName(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

LONG getStyle(HWND window) {
    return GetWindowLongA(window, GWL_STYLE);
}

// Asks for the length first, then for the text into a buffer of that size plus a terminator. text
// is assigned only when both messages were answered, so false leaves it unchanged.
bool getWindowText(HWND window, std::string& text, DWORD timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, sendFlags, timeoutMs, &length)) {
        return false;
    }
    // The length may be an upper bound (for texts of other code pages); WM_GETTEXT tells.
    std::string buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()), sendFlags, timeoutMs,
                             &copied)) {
        return false;
    }
    // Cuts the spare zeros: a length of 10 with only 7 characters copied ends as 7.
    buffer.resize(std::strlen(buffer.c_str()));
    text = buffer;
    return true;
}

std::string windowText(HWND window, DWORD timeoutMs) {
    std::string text;
    return getWindowText(window, text, timeoutMs) ? text : std::string();
}

bool setWindowText(HWND window, const std::string& text, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // Two things must hold: the message was answered in time, and the window's own answer says
    // that the text was set.
    return SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                               sendFlags, timeoutMs, &result) != 0 &&
           result != 0;
}

std::wstring wideWindowText(HWND window, DWORD timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, sendFlags, timeoutMs, &length)) {
        return std::wstring();
    }
    // Counted in letters, as WM_GETTEXT expects from the wide call, not in bytes.
    std::wstring buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()), sendFlags, timeoutMs,
                             &copied)) {
        return std::wstring();
    }
    buffer.resize(std::wcslen(buffer.c_str()));
    return buffer;
}

bool setWideWindowText(HWND window, const std::wstring& text, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                               sendFlags, timeoutMs, &result) != 0 &&
           result != 0;
}

bool sendCommand(HWND window, WORD commandId, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // A high word of 0 and a null LPARAM mark the command as coming from a menu. The window's
    // answer is ignored; only that it returned in time counts.
    return SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0, sendFlags,
                               timeoutMs, &result) != 0;
}

bool postCommand(HWND window, WORD commandId) {
    return PostMessageA(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0) != 0;
}

bool clickButton(HWND button, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // Returns only after the button's parent has handled the click, so a handler running a modal
    // loop would use up the timeout.
    return SendMessageTimeoutA(button, BM_CLICK, 0, 0, sendFlags, timeoutMs, &result) != 0;
}

bool postClick(HWND button) {
    return PostMessageA(button, BM_CLICK, 0, 0) != 0;
}

} // namespace ZARN::test
