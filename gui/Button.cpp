/*
 * Makes a control of the Win32 "Button" class and maps its one listed notification, BN_CLICKED, to
 * the activate callback, also its default.
 */
#include "gui/Button.h"

#include "gui/ResourceNames.h"

namespace ZARN {

int Button::create(Composite* parentView, const char* name, Args& args) {
    return createLabelled(parentView, name, args, "Button");
}

const CallbackRow* Button::getCallbackTable(int& rows) {
    static const CallbackRow table[] = {{Names::activateCallback, BN_CLICKED}};
    rows = 1;
    return table;
}

const char* Button::getDefaultCallbackName() {
    return Names::activateCallback;
}

} // namespace ZARN
