/*
 * Checks how a Composite routes what its menus, accelerators and child controls send it, and how
 * it scrolls and lays out its children. Most tests send WM_COMMAND, WM_NOTIFY or a scroll message
 * straight to the frame; the composite turns it into a callback name plus a window or id, and a
 * Recorder shows which registration ran and with what reason. The scrolling and layout tests read
 * positions back from the views instead. Child views are declared after the composite they belong
 * to, so they are destroyed before it.
 */
#include "GuiTest.h"
#include "RecordingView.h"

#include "gui/LayoutManager.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <memory>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The composite is held by pointer because its Args have to be filled before it can be
// constructed.
struct Frame {
    Frame() {
        Args args;
        frameArgs(args);
        view = std::make_unique<Composite>(nullptr, "frame", args);
    }
    HWND handle() const { return view->getHandle(); }
    std::unique_ptr<Composite> view;
};

// A control view with a notification table of its own.
class ListLikeView : public View {
public:
    ListLikeView(Composite* parent, Args& args) : View(parent, "list", args) {}
    const CallbackRow* getCallbackTable(int& rows) override {
        // Static, since the caller keeps using the pointer after the return. The -3 row
        // deliberately overlaps a common notification code, so a test can see which name wins.
        static const CallbackRow table[] = {
            {Names::itemDoubleClickCallback, -3}, // NM_DBLCLK
            {Names::getButtonInfoCallback, -700},
        };
        // The pointer carries no length, so this number has to be kept equal to the rows above.
        rows = 2;
        return table;
    }
};

// Returns the caller's own Args, so the call can stand directly in a view's constructor arguments.
Args& buttonArgs(Args& args, int id) {
    return args.set(Names::className, "Button")
        .set(Names::predefined, 1)
        .set(Names::style, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON)
        .set(Names::width, 80)
        .set(Names::height, 24)
        .set(Names::id, id);
}

// A frame whose loop hook translates an F5 accelerator to command 1000.
class AcceleratedFrame : public Composite {
public:
    explicit AcceleratedFrame(Args& args) : Composite(nullptr, "accelerated", args) {
        // FVIRTKEY makes the key field a virtual key code instead of a character; without modifier
        // flags it means F5 alone.
        ACCEL key{FVIRTKEY, VK_F5, 1000};
        table = CreateAcceleratorTableA(&key, 1);
    }
    // The frame owns the accelerator table, which Windows does not tie to the window.
    ~AcceleratedFrame() override { DestroyAcceleratorTable(table); }
    // On a match this sends WM_COMMAND to the frame and returns nonzero, which tells the loop that
    // the key is used up and must not be dispatched as well.
    int filterMessage(MSG* message) override { return TranslateAcceleratorA(hwnd, table, message); }
    HACCEL table;
};

} // namespace

TEST(Composite, MenuCommandsReachTheMenuCallbackOfTheirId) {
    Frame frame;
    Recorder start, stop;
    frame.view->registerCallback(Names::menuCallback, 1000, &start, &Recorder::record, 1);
    frame.view->registerCallback(Names::menuCallback, 1001, &stop, &Recorder::record, 2);
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1000, "Start");
    AppendMenuA(menu, MF_STRING, 1001, "Stop");
    // From here the menu belongs to the window and is destroyed with it.
    SetMenu(frame.handle(), menu);

    SendMessageA(frame.handle(), WM_COMMAND, 1001, 0);
    EXPECT_TRUE(start.calls.empty());
    ASSERT_EQ(stop.calls.size(), 1u);
    EXPECT_EQ(stop.calls[0].data, 2);
    EXPECT_EQ(stop.calls[0].reason, 0);
    // The 1 in the high word marks an accelerator; it reaches the same callback as menu item 1000
    // would.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(1000, 1), 0); // accelerator
    EXPECT_EQ(start.calls.size(), 1u);
    SendMessageA(frame.handle(), WM_COMMAND, 1002, 0); // nobody's
    EXPECT_EQ(start.calls.size() + stop.calls.size(), 2u);
}

TEST(Composite, AnAcceleratorThroughTheLoopReachesTheMenuCallback) {
    Args args;
    frameArgs(args);
    AcceleratedFrame frame(args);
    Recorder start;
    frame.registerCallback(Names::menuCallback, 1000, &start, &Recorder::record);
    // The loop offers messages to this frame's filterMessage; if it were not set, the F5 would be
    // dispatched as an ordinary key.
    Application::applicationView = &frame;
    PostMessageA(frame.getHandle(), WM_KEYDOWN, VK_F5, 0);
    PostQuitMessage(0);
    const int code = runLoop();
    // Reset ahead of the ASSERT below, which returns from the test on failure and would leave the
    // static pointing at a destroyed frame.
    Application::applicationView = nullptr;
    EXPECT_EQ(code, 0);
    ASSERT_EQ(start.calls.size(), 1u);
    EXPECT_EQ(start.calls[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(start.calls[0].wParam, MAKEWPARAM(1000, 1));
}

TEST(Composite, AChildsNotificationReachesItsNamedCallbackByHandleAndById) {
    for (bool byHandle : {true, false}) {
        Frame frame;
        Args args;
        View button(frame.view.get(), "OK", buttonArgs(args, 7));
        Recorder clicked, other;
        if (byHandle) {
            // Added through the button, the entry goes by its window handle; registered on the
            // frame, it goes by the control id 7. The message is the same for both.
            button.addCallback(Names::activateCallback, &clicked, &Recorder::record, 3);
        } else {
            frame.view->registerCallback(Names::activateCallback, 7, &clicked, &Recorder::record,
                                         3);
        }
        // Same name under another id, to show that the name alone is not enough.
        frame.view->registerCallback(Names::activateCallback, 8, &other, &Recorder::record);
        // The notification a click makes the button send (BM_CLICK would move the focus, which
        // these tests leave alone).
        SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(7, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button.getHandle()));
        ASSERT_EQ(clicked.calls.size(), 1u) << (byHandle ? "by handle" : "by id");
        EXPECT_EQ(clicked.calls[0].data, 3);
        EXPECT_TRUE(other.calls.empty());
    }
}

TEST(Composite, ACommandFromAWindowWithoutAViewIsAnActivate) {
    Frame frame;
    // Created through the API directly, so no View stands behind this window. For a child window
    // the menu argument is the control id, here 9.
    HWND bare = CreateWindowExA(0, "Button", "bare", WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20,
                                frame.handle(), reinterpret_cast<HMENU>(9), nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    Recorder recorder;
    frame.view->registerCallback(Names::activateCallback, View::valueOf(bare), &recorder,
                                 &Recorder::record);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(9, BN_CLICKED),
                 reinterpret_cast<LPARAM>(bare));
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST(Composite, CommonNotificationNamesWinOverTheControlsTable) {
    Frame frame;
    Args args;
    args.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::id, 30);
    ListLikeView list(frame.view.get(), args);
    Recorder common, own, info;
    // This and the next line compete for one code: NM_DBLCLK is -3, which the list's own table
    // calls itemDoubleClickCallback.
    list.addCallback(Names::doubleClickCallback, &common, &Recorder::record);
    list.addCallback(Names::itemDoubleClickCallback, &own, &Recorder::record);
    list.addCallback(Names::getButtonInfoCallback, &info, &Recorder::record);
    // The recorder's result becomes the answer of SendMessageA below, which is how a control
    // learns what its owner decided.
    info.result = 1;

    NMHDR doubleClick{list.getHandle(), 30, static_cast<UINT>(NM_DBLCLK)};
    EXPECT_EQ(SendMessageA(frame.handle(), WM_NOTIFY, 30, reinterpret_cast<LPARAM>(&doubleClick)),
              0);
    EXPECT_EQ(common.calls.size(), 1u);
    EXPECT_TRUE(own.calls.empty());

    // A code that is not common goes by the control's table; a callback's result is answered.
    NMHDR buttonInfo{list.getHandle(), 30, static_cast<UINT>(-700)};
    EXPECT_EQ(SendMessageA(frame.handle(), WM_NOTIFY, 30, reinterpret_cast<LPARAM>(&buttonInfo)),
              1);
    EXPECT_EQ(info.calls.size(), 1u);
}

TEST(Composite, ANotificationFromAWindowWithoutAViewCallsNothing) {
    Frame frame;
    HWND bare = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, frame.handle(), nullptr,
                                nullptr, nullptr);
    Recorder recorder;
    // Registered both under the handle and under the window's id 0, so a lookup by either would
    // find it. Unlike WM_COMMAND, a WM_NOTIFY from a window without a view has no fallback name.
    frame.view->registerCallback(Names::doubleClickCallback, View::valueOf(bare), &recorder,
                                 &Recorder::record);
    frame.view->registerCallback(Names::doubleClickCallback, 0, &recorder, &Recorder::record);
    NMHDR header{bare, 0, static_cast<UINT>(NM_DBLCLK)};
    EXPECT_EQ(SendMessageA(frame.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

namespace {

// A frame with its own horizontal and vertical scroll bars over a range of 0 to 100.
struct ScrolledFrame {
    ScrolledFrame() {
        Args args;
        frameArgs(args).set(Names::horizScrollBar, 1).set(Names::vertScrollBar, 1);
        // The minimums are left out and start at 0.
        args.set(Names::horizScrollMaximum, 100).set(Names::vertScrollMaximum, 100);
        view = std::make_unique<Composite>(nullptr, "scrolled", args);
    }
    HWND handle() const { return view->getHandle(); }
    std::unique_ptr<Composite> view;
};

} // namespace

TEST(Composite, OwnScrollBarsMoveByTheirIncrements) {
    // A line step is 2 here and a page step 18, the page increment plus the line increment.
    struct Case {
        const char* what;
        int code;
        int start;
        int position; // afterwards
        // The difference is taken after clamping: a line down from 99 stops at 100 and reports -1,
        // not -2. Scrolling towards the start gives a positive number, the direction in which the
        // children move.
        int reason;   // handed to the scroll callback: old minus new
    } cases[] = {
        {"line up", SB_LINEUP, 50, 48, 2},
        {"line up at the start", SB_LINEUP, 1, 0, 1},
        {"line down", SB_LINEDOWN, 50, 52, -2},
        {"line down at the end", SB_LINEDOWN, 99, 100, -1},
        {"page down", SB_PAGEDOWN, 50, 68, -18},
        {"page down at the end", SB_PAGEDOWN, 90, 100, -10},
        {"page up", SB_PAGEUP, 10, 0, 10},
        {"page up", SB_PAGEUP, 50, 32, 18},
        {"top", SB_TOP, 40, 0, 40},
        {"bottom", SB_BOTTOM, 40, 100, -60},
        {"thumb track without tracking", SB_THUMBTRACK, 40, 40, 0},
        {"end scroll", SB_ENDSCROLL, 40, 40, 0},
    };
    for (bool horizontal : {true, false}) {
        // Bar, message and callback name have to change together; the same table then serves both
        // directions.
        const int bar = horizontal ? SB_HORZ : SB_VERT;
        const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
        const char* name = horizontal ? Names::horizScrollCallback : Names::vertScrollCallback;
        for (const Case& c : cases) {
            ScrolledFrame frame;
            Recorder recorder; // hides the frame's own scrolling callback
            // The frame's own handle is the key for its built-in bars, whose scroll messages carry
            // no control window.
            frame.view->registerCallback(name, View::valueOf(frame.handle()), &recorder,
                                         &Recorder::record);
            // Moves the thumb without a scroll message, so it sets the starting point without
            // running the callback.
            SetScrollPos(frame.handle(), bar, c.start, FALSE);
            SendMessageA(frame.handle(), message, MAKEWPARAM(c.code, 0), 0);
            EXPECT_EQ(GetScrollPos(frame.handle(), bar), c.position) << c.what;
            // The callback runs even when the position stays put, as in the two rows whose reason
            // is 0.
            ASSERT_EQ(recorder.calls.size(), 1u) << c.what;
            EXPECT_EQ(recorder.calls[0].reason, c.reason) << c.what;
        }
    }
}

TEST(Composite, ScrollValuesAreReadAndWritten) {
    ScrolledFrame frame;
    Args change;
    change.set(Names::pageIncrement, 30).set(Names::lineIncrement, 5);
    change.set(Names::horizScrollMinimum, 10).set(Names::vertScrollMaximum, 60);
    change.set(Names::horizThumbPosition, 40).set(Names::vertThumbPosition, 20);
    frame.view->setValues(change);
    // The starting values differ from the expected ones, so a variable that is never filled in
    // shows up as a failure.
    int page = 0, line = 0, hMin = -1, hMax = -1, vMin = -1, vMax = -1, hPos = -1, vPos = -1;
    int hBar = -1, vBar = -1;
    Args query;
    // In a query the value is the address of an int to fill, whereas setValues takes the number
    // itself under the same name.
    query.set(Names::pageIncrement, &page).set(Names::lineIncrement, &line);
    query.set(Names::horizScrollMinimum, &hMin).set(Names::horizScrollMaximum, &hMax);
    query.set(Names::vertScrollMinimum, &vMin).set(Names::vertScrollMaximum, &vMax);
    query.set(Names::horizThumbPosition, &hPos).set(Names::vertThumbPosition, &vPos);
    query.set(Names::horizScrollBar, &hBar).set(Names::vertScrollBar, &vBar);
    frame.view->getValues(query);
    EXPECT_EQ(page, 30);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(hMin, 10);
    // Changing one end of a range leaves the other: the horizontal maximum is still 100 and the
    // vertical minimum still 0.
    EXPECT_EQ(hMax, 100);
    EXPECT_EQ(vMin, 0);
    EXPECT_EQ(vMax, 60);
    EXPECT_EQ(hPos, 40);
    EXPECT_EQ(vPos, 20);
    EXPECT_EQ(hBar, 1);
    EXPECT_EQ(vBar, 1);

    // The new increments drive the scroll arithmetic: a page is now 30 + 5.
    SendMessageA(frame.handle(), WM_HSCROLL, SB_PAGEDOWN, 0);
    // The thumb stood at 40, so 40 + 35 gives 75, still inside the range of 10 to 100.
    EXPECT_EQ(GetScrollPos(frame.handle(), SB_HORZ), 75);
}

TEST(Composite, ScrollingMovesTheChildrenByTheDistance) {
    ScrolledFrame frame;
    ShowWindow(frame.handle(), SW_SHOWNA); // a hidden window's children are not scrolled
    Args args;
    args.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::x, 100).set(Names::y, 80);
    args.set(Names::width, 20).set(Names::height, 20);
    View child(frame.view.get(), "child", args);
    // No recorder is registered in this test, so the frame's own callback runs and moves the
    // child. The thumb starts at 50 to leave room for a whole page.
    SetScrollPos(frame.handle(), SB_HORZ, 50, FALSE);
    SendMessageA(frame.handle(), WM_HSCROLL, SB_PAGEDOWN, 0);
    SetScrollPos(frame.handle(), SB_VERT, 10, FALSE);
    // Only 10 of the 18 units are left above the thumb, so the step is cut to 10.
    SendMessageA(frame.handle(), WM_VSCROLL, SB_PAGEUP, 0);
    int x = 0, y = 0;
    child.getLocation(x, y);
    // The child shifts by old minus new position: 50 - 68 takes 18 off x, and 10 - 0 adds 10 to y.
    EXPECT_EQ(x, 100 - 18);
    EXPECT_EQ(y, 80 + 10);
}

TEST(Composite, WithAnEmptyExtentTheScrollRangesCollapse) {
    ScrolledFrame frame;
    // Replaces the 0 to 100 given at creation: nothing has given this frame any content extent, so
    // there is nothing to scroll over.
    frame.view->updateScrollRange();
    // Starting at -1 proves that the zeros below were really read.
    int minimum = -1, maximum = -1;
    GetScrollRange(frame.handle(), SB_HORZ, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
    GetScrollRange(frame.handle(), SB_VERT, &minimum, &maximum);
    EXPECT_EQ(maximum, 0);
}

TEST(Composite, SizeLaysOutTheDefaultLayoutsChildren) {
    Frame frame;
    DefaultLayout layout;
    frame.view->setLayoutManager(&layout);
    Args args;
    args.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::width, 10).set(Names::height, 10);
    View first(frame.view.get(), "first", args);
    Args args2;
    args2.set(Names::style, WS_CHILD | WS_VISIBLE);
    View second(frame.view.get(), "second", args2);
    layout.add(&first);
    layout.add(&second);
    // A null child is ignored and does not count.
    layout.add(nullptr);
    EXPECT_EQ(layout.getChildren().getCount(), 2);

    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    // Taken before the message so that the frame's own geometry can be compared afterwards.
    frame.view->getGeometry(frameX, frameY, frameWidth, frameHeight);
    // Sent by hand, this only tells the frame that its client area is 400 by 300; the window
    // itself keeps its size.
    SendMessageA(frame.handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    // The default layout hands each child the whole client area, so the two lie on top of each
    // other.
    for (View* child : {&first, &second}) {
        int x = -1, y = -1, width = 0, height = 0;
        child->getGeometry(x, y, width, height);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 300);
    }
    // A top-level frame does not move or resize itself for its own WM_SIZE.
    int x = 0, y = 0, width = 0, height = 0;
    frame.view->getGeometry(x, y, width, height);
    EXPECT_EQ(x, frameX);
    EXPECT_EQ(width, frameWidth);

    // The 10 is the width the first child was created with, although both children have meanwhile
    // been stretched to 400.
    EXPECT_EQ(frame.view->getSize().width, 10); // the layout manager's preferred size
    // Passing null detaches the manager, and getSize stops answering with the layout's preference.
    // The manager is a local declared after the frame, so this also drops the pointer before the
    // object goes away.
    frame.view->setLayoutManager(nullptr);
    EXPECT_EQ(frame.view->getSize().width, 100);
}

TEST(Composite, AChildCompositeReshapesItselfAndPlacesItsChildrenInside) {
    Frame frame;
    Args args;
    // Position and size all differ from what is requested later, so each check proves a change.
    args.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::x, 20).set(Names::y, 30);
    args.set(Names::width, 100).set(Names::height, 100);
    Composite inner(frame.view.get(), "inner", args);
    DefaultLayout layout;
    inner.setLayoutManager(&layout);
    Args leafArgs;
    leafArgs.set(Names::style, WS_CHILD | WS_VISIBLE);
    View leaf(&inner, "leaf", leafArgs);
    layout.add(&leaf);
    // Called directly, without a WM_SIZE. The position is in the coordinates of the outer frame.
    inner.layout(40, 50, 120, 90);
    int x = 0, y = 0, width = 0, height = 0;
    inner.getGeometry(x, y, width, height);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(width, 120);
    leaf.getGeometry(x, y, width, height);
    // The leaf is placed relative to inner, so the 40 and 50 must not be added a second time.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
}

TEST(Composite, TheDefaultFontIsTheSystemMessageFont) {
    Frame frame;
    ASSERT_NE(frame.view->getDefaultFont().getFont(), nullptr);
    // Compared by address: the view uses the composite's own font object, not an equal copy.
    EXPECT_EQ(frame.view->getFont(), &frame.view->getDefaultFont());
    LOGFONTW system{};
    Font::getSystemMessageFont(system);
    LOGFONTW actual{};
    // GetObjectW answers 0 on failure, in which case the comparisons below would be reading an
    // empty structure.
    ASSERT_GT(GetObjectW(frame.view->getDefaultFont().getFont(), sizeof actual, &actual), 0);
    EXPECT_EQ(actual.lfHeight, system.lfHeight);
    EXPECT_STREQ(actual.lfFaceName, system.lfFaceName);
}

TEST(Composite, AScrollMessageFromAControlCallsBackForThatControl) {
    ScrolledFrame frame;
    Args args;
    // Uses the system's scroll bar control, a child window, as opposed to the bars built into the
    // frame's border.
    args.set(Names::className, "ScrollBar").set(Names::predefined, 1);
    args.set(Names::style, WS_CHILD | WS_VISIBLE | SBS_HORZ).set(Names::width, 100);
    args.set(Names::height, 16);
    View bar(frame.view.get(), "", args);
    Recorder control, own;
    bar.addCallback(Names::horizScrollCallback, &control, &Recorder::record);
    // Same callback name under the frame's handle, to catch a message that is routed to the wrong
    // bar.
    frame.view->registerCallback(Names::horizScrollCallback, View::valueOf(frame.handle()), &own,
                                 &Recorder::record);
    // Were the frame to take the message for its own bar, this 50 would become 68.
    SetScrollPos(frame.handle(), SB_HORZ, 50, FALSE);
    // The control's handle in lParam is the only thing that sets this apart from a scroll of the
    // frame's own bar.
    SendMessageA(frame.handle(), WM_HSCROLL, SB_PAGEDOWN,
                 reinterpret_cast<LPARAM>(bar.getHandle()));
    ASSERT_EQ(control.calls.size(), 1u);
    EXPECT_EQ(control.calls[0].reason, 0); // a plain view tracks no control scrolling
    EXPECT_TRUE(own.calls.empty());
    EXPECT_EQ(GetScrollPos(frame.handle(), SB_HORZ), 50); // the frame's own bar stays
}

TEST(Composite, IconNamesSetTheClassIcon) {
    Args args;
    // The icon belongs to the window class, which all its windows share. A class name of its own
    // keeps the changes away from other frames.
    frameArgs(args).set(Names::className, "ZarnIconFrame");
    Composite frame(nullptr, "icons", args);
    const HWND window = frame.getHandle();
    const LONG_PTR original = GetClassLongPtrA(window, GCLP_HICON);

    Args missing;
    missing.set(Names::iconFile, "no-such-file.ico");
    frame.setValues(missing);
    // A file that cannot be loaded leaves the current icon in place instead of clearing it.
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), original);

    Args fromFile;
    // An icon file may also be a library that contains icons, not just an .ico.
    fromFile.set(Names::iconFile, "shell32.dll");
    frame.setValues(fromFile);
    const LONG_PTR extracted = GetClassLongPtrA(window, GCLP_HICON);
    // Removing the icon could also pass the comparison with the original, hence the separate test
    // against 0.
    EXPECT_NE(extracted, 0);
    EXPECT_NE(extracted, original);

    // A predefined system icon is shared, so nothing has to destroy it.
    const HICON question = LoadIconA(nullptr, IDI_QUESTION);
    Args handle;
    handle.set(Names::windowIcon, question);
    frame.setValues(handle);
    // windowIcon takes a ready handle, so the class must hold exactly this one and not a copy.
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), reinterpret_cast<LONG_PTR>(question));
}
