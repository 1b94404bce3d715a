/*
 * Creates a system list box and carries its arguments in both directions. create puts the class
 * and styles into args, builds the window through Primitive and then runs setValues, so items and
 * flags given at creation take the same path as later changes. The item work goes through
 * ListItems, which is told here which LB_ messages to use.
 */
#include "gui/ListBox.h"

#include "gui/Args.h"
#include "gui/ListItems.h"
#include "gui/ResourceNames.h"

namespace ZARN {

namespace {

const ListItems::Messages listBoxMessages{LB_RESETCONTENT, LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXTLEN,
                                          LB_GETTEXT};

} // namespace

int ListBox::create(Composite* parentView, const char* name, Args& args) {
    args.addStyleFlags(listBoxStyleFlags, 7)
        .set(Names::predefined, 1)
        .set(Names::style,
             WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY)
        .set(Names::exStyle, WS_EX_CLIENTEDGE)
        .set(Names::useDefaultFont, useDefaultFontOn)
        .set(Names::className, "ListBox");
    const int result = Primitive::create(parentView, name, args);
    if (result != 0) {
        setValues(args);
    }
    return result;
}

const CallbackRow* ListBox::getCallbackTable(int& rows) {
    // LBN_ERRSPACE is -2, so its row holds 0xFFFE, the form it has in a 16-bit notification word.
    static const CallbackRow table[] = {
        {Names::defaultActionCallback, LBN_DBLCLK},
        {Names::errorSpaceCallback, static_cast<uint16_t>(LBN_ERRSPACE)},
        {Names::killFocusCallback, LBN_KILLFOCUS},
        {Names::selCancelCallback, LBN_SELCANCEL},
        {Names::selChangeCallback, LBN_SELCHANGE},
        {Names::setFocusCallback, LBN_SETFOCUS},
    };
    // Has to match the number of rows in the table above.
    rows = 6;
    return table;
}

void ListBox::getValues(Args& args) {
    View::getValues(args);
    getStyleFlags(args, listBoxStyleFlags, 7);
    intptr_t location = 0;
    // The entry's value is the address of a char* that receives the buffer; a null address asks
    // for nothing.
    if (args.find(Names::itemsList, location) && location != 0) {
        *reinterpret_cast<char**>(location) = ListItems(hwnd, listBoxMessages).get();
    }
}

void ListBox::setValues(Args& args) {
    View::setValues(args);
    setStyleFlags(args, listBoxStyleFlags, 7);
    ListItems(hwnd, listBoxMessages).set(args);
}

const char* ListBox::getDefaultCallbackName() {
    return Names::defaultActionCallback;
}

} // namespace ZARN
