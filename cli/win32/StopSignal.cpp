/*
 * Turns console control events into an event object that waitForStopSignal waits on;
 * installStopSignal creates it and so comes first.
 */
#include "cli/StopSignal.h"

#include <windows.h>

namespace ZARN {

namespace {

HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(stopEvent);
    return TRUE;
}

} // namespace

void installStopSignal() {
    // Manual reset: once set it stays set, so later waits also answer true.
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool waitForStopSignal(int milliseconds) {
    DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    return WaitForSingleObject(stopEvent, limit) == WAIT_OBJECT_0;
}

} // namespace ZARN
