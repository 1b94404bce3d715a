#include "ThreadEndWatch.h"

#include <windows.h>

namespace ZARN::test {

// A handle of our own keeps the thread object alive after the Thread closes its handle.
ThreadEndWatch::ThreadEndWatch(const Thread& thread) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), thread.getThreadHandle(), GetCurrentProcess(), &copy,
                        SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0)) {
        native = copy;
    }
}

ThreadEndWatch::~ThreadEndWatch() {
    if (native != nullptr) {
        CloseHandle(native);
    }
}

bool ThreadEndWatch::waitForEnd(uint32_t milliseconds) {
    return native != nullptr && WaitForSingleObject(native, milliseconds) == WAIT_OBJECT_0;
}

long ThreadEndWatch::exitCode() const {
    DWORD code = 0;
    if (native == nullptr || !GetExitCodeThread(native, &code) || code == STILL_ACTIVE) {
        return -1;
    }
    return static_cast<long>(code);
}

} // namespace ZARN::test
