#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ZARN::test {

// What a window must match; a null text matches anything. Class names compare without regard
// to case, as the system compares them; captions compare exactly. The caption is the text the
// system keeps for the window (a button's label, a dialog's title).
struct WindowQuery {
    DWORD processId = 0; // 0: any process
    const char* className = nullptr;
    const char* caption = nullptr;
    bool visibleOnly = false;
};

// The top-level windows that match, in the system's Z order.
std::vector<HWND> findTopLevelWindows(const WindowQuery& query);
// The first matching top-level window, waiting up to timeoutMs for one to appear; null when
// none did.
HWND waitForTopLevelWindow(const WindowQuery& query, DWORD timeoutMs);
// Waits up to timeoutMs until no visible top-level window matches (a dialog was hidden or
// closed).
bool waitForNoTopLevelWindow(const WindowQuery& query, DWORD timeoutMs);

// Every descendant of parent that matches (the query's processId is not used), in the order
// EnumChildWindows gives them.
std::vector<HWND> findChildren(HWND parent, const WindowQuery& query);
// The first descendant of parent that matches, or null.
HWND findChild(HWND parent, const WindowQuery& query);

std::string getClassName(HWND window);
LONG getStyle(HWND window);
// A window's text through WM_GETTEXTLENGTH and WM_GETTEXT, which Wine and Windows carry
// across processes: works for edits and rich edits of another program. False when the
// window did not answer within timeoutMs.
bool getWindowText(HWND window, std::string& text, DWORD timeoutMs = 5000);
// The same, answering "" when the window did not answer.
std::string windowText(HWND window, DWORD timeoutMs = 5000);
bool setWindowText(HWND window, const std::string& text, DWORD timeoutMs = 5000);
// The same through the wide messages: the letters a Unicode window holds, whatever the ANSI code
// page; "" when the window did not answer.
std::wstring wideWindowText(HWND window, DWORD timeoutMs = 5000);
bool setWideWindowText(HWND window, const std::wstring& text, DWORD timeoutMs = 5000);

// A menu command, sent and waited for: for commands that do not open a window. False when the
// window did not handle it within timeoutMs (or hangs).
bool sendCommand(HWND window, WORD commandId, DWORD timeoutMs = 5000);
// A menu command for the window's message loop: for commands that open a (modal) window,
// whose loop would keep a sent message from returning.
bool postCommand(HWND window, WORD commandId);

// Clicks a button and waits for the click to be handled.
bool clickButton(HWND button, DWORD timeoutMs = 5000);
// Clicks a button without waiting: for a click whose handler opens a modal window.
bool postClick(HWND button);

} // namespace ZARN::test
