/*
 * Turns the edit view into a rich edit control by entering its own class name and styles before
 * Text adds its defaults to the same argument list. Its callback table joins Text's rows with the
 * rich edit's own, and its selectAt replaces the message that Text's appending uses to place the
 * caret.
 */
#include "gui/RichText.h"

#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <algorithm>
#include <array>
#include <richedit.h>

namespace ZARN {

namespace {

const CallbackRow richEditRows[7] = {
    {Names::correctTextCallback, EN_CORRECTTEXT},     {Names::dropFilesCallback, EN_DROPFILES},
    {Names::msgFilterCallback, EN_MSGFILTER},         {Names::protecteCallback, EN_PROTECTED},
    {Names::requestResizeCallback, EN_REQUESTRESIZE}, {Names::stopUndoCallback, EN_STOPNOUNDO},
    {Names::selChangeCallback, EN_SELCHANGE},
};

} // namespace

RichText::RichText(Composite* parentView, const char* name, Args& args)
    : Text(parentView, name, addDefaults(args)) {}

Args& RichText::addDefaults(Args& args) {
    return args.set(Names::exStyle, WS_EX_CLIENTEDGE)
        .set(Names::predefined, 1)
        .set(Names::className, "RichEdit20W");
}

int RichText::create(Composite* parentView, const char* name, Args& args) {
    return Text::create(parentView, name, addDefaults(args));
}

// The joined table is built once, at the first call, and is static so that the returned pointer
// stays valid. Its 15 rows are the 8 of editCallbackRows at indexes 0 to 7 and the 7 of
// richEditRows at 8 to 14; a row added to either needs both numbers checked.
const CallbackRow* RichText::getCallbackTable(int& rows) {
    static const auto table = [] {
        std::array<CallbackRow, 15> all{};
        std::copy(std::begin(editCallbackRows), std::end(editCallbackRows), all.begin());
        std::copy(std::begin(richEditRows), std::end(richEditRows), all.begin() + 8);
        return all;
    }();
    rows = static_cast<int>(table.size());
    return table.data();
}

void RichText::selectAt(LRESULT position) {
    // Equal ends make an empty range, so the caret moves and nothing is selected.
    CHARRANGE range{static_cast<LONG>(position), static_cast<LONG>(position)};
    SendMessageW(hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

ScrolledRichText::ScrolledRichText(Composite* parentView, const char* name, Args& args)
    : RichText(parentView, name,
               args.set(Names::style, WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_WANTRETURN |
                                          ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE)) {}

} // namespace ZARN
