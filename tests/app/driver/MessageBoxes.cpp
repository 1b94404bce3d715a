#include "MessageBoxes.h"

#include "Wait.h"
#include "WindowSearch.h"

namespace ZARN::test {

namespace {

// The class of the system's dialog boxes, message boxes among them.
const char* const dialogClass = "#32770";

} // namespace

HWND waitForMessageBox(DWORD processId, const char* caption, DWORD timeoutMs) {
    return waitForTopLevelWindow({processId, dialogClass, caption, true}, timeoutMs);
}

std::string messageBoxText(HWND box) {
    for (HWND child : findChildren(box, {0, "Static", nullptr, false})) {
        if ((getStyle(child) & SS_TYPEMASK) == SS_ICON) {
            continue;
        }
        std::string text = windowText(child);
        if (!text.empty()) {
            return text;
        }
    }
    return std::string();
}

bool dismissMessageBox(HWND box, int buttonId, DWORD timeoutMs) {
    // Posted: the box's own modal loop carries it out.
    if (!PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)))) {
        return false;
    }
    return waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs);
}

} // namespace ZARN::test
