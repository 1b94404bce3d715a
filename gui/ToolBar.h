#pragma once
#include "gui/Primitive.h"

#include <commctrl.h>

namespace ZARN {

// The common tool-bar control ("ToolbarWindow32"). Without a bitmap of its own ("toolBarBitmapID"
// 0 or 1) it shows the fifteen buttons of the standard images.
class ToolBar : public Primitive {
public:
    ToolBar() = default;
    // Creates the bar at once; throws InvalidWindowException when it cannot.
    ToolBar(Composite* parent, const char* name, Args& args);

    int create(Composite* parent, const char* name, Args& args) override;
    const CallbackRow* getCallbackTable(int& rows) override;
    // Adds the bitmap that "toolBarBitmapID" and "numBitmaps" name and, for the standard one,
    // the default buttons; again at every call. Geometry and the other names of a view have no
    // effect on a tool bar.
    void setValues(Args& args) override;

    // The outer height of the bar.
    int getHeight();

    static Args& addDefaults(Args& args);

    // File new, open, save, print preview, print; cut, copy, paste, undo, redo, delete, find,
    // replace, properties; help: each command id is its standard image, with separators
    // between the groups.
    static const TBBUTTON defaultToolBarButtons[17];

private:
    void prepare(Args& args);
};

} // namespace ZARN
