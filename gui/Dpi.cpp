/*
 * Finds the resolution of a window or of the screen and scales pixel sizes to it, falling back
 * from the per-window call to the screen's LOGPIXELSY and from there to designDpi.
 */
#include "gui/Dpi.h"

namespace ZARN {

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);

// Looked up once: older systems' user32 does not have the call.
GetDpiForWindowCall dpiForWindowCall() {
    static const GetDpiForWindowCall call = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC found = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
        return reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(found));
    }();
    return call;
}

} // namespace

int getScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : designDpi;
}

int getWindowDpi(HWND window) {
    if (window != nullptr) {
        if (GetDpiForWindowCall call = dpiForWindowCall()) {
            const UINT dpi = call(window);
            if (dpi != 0) {
                return static_cast<int>(dpi);
            }
        }
    }
    return getScreenDpi();
}

int scaleToDpi(int pixels, int dpi) {
    // MulDiv keeps a 64-bit product and rounds to the nearest integer: 10 pixels at 144 dpi give
    // 10 * 144 / 96 = 15.
    return MulDiv(pixels, dpi, designDpi);
}

} // namespace ZARN
