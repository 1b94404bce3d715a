/*
 * Wraps a Windows thread whose body is run. The constructor creates it suspended, start lets it
 * go, and wait blocks until it ends or the time is up. The destructor only closes the handle: it
 * neither stops the thread nor waits for it.
 */
#include "system/Thread.h"

#include "core/Exception.h"

#include <process.h>

namespace ZARN {

namespace {

// Touches the object only through run, so run may delete it.
unsigned __stdcall threadEntry(void* argument) {
    if (argument != nullptr) {
        try {
            static_cast<Thread*>(argument)->run();
        } catch (...) {
            // No exception may unwind into the runtime's thread frame.
        }
    }
    return 1;
}

} // namespace

Thread::Thread(unsigned stackSize) : handle(nullptr) {
    unsigned id = 0;
    uintptr_t created =
        _beginthreadex(nullptr, stackSize, threadEntry, this, CREATE_SUSPENDED, &id);
    if (created == 0 || created == static_cast<uintptr_t>(-1)) {
        throw InvalidHandleException("Failed to create a thread",
                                     static_cast<int32_t>(GetLastError()));
    }
    handle = reinterpret_cast<HANDLE>(created);
    threadId = id;
}

Thread::~Thread() {
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

void Thread::run() {}

uint32_t Thread::start() {
    // ResumeThread returns the previous suspend count, so a first start gives 1; its failure value
    // equals the UINT32_MAX given for a missing handle.
    return handle != nullptr ? static_cast<uint32_t>(ResumeThread(handle)) : UINT32_MAX;
}

bool Thread::wait(uint32_t milliseconds) {
    if (handle == nullptr) {
        return true;
    }
    // A timeout gives false, and zero milliseconds merely polls.
    return WaitForSingleObject(handle, milliseconds == infinite ? INFINITE : milliseconds) ==
           WAIT_OBJECT_0;
}

} // namespace ZARN
