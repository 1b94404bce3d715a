/*
 * Adds its style bits to the caller's before Button makes the window, and keeps no check state
 * itself: the control is asked or told by message.
 */
#include "gui/CheckBox.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

namespace ZARN {

int CheckBox::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::style, BS_AUTOCHECKBOX | WS_TABSTOP);
    return Button::create(parentView, name, args);
}

bool CheckBox::isChecked() const {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::setChecked(bool checked) {
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace ZARN
