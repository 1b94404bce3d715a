/*
 * Creates status bars and toolbars inside a frame and questions them through the raw
 * common-control messages, so the checks see what the Windows control holds and not just what the
 * wrapper reports. The toolbar tests follow the buttons: which ones creation adds for a given
 * bitmap id, what a later setValues does to them, and how a notification sent to the frame finds
 * the bar's callback. Each frame is declared before its bar because the bar takes it as parent.
 */
#include "ControlTest.h"

#include "gui/StatusBar.h"
#include "gui/ToolBar.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <memory>

using namespace ZARN;
using namespace ZARN::test;

TEST(StatusBar, HoldsPartsAndTheirTexts) {
    ControlFrame frame;
    Args args;
    StatusBar bar(frame.get(), "", args);
    const HWND window = bar.getHandle();
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "msctls_statusbar32");
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(bar.getFont(), nullptr); // the control's own font

    // The values are the right edges of the parts; -1 stretches the last part to the end of the
    // bar.
    int edges[2] = {100, -1};
    ASSERT_TRUE(SendMessageA(window, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges)));
    SendMessageA(window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Running"));
    // The part index shares wParam with the drawing style, so this addresses part 1 and asks for a
    // raised border.
    SendMessageA(window, SB_SETTEXTA, 1 | SBT_POPOUT,
                 reinterpret_cast<LPARAM>("PORT: 80  DOCUMENT: C:\\www"));
    int read[2] = {};
    EXPECT_EQ(SendMessageA(window, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(read)), 2);
    EXPECT_EQ(read[0], 100);
    char text[64] = "";
    // The answer packs the text length in the low word and the drawing style in the high word.
    LRESULT answer = SendMessageA(window, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Running");
    EXPECT_EQ(HIWORD(answer), 0);
    answer = SendMessageA(window, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "PORT: 80  DOCUMENT: C:\\www");
    EXPECT_EQ(HIWORD(answer), SBT_POPOUT);
}

namespace {

int buttonCount(HWND bar) {
    // Separators are included in this count.
    return static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
}

} // namespace

TEST(ToolBar, ShowsTheFifteenStandardButtonsInOrder) {
    ControlFrame frame;
    Args args;
    ToolBar bar(frame.get(), "", args);
    const HWND window = bar.getHandle();
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & TBSTYLE_TOOLTIPS, 0);
    ASSERT_EQ(buttonCount(window), 17);
    // The -1 entries stand for separators: 15 buttons and 2 separators make up the 17.
    const int images[] = {STD_FILENEW, STD_FILEOPEN, STD_FILESAVE, STD_PRINTPRE, STD_PRINT,
                          -1,          STD_CUT,      STD_COPY,     STD_PASTE,    STD_UNDO,
                          STD_REDOW,   STD_DELETE,   STD_FIND,     STD_REPLACE,  STD_PROPERTIES,
                          -1,          STD_HELP};
    int buttons = 0;
    for (int i = 0; i < 17; ++i) {
        TBBUTTON button{};
        ASSERT_TRUE(SendMessageA(window, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button)));
        // The test must be for below zero, since STD_CUT is image 0 and a real button.
        if (images[i] < 0) {
            EXPECT_EQ(button.fsStyle & TBSTYLE_SEP, TBSTYLE_SEP) << i;
            continue;
        }
        ++buttons;
        EXPECT_EQ(button.iBitmap, images[i]) << i;
        // A button's command id is the same number as its image index.
        EXPECT_EQ(button.idCommand, images[i]) << i;
        EXPECT_EQ(button.fsState & TBSTATE_ENABLED, TBSTATE_ENABLED) << i;
    }
    EXPECT_EQ(buttons, 15);
    EXPECT_EQ(bar.getHeight(), windowSize(window).cy);
}

TEST(ToolBar, ButtonsFollowTheBitmapId) {
    struct Case {
        const char* what;
        int bitmapId; // 0: absent
        int buttons;
    } cases[] = {
        {"the standard small images", 0, 17},
        {"the standard large images", 1, 17},
        {"a bitmap of its own, without numBitmaps", 100, 0},
    };
    for (const Case& c : cases) {
        ControlFrame frame;
        Args args;
        // Leaving the name out is the case under test, so 0 must not be stored as an explicit
        // value.
        if (c.bitmapId != 0) {
            args.set(Names::toolBarBitmapID, c.bitmapId);
        }
        // Takes the two-step route, an empty object and then create, whose answer of 1 means
        // success.
        ToolBar bar;
        ASSERT_EQ(bar.create(frame.get(), "", args), 1) << c.what;
        EXPECT_EQ(buttonCount(bar.getHandle()), c.buttons) << c.what;
    }
}

TEST(ToolBar, SetValuesAddsTheButtonsAgainAndLeavesTheGeometry) {
    ControlFrame frame;
    Args args;
    ToolBar bar(frame.get(), "", args);
    RECT before{};
    GetWindowRect(bar.getHandle(), &before);
    Args later;
    // These would resize and move an ordinary view; the equal rectangles below show that the
    // toolbar ignores them here.
    later.set(Names::width, 40).set(Names::x, 30);
    bar.setValues(later);
    // The 17 items are appended to those already present, giving 34; setValues does not replace
    // them.
    EXPECT_EQ(buttonCount(bar.getHandle()), 34);
    RECT after{};
    GetWindowRect(bar.getHandle(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST(ToolBar, NamesItsNotifications) {
    ControlFrame frame;
    Args args;
    ToolBar bar(frame.get(), "", args);
    Recorder query;
    bar.addCallback(Names::queryInsertCallback, &query, &Recorder::record);
    NMTOOLBARA info{};
    // Built by hand with the two fields that matter here, the sending window and the notification
    // code.
    info.hdr = NMHDR{bar.getHandle(), 0, TBN_QUERYINSERT};
    // Sent to the frame because a control notifies its parent; the callback was added through the
    // bar, yet the frame has to find it.
    SendMessageA(frame.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(query.calls.size(), 1u);
}
