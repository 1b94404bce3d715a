/*
 * Checks ListView against the native list control it wraps: columns, rows, the end of a label edit
 * and custom draw. Report sets up a hidden frame with a list in report style; the tests fill it
 * through the toolkit and read it back with native messages. The last two tests follow
 * notifications from the parent frame to a callback, and for custom draw also the callback's
 * answer back to the list.
 */
#include "ControlTest.h"

#include "gui/ListView.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The row goes in wParam and the column in the structure. A cell without text leaves the buffer
// empty, so the answer is "".
std::string cell(HWND list, int item, int subItem) {
    wchar_t text[128] = L"";
    LVITEMW query{};
    query.iSubItem = subItem;
    query.pszText = text;
    query.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&query));
    return narrowText(text);
}

// The list has no count of its columns, so its header control is asked.
int columnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

struct Report {
    Report() {
        Args args;
        args.set(Names::style, LVS_REPORT).set(Names::exStyle, WS_EX_CLIENTEDGE);
        args.set(Names::width, width).set(Names::height, 200);
        EXPECT_EQ(list.create(frame.get(), "", args), 1);
    }
    HWND handle() const { return list.getHandle(); }
    // An odd width, and the client edge takes the same from both sides, so the client width stays
    // odd. With edges of 2 pixels it is 393.
    static constexpr int width = 397;
    // Declared before list, so the frame exists when list is created in it and outlives it.
    ControlFrame frame;
    ListView list;
};

} // namespace

TEST(ListView, ColumnsShareTheClientWidth) {
    Report report;
    char className[32] = "";
    GetClassNameA(report.handle(), className, sizeof className);
    EXPECT_STREQ(className, "SysListView32");
    RECT client{};
    GetClientRect(report.handle(), &client);
    ASSERT_EQ(client.right % 2, 1) << "an odd width shows the rounding";

    const char* titles[] = {"Name", "Value"};
    // Titles that are null or a count of 0 add no columns.
    report.list.setColumns(nullptr, 2);
    report.list.setColumns(titles, 0);
    EXPECT_EQ(columnCount(report.handle()), 0);
    report.list.setColumns(titles, 2);
    ASSERT_EQ(columnCount(report.handle()), 2);
    for (int i = 0; i < 2; ++i) {
        // The division rounds down: a client width of 393 gives two columns of 196 and leaves one
        // pixel over.
        EXPECT_EQ(SendMessageA(report.handle(), LVM_GETCOLUMNWIDTH, i, 0), client.right / 2);
        char title[32] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        SendMessageA(report.handle(), LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
        EXPECT_STREQ(title, titles[i]);
    }
}

TEST(ListView, RowsAppearInTheOrderTheyWereInserted) {
    Report report;
    const char* titles[] = {"Name", "Value"};
    report.list.setColumns(titles, 2);
    const char* rows[][2] = {
        {"CompanyName", "Tolvirra"}, {"FileVersion", "1.0"}, {"ProductName", "ZarnWebServer"}};
    for (int i = 0; i < 3; ++i) {
        // With two texts the answer is TRUE for each row, not the row's index; the row with one
        // text below answers its index, 3.
        EXPECT_EQ(report.list.insertRow(i, rows[i], 2), TRUE);
    }
    const char* single[] = {"Comments"};
    EXPECT_EQ(report.list.insertRow(3, single, 1), 3);
    EXPECT_EQ(report.list.insertRow(4, nullptr, 1), -1);
    // The refused null row added nothing, so three rows and the single one make 4.
    ASSERT_EQ(SendMessageA(report.handle(), LVM_GETITEMCOUNT, 0, 0), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(report.handle(), i, 0), rows[i][0]);
        EXPECT_EQ(cell(report.handle(), i, 1), rows[i][1]);
    }
    EXPECT_EQ(cell(report.handle(), 3, 0), "Comments");
    EXPECT_EQ(cell(report.handle(), 3, 1), "");
    EXPECT_EQ(report.list.setItemText(3, 1, "none"), TRUE);
    EXPECT_EQ(cell(report.handle(), 3, 1), "none");
}

TEST(ListView, TheEndOfALabelEditIsTheEnableEditCallback) {
    Report report;
    Recorder ended;
    report.list.addCallback(Names::enableEditCallback, &ended, &Recorder::record);
    NMLVDISPINFOW info{};
    // Sent by hand to the frame with the list as its source, so no label has to be edited for
    // real.
    info.hdr = NMHDR{report.handle(), 0, LVN_ENDLABELEDITW};
    SendMessageW(report.frame.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(ended.calls.size(), 1u);
}

namespace {

// Answers the list's custom draw as a view that draws its items would, and records the stages.
class DrawRecorder : public Object {
public:
    int draw(Action& action) {
        // The structure belongs to the list and is read during the call; only its stage is kept.
        const auto* draw = reinterpret_cast<const NMLVCUSTOMDRAW*>(action.getEvent()->getLParam());
        stages.push_back(draw->nmcd.dwDrawStage);
        // This answer to the first stage makes the list ask again for each item. The other stages
        // get the default drawing.
        action.setResult(draw->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW
                                                                 : CDRF_DODEFAULT);
        return 0;
    }
    std::vector<DWORD> stages;
};

// Draws the list's client area into a bitmap of its own, as a paint would.
void paintInto(HWND list) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context would give a monochrome bitmap.
    // 400 by 200 covers the whole list.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 200);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The frame is hidden and gets no paint of its own; this message makes the list draw at once
    // into the given context.
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // A bitmap can't be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

} // namespace

// The list asks its parent before it draws; the callback's answer decides whether it asks again
// for each item.
TEST(ListView, ItsCustomDrawGoesToItsCallbackWhoseAnswerIsTheNotificationsResult) {
    Report report;
    const char* titles[] = {"Name", "Value"};
    report.list.setColumns(titles, 2);
    const char* first[] = {"one", "1"};
    const char* second[] = {"two", "2"};
    report.list.insertRow(0, first, 2);
    report.list.insertRow(1, second, 2);
    DrawRecorder recorder;
    report.list.addCallback(Names::customDrawCallback, &recorder, &DrawRecorder::draw);
    paintInto(report.handle());
    // An assertion, since front() on an empty vector is undefined.
    ASSERT_FALSE(recorder.stages.empty());
    EXPECT_EQ(recorder.stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
    // Two rows, so two item stages; had the callback's answer not reached the list, there would be
    // none.
    EXPECT_EQ(std::count(recorder.stages.begin(), recorder.stages.end(),
                         static_cast<DWORD>(CDDS_ITEMPREPAINT)),
              2)
        << "each item asked for, as the answer said";
}
