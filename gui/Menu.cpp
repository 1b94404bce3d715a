#include "gui/Menu.h"

#include "gui/Composite.h"

namespace ZARN {

MenuBar::MenuBar(Composite* ownerView, const char* menuName) {
    owner = ownerView;
    HWND window = owner->getHandle();
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    menu = LoadMenuA(instance, menuName);
    if (menu == nullptr) {
        menu = CreateMenu();
    }
    SetMenu(window, menu);
    DrawMenuBar(window);
}

} // namespace ZARN
