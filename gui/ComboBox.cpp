/*
 * Makes a combo box and translates between argument lists and its window messages. create turns
 * the named style flags into bits before the window exists, then applies the remaining values
 * through setValues; the item list goes through a ListItems helper that is built for the one call.
 */
#include "gui/ComboBox.h"

#include "gui/Args.h"
#include "gui/ListItems.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"

namespace ZARN {

namespace {

// ListItems works with the codes it is given, here the CB_ messages; their order must be the one
// Messages expects.
const ListItems::Messages comboBoxMessages{CB_RESETCONTENT, CB_ADDSTRING, CB_GETCOUNT,
                                           CB_GETLBTEXTLEN, CB_GETLBTEXT};

} // namespace

int ComboBox::create(Composite* parentView, const char* name, Args& args) {
    // set appends, and find takes the first entry, so a "className" that the caller has already
    // put in the list is the one found.
    args.addStyleFlags(comboBoxStyleFlags, 3)
        .set(Names::predefined, 1)
        .set(Names::style, WS_VSCROLL | WS_TABSTOP | CBS_NOINTEGRALHEIGHT | CBS_AUTOHSCROLL)
        .set(Names::useDefaultFont, useDefaultFontOn)
        .set(Names::className, "ComboBox");
    const int result = Primitive::create(parentView, name, args);
    // setValues sends messages to the control, so it is skipped when creation answers 0.
    if (result != 0) {
        setValues(args);
    }
    return result;
}

const CallbackRow* ComboBox::getCallbackTable(int& rows) {
    // CBN_ERRSPACE is -1, but WM_COMMAND carries the code in a 16-bit word, where it reads as
    // 65535; the cast gives the row that value.
    static const CallbackRow table[] = {
        {Names::closeUpCallback, CBN_CLOSEUP},
        {Names::defaultActionCallback, CBN_DBLCLK},
        {Names::dropDownCallback, CBN_DROPDOWN},
        {Names::editChangeCallback, CBN_EDITCHANGE},
        {Names::editUpdateCallback, CBN_EDITUPDATE},
        {Names::errorSpaceCallback, static_cast<uint16_t>(CBN_ERRSPACE)},
        {Names::killFocusCallback, CBN_KILLFOCUS},
        {Names::selChangeCallback, CBN_SELCHANGE},
        {Names::selEndCancelCallback, CBN_SELENDCANCEL},
        {Names::selEndOkCallback, CBN_SELENDOK},
        {Names::setFocusCallback, CBN_SETFOCUS},
    };
    rows = 11;
    return table;
}

void ComboBox::getValues(Args& args) {
    View::getValues(args);
    getStyleFlags(args, comboBoxStyleFlags, 3);
    intptr_t location = 0;
    if (args.find(Names::itemsList, location) && location != 0) {
        *reinterpret_cast<char**>(location) = ListItems(hwnd, comboBoxMessages).get();
    }
}

void ComboBox::setValues(Args& args) {
    intptr_t value = 0;
    // Only presence counts here, not the value. The defaults must be in the list before
    // View::setValues reads it; a later call with just a width of 200 therefore also brings a
    // height of 100.
    if (!args.find(Names::width, value)) {
        args.set(Names::width, 100);
    }
    if (!args.find(Names::height, value)) {
        args.set(Names::height, 100);
    }
    View::setValues(args);
    setStyleFlags(args, comboBoxStyleFlags, 3);
    if (args.find(Names::maxLength, value)) {
        SendMessageW(hwnd, CB_LIMITTEXT, static_cast<WPARAM>(value), 0);
    }
    if (args.find(Names::labelString, value)) {
        setWindowText(hwnd, reinterpret_cast<const char*>(value));
    }
    ListItems(hwnd, comboBoxMessages).set(args);
}

Dimension ComboBox::getSize() {
    int width = 0, height = 0;
    getWindowSize(width, height);
    if ((GetWindowLongW(hwnd, GWL_STYLE) & 3) != 0) {
        // Index -1 asks for the selection field instead of a list item; a field of 20 pixels gives
        // a height of 22.
        height =
            static_cast<int>(SendMessageW(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 2;
    }
    return Dimension(width, height);
}

const char* ComboBox::getDefaultCallbackName() {
    return Names::defaultActionCallback;
}

} // namespace ZARN
