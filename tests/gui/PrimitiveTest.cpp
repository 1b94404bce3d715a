/*
 * Creates the simple controls on a frame and compares the resulting windows with what the args,
 * the label text and the parent's font call for. Sizes are checked against labelSize, measured in
 * the font the control or its parent really uses. Clicks are sent as messages and followed through
 * the parent to a callback added on the control. Two further tests deal with views placed on a
 * window that already exists: a wrapper that temporarily replaces another view in the lookup, and
 * a subclassed control that must get its own window procedure back.
 */
#include "ControlTest.h"

#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/PushButton.h"
#include "gui/Static.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The answer is null for a control that draws in the system font, so comparing it with the
// parent's font also proves that a font was set at all.
HFONT fontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
}

// A plain Primitive over a control class, with its procedures in view.
class EditPrimitive : public Primitive {
public:
    EditPrimitive(Composite* parent, HWND window) : Primitive(parent, window) {}
    WNDPROC saved() const { return savedProc; }
    WNDPROC installed() const { return subclassProc; }
};

} // namespace

TEST(Static, IsFittedToItsLabelUnlessGivenBothWidthAndHeight) {
    struct Case {
        const char* what;
        const char* name;
        const char* labelString; // null: absent
        int width, height;       // -1: absent
        const char* fittedTo;    // null: keeps the size of the args
    } cases[] = {
        {"width and height", "Port Number", nullptr, 50, 40, nullptr},
        {"width only", "Port Number", nullptr, 50, -1, "Port Number"},
        {"height only", "Port Number", nullptr, -1, 40, "Port Number"},
        {"neither", "Document Root", nullptr, -1, -1, "Document Root"},
        {"a longer labelString", "A", "A much longer label", -1, -1, "A much longer label"},
        {"an empty name", "", nullptr, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        // A new frame for every row keeps the label of one row from being present in the next.
        ControlFrame frame;
        Args args;
        args.set(Names::x, 7).set(Names::y, 9);
        if (c.width >= 0) {
            args.set(Names::width, c.width);
        }
        if (c.height >= 0) {
            args.set(Names::height, c.height);
        }
        if (c.labelString != nullptr) {
            args.set(Names::labelString, c.labelString);
        }
        Static label;
        ASSERT_EQ(label.create(frame.get(), c.name, args), 1) << c.what;
        const HWND window = label.getHandle();
        // The window text stays the name even where labelString decides the size: in the fifth row
        // the window shows "A" but is as wide as the longer label.
        EXPECT_EQ(windowText(window), c.name) << c.what;
        const SIZE size = windowSize(window);
        // An absent dimension counts as 0 when nothing is fitted. The first row therefore expects
        // 50 x 40 and the row with the empty name 0 x 0, while one dimension alone, such as a
        // width of 50, is overridden by the fitted size.
        const SIZE expected = c.fittedTo != nullptr
                                  ? labelSize(c.fittedTo, fontOf(window))
                                  : SIZE{c.width < 0 ? 0 : c.width, c.height < 0 ? 0 : c.height};
        EXPECT_EQ(size.cx, expected.cx) << c.what;
        EXPECT_EQ(size.cy, expected.cy) << c.what;
        int x = 0, y = 0;
        label.getLocation(x, y);
        EXPECT_EQ(x, 7) << c.what;
        EXPECT_EQ(y, 9) << c.what;
    }
}

TEST(Static, TakesTheParentsFontAndGetSizeFitsTheCurrentText) {
    ControlFrame frame;
    Args args;
    Static label;
    ASSERT_EQ(label.create(frame.get(), "Port", args), 1);
    EXPECT_EQ(fontOf(label.getHandle()), frame.get()->getDefaultFont().getFont());
    // The addresses are compared, so the label has to refer to the parent's own font object and
    // not to an equal copy.
    EXPECT_EQ(label.getFont(), &frame.get()->getDefaultFont());
    EXPECT_EQ(label.isInteractive(), 0);

    SetWindowTextA(label.getHandle(), "Port Number, longer");
    // The text was changed behind the view's back through Win32, so a size remembered from
    // creation would still be that of "Port" and fail here.
    const Dimension size = label.getSize();
    const SIZE expected = labelSize("Port Number, longer", fontOf(label.getHandle()));
    EXPECT_EQ(size.width, expected.cx);
    EXPECT_EQ(size.height, expected.cy);
}

TEST(Static, IsNeverGreyed) {
    ControlFrame frame;
    Args args;
    Static label;
    ASSERT_EQ(label.create(frame.get(), "label", args), 1);
    label.disable();
    EXPECT_TRUE(IsWindowEnabled(label.getHandle()));
    // The style bit is read because IsWindowVisible would also depend on whether the frame is
    // shown.
    EXPECT_TRUE((GetWindowLongA(label.getHandle(), GWL_STYLE) & WS_VISIBLE) != 0);
}

TEST(Primitive, CallerStyleBitsAndEntriesComeFirst) {
    ControlFrame frame;
    Args args;
    // The border must be added to the control's usual bits, not replace them. The entries then
    // settle single points: tabStop and disabled switch a bit on, group with 0 keeps one off, and
    // className makes a Static create a button window.
    args.set(Names::style, WS_BORDER)
        .set(Names::tabStop, 1)
        .set(Names::disabled, 1)
        .set(Names::group, 0)
        .set(Names::className, "Button")
        .set(Names::width, 60)
        .set(Names::height, 20);
    Static label;
    ASSERT_EQ(label.create(frame.get(), "not a label", args), 1);
    char className[32] = "";
    GetClassNameA(label.getHandle(), className, sizeof className);
    EXPECT_STREQ(className, "Button");
    const DWORD style = static_cast<DWORD>(GetWindowLongA(label.getHandle(), GWL_STYLE));
    const DWORD expected = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_DISABLED;
    // Comparing the masked style with the mask demands every one of these bits and lets the window
    // have others besides.
    EXPECT_EQ(style & expected, expected);
    EXPECT_EQ(style & WS_GROUP, 0u);
}

TEST(PushButton, IsFittedToItsNameInTheParentsFontAndTabbable) {
    ControlFrame frame;
    Args args;
    args.set(Names::x, 20).set(Names::y, 30).set(Names::id, 1);
    PushButton ok;
    ASSERT_EQ(ok.create(frame.get(), "OK", args), 1);
    // The font comes from the frame and not from the button, so a button fitted in some other font
    // would show a different size.
    const SIZE expected = labelSize("OK", frame.get()->getDefaultFont().getFont());
    const SIZE size = windowSize(ok.getHandle());
    EXPECT_EQ(size.cx, expected.cx);
    EXPECT_EQ(size.cy, expected.cy);
    int x = 0, y = 0;
    ok.getLocation(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_NE(GetWindowLongA(ok.getHandle(), GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(GetDlgCtrlID(ok.getHandle()), 1);
    EXPECT_STREQ(ok.getDefaultCallbackName(), Names::activateCallback);
}

TEST(PushButton, AClickReachesTheParentsActivateCallbackWhenThereIsOne) {
    ControlFrame frame;
    Args args;
    PushButton button;
    ASSERT_EQ(button.create(frame.get(), "Go", args), 1);
    // The parent recognizes the sender by the window handle in lParam. The button was made without
    // an id, which is why the low word of wParam is 0 in both messages.
    const LPARAM from = reinterpret_cast<LPARAM>(button.getHandle());
    // No callback registered: nothing happens.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), from);
    Recorder clicked;
    button.addCallback(Names::activateCallback, &clicked, &Recorder::record, 4);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), from);
    ASSERT_EQ(clicked.calls.size(), 1u);
    // The number given to addCallback comes back with the call, so one receiver can tell several
    // controls apart.
    EXPECT_EQ(clicked.calls[0].data, 4);
}

TEST(Primitive, AnAttachedWrapperHidesTheViewOfItsWindowOnlyWhileItLives) {
    ControlFrame frame;
    Args args;
    PushButton button;
    ASSERT_EQ(button.create(frame.get(), "OK", args), 1);
    const HWND window = button.getHandle();
    {
        // The wrapper is attached to the button's window and becomes the view found for it. The
        // inner block ends its life, after which the window must still exist and the lookup must
        // lead to the button again.
        Button wrapper(nullptr, window);
        EXPECT_EQ(View::findView(window), &wrapper);
        EXPECT_EQ(wrapper.getHandle(), window);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(View::findView(window), &button);
}

TEST(Primitive, SubclassInstallsTheToolkitProcedureOnceAndGivesTheOwnOneBack) {
    ControlFrame frame;
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD, 0, 0, 80, 20, frame.handle(), nullptr,
                                Application::instanceHandle, nullptr);
    ASSERT_NE(edit, nullptr);
    // The wide call is used throughout this test because Windows may answer with a handle instead
    // of the procedure's address when the character sets of the call and the window differ.
    const LONG_PTR own = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    {
        EditPrimitive view(frame.get(), edit);
        view.subclass();
        // The second call must change nothing. If it saved the procedure it finds, savedProc would
        // be the toolkit's own, and a message passed on by the view would come back to it without
        // end.
        view.subclass();
        EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(&View::viewWindowProc));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(view.saved()), own);
        EXPECT_EQ(view.installed(), &View::viewWindowProc);
        // What the view does not handle reaches the control's own procedure.
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
        EXPECT_EQ(windowText(edit), "typed");
    }
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), own);
    // The window outlived its view and has to work without it. If the toolkit procedure were still
    // installed, this message would go to a view that is gone.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("again"));
    EXPECT_EQ(windowText(edit), "again");
    DestroyWindow(edit);
}

TEST(CheckBox, IsAnAutoCheckBoxThatKeepsItsStateAndReportsClicks) {
    ControlFrame frame;
    Args args;
    CheckBox box;
    ASSERT_EQ(box.create(frame.get(), "List folders", args), 1);
    const LONG style = GetWindowLongA(box.getHandle(), GWL_STYLE);
    // The button types are numbers and not separate bits, so the type is cut out with the mask and
    // compared as a whole.
    EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_NE(style & WS_TABSTOP, 0);
    EXPECT_FALSE(box.isChecked());
    box.setChecked(true);
    EXPECT_TRUE(box.isChecked());
    // Asking the control directly shows that the state is held by the window and not just by the
    // view.
    EXPECT_EQ(SendMessageA(box.getHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    box.setChecked(false);
    EXPECT_FALSE(box.isChecked());
    Recorder clicked;
    box.addCallback(Names::activateCallback, &clicked, &Recorder::record, 9);
    // BM_CLICK makes the control toggle itself and notify its parent, so this one message checks
    // both the new state and the way to the callback.
    SendMessageA(box.getHandle(), BM_CLICK, 0, 0); // checks it, as a click by the user does
    EXPECT_TRUE(box.isChecked());
    ASSERT_EQ(clicked.calls.size(), 1u);
    EXPECT_EQ(clicked.calls[0].data, 9);
}
