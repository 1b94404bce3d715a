#pragma once
#include "gui/Application.h"
#include "gui/Args.h"
#include "gui/Composite.h"
#include "gui/ResourceNames.h"

#include <functional>
#include <vector>

namespace ZARN::test {

// The program's Application, made by the test main.
extern Application* application;

// Pumps this thread's messages until done answers true or timeoutMs pass; answers done().
inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return done();
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    }
    return true;
}

// The exit code a message loop answers when its guard timer fired.
constexpr int loopTimedOut = -77;

inline void CALLBACK endLoop(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(loopTimedOut);
}

// Runs the application's loop with a guard: a loop that would not end answers loopTimedOut.
inline int runLoop(UINT timeoutMs = 5000) {
    const UINT_PTR timer = SetTimer(nullptr, 0, timeoutMs, endLoop);
    const int code = application->run();
    KillTimer(nullptr, timer);
    return code;
}

// A receiver of callbacks that records each call.
class Recorder : public Object {
public:
    struct Call {
        intptr_t data;
        int reason;
        Event* event; // valid only during the call
        UINT message; // the event's, read during the call
        WPARAM wParam;
    };

    int record(Action& action) {
        Event* event = action.getEvent();
        calls.push_back({action.getData(), action.getReason(), event,
                         event != nullptr ? event->getMessage() : 0,
                         event != nullptr ? event->getWParam() : 0});
        action.setResult(result);
        return 0;
    }

    std::vector<Call> calls;
    int result = 0; // given back through Action::result
};

// A hidden top-level composite of a class registered by the toolkit.
inline Args& frameArgs(Args& args, int width = 400, int height = 300) {
    return args.set(Names::style, WS_OVERLAPPEDWINDOW)
        .set(Names::x, 10)
        .set(Names::y, 10)
        .set(Names::width, width)
        .set(Names::height, height);
}

} // namespace ZARN::test
