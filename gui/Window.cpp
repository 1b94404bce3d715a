/*
 * Reads a window's client area and moves the window through its handle, taking width and height as
 * differences of the rectangle's edges.
 */
#include "gui/Window.h"

namespace ZARN {

void Window::getClientSize(int& width, int& height) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void Window::getClientRect(RECT& rect) {
    GetClientRect(hwnd, &rect);
}

BOOL Window::reshape(int x, int y, int width, int height, BOOL repaint) {
    return MoveWindow(hwnd, x, y, width, height, repaint);
}

} // namespace ZARN
