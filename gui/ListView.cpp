#include "gui/ListView.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <commctrl.h>
#include <cstring>

namespace ZARN {

namespace {

LVITEMA textItem(int item, int subItem, const char* text) {
    LVITEMA row{};
    row.mask = LVIF_TEXT;
    row.iItem = item;
    row.iSubItem = subItem;
    row.pszText = const_cast<char*>(text);
    row.cchTextMax = static_cast<int>(std::strlen(text)) + 1;
    return row;
}

} // namespace

int ListView::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::predefined, 1)
        .set(Names::style, WS_BORDER | WS_HSCROLL | WS_TABSTOP)
        .set(Names::className, WC_LISTVIEWA);
    const int result = Primitive::create(parentView, name, args);
    if (result != 0) {
        setValues(args);
    }
    return result;
}

const CallbackRow* ListView::getCallbackTable(int& rows) {
    static const CallbackRow table[] = {
        {Names::itemChangingCallback, notificationCode(LVN_ITEMCHANGING)},
        {Names::itemChangedCallback, notificationCode(LVN_ITEMCHANGED)},
        {Names::insertItemCallback, notificationCode(LVN_INSERTITEM)},
        {Names::deleteItemCallback, notificationCode(LVN_DELETEITEM)},
        {Names::deleteAllItemsCallback, notificationCode(LVN_DELETEALLITEMS)},
        {Names::beginLabelEditCallback, notificationCode(LVN_BEGINLABELEDITA)},
        {Names::enableEditCallback, notificationCode(LVN_ENDLABELEDITA)},
        {Names::columnClickCallback, notificationCode(LVN_COLUMNCLICK)},
        {Names::beginDragCallback, notificationCode(LVN_BEGINDRAG)},
        {Names::beginRDragCallback, notificationCode(LVN_BEGINRDRAG)},
        {Names::getDispInfoCallback, notificationCode(LVN_GETDISPINFOA)},
        {Names::setDispInfoCallback, notificationCode(LVN_SETDISPINFOA)},
        {Names::keyDownCallback, notificationCode(LVN_KEYDOWN)},
    };
    rows = 13;
    return table;
}

void ListView::setColumns(const char* const* titles, int count) {
    if (titles == nullptr || count < 1) {
        return;
    }
    int width = 0, height = 0;
    getClientSize(width, height);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width / count;
    for (int i = 0; i < count; ++i) {
        column.pszText = const_cast<char*>(titles[i]);
        SendMessageA(hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
}

int ListView::setItemText(int item, int subItem, const char* text) {
    LVITEMA cell = textItem(item, subItem, text);
    return static_cast<int>(SendMessageA(hwnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(&cell)));
}

int ListView::insertRow(int index, const char* const* texts, int count) {
    if (texts == nullptr || count < 1) {
        return -1;
    }
    LVITEMA row = textItem(index, 0, texts[0]);
    const int position =
        static_cast<int>(SendMessageA(hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    int result = position;
    for (int i = 1; i < count; ++i) {
        result = setItemText(position, i, texts[i]);
    }
    return result;
}

} // namespace ZARN
