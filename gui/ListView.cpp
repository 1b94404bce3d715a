/*
 * Wraps the system's list view, filled with UTF-8 texts that are widened just before each message.
 * Creation fixes the window class, makes the window through the base class and only then applies
 * the remaining values. Columns have to exist before the texts beyond the first can show in report
 * view. A row goes in as one item carrying the first text, and the other cells are then set one by
 * one at the position the control answered.
 */
#include "gui/ListView.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <commctrl.h>
#include <string>

namespace ZARN {

namespace {

// The cell's text in UTF-16, and the item that points at it: lives as long as the item is sent.
struct TextItem {
    // The row points into this string's buffer; a copied object would still point into the first
    // one's, hence the deleted copies.
    std::wstring text;
    LVITEMW row{};

    TextItem(int item, int subItem, const char* utf8) : text(widenUtf8(utf8)) {
        row.mask = LVIF_TEXT;
        row.iItem = item;
        row.iSubItem = subItem;
        row.pszText = text.data();
        row.cchTextMax = static_cast<int>(text.size()) + 1;
    }
    TextItem(const TextItem&) = delete;
    TextItem& operator=(const TextItem&) = delete;
};

} // namespace

int ListView::create(Composite* parentView, const char* name, Args& args) {
    args.set(Names::predefined, 1)
        .set(Names::style, WS_BORDER | WS_HSCROLL | WS_TABSTOP)
        .set(Names::className, "SysListView32");
    // The qualified name reaches the base version; a plain create would call this override again
    // without end.
    const int result = Primitive::create(parentView, name, args);
    if (result != 0) {
        setValues(args);
    }
    return result;
}

const CallbackRow* ListView::getCallbackTable(int& rows) {
    // Static, since the caller keeps a pointer to it after the return. The names are paired with
    // the wide notifications, and enableEditCallback goes with the end of a label edit.
    static const CallbackRow table[] = {
        {Names::itemChangingCallback, notificationCode(LVN_ITEMCHANGING)},
        {Names::itemChangedCallback, notificationCode(LVN_ITEMCHANGED)},
        {Names::insertItemCallback, notificationCode(LVN_INSERTITEM)},
        {Names::deleteItemCallback, notificationCode(LVN_DELETEITEM)},
        {Names::deleteAllItemsCallback, notificationCode(LVN_DELETEALLITEMS)},
        {Names::beginLabelEditCallback, notificationCode(LVN_BEGINLABELEDITW)},
        {Names::enableEditCallback, notificationCode(LVN_ENDLABELEDITW)},
        {Names::columnClickCallback, notificationCode(LVN_COLUMNCLICK)},
        {Names::beginDragCallback, notificationCode(LVN_BEGINDRAG)},
        {Names::beginRDragCallback, notificationCode(LVN_BEGINRDRAG)},
        {Names::getDispInfoCallback, notificationCode(LVN_GETDISPINFOW)},
        {Names::setDispInfoCallback, notificationCode(LVN_SETDISPINFOW)},
        {Names::keyDownCallback, notificationCode(LVN_KEYDOWN)},
    };
    // Must equal the number of entries above; change both together.
    rows = 13;
    return table;
}

void ListView::setColumns(const char* const* titles, int count) {
    if (titles == nullptr || count < 1) {
        return;
    }
    int width = 0, height = 0;
    getClientSize(width, height);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    // Whole pixels: a client width of 400 with 3 columns gives 133 each and leaves 1 unused.
    column.cx = width / count;
    for (int i = 0; i < count; ++i) {
        // Lives until SendMessageW returns, which is as long as the control needs the pointer.
        std::wstring title = widenUtf8(titles[i] != nullptr ? titles[i] : "");
        column.pszText = title.data();
        SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
}

int ListView::setItemText(int item, int subItem, const char* text) {
    TextItem cell(item, subItem, text);
    return static_cast<int>(SendMessageW(hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(&cell.row)));
}

int ListView::insertRow(int index, const char* const* texts, int count) {
    if (texts == nullptr || count < 1) {
        return -1;
    }
    // An item is inserted with subitem 0, so its first text travels with it and the others need
    // setItemText.
    TextItem row(index, 0, texts[0]);
    const int position = static_cast<int>(
        SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row.row)));
    int result = position;
    for (int i = 1; i < count; ++i) {
        // Uses the answered position, not index: a sorting list view may have put the item
        // elsewhere.
        result = setItemText(position, i, texts[i]);
    }
    return result;
}

} // namespace ZARN
