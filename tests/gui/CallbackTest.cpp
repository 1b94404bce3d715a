/*
 * Covers the steps that bring a window message to a member function. Event decodes the message
 * words, CallbackList picks a receiver by callback name and identifier, and HandlerList picks one
 * by message number. Both lists pass the same Event on to the receiver along with the data stored
 * in the entry. They differ in how the answer returns: a callback's result is left in the Event,
 * whereas a handler's comes back through a reference, next to a bool that says whether one was
 * found.
 */
#include "GuiTest.h"

#include "gui/CallbackList.h"
#include "gui/HandlerList.h"

#include <gtest/gtest.h>

#include <commctrl.h>

using namespace ZARN;
using namespace ZARN::test;

TEST(Event, CommandAccessorsReadTheWords) {
    // The low word 5 is the command id; the high word 1 together with a zero lParam marks an
    // accelerator.
    Event accelerator(WM_COMMAND, 0x00010005, 0);
    EXPECT_EQ(accelerator.getChildId(), 5);
    EXPECT_EQ(accelerator.getNotification(), 1);
    EXPECT_TRUE(accelerator.isAcceleratorCommand());
    EXPECT_FALSE(accelerator.isMenuCommand());

    Event menu(WM_COMMAND, 1000, 0);
    EXPECT_TRUE(menu.isMenuCommand());
    EXPECT_FALSE(menu.isAcceleratorCommand());

    HWND someWindow = GetDesktopWindow();
    // The high word is 0 just as for a menu, so only the nonzero lParam shows that a control sent
    // this.
    Event control(WM_COMMAND, MAKEWPARAM(7, 0), reinterpret_cast<LPARAM>(someWindow));
    EXPECT_FALSE(control.isMenuCommand());
    EXPECT_FALSE(control.isAcceleratorCommand());
    EXPECT_EQ(control.getChildWindow(), someWindow);
    EXPECT_EQ(control.getResult(), 0);
}

TEST(Event, NotifyAccessorsReadTheHeader) {
    NMHDR header{GetDesktopWindow(), 12, static_cast<UINT>(NM_DBLCLK)};
    // The 5 and 6 in wParam are decoys: id and code must come from the header, not from the words
    // used for WM_COMMAND.
    Event event(WM_NOTIFY, 0x00050006, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(event.getChildWindow(), GetDesktopWindow());
    EXPECT_EQ(event.getChildId(), 12);
    // The header stores the code unsigned, so it has to be read back as signed to give -3.
    EXPECT_EQ(event.getNotification(), -3);

    Event empty(WM_NOTIFY, 0, 0); // a malformed WM_NOTIFY is read as nothing, not followed
    EXPECT_EQ(empty.getChildWindow(), nullptr);
    EXPECT_EQ(empty.getNotification(), 0);
}

TEST(CallbackList, TheFirstMatchByNameAndIdentifierRunsOnce) {
    CallbackList list;
    Recorder a, b, c;
    // Only the second entry fits on both counts: the first has the right name but another id, the
    // third the right id but another name.
    list.add(Names::menuCallback, 1000, CallbackMember(&a, &Recorder::record), 10);
    list.add(Names::menuCallback, 1001, CallbackMember(&b, &Recorder::record), 11);
    list.add(Names::activateCallback, 1001, CallbackMember(&c, &Recorder::record), 12);
    Event event(WM_COMMAND, 1001, 0);
    list.call(Names::menuCallback, 1001, 0, event);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(c.calls.empty());
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].data, 11);
    EXPECT_EQ(b.calls[0].reason, 0);
    EXPECT_EQ(b.calls[0].event, &event);
}

TEST(CallbackList, TheNewestEntryHidesTheOlderAndItsResultReachesTheEvent) {
    CallbackList list;
    Recorder older, newer;
    newer.result = 1;
    list.add(Names::menuCallback, 5, CallbackMember(&older, &Recorder::record), 0);
    // New entries go to the head of the list, which is what lets a later registration override an
    // earlier one with the same name and id.
    CallbackEntry* entry =
        list.add(Names::menuCallback, 5, CallbackMember(&newer, &Recorder::record), 0);
    EXPECT_EQ(entry->getObject(), &newer);
    EXPECT_EQ(list.getFirst(), entry);
    Event event(WM_COMMAND, 5, 0);
    list.call(Names::menuCallback, 5, 3, event);
    EXPECT_TRUE(older.calls.empty());
    ASSERT_EQ(newer.calls.size(), 1u);
    EXPECT_EQ(newer.calls[0].reason, 3);
    EXPECT_EQ(event.getResult(), 1);

    // Tried with a wrong id and then with a wrong name. A call that finds nothing must leave the
    // event's result alone, hence the 9 set beforehand.
    Event unmatched(WM_COMMAND, 6, 0);
    unmatched.setResult(9);
    list.call(Names::menuCallback, 6, 0, unmatched);
    list.call(Names::activateCallback, 5, 0, unmatched);
    EXPECT_EQ(unmatched.getResult(), 9);
    EXPECT_EQ(newer.calls.size(), 1u);
}

TEST(CallbackList, AWindowMatchesByItsHandleOrItsControlId) {
    Args args;
    frameArgs(args);
    Composite frame(nullptr, "frame", args);
    Args childArgs;
    childArgs.set(Names::style, WS_CHILD).set(Names::id, 21);
    View child(&frame, "child", childArgs);
    const intptr_t handle = View::valueOf(child.getHandle());

    struct Case {
        // Holds either a window handle or a control id; the list has no separate field to say
        // which.
        intptr_t registered;
        intptr_t called;
        bool runs;
    } cases[] = {
        {handle, handle, true}, // by the window handle
        {21, handle, true},     // by the control id of that window
        {0, 1234, true},        // id 0 matches a value that is no window
        {0, handle, false},     // but not a window whose control id is 21
        {22, handle, false},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that an earlier registration cannot answer for a later
        // one.
        CallbackList list;
        Recorder recorder;
        list.add(Names::activateCallback, c.registered,
                 CallbackMember(&recorder, &Recorder::record), 0);
        Event event(WM_COMMAND, 0, c.called);
        list.call(Names::activateCallback, c.called, 0, event);
        EXPECT_EQ(recorder.calls.size(), c.runs ? 1u : 0u)
            << "registered " << c.registered << " called " << c.called;
    }
}

namespace {

class Base : public Object {
public:
    // Returns 1 where the override returns 2, so the result tells which body ran.
    virtual LRESULT handle(Event&) { return 1; }
};

class Derived : public Base {
public:
    LRESULT handle(Event&) override { return 2; }
};

} // namespace

TEST(HandlerList, AVirtualMemberRunsTheOverrideAndClearEmptiesTheList) {
    HandlerList list;
    Derived receiver;
    // The member is named through Base, but calling it through the pointer still uses virtual
    // dispatch and reaches Derived.
    list.add(WM_SIZE, HandlerMember(&receiver, &Base::handle), 4);
    Event event(WM_SIZE, 0, 0);
    LRESULT result = 0;
    EXPECT_TRUE(list.call(event, result));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(event.getData(), 4);

    Event other(WM_MOVE, 0, 0);
    EXPECT_FALSE(list.call(other, result));
    list.clear();
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_FALSE(list.call(event, result));
}
