/*
 * Creates a text label through createLabelled, fits it to its text and ignores requests to disable
 * it.
 */
#include "gui/Static.h"

namespace ZARN {

int Static::create(Composite* parentView, const char* name, Args& args) {
    return createLabelled(parentView, name, args, "Static");
}

void Static::disable() {}

Dimension Static::getSize() {
    return fitToWindowText();
}

int Static::isInteractive() {
    return 0;
}

} // namespace ZARN
