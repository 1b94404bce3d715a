#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

class Composite;

// A menu of a window. It does not destroy its menu: a menu attached to a window goes with the
// window.
class Menu : public Object {
public:
    Menu() = default;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    HMENU getMenu() const { return menu; }
    Composite* getOwner() const { return owner; }

protected:
    // Not owned.
    Composite* owner = nullptr;
    HMENU menu = nullptr;
};

// The menu bar of a top-level window, loaded from the menu resource of the window's module;
// a name no resource has gives an empty bar.
class MenuBar : public Menu {
public:
    MenuBar(Composite* owner, const char* menuName);
};

} // namespace ZARN
