#pragma once
#include <windows.h>

namespace ZARN {

// The resolution everything in the toolkit and the program is written for: sizes given in
// pixels mean pixels at this many dots per inch.
constexpr int designDpi = 96;

// The resolution the window is shown at: GetDpiForWindow where user32 has it (Windows 10 1607
// and later, where a per-monitor aware program gets its monitor's), otherwise the screen's
// LOGPIXELSY. For a null window, the screen's.
int getWindowDpi(HWND window);
// LOGPIXELSY of the screen: the system's resolution.
int getScreenDpi();
// A size in pixels at designDpi, at dpi.
int scaleToDpi(int pixels, int dpi);

} // namespace ZARN
