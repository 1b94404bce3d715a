#include "core/Trace.h"

#include <cstring>

namespace ZARN {

bool mayHaveTraceViewer() {
    return true;
}

// Appends text to the viewer's edit control when one is registered and visible, first removing
// the lines above the first visible one when the text would reach the control's limit.
void writeTraceOutput(const char* text) {
    HWND control = static_cast<HWND>(GetPropA(GetDesktopWindow(), "SCROLLED_TEXT"));
    if (control == nullptr || !IsWindow(control) || !IsWindowVisible(control)) {
        return;
    }
    WPARAM length = static_cast<WPARAM>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    WPARAM limit = static_cast<WPARAM>(SendMessageA(control, EM_GETLIMITTEXT, 0, 0));
    if (length + std::strlen(text) >= limit) {
        LRESULT firstLine = SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0);
        LRESULT firstChar = SendMessageA(control, EM_LINEINDEX, static_cast<WPARAM>(firstLine), 0);
        SendMessageA(control, EM_SETSEL, 0, firstChar);
        SendMessageA(control, WM_CLEAR, 0, 0);
        length = static_cast<WPARAM>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    }
    SendMessageA(control, EM_SETSEL, length, static_cast<LPARAM>(length));
    SendMessageA(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(control, WM_SETREDRAW, 1, 0);
}

} // namespace ZARN
