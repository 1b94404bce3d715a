/*
 * Loads menu bars and accelerator tables by resource name onto a real frame window and reads the
 * result back through Win32. Both kinds of resource are tried with a name that exists and with one
 * that does not: a missing menu still leaves an empty bar attached, a missing table leaves a null
 * handle. The accelerator test follows a key press through translation into the frame's menu
 * callback.
 */
#include "ControlTest.h"

#include "gui/Accelerator.h"
#include "gui/Menu.h"

#include <gtest/gtest.h>

using namespace ZARN;
using namespace ZARN::test;

TEST(MenuBar, LoadsTheMenuResourceWhateverTheCaseOfItsName) {
    ControlFrame frame;
    MenuBar bar(frame.get(), "ZarnTestMenu");
    ASSERT_NE(bar.getMenu(), nullptr);
    EXPECT_EQ(GetMenu(frame.handle()), bar.getMenu());
    EXPECT_EQ(bar.getOwner(), frame.get());
    ASSERT_EQ(GetMenuItemCount(bar.getMenu()), 2);
    HMENU server = GetSubMenu(bar.getMenu(), 0);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(GetMenuItemID(server, 0), 1000u);
    EXPECT_EQ(GetMenuItemID(server, 1), 1001u);
    EXPECT_EQ(GetMenuItemID(bar.getMenu(), 1), 3000u);
}

TEST(MenuBar, AMissingResourceGivesAnEmptyBar) {
    ControlFrame frame;
    MenuBar bar(frame.get(), "NoSuchMenu");
    ASSERT_NE(bar.getMenu(), nullptr);
    EXPECT_EQ(GetMenu(frame.handle()), bar.getMenu());
    EXPECT_EQ(GetMenuItemCount(bar.getMenu()), 0);
}

TEST(Accelerator, TranslatesByItsTableAndWithoutOneNothing) {
    ControlFrame frame;
    Recorder start;
    frame.get()->registerCallback(Names::menuCallback, 1000, &start, &Recorder::record);
    MSG key{frame.handle(), WM_KEYDOWN, VK_F5, 0x003F0001, 0, {0, 0}};

    Accelerator missing("NoSuchKeys");
    EXPECT_EQ(missing.getTable(), nullptr);
    EXPECT_EQ(missing.getName(), nullptr);
    EXPECT_EQ(TranslateAcceleratorA(frame.handle(), missing.getTable(), &key), 0);
    EXPECT_TRUE(start.calls.empty());

    Accelerator keys("ZarnTestKeys");
    ASSERT_NE(keys.getTable(), nullptr);
    EXPECT_NE(TranslateAcceleratorA(frame.handle(), keys.getTable(), &key), 0);
    ASSERT_EQ(start.calls.size(), 1u);
    // TranslateAccelerator sends WM_COMMAND with the command id in the low word and 1 in the high
    // word, where a menu choice has 0.
    EXPECT_EQ(start.calls[0].wParam, MAKEWPARAM(1000, 1));
}
