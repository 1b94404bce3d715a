/*
 * Covers the popup as a dialog window: how it is created, how it routes commands from its
 * children, what closing does and how it lays out its contents. Commands are sent straight to the
 * popup's window as a control would send them, and recorders registered with the popup show which
 * callback was looked up. That lookup takes a callback name, derived from the child's window class
 * and notification code, and a window value. Most tests own the popup through a smart pointer
 * declared after the frame, so the popup goes before its owner.
 */
#include "ControlTest.h"

#include "gui/ComboBox.h"
#include "gui/LayoutManager.h"
#include "gui/ListBox.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "gui/Static.h"
#include "gui/TextField.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZARN;
using namespace ZARN::test;

namespace {

std::unique_ptr<PopupView> makePopup(Composite* parent, int width = 300, int height = 200) {
    Args args;
    args.set(Names::width, width).set(Names::height, height);
    return std::make_unique<PopupView>(parent, "popup", args);
}

} // namespace

TEST(PopupView, IsAHiddenDialogOwnedByItsParentAndDrivenByTheToolkit) {
    ControlFrame frame;
    // Both ways of making one.
    auto built = makePopup(frame.get());
    // Default construction makes an object without a window; create() then makes the window and
    // answers 1 on success. The constructor used by makePopup does both in one step, and the loop
    // holds the two results to the same checks.
    PopupView created;
    Args args;
    args.set(Names::id, 77);
    ASSERT_EQ(created.create(frame.get(), "created", args), 1);
    for (PopupView* popup : {built.get(), &created}) {
        const HWND window = popup->getHandle();
        char className[32] = "";
        GetClassNameA(window, className, sizeof className);
        EXPECT_STREQ(className, "#32770");
        EXPECT_FALSE(IsWindowVisible(window));
        const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
        EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), WS_POPUP | WS_CAPTION | WS_SYSMENU);
        // A window with WS_POPUP has an owner instead of a parent: it is not clipped to the frame,
        // but stays above it and is destroyed with it.
        EXPECT_EQ(GetWindow(window, GW_OWNER), frame.handle());
        EXPECT_EQ(GetWindowLongPtrW(window, DWLP_DLGPROC),
                  reinterpret_cast<LONG_PTR>(&PopupView::popupDialogProc));
    }
    EXPECT_EQ(created.getId(), 77);
}

TEST(PopupView, CommandsGoByTheChildsWindowClass) {
    ControlFrame frame;
    auto popup = makePopup(frame.get());
    Composite* dialog = popup.get();
    Args args;
    Static label;
    args.set(Names::id, 5);
    ASSERT_EQ(label.create(dialog, "label", args), 1);
    TextField field;
    ASSERT_EQ(field.create(dialog, "", args.clear().set(Names::id, 6)), 1);
    ListBox list;
    ASSERT_EQ(list.create(dialog, "", args.clear().set(Names::id, 7)), 1);
    ComboBox combo;
    ASSERT_EQ(combo.create(dialog, "", args.clear().set(Names::id, 8)), 1);

    struct Case {
        const char* what;
        // A control's notification carries its id in the low word and the notification code in the
        // high word. The same code can mean different things for different classes, so the popup
        // has to look at the class of the sending window to find the name.
        WPARAM wParam;
        HWND from;
        const char* name;
        intptr_t identifier; // the window value the callback is looked up with
    } cases[] = {
        {"a label", MAKEWPARAM(5, STN_CLICKED), label.getHandle(), Names::activateCallback,
         View::valueOf(label.getHandle())},
        {"an edit, also of a derived view", MAKEWPARAM(6, EN_CHANGE), field.getHandle(),
         Names::changeCallback, View::valueOf(field.getHandle())},
        {"a list box", MAKEWPARAM(7, LBN_DBLCLK), list.getHandle(), Names::defaultActionCallback,
         View::valueOf(list.getHandle())},
        {"a combo box", MAKEWPARAM(8, CBN_SELCHANGE), combo.getHandle(), Names::selChangeCallback,
         View::valueOf(combo.getHandle())},
        // Escape without a Cancel button: no window, so only an entry with id 0 matches.
        {"IDCANCEL without a child", IDCANCEL, nullptr, Names::activateCallback, 0},
    };
    for (const Case& c : cases) {
        Recorder expected, byZero;
        // The recorder lives for one round while its entry is not taken back, so every row must
        // use a pair of name and window value that no other row uses. A repeated pair could lead
        // to a recorder that no longer exists.
        popup->registerCallback(c.name, c.identifier, &expected, &Recorder::record, 1);
        SendMessageA(popup->getHandle(), WM_COMMAND, c.wParam, reinterpret_cast<LPARAM>(c.from));
        EXPECT_EQ(expected.calls.size(), 1u) << c.what;
        // The short-lived wrappers leave the views of the children in place.
        EXPECT_EQ(View::findView(field.getHandle()), &field) << c.what;
        EXPECT_EQ(View::findView(list.getHandle()), &list) << c.what;
    }
}

TEST(PopupView, AMenuCommandReachesNoMenuCallback) {
    ControlFrame frame;
    auto popup = makePopup(frame.get());
    Recorder menu;
    popup->registerCallback(Names::menuCallback, 1000, &menu, &Recorder::record);
    // A zero lParam and a zero high word are the form in which a menu choice arrives. A frame
    // passes id 1000 to its menu callback, but the popup does not, even with an entry registered
    // for that id.
    SendMessageA(popup->getHandle(), WM_COMMAND, 1000, 0);
    EXPECT_TRUE(menu.calls.empty());
}

TEST(PopupView, ClosingHidesWithoutDestroying) {
    ControlFrame frame;
    auto popup = makePopup(frame.get());
    // The popup starts hidden, so it has to be shown for the later check to prove anything.
    // SW_SHOWNA does this without activating it.
    ShowWindow(popup->getHandle(), SW_SHOWNA);
    SendMessageA(popup->getHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(popup->getHandle()));
    EXPECT_FALSE(IsWindowVisible(popup->getHandle()));
    pumpUntil([] { return false; }, 50); // what the dialog manager posts on WM_CLOSE
    EXPECT_TRUE(IsWindow(popup->getHandle()));
}

TEST(PopupView, RelayoutGivesTheChildrenTheClientArea) {
    ControlFrame frame;
    auto popup = makePopup(frame.get());
    DefaultLayout layout;
    popup->setLayoutManager(&layout);
    Args args;
    Static label;
    ASSERT_EQ(label.create(popup.get(), "label", args), 1);
    // The layout handles what has been added to it; being a child of the popup is not what this
    // test relies on. With a single view in the layout, that view gets the whole area.
    layout.add(&label);
    RECT before{};
    GetWindowRect(popup->getHandle(), &before);
    popup->relayout();
    RECT client{};
    GetClientRect(popup->getHandle(), &client);
    const SIZE size = windowSize(label.getHandle());
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height. The
    // label must match the area inside the caption and borders, not the popup's outer size.
    EXPECT_EQ(size.cx, client.right);
    EXPECT_EQ(size.cy, client.bottom);
    RECT after{};
    GetWindowRect(popup->getHandle(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)); // the popup itself does not move
}
