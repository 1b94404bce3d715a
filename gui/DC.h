#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

class Font;
class Window;

// A device context.
class DC : public Object {
public:
    DC() = default;
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // Selects the font and answers the object it replaced (for the caller to select back);
    // a null font selects nothing and answers null.
    HGDIOBJ select(const Font* font);
    // The height of "A" in the selected font: the library's line height. 0 on failure.
    int getCharHeight() const;

    HDC getHdc() const { return hdc; }

protected:
    HDC hdc = nullptr;
};

// The client-area device context of a window, released by the destructor.
class ClientDC : public DC {
public:
    explicit ClientDC(const Window* view);
    ~ClientDC() override;

private:
    HWND window = nullptr;
};

} // namespace ZARN
