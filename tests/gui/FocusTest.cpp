/*
 * Checks that a Composite remembers which child had the keyboard focus and gives it back when its
 * window is activated again. For an edit and then a button, the test activates the frame, focuses
 * the child, activates a second top-level window and returns to the frame. Each switch goes
 * through activate(), which pumps messages until the window is active.
 */
#include "GuiTest.h"

#include <gtest/gtest.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Activates a top-level window as a click on it would, and waits until it is active.
bool activate(HWND window) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    return pumpUntil([window] { return GetActiveWindow() == window; });
}

} // namespace

TEST(CompositeFocus, TheChildThatHadTheFocusGetsItBackOnReactivation) {
    Args args;
    frameArgs(args);
    Composite frame(nullptr, "focus frame", args);
    const HINSTANCE instance = Application::instanceHandle;
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20,
                                frame.getHandle(), reinterpret_cast<HMENU>(1), instance, nullptr);
    // Unlike the edit, the button has no WS_TABSTOP, so going to the first tab stop would not pass
    // for it.
    HWND button = CreateWindowExA(0, "Button", "button", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20,
                                  frame.getHandle(), reinterpret_cast<HMENU>(2), instance, nullptr);
    // Another program's window, as far as the frame can tell: it has no view.
    HWND other = CreateWindowExA(0, "View", "other", WS_OVERLAPPEDWINDOW, 500, 10, 200, 150,
                                 nullptr, nullptr, instance, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(other, nullptr);

    for (HWND focused : {edit, button}) {
        ASSERT_TRUE(activate(frame.getHandle()));
        SetFocus(focused);
        ASSERT_EQ(GetFocus(), focused);

        ASSERT_TRUE(activate(other));
        // Without this loss of focus the last check would prove nothing.
        EXPECT_NE(GetFocus(), focused);

        ASSERT_TRUE(activate(frame.getHandle()));
        EXPECT_TRUE(pumpUntil([focused] { return GetFocus() == focused; }))
            << "focus went to " << GetFocus();
    }
    DestroyWindow(other);
}
