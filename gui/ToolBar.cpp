/*
 * Creates a tool bar and fills it with images and, for the standard bitmap, buttons. Both ways of
 * creating it end in prepare, which tells the control the size of a button record and then lets
 * setValues add the content. Notifications reach callbacks by the names that getCallbackTable
 * lists.
 */
#include "gui/ToolBar.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

namespace ZARN {

namespace {

// The image number doubles as the command id: button(STD_FILEOPEN, 1) shows image STD_FILEOPEN,
// sends that same number as its command and refers to string 1.
constexpr TBBUTTON button(int image, int text) {
    TBBUTTON entry{};
    entry.iBitmap = image;
    entry.idCommand = image;
    entry.fsState = TBSTATE_ENABLED;
    entry.fsStyle = TBSTYLE_BUTTON;
    entry.iString = text;
    return entry;
}

// All other fields stay zero; in a separator iBitmap is a width and not an image.
constexpr TBBUTTON separator() {
    TBBUTTON entry{};
    entry.fsStyle = TBSTYLE_SEP;
    return entry;
}

} // namespace

// The 15 buttons and 2 separators make the 17 entries that setValues passes on. Their string
// numbers run from 0 to 14 and skip the separators.
const TBBUTTON ToolBar::defaultToolBarButtons[17] = {
    button(STD_FILENEW, 0),     button(STD_FILEOPEN, 1),
    button(STD_FILESAVE, 2),    button(STD_PRINTPRE, 3),
    button(STD_PRINT, 4),       separator(),
    button(STD_CUT, 5),         button(STD_COPY, 6),
    button(STD_PASTE, 7),       button(STD_UNDO, 8),
    button(STD_REDOW, 9),       button(STD_DELETE, 10),
    button(STD_FIND, 11),       button(STD_REPLACE, 12),
    button(STD_PROPERTIES, 13), separator(),
    button(STD_HELP, 14),
};

ToolBar::ToolBar(Composite* parentView, const char* name, Args& args)
    : Primitive(parentView, name, addDefaults(args)) {
    prepare(args);
}

Args& ToolBar::addDefaults(Args& args) {
    return args.set(Names::predefined, 1)
        .set(Names::style, TBSTYLE_TOOLTIPS)
        .set(Names::className, TOOLBARCLASSNAMEA);
}

int ToolBar::create(Composite* parentView, const char* name, Args& args) {
    const int result = Primitive::create(parentView, name, addDefaults(args));
    if (result != 0) {
        prepare(args);
    }
    return result;
}

// The control must know the record size before any bitmap or button is added, so this message
// comes ahead of setValues.
void ToolBar::prepare(Args& args) {
    // The record size of this build (20 bytes on 32-bit Windows).
    SendMessageW(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ToolBar::setValues(args);
}

const CallbackRow* ToolBar::getCallbackTable(int& rows) {
    static const CallbackRow table[] = {
        {Names::getButtonInfoCallback, notificationCode(TBN_GETBUTTONINFOW)},
        {Names::beginDragCallback, notificationCode(TBN_BEGINDRAG)},
        {Names::endDragCallback, notificationCode(TBN_ENDDRAG)},
        {Names::beginAdjustCallback, notificationCode(TBN_BEGINADJUST)},
        {Names::endAdjustCallback, notificationCode(TBN_ENDADJUST)},
        {Names::resetCallback, notificationCode(TBN_RESET)},
        {Names::queryInsertCallback, notificationCode(TBN_QUERYINSERT)},
        {Names::queryDeleteCallback, notificationCode(TBN_QUERYDELETE)},
        {Names::toolbarChangeCallback, notificationCode(TBN_TOOLBARCHANGE)},
        {Names::custHelpCallback, notificationCode(TBN_CUSTHELP)},
    };
    // The array takes its length from its rows, so this count has to follow each row added or
    // removed.
    rows = 10;
    return table;
}

void ToolBar::setValues(Args& args) {
    const intptr_t bitmap = args.get(Names::toolBarBitmapID);
    TBADDBITMAP images{};
    // With toolBarBitmapID 200 and numBitmaps 6, this branch adds 6 images from resource 200 of
    // the module that created the window. It returns without adding buttons, as the default ones
    // refer to the standard images.
    if (bitmap != 0 && bitmap != 1) {
        images.hInst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
        images.nID = static_cast<UINT_PTR>(bitmap);
        SendMessageW(hwnd, TB_ADDBITMAP, static_cast<WPARAM>(args.get(Names::numBitmaps)),
                     reinterpret_cast<LPARAM>(&images));
        return;
    }
    // IDB_STD_SMALL_COLOR is 0 and IDB_STD_LARGE_COLOR 1.
    images.hInst = HINST_COMMCTRL;
    images.nID = static_cast<UINT_PTR>(bitmap);
    SendMessageW(hwnd, TB_ADDBITMAP, 15, reinterpret_cast<LPARAM>(&images));
    // The count is 17 here against 15 images above because the separators are entries without an
    // image.
    SendMessageW(hwnd, TB_ADDBUTTONSW, 17, reinterpret_cast<LPARAM>(defaultToolBarButtons));
}

// Measured from the window rectangle, so borders count: a top of 10 and a bottom of 38 give 28.
int ToolBar::getHeight() {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect.bottom - rect.top;
}

} // namespace ZARN
