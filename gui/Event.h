#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

// One window message as a message handler receives it, with the result the window procedure
// will answer.
class Event : public Object {
public:
    Event(UINT message, WPARAM wParam, LPARAM lParam)
        : message(message), wParam(wParam), lParam(lParam) {}

    UINT getMessage() const { return message; }
    WPARAM getWParam() const { return wParam; }
    LPARAM getLParam() const { return lParam; }
    int getData() const { return data; }
    void setData(int value) { data = value; }
    LRESULT getResult() const { return result; }
    void setResult(LRESULT value) { result = value; }

    // The window a WM_NOTIFY comes from, otherwise lParam as a window.
    HWND getChildWindow() const;
    // The control id of a WM_NOTIFY, otherwise the low word of wParam.
    int getChildId() const;
    // The code of a WM_NOTIFY, otherwise the high word of wParam.
    int getNotification() const;
    bool isMenuCommand() const { return lParam == 0 && HIWORD(wParam) == 0; }
    bool isAcceleratorCommand() const { return lParam == 0 && HIWORD(wParam) == 1; }

private:
    // The header of a WM_NOTIFY; null for other messages and for a WM_NOTIFY without one.
    const NMHDR* header() const;

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int data = 0;
    LRESULT result = 0;
};

// What a named callback receives: the registered data, the reason given by the caller (the
// distance for scroll callbacks), the event behind it and a result for the window procedure.
class Action : public Object {
public:
    Action(int reason, Event* event) : reason(reason), event(event) {}

    // A machine word: some callers hand a buffer's address here.
    intptr_t getData() const { return data; }
    void setData(intptr_t value) { data = value; }
    int getReason() const { return reason; }
    Event* getEvent() const { return event; }
    int getResult() const { return result; }
    void setResult(int value) { result = value; }

private:
    intptr_t data = 0;
    int reason;
    Event* event;
    int result = 0;
};

} // namespace ZARN
