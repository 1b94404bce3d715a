/*
 * Enters the status-bar class as predefined before Primitive creates the window, since
 * View::create registers no class marked so.
 */
#include "gui/StatusBar.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <commctrl.h>

namespace ZARN {

StatusBar::StatusBar(Composite* parentView, const char* name, Args& args)
    : Primitive(parentView, name, addDefaults(args)) {}

Args& StatusBar::addDefaults(Args& args) {
    return args.set(Names::predefined, 1).set(Names::className, STATUSCLASSNAMEA);
}

} // namespace ZARN
