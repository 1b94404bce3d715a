#pragma once
#include "gui/CallbackList.h"
#include "gui/HandlerList.h"
#include "gui/StyleFlag.h"
#include "gui/Window.h"

#include <cstdint>
#include <utility>

namespace ZARN {

class Args;
struct Arg;
class Composite;
class Font;

// A row of a view class's notification table: the callback name of a notification code.
struct CallbackRow {
    const char* name;
    int code;
};

// The headers make the common controls' notification codes unsigned; a row holds them as the
// negative numbers that NMHDR's code carries.
constexpr int notificationCode(UINT code) {
    return static_cast<int>(code);
}

// The base of every window of the toolkit: one View per Win32 window, built from an argument
// list, found again through the process-wide view table by its window handle, and wired to
// member functions by message number (handlers) and by name (callbacks). Every window is a
// Unicode window; the texts that views take and give (names, labels, values) are UTF-8.
class View : public Window, public Layoutable {
public:
    View() = default;
    // A view of the given parent without a window yet.
    explicit View(Composite* parent) : parent(parent) {}
    // Creates the window at once; throws InvalidWindowException when it cannot.
    View(Composite* parent, const char* name, Args& args);
    ~View() override;

    // The WM_DESTROY handler of a top-level view: ends the message loop.
    virtual LRESULT destroy(Event& event);
    virtual LRESULT defaultProc(Event& event);
    // Registers the callback on the parent, keyed by this view's window handle.
    virtual void addCallback(const char* name, CallbackMember member, int data);
    virtual int init(Composite* parent);
    // Creates the window from args (which it changes); answers 1, or 0 when the view already
    // has a window or the window cannot be created.
    virtual int create(Composite* parent, const char* name, Args& args);
    virtual void disable();
    virtual LRESULT dispatch(Event& event);
    virtual void enable();
    virtual const CallbackRow* getCallbackTable(int& rows);
    // The callback name of a notification from this view's window; "activateCallback" when the
    // class's table has no row for its code.
    virtual const char* getCallbackName(Event& event);
    // Every value is the address of the variable that receives the answer: an int for the
    // numbers and Booleans, an HINSTANCE for "instance", a char* for "labelString" (a new
    // buffer that the caller deletes with delete[]).
    virtual void getValues(Args& args);
    virtual void setValues(Args& args);
    virtual void setId(int32_t value);
    virtual Dimension getSize();
    virtual void setSize(const Dimension& size);
    // The distance a scroll-bar control's view moved for a WM_HSCROLL or WM_VSCROLL it sent
    // to its parent; views of other controls answer 0.
    virtual int trackControlScroll(Event& event);

    void layout(int x, int y, int width, int height) override;

    template <class Receiver, class Owner>
    void addCallback(const char* name, Receiver* object, int (Owner::*member)(Action&),
                     int data = 0) {
        addCallback(name, CallbackMember(object, member), data);
    }

    template <class Receiver, class Owner>
    CallbackEntry* registerCallback(const char* name, intptr_t identifier, Receiver* object,
                                    int (Owner::*member)(Action&), int data = 0) {
        return registerCallback(name, identifier, CallbackMember(object, member), data);
    }
    CallbackEntry* registerCallback(const char* name, intptr_t identifier, CallbackMember member,
                                    int data) {
        return callbacks.add(name, identifier, std::move(member), data);
    }

    template <class Receiver, class Owner>
    HandlerEntry* addEventHandler(UINT message, Receiver* object, LRESULT (Owner::*member)(Event&),
                                  int data = 0) {
        return handlers.add(message, HandlerMember(object, member), data);
    }

    // Calls the first callback of this name registered for the window (a window handle, or a
    // command id given as a handle-sized number).
    void callCallback(const char* name, intptr_t window, int reason, Event& event) {
        callbacks.call(name, window, reason, event);
    }

    // Position relative to the parent's client area (the screen for a top-level view), and the
    // outer size.
    void getGeometry(int& x, int& y, int& width, int& height);
    void getWindowSize(int& width, int& height);
    void getLocation(int& x, int& y);
    void resize(int width, int height);
    void setFont(Font* value);
    Font* getFont() const { return font; }
    Composite* getParent() const { return parent; }
    void getValue(const char* name, void* location);
    void setStyleFlags(Args& args, const StyleFlag* table, int rows);
    void getStyleFlags(Args& args, const StyleFlag* table, int rows);

    // Registers the window class that args names, once per name for the whole process; answers
    // the class atom, 1 when the class exists already, 0 on failure or when skipped.
    static int registerWindowClass(Args& args);
    static LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The view of a window, null when it has none.
    static View* findView(HWND window);
    static intptr_t valueOf(HWND window) { return reinterpret_cast<intptr_t>(window); }

protected:
    // Wraps a window this view did not create: entered in the view table (where it hides an
    // older view of the window until this one is destroyed), never destroyed by this view.
    void attachWindow(HWND window);
    // Writes an int answer of getValues to the variable the entry points to.
    static void storeAnswer(const Arg& entry, int value);
    // A copy of the window's text in UTF-8 in a new array, which the caller deletes with
    // delete[].
    static char* copyWindowText(HWND window);

    Composite* parent = nullptr;
    Font* font = nullptr;
    CallbackList callbacks;
    HandlerList handlers;
    int ownsWindow = 1;
    Dimension preferredSize{100, 100};
};

} // namespace ZARN
