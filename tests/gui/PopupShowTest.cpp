/*
 * Shows real popups over parents placed at different spots on a screen of fixed size, then hides
 * them, shows them again and drives them with commands and keys. The first test builds a parent
 * and a popup for every row of a table and compares positions. The other two share a fixture with
 * a text field in the popup and check that the window survives closing and that Enter reaches the
 * OK button. Popups are shown through an action, as callbacks receive it, and posted messages must
 * be pumped before their effects can be checked.
 */
#include "ControlTest.h"

#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "gui/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Without a parent composite the window is top-level, so x and y are screen coordinates. Width and
// height are those of the whole window, frame included, which lets a test compare them with
// GetWindowRect directly.
std::unique_ptr<Composite> makeParent(int x, int y, int width, int height) {
    Args args;
    args.set(Names::style, WS_OVERLAPPEDWINDOW)
        .set(Names::x, x)
        .set(Names::y, y)
        .set(Names::width, width)
        .set(Names::height, height);
    return std::make_unique<Composite>(nullptr, "parent", args);
}

POINT origin(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{rect.left, rect.top};
}

// A popup without parent is a top-level view of its own, whose destruction ends the message
// loop; the quit message it leaves must not end a later test's loop.
void dropQuitMessage() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// A hidden 300 x 200 popup with a text field, over a parent at 100, 100, 900, 700.
struct FieldDialog {
    FieldDialog() {
        Args args;
        args.set(Names::width, 300).set(Names::height, 200);
        popup = std::make_unique<PopupView>(parent.get(), "popup", args);
        // Clearing the args first keeps the popup's height from being passed on to the field.
        // EXPECT is used because a fatal ASSERT needs a function returning void, which a
        // constructor is not.
        EXPECT_EQ(field.create(popup.get(), "", args.clear().set(Names::width, 100)), 1);
    }
    // The initializer runs before the constructor body, so the parent exists when the popup is
    // built over it. Destruction goes in reverse order: the field, the popup, then the parent.
    std::unique_ptr<Composite> parent = makeParent(100, 100, 800, 600);
    std::unique_ptr<PopupView> popup;
    TextField field;
};

} // namespace

TEST(PopupViewShow, IsPlacedOverItsParentAndKeptOnTheScreen) {
    // The expected positions below are worked out for this screen size, so on another one the test
    // stops here instead of failing row by row.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the tests run on a 1024 x 768 screen";
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    struct Case {
        const char* what;
        bool withParent;
        RECT parent; // left, top, right, bottom
        bool centred;
        // The popup is 300 x 200 and is centred over the parent, then pushed back onto the screen.
        // Over the 800 x 600 parent at 100, 100 that gives 100 + (800 - 300) / 2 = 350 and 100 +
        // (600 - 200) / 2 = 300. With the parent's left edge at 600 the sum is 850, whose right
        // edge 1150 lies beyond 1024, so x becomes 724. Centring on the screen gives (1024 - 300)
        // / 2 = 362 and (768 - 200) / 2 = 284.
        POINT expected;
    } cases[] = {
        {"over the parent", true, {100, 100, 900, 700}, false, {350, 300}},
        {"past the right edge", true, {600, 100, 1400, 700}, false, {1024 - 300, 300}},
        {"past the bottom edge", true, {100, 500, 900, 1100}, false, {350, 768 - 200}},
        {"partly above the screen", true, {100, -500, 900, 100}, false, {350, 0}},
        {"left of the screen", true, {-900, 100, -100, 700}, false, {0, 300}},
        {"without parent", false, {}, false, {0, 0}},
        {"centred on the screen", true, {100, 100, 900, 700}, true, {362, 284}},
        {"centred without parent", false, {}, true, {362, 284}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Composite> parent;
        if (c.withParent) {
            parent = makeParent(c.parent.left, c.parent.top, c.parent.right - c.parent.left,
                                c.parent.bottom - c.parent.top);
            // The system could adjust a window that lies partly off the screen, so the parent's
            // real position is confirmed before anything is derived from it.
            RECT placed{};
            GetWindowRect(parent->getHandle(), &placed);
            ASSERT_TRUE(EqualRect(&placed, &c.parent)) << c.what;
        }
        Args args;
        args.set(Names::width, 300).set(Names::height, 200);
        auto popup = std::make_unique<PopupView>(parent.get(), "popup", args);
        Event event(0, 0, 0);
        Action action(0, &event);
        if (c.centred) {
            popup->popupCentered(action);
        } else {
            popup->popup(action);
        }
        EXPECT_TRUE(IsWindowVisible(popup->getHandle())) << c.what;
        const POINT at = origin(popup->getHandle());
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
        EXPECT_EQ(windowSize(popup->getHandle()).cx, 300) << c.what;
        // The popup is destroyed here and not at the end of the scope, because the quit message
        // has to be in the queue before it can be dropped.
        popup.reset();
        dropQuitMessage();
    }
}

TEST(PopupViewShow, TheCloseBoxHidesAndPopupShowsTheSameWindowAgain) {
    FieldDialog dialog;
    PopupView& popup = *dialog.popup;
    TextField& field = dialog.field;
    SetWindowTextA(field.getHandle(), "kept");
    const HWND window = popup.getHandle();
    Event event(0, 0, 0);
    Action action(0, &event);
    popup.popup(action);
    ASSERT_TRUE(IsWindowVisible(window));

    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); // what a click on the close box sends
    EXPECT_FALSE(IsWindowVisible(window));
    // The condition never holds, so messages are pumped for the whole wait and a destruction that
    // the close had merely posted would take place before the next check.
    pumpUntil([] { return false; }, 50);
    EXPECT_TRUE(IsWindow(window));

    popup.popup(action);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(popup.getHandle(), window);
    EXPECT_EQ(windowText(field.getHandle()), "kept");
}

TEST(PopupViewShow, EnterAndIdokGoToTheOkButtonNotToTheFocusedField) {
    FieldDialog dialog;
    PopupView& popup = *dialog.popup;
    TextField& field = dialog.field;
    Args args;
    PushButton ok;
    ASSERT_EQ(ok.create(&popup, "OK", args.clear().set(Names::id, 1).set(Names::y, 40)), 1);
    // The first recorder sits under the field's window value and would be called if the popup took
    // the command for the field's. The second belongs to the button, the receiver the test wants.
    Recorder forField, forButton;
    popup.registerCallback(Names::activateCallback, View::valueOf(field.getHandle()), &forField,
                           &Recorder::record);
    ok.addCallback(Names::activateCallback, &forButton, &Recorder::record);
    TextRecorder entered;
    field.addCallback(Names::activateCallback, &entered, &TextRecorder::record);

    Event event(0, 0, 0);
    Action action(0, &event);
    popup.popup(action);
    SetFocus(field.getHandle());
    // The dialog's key handling depends on which control has the focus, so the key is not posted
    // until the field really has it.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == field.getHandle(); }));
    SetWindowTextA(field.getHandle(), "C:\\www");

    // IDOK as the dialog manager sends it.
    SendMessageA(popup.getHandle(), WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(ok.getHandle()));
    EXPECT_EQ(forButton.calls.size(), 1u);
    EXPECT_TRUE(forField.calls.empty());

    // Enter typed in the field, through the message loop.
    PostMessageA(field.getHandle(), WM_KEYDOWN, VK_RETURN, 1);
    // WM_QUIT is delivered after the other posted messages, so the loop handles the Enter key
    // first and then ends with exit code 0.
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_EQ(forButton.calls.size(), 2u);
    EXPECT_TRUE(forField.calls.empty());
    EXPECT_TRUE(entered.texts.empty());
    EXPECT_EQ(windowText(field.getHandle()), "C:\\www");
}
