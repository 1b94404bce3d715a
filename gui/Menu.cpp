/*
 * Gives a window its menu bar at construction, loading it from the module that the window itself
 * names, and redraws the bar once attached.
 */
#include "gui/Menu.h"

#include "gui/Composite.h"
#include "gui/WideText.h"

namespace ZARN {

MenuBar::MenuBar(Composite* ownerView, const char* menuName) {
    owner = ownerView;
    HWND window = owner->getHandle();
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    menu = LoadMenuW(instance, WideName(menuName).get());
    if (menu == nullptr) {
        menu = CreateMenu();
    }
    SetMenu(window, menu);
    DrawMenuBar(window);
}

} // namespace ZARN
