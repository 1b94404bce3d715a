#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// The common status-bar control ("msctls_statusbar32"), in the control's own font. Its owner
// sets parts and texts with the control's messages.
class StatusBar : public Primitive {
public:
    // Creates the bar at once; throws InvalidWindowException when it cannot.
    StatusBar(Composite* parent, const char* name, Args& args);

    static Args& addDefaults(Args& args);
};

} // namespace ZARN
