/*
 * Adds the tab-stop style before Button creates the control, and answers a size fitted to the
 * window text.
 */
#include "gui/PushButton.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

namespace ZARN {

int PushButton::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::style, WS_TABSTOP);
    return Button::create(parentView, name, args);
}

Dimension PushButton::getSize() {
    return fitToWindowText();
}

} // namespace ZARN
