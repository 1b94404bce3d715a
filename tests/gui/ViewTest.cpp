/*
 * Exercises the toolkit's basic window object against real windows: it creates views from argument
 * lists, acts on them through the toolkit or directly through Win32, and compares the two sides. A
 * view is tied to its window by a table keyed by the handle, through which the shared window
 * procedure finds the object and its handlers. Much of the checking concerns the edges of that
 * tie: windows without a view, views whose window is gone, and messages that arrive during
 * destruction. Child views need a living parent, so a frame is built before them and destroyed
 * after them.
 */
#include "GuiTest.h"
#include "RecordingView.h"

#include "gui/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The view table is keyed by 32 bits. Window handles have only 32 significant bits even in 64-bit
// programs, so the narrowing loses nothing.
uint32_t keyOf(HWND window) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

std::string windowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A child view whose parent-relative geometry is easy to check.
Args& childArgs(Args& args, int x = 5, int y = 6, int width = 70, int height = 30) {
    // Returns the list it was given, so a test can chain further entries onto it. Those come after
    // the ones set here.
    return args.set(Names::style, WS_CHILD | WS_VISIBLE)
        .set(Names::x, x)
        .set(Names::y, y)
        .set(Names::width, width)
        .set(Names::height, height);
}

// A top-level parent for the child views. Locals are destroyed in reverse order, so a Frame
// declared first outlives the children declared after it. The argument list is needed only during
// construction.
struct Frame {
    Frame() {
        Args args;
        frameArgs(args);
        view = std::make_unique<Composite>(nullptr, "frame", args);
    }
    std::unique_ptr<Composite> view;
};

} // namespace

TEST(View, WithoutAClassNameTheClassIsViewAndTheArgsSaySo) {
    Args args;
    frameArgs(args);
    View view(nullptr, "title", args);
    ASSERT_NE(view.getHandle(), nullptr);
    char className[64] = "";
    GetClassNameA(view.getHandle(), className, sizeof className);
    EXPECT_STREQ(className, "View");
    EXPECT_STREQ(reinterpret_cast<const char*>(args.get(Names::className)), "View");
    EXPECT_EQ(windowText(view.getHandle()), "title");
    // The W function is used because asking through the A variant for the procedure of a Unicode
    // window can give a special handle instead of the function's address.
    EXPECT_EQ(GetWindowLongPtrW(view.getHandle(), GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&View::viewWindowProc));
}

TEST(View, AClassIsRegisteredOncePerName) {
    Args first;
    frameArgs(first).set(Names::className, "ZarnOnce").set(Names::background, COLOR_BTNFACE + 1);
    View a(nullptr, "a", first);
    Args second;
    frameArgs(second).set(Names::className, "ZarnOnce").set(Names::background, COLOR_WINDOW + 1);
    View b(nullptr, "b", second);
    // The second view asked for another background, but the class already existed, so the first
    // one's stays. A class background can be a system colour index plus one, as here.
    EXPECT_EQ(GetClassLongPtrA(b.getHandle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    // 1 means the class was there already. A new registration answers the class atom, which is
    // greater than 1, as the fresh name below shows.
    EXPECT_EQ(View::registerWindowClass(second), 1);

    Args fresh;
    fresh.set(Names::className, "ZarnFresh").set(Names::classStyle, 0);
    const int atom = View::registerWindowClass(fresh);
    EXPECT_GT(atom, 1);
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(Application::instanceHandle, L"ZarnFresh", &info));
    EXPECT_EQ(info.style, 0u); // present with 0 still overrides the default class style
    EXPECT_EQ(info.lpfnWndProc, &View::viewWindowProc);
}

TEST(View, CreatedViewsAreInTheTableUntilTheyAreDestroyed) {
    Frame frame;
    Args args;
    auto child = std::make_unique<View>(frame.view.get(), "child", childArgs(args));
    // Kept apart, because the checks after the reset need the handle when the view can no longer
    // be asked for it.
    const HWND window = child->getHandle();
    EXPECT_EQ(View::findView(window), child.get());
    EXPECT_EQ(Application::viewTable->lookup(keyOf(window)), child.get());
    EXPECT_EQ(View::findView(frame.view->getHandle()), frame.view.get());
    child.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(View::findView(window), nullptr);
}

TEST(View, CreateOnAViewThatHasAWindowAnswersZero) {
    Frame frame;
    Args args;
    // A view holds one window at a time: a second create answers 0.
    EXPECT_EQ(frame.view->create(nullptr, "again", frameArgs(args)), 0);
}

TEST(View, TheNewestHandlerOfAMessageRunsAndMessagesMatchByTheirLowWord) {
    Frame frame;
    Args args;
    RecordingView older(frame.view.get(), "v", childArgs(args), {WM_USER});
    older.answer = 1;
    // A handler takes an Event and its result becomes the answer of SendMessage. The number given
    // at registration, 42 below, comes back through getData.
    struct Newer : Object {
        LRESULT handle(Event& event) {
            data = event.getData();
            return 2;
        }
        int data = 0;
    } newer;
    older.addEventHandler(WM_USER, &newer, &Newer::handle, 42);
    EXPECT_EQ(SendMessageA(older.getHandle(), WM_USER, 0, 0), 2);
    EXPECT_EQ(newer.data, 42);
    // Only the newest handler runs; it does not pass the message on to the older one.
    EXPECT_EQ(older.count(WM_USER), 0);

    // WM_USER + 3 is 0x0403, so this registers 0x10403. Only the low word, 0x0403, is compared,
    // and the plain message finds the handler.
    older.addEventHandler(0x10000 | (WM_USER + 3), &newer, &Newer::handle, 7);
    EXPECT_EQ(SendMessageA(older.getHandle(), WM_USER + 3, 0, 0), 2);
    EXPECT_EQ(newer.data, 7);
}

TEST(View, MessagesWithoutAViewOrWindowGoToDefWindowProc) {
    // A window of the toolkit's class that no view owns.
    Args args;
    // The owner is created first because that registers the class "View", which CreateWindowExA
    // needs below.
    frameArgs(args);
    View owner(nullptr, "owner", args);
    HWND orphan = CreateWindowExA(0, "View", "orphan", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                  nullptr, Application::instanceHandle, nullptr);
    ASSERT_NE(orphan, nullptr);
    SendMessageA(orphan, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("default"));
    EXPECT_EQ(windowText(orphan), "default");
    // No view owns this window, so nothing else in the test would destroy it.
    DestroyWindow(orphan);

    // A view whose window the system destroyed: its handlers no longer run.
    Frame frame;
    Args childArgsList;
    RecordingView child(frame.view.get(), "child", childArgs(childArgsList), {WM_USER});
    child.answer = 5;
    const HWND window = child.getHandle();
    DestroyWindow(window);
    // The table still leads from the dead handle to the view, so the window procedure itself has
    // to notice that the window is gone.
    EXPECT_EQ(View::findView(window), &child);
    // Called directly, since SendMessage does not deliver to a destroyed window. The answer is 0
    // and not the handler's 5.
    EXPECT_EQ(View::viewWindowProc(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(child.count(WM_USER), 0);
}

namespace {

// A derived view whose handlers must never run once its own part is gone.
class FragileView : public View {
public:
    FragileView(Composite* parent, Args& args, bool* destroyedFlag)
        : View(parent, "fragile", args), destroyed(destroyedFlag), texts(new std::string("ok")) {
        // Messages the system can send while a window is hidden, deactivated or destroyed, which
        // is when a handler could meet a half-destroyed object.
        for (UINT message : {WM_DESTROY, WM_NCDESTROY, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW,
                             WM_KILLFOCUS, WM_ACTIVATE, WM_NCACTIVATE}) {
            addEventHandler(message, this, &FragileView::handle);
        }
    }
    // Runs before the destructor of View, so a message sent while the base part is being destroyed
    // would find texts already gone. The flag lives in the test and can still be read after the
    // view's end.
    ~FragileView() override {
        delete texts;
        texts = nullptr;
        *destroyed = true;
    }
    LRESULT handle(Event& event) {
        // The failure is recorded before texts is used, so the message number is known even if the
        // next statement crashes.
        if (*destroyed) {
            ADD_FAILURE() << "handler of a destroyed view ran for message " << event.getMessage();
        }
        return static_cast<LRESULT>(texts->size()); // crashes once texts is gone
    }

private:
    bool* destroyed;
    std::string* texts;
};

} // namespace

TEST(View, DestroyingAViewKeepsItsMessagesAwayFromItsDestroyedParts) {
    // Both kinds are tried because top-level and child windows get different messages as they go,
    // activation among them.
    for (bool topLevel : {true, false}) {
        Frame frame;
        bool destroyed = false;
        Args args;
        if (topLevel) {
            frameArgs(args);
        } else {
            childArgs(args);
        }
        auto view =
            std::make_unique<FragileView>(topLevel ? nullptr : frame.view.get(), args, &destroyed);
        const HWND window = view->getHandle();
        ShowWindow(window, SW_SHOWNA); // hiding it is part of its destruction; not activated
        view.reset();
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(View::findView(window), nullptr);
    }
    // The top-level view was deleted, not closed: no quit message is left behind.
    MSG message;
    // PM_REMOVE takes out a quit message if there is one, so that it cannot end the message loop
    // of a later test.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(View, AnExceptionInAHandlerStopsAtTheWindowProcedure) {
    Frame frame;
    struct Thrower : Object {
        LRESULT handle(Event&) { throw std::runtime_error("handler failed"); }
    } thrower;
    frame.view->addEventHandler(WM_USER, &thrower, &Thrower::handle);
    // The exception must not travel on through the system's code that called the window procedure.
    // It is caught there and the message is answered with 0.
    EXPECT_EQ(SendMessageA(frame.view->getHandle(), WM_USER, 0, 0), 0);
}

TEST(View, SetIdChangesTheControlIdOfChildrenOnly) {
    Frame frame;
    Args args;
    // The id in the list becomes the control id of the child window, and setId must later change
    // both the view's number and the window's.
    View child(frame.view.get(), "child", childArgs(args).set(Names::id, 3));
    EXPECT_EQ(GetDlgCtrlID(child.getHandle()), 3);
    child.setId(7);
    EXPECT_EQ(child.getId(), 7);
    EXPECT_EQ(GetDlgCtrlID(child.getHandle()), 7);

    // A top-level window's GWL_ID is its menu: it stays untouched.
    const LONG_PTR menu = GetWindowLongPtrA(frame.view->getHandle(), GWLP_ID);
    // The view still remembers the number; only the window's entry is left alone.
    frame.view->setId(9);
    EXPECT_EQ(frame.view->getId(), 9);
    EXPECT_EQ(GetWindowLongPtrA(frame.view->getHandle(), GWLP_ID), menu);
}

TEST(View, ValuesReadTheLiveWindow) {
    Frame frame;
    Args args;
    childArgs(args).set(Names::style, WS_GROUP).set(Names::exStyle, WS_EX_ACCEPTFILES);
    View child(frame.view.get(), "label", args.set(Names::id, 4));
    int x = 0, y = 0, width = 0, height = 0, style = 0, group = 0, accept = 0, id = 0;
    HINSTANCE instance = nullptr;
    char* label = nullptr;
    // In a query, each entry carries the address of the variable to fill, and the variable's type
    // must suit the name: int for most here, HINSTANCE for the instance, char* for the label.
    Args query;
    query.set(Names::x, &x).set(Names::y, &y).set(Names::width, &width);
    query.set(Names::height, &height).set(Names::style, &style).set(Names::group, &group);
    query.set(Names::acceptFiles, &accept).set(Names::id, &id).set(Names::instance, &instance);
    query.set(Names::labelString, &label);
    child.getValues(query);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(width, 70);
    EXPECT_EQ(height, 30);
    // Only these two bits are compared, because the window may have other styles as well.
    EXPECT_EQ(static_cast<DWORD>(style) & (WS_CHILD | WS_GROUP),
              static_cast<DWORD>(WS_CHILD | WS_GROUP));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(accept, 1);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(instance, Application::instanceHandle);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "label");
    // The label is a new[] copy that belongs to the caller.
    delete[] label;

    int one = 0;
    child.getValue(Names::width, &one);
    EXPECT_EQ(one, 70);
}

TEST(View, SetValuesAppliesTheLastGeometryAndTheNamedStyles) {
    Frame frame;
    Args args;
    View child(frame.view.get(), "child", childArgs(args));
    Args change;
    // x is in the list twice. get answers the first entry, 10, but setValues moves the window to
    // the last, 20. The geometry that is not named keeps its values: y 6, width 70, height 30.
    change.set(Names::x, 10).set(Names::x, 20).set(Names::labelString, "renamed");
    change.set(Names::group, 1).set(Names::acceptFiles, 1).set(Names::id, 12);
    child.setValues(change);
    EXPECT_EQ(change.get(Names::x), 10);
    int x = 0, y = 0, width = 0, height = 0;
    child.getGeometry(x, y, width, height);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(width, 70);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(windowText(child.getHandle()), "renamed");
    EXPECT_NE(GetWindowLongA(child.getHandle(), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_NE(GetWindowLongA(child.getHandle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_EQ(GetDlgCtrlID(child.getHandle()), 12);

    Args clear;
    // A name present with 0 clears its style, which differs from a name left out. noConfiguration
    // holds back only the move to y 50; the styles still change.
    clear.set(Names::group, 0).set(Names::acceptFiles, 0).set(Names::y, 50);
    clear.set(Names::noConfiguration, 1);
    child.setValues(clear);
    child.getGeometry(x, y, width, height);
    EXPECT_EQ(y, 6); // noConfiguration: not moved
    EXPECT_EQ(GetWindowLongA(child.getHandle(), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(GetWindowLongA(child.getHandle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

TEST(View, StyleFlagsSetClearAndReadTheirBits) {
    Frame frame;
    Args args;
    View child(frame.view.get(), "child", childArgs(args));
    Args change;
    // Names in the list set or clear their bits by their value; names not in it, such as disabled
    // here, leave their bits as they were.
    change.set(Names::tabStop, 1).set(Names::borderWidth, 1);
    child.setStyleFlags(change, primitiveStyleFlags, 4);
    const LONG style = GetWindowLongA(child.getHandle(), GWL_STYLE);
    EXPECT_NE(style & WS_TABSTOP, 0);
    EXPECT_NE(style & WS_BORDER, 0);
    EXPECT_EQ(style & WS_DISABLED, 0);

    Args off;
    off.set(Names::tabStop, 0);
    child.setStyleFlags(off, primitiveStyleFlags, 4);
    // They start at -1 so that an answer of 0 shows the variable was really written.
    int tabStop = -1, border = -1, disabled = -1;
    Args query;
    query.set(Names::tabStop, &tabStop).set(Names::borderWidth, &border);
    query.set(Names::disabled, &disabled);
    child.getStyleFlags(query, primitiveStyleFlags, 4);
    EXPECT_EQ(tabStop, 0);
    EXPECT_EQ(border, 1);
    EXPECT_EQ(disabled, 0);
}

TEST(View, GeometryOperations) {
    Frame frame;
    Args args;
    View child(frame.view.get(), "child", childArgs(args, 12, 14, 80, 40));
    int x = 0, y = 0, width = 0, height = 0;
    child.getLocation(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 14);
    child.getWindowSize(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);
    child.getClientSize(width, height);
    // The child has neither border nor caption, so its client area is as large as its window.
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);

    // getSize answers a size kept in the view and not the window's 80 by 40. It is 100 by 100
    // until setSize changes it together with the window; the position stays.
    EXPECT_EQ(child.getSize().width, 100);
    EXPECT_EQ(child.getSize().height, 100);
    child.setSize(Dimension(60, 25));
    child.getGeometry(x, y, width, height);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 14);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 25);
    EXPECT_EQ(child.getSize().width, 60);

    child.layout(1, 2, 30, 20);
    child.getGeometry(x, y, width, height);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
}

TEST(View, DisableAndEnableEndVisible) {
    Frame frame;
    Args args;
    View child(frame.view.get(), "child", childArgs(args));
    // Hidden first, so that the visible style found afterwards must come from disable itself.
    ShowWindow(child.getHandle(), SW_HIDE);
    child.disable();
    EXPECT_NE(GetWindowLongA(child.getHandle(), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_FALSE(IsWindowEnabled(child.getHandle()));
    child.enable();
    EXPECT_NE(GetWindowLongA(child.getHandle(), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_TRUE(IsWindowEnabled(child.getHandle()));
}

TEST(View, WithoutATableEveryNotificationIsActivate) {
    Frame frame;
    // The low word is the control's id and the high word the notification code. Codes 0, EN_CHANGE
    // and 0xFFFF all give the same callback name.
    for (WPARAM wParam : {MAKEWPARAM(1, 0), MAKEWPARAM(1, EN_CHANGE), MAKEWPARAM(1, 0xFFFF)}) {
        Event event(WM_COMMAND, wParam, 0);
        EXPECT_EQ(frame.view->getCallbackName(event), Names::activateCallback);
    }
}

TEST(View, ChildrenAskedForItTakeTheParentsFont) {
    Frame frame;
    Args plain;
    View without(frame.view.get(), "plain", childArgs(plain));
    Args withFont;
    View with(frame.view.get(), "font", childArgs(withFont).set(Names::useDefaultFont, 1));
    EXPECT_EQ(without.getFont(), nullptr);
    ASSERT_NE(frame.view->getFont(), nullptr);
    EXPECT_EQ(with.getFont(), frame.view->getFont());
    // The same Font object by address and not a copy: the child uses the font of its parent.
    EXPECT_EQ(with.getFont(), &frame.view->getDefaultFont());
}
