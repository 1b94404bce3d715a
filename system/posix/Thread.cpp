#include "system/Thread.h"

#include "core/Exception.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ZARN {

// What a Thread object and its running thread share. POSIX threads cannot be created
// suspended, so the new thread waits here until start (or until the object is destroyed
// unstarted); the waiters of wait() learn here when run has returned. It lives until both the
// object and the thread have let go of it.
struct ThreadState {
    std::mutex lock;
    std::condition_variable changed;
    Thread* object;
    bool started = false;
    bool abandoned = false; // the object was destroyed before start
    bool finished = false;
    int owners = 2;         // the object and the thread

    explicit ThreadState(Thread* thread) : object(thread) {}

    void letGo() {
        bool last;
        {
            std::lock_guard<std::mutex> guard(lock);
            last = --owners == 0;
        }
        if (last) {
            delete this;
        }
    }
};

namespace {

void* threadEntry(void* argument) {
    auto* state = static_cast<ThreadState*>(argument);
    Thread* object = nullptr;
    {
        std::unique_lock<std::mutex> guard(state->lock);
        state->changed.wait(guard, [state] { return state->started || state->abandoned; });
        if (state->started) {
            object = state->object;
        }
    }
    if (object != nullptr) {
        try {
            object->run(); // may delete object, which lets go of the state, not frees it
        } catch (...) {
            // No exception may unwind into the thread library's frames.
        }
    }
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->finished = true;
    }
    state->changed.notify_all();
    state->letGo();
    return nullptr;
}

} // namespace

Thread::Thread(unsigned stackSize) : handle(new ThreadState(this)) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        pthread_attr_setstacksize(&attributes, stackSize);
    }
    pthread_t id;
    int error = pthread_create(&id, &attributes, threadEntry, handle);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete handle;
        handle = nullptr;
        throw InvalidHandleException("Failed to create a thread", error);
    }
    // pthread_t is opaque: threadId keeps 0 here.
}

Thread::~Thread() {
    if (handle == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(handle->lock);
        if (!handle->started) {
            handle->abandoned = true;
        }
        handle->object = nullptr;
    }
    handle->changed.notify_all();
    handle->letGo();
    handle = nullptr;
}

void Thread::run() {}

uint32_t Thread::start() {
    ThreadState* state = handle;
    // Once the lock is released, run may already have deleted this object and the state with
    // it: nothing of either is touched after that.
    std::lock_guard<std::mutex> guard(state->lock);
    bool wasSuspended = !state->started;
    state->started = true;
    state->changed.notify_all();
    return wasSuspended ? 1 : 0;
}

bool Thread::wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> guard(handle->lock);
    auto done = [this] { return handle->finished; };
    if (milliseconds == infinite) {
        handle->changed.wait(guard, done);
        return true;
    }
    return handle->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), done);
}

} // namespace ZARN
