#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

// Holds a window handle and the geometry calls that need nothing but the handle.
class Window : public Object {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND getHandle() const { return hwnd; }

    virtual void getClientSize(int& width, int& height);
    virtual void getClientRect(RECT& rect);
    virtual BOOL reshape(int x, int y, int width, int height, BOOL repaint);

protected:
    HWND hwnd = nullptr;
};

// Width and height of a view.
class Dimension : public Object {
public:
    Dimension() = default;
    Dimension(int32_t width, int32_t height) : width(width), height(height) {}

    int32_t width = 0;
    int32_t height = 0;
};

// What a layout manager moves.
class Layoutable {
public:
    virtual ~Layoutable() = default;
    virtual void layout(int x, int y, int width, int height) = 0;
};

} // namespace ZARN
