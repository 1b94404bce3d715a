#include "ControlTest.h"

#include "gui/ListView.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

std::string cell(HWND list, int item, int subItem) {
    wchar_t text[128] = L"";
    LVITEMW query{};
    query.iSubItem = subItem;
    query.pszText = text;
    query.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&query));
    return narrowText(text);
}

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
    static constexpr int width = 397;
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
    report.list.setColumns(nullptr, 2);
    report.list.setColumns(titles, 0);
    EXPECT_EQ(columnCount(report.handle()), 0);
    report.list.setColumns(titles, 2);
    ASSERT_EQ(columnCount(report.handle()), 2);
    for (int i = 0; i < 2; ++i) {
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
        EXPECT_EQ(report.list.insertRow(i, rows[i], 2), TRUE);
    }
    const char* single[] = {"Comments"};
    EXPECT_EQ(report.list.insertRow(3, single, 1), 3);
    EXPECT_EQ(report.list.insertRow(4, nullptr, 1), -1);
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
    info.hdr = NMHDR{report.handle(), 0, LVN_ENDLABELEDITW};
    SendMessageW(report.frame.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(ended.calls.size(), 1u);
}
