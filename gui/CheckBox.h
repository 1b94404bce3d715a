#pragma once
#include "gui/Button.h"

namespace ZARN {

// A button of the BS_AUTOCHECKBOX style, which a click checks and clears by itself; the Tab
// key reaches it, and its text is its name. A click still reaches the parent's
// "activateCallback".
class CheckBox : public Button {
public:
    CheckBox() = default;

    int create(Composite* parent, const char* name, Args& args) override;
    // BM_GETCHECK: whether the box is checked now.
    bool isChecked() const;
    // BM_SETCHECK with BST_CHECKED or BST_UNCHECKED.
    void setChecked(bool checked);
};

} // namespace ZARN
