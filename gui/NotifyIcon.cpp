#include "gui/NotifyIcon.h"

#include "core/Exception.h"
#include "gui/Guard.h"
#include "system/win32/WideName.h"

#include <windowsx.h>

namespace ZARN {

namespace {

constexpr UINT_PTR tickTimer = 1;

bool registerClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, NotifyIcon::windowClassName, &windowClass)) {
        return true;
    }
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = NotifyIcon::windowClassName;
    return RegisterClassExW(&windowClass) != 0;
}

} // namespace

NotifyIcon::NotifyIcon(Listener& owner) : listener(owner) {
    if (!registerClass(&NotifyIcon::windowProc)) {
        throw InvalidWindowException("Failed to register the notification icon's class", 0);
    }
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // Never shown, and out of the taskbar and Alt+Tab should anything show it.
    window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw InvalidWindowException("Failed to create the notification icon's window", 0);
    }
    // Until this is set the window's messages go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

NotifyIcon::~NotifyIcon() {
    remove();
    stopTicks();
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

NOTIFYICONDATAW NotifyIcon::iconData(UINT flags) const {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = iconId;
    data.uFlags = flags;
    data.uCallbackMessage = callbackMessage;
    data.hIcon = icon;
    tip.copy(data.szTip, tipLength);
    return data;
}

bool NotifyIcon::show(HICON picture, const std::string& text) {
    icon = picture;
    tip = widenUtf8(text.c_str()).substr(0, tipLength);
    if (shown) {
        NOTIFYICONDATAW data = iconData(NIF_ICON | NIF_TIP | NIF_SHOWTIP);
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }
    shown = add();
    return shown;
}

// Under version 4 the shell shows the standard tip only when NIF_SHOWTIP asks for it.
bool NotifyIcon::add() {
    NOTIFYICONDATAW data = iconData(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        return false;
    }
    version = 0;
    for (UINT asked : {static_cast<UINT>(NOTIFYICON_VERSION_4), UINT{NOTIFYICON_VERSION}}) {
        data.uVersion = asked;
        if (Shell_NotifyIconW(NIM_SETVERSION, &data)) {
            version = asked;
            break;
        }
    }
    return true;
}

bool NotifyIcon::setTip(const std::string& text) {
    const std::wstring wide = widenUtf8(text.c_str()).substr(0, tipLength);
    if (!shown || wide == tip) {
        return shown;
    }
    tip = wide;
    NOTIFYICONDATAW data = iconData(NIF_TIP | NIF_SHOWTIP);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void NotifyIcon::remove() {
    if (!shown) {
        return;
    }
    shown = false;
    NOTIFYICONDATAW data = iconData(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void NotifyIcon::startTicks(UINT milliseconds) {
    SetTimer(window, tickTimer, milliseconds, nullptr);
}

void NotifyIcon::stopTicks() {
    KillTimer(window, tickTimer);
}

// The window must be the foreground one while the menu is up, or the menu stays open when the
// user clicks elsewhere; the posted message lets a second click on the icon open it again.
UINT NotifyIcon::trackMenu(HMENU menu, int x, int y) {
    SetForegroundWindow(window);
    UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const BOOL chosen = TrackPopupMenuEx(
        menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
        window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
    return static_cast<UINT>(chosen);
}

LRESULT CALLBACK NotifyIcon::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<NotifyIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return callGuarded("NotifyIcon::windowProc",
                       [&]() -> LRESULT { return self->handle(message, wParam, lParam); });
}

LRESULT NotifyIcon::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == callbackMessage) {
        // What comes late for an icon taken away (the second of two clicks) is not told.
        if (shown) {
            tell(LOWORD(lParam), wParam);
        }
        return 0;
    }
    if (message == taskbarCreated && taskbarCreated != 0) {
        // The new taskbar knows nothing of the icons of the old one.
        if (shown) {
            shown = add();
        }
        return 0;
    }
    if (message == WM_TIMER && wParam == tickTimer) {
        listener.iconTick();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// From version 3 on the shell tells of a selection (NIN_SELECT, NIN_KEYSELECT) and of a menu
// (WM_CONTEXTMENU) itself, after the mouse messages; before it, only the mouse's.
void NotifyIcon::tell(UINT event, WPARAM wParam) {
    const bool mouseOnly = version == 0;
    if (event == NIN_SELECT || event == NIN_KEYSELECT || (mouseOnly && event == WM_LBUTTONUP)) {
        listener.iconSelected();
        return;
    }
    if (event != WM_CONTEXTMENU && !(mouseOnly && event == WM_RBUTTONUP)) {
        return;
    }
    POINT at = {};
    if (version >= NOTIFYICON_VERSION_4) {
        at.x = GET_X_LPARAM(wParam);
        at.y = GET_Y_LPARAM(wParam);
    } else {
        GetCursorPos(&at);
    }
    listener.iconMenuAsked(at.x, at.y);
}

} // namespace ZARN
