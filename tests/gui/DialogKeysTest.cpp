// The keyboard of a PopupView dialog, typed through the toolkit's message loop.
#include "ControlTest.h"

#include "gui/CheckBox.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "gui/Static.h"
#include "gui/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// A shown dialog: "&Name" and its field, a "&Tick" check box, an "&Other" button, OK (the
// default) and Cancel, in that order; each button's presses recorded.
struct KeyDialog {
    // The controls are created in the order the Tab test walks them, and the label comes directly
    // before the field it names, so a control added or moved here changes what the tests expect.
    // One Args list serves them all and is cleared before each create, which keeps OK's id and
    // default style from reaching Cancel.
    KeyDialog() {
        Args args;
        frameArgs(args, 800, 600);
        parent = std::make_unique<Composite>(nullptr, "key parent", args);
        args.clear().set(Names::width, 320).set(Names::height, 200);
        popup = std::make_unique<PopupView>(parent.get(), "keys", args);
        place(label.create(popup.get(), "&Name", args.clear()), label, 10, 10, 60);
        place(field.create(popup.get(), "", args.clear()), field, 80, 10, 200);
        place(tick.create(popup.get(), "&Tick", args.clear()), tick, 10, 40, 100);
        place(other.create(popup.get(), "&Other", args.clear()), other, 10, 70, 80);
        place(ok.create(popup.get(), "OK",
                        args.clear().set(Names::id, IDOK).set(Names::style, BS_DEFPUSHBUTTON)),
              ok, 100, 130, 80);
        place(cancel.create(popup.get(), "Cancel", args.clear().set(Names::id, IDCANCEL)), cancel,
              200, 130, 80);
        ok.addCallback(Names::activateCallback, &okPresses, &Recorder::record);
        cancel.addCallback(Names::activateCallback, &cancelPresses, &Recorder::record);
        other.addCallback(Names::activateCallback, &otherPresses, &Recorder::record);
        // popup() takes an Action, as it would from a callback, so a blank event is wrapped in
        // one.
        Event event(0, 0, 0);
        Action action(0, &event);
        popup->popup(action);
        // Keys are posted to GetFocus(), which answers null while no window of this thread has the
        // focus, so the dialog has to be active before any test types.
        SetForegroundWindow(popup->getHandle());
        EXPECT_TRUE(pumpUntil([this] { return GetActiveWindow() == popup->getHandle(); }));
    }

    // The create call is an argument, so it has finished before this body asks the control for its
    // handle. 1 is create's answer for success.
    static void place(int created, Primitive& control, int x, int y, int width) {
        EXPECT_EQ(created, 1);
        MoveWindow(control.getHandle(), x, y, width, 24, TRUE);
    }

    // Answers false if the focus has not arrived when pumpUntil's default time is over.
    bool focusOn(HWND window) {
        SetFocus(window);
        return pumpUntil([window] { return GetFocus() == window; });
    }

    // A key typed where the focus is, through the toolkit's loop; shift held when asked.
    void type(UINT message, WPARAM key, bool shift = false) {
        // SetKeyboardState changes this thread's key table, which GetKeyState reads, so code that
        // asks about Shift while handling the key sees it held. The high bit, 0x80, means down.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        // Bit 29 of a key message's lParam says that Alt is held, and the low word is the repeat
        // count. A WM_SYSCHAR thus carries 0x20000001, a plain WM_KEYDOWN 1.
        const LPARAM altDown = message == WM_SYSCHAR || message == WM_SYSKEYDOWN ? 1 << 29 : 0;
        PostMessageA(GetFocus(), message, key, 1 | altDown);
        // The quit message is handed out only once the posted messages are used up, so the key is
        // handled first and the loop then ends with 0. A loop that hangs ends with loopTimedOut
        // and fails the check.
        PostQuitMessage(0);
        EXPECT_EQ(runLoop(), 0);
        // Shift is released again, or the next key of the test would count as shifted too.
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

    // Members are destroyed in reverse order, so the controls go before the dialog and the dialog
    // before its parent.
    std::unique_ptr<Composite> parent;
    std::unique_ptr<PopupView> popup;
    Static label;
    TextField field;
    CheckBox tick;
    PushButton other;
    PushButton ok;
    PushButton cancel;
    Recorder okPresses, cancelPresses, otherPresses;
};

} // namespace

TEST(DialogKeys, EnterPressesTheDefaultButtonExceptOnAnotherPushButton) {
    KeyDialog dialog;
    struct Case {
        const char* where;
        HWND focus;
        // A reference, so the count is read after the key was typed and not when the table is
        // built.
        const Recorder& pressed;
    } cases[] = {
        {"in the field", dialog.field.getHandle(), dialog.okPresses},
        {"on the check box", dialog.tick.getHandle(), dialog.okPresses},
        {"on OK", dialog.ok.getHandle(), dialog.okPresses},
        {"on another push button", dialog.other.getHandle(), dialog.otherPresses},
        {"on Cancel", dialog.cancel.getHandle(), dialog.cancelPresses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        dialog.okPresses.calls.clear();
        dialog.cancelPresses.calls.clear();
        dialog.otherPresses.calls.clear();
        ASSERT_TRUE(dialog.focusOn(c.focus));
        dialog.type(WM_KEYDOWN, VK_RETURN);
        // The sum shows a press that went astray: Enter on Other that also pressed OK would give
        // 2, though Other's own count is right.
        const std::size_t presses = dialog.okPresses.calls.size() +
                                    dialog.cancelPresses.calls.size() +
                                    dialog.otherPresses.calls.size();
        EXPECT_EQ(c.pressed.calls.size(), 1u);
        EXPECT_EQ(presses, 1u) << "only the one button";
        // With the focus on the check box, Enter goes to OK and must not toggle the box as well.
        EXPECT_FALSE(dialog.tick.isChecked());
    }
}

TEST(DialogKeys, EscapePressesCancelOrClosesADialogWithout) {
    KeyDialog dialog;
    ASSERT_TRUE(dialog.focusOn(dialog.field.getHandle()));
    dialog.type(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(dialog.cancelPresses.calls.size(), 1u);
    EXPECT_TRUE(dialog.okPresses.calls.empty());
    EXPECT_TRUE(IsWindowVisible(dialog.popup->getHandle())) << "Cancel's callback decides";

    // Without a button of id IDCANCEL: Escape hides it as the close box does.
    SetWindowLongPtrA(dialog.cancel.getHandle(), GWLP_ID, 99);
    // The first Escape left the dialog open, so the same dialog serves again, now that its Cancel
    // button has the id 99.
    ASSERT_TRUE(dialog.focusOn(dialog.field.getHandle()));
    dialog.type(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(dialog.popup->getHandle()));
    // Closing only hides the window; its handle stays valid.
    EXPECT_TRUE(IsWindow(dialog.popup->getHandle()));
    // Still the one press from before: the button is found by its id, not by its text.
    EXPECT_EQ(dialog.cancelPresses.calls.size(), 1u);
}

TEST(DialogKeys, TabAndShiftTabWalkTheControlsInCreationOrder) {
    KeyDialog dialog;
    // The label is left out, since Tab does not stop on it.
    const HWND order[] = {dialog.field.getHandle(), dialog.tick.getHandle(),
                          dialog.other.getHandle(), dialog.ok.getHandle(),
                          dialog.cancel.getHandle()};
    constexpr int count = sizeof order / sizeof order[0];
    ASSERT_TRUE(dialog.focusOn(order[0]));
    // The remainder wraps the walk: the fifth Tab expects order[5 % 5], the field where it began.
    for (int step = 1; step <= count; ++step) {
        dialog.type(WM_KEYDOWN, VK_TAB);
        EXPECT_EQ(GetFocus(), order[step % count]) << "Tab number " << step;
    }
    // Backwards from the field, step 1 expects order[4], Cancel, and step 5 expects order[0], the
    // field again.
    for (int step = 1; step <= count; ++step) {
        dialog.type(WM_KEYDOWN, VK_TAB, true);
        EXPECT_EQ(GetFocus(), order[(count - step) % count]) << "Shift+Tab number " << step;
    }
    // After Tab has passed Cancel, Enter in the field is OK's again.
    dialog.type(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(dialog.okPresses.calls.size(), 1u);
    EXPECT_TRUE(dialog.cancelPresses.calls.empty());
}

TEST(DialogKeys, AltAndALetterActsOnTheControlThatShowsIt) {
    KeyDialog dialog;
    // Starts on Cancel, so that a focus found in the field can only have come from the key.
    ASSERT_TRUE(dialog.focusOn(dialog.cancel.getHandle()));
    dialog.type(WM_SYSCHAR, 'n');
    EXPECT_EQ(GetFocus(), dialog.field.getHandle()) << "a label moves to the field after it";

    dialog.type(WM_SYSCHAR, 't');
    EXPECT_TRUE(dialog.tick.isChecked()) << "a check box toggles";
    // The capital finds the same control, so case does not matter; this second toggle clears the
    // box.
    dialog.type(WM_SYSCHAR, 'T');
    EXPECT_FALSE(dialog.tick.isChecked());

    dialog.type(WM_SYSCHAR, 'o');
    EXPECT_EQ(dialog.otherPresses.calls.size(), 1u) << "a button is pressed";
    // OK's text has no marked letter, so Alt+O belongs to Other alone.
    EXPECT_TRUE(dialog.okPresses.calls.empty());
    EXPECT_TRUE(IsWindowVisible(dialog.popup->getHandle()));
}
