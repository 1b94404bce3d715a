/*
 * Wraps a GDI device context for selecting a font and measuring it, with a client-area variant
 * that takes its handle from a window and gives it back on destruction.
 */
#include "gui/DC.h"

#include "gui/Font.h"
#include "gui/Window.h"

namespace ZARN {

HGDIOBJ DC::select(const Font* font) {
    if (font == nullptr) {
        return nullptr;
    }
    return SelectObject(hdc, font->getHandle());
}

int DC::getCharHeight() const {
    SIZE extent{};
    if (hdc == nullptr || !GetTextExtentPoint32W(hdc, L"A", 1, &extent)) {
        return 0;
    }
    return extent.cy;
}

ClientDC::ClientDC(const Window* view) {
    if (view != nullptr) {
        window = view->getHandle();
        hdc = GetDC(window);
    }
}

ClientDC::~ClientDC() {
    if (hdc != nullptr) {
        ReleaseDC(window, hdc);
    }
}

} // namespace ZARN
