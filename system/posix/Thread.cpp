#include "system/Thread.h"

#include "core/Exception.h"
#include "system/posix/ThreadBodies.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    int owners = 2; // the object and the thread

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

// Runs one Thread object's life on the calling OS thread: waits for start (or for the object
// to be destroyed unstarted), runs it, tells the waiters and lets go of the state.
void runOnce(ThreadState* state) {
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
    threadBodyEnds();
}

// OS threads that have finished one Thread and wait a while for the next, since creating a
// thread costs more than handing one over: a server makes a Thread for every connection.
// Never destroyed, so that idle threads never wait on a dead lock while the process exits.
class ThreadPool {
public:
    static ThreadPool& instance() {
        static ThreadPool* pool = new ThreadPool;
        return *pool;
    }

    // Gives state to an idle OS thread, or to a new one; the error of pthread_create, or 0.
    int run(ThreadState* state, unsigned stackSize) {
        threadBodyBegins(); // counted from here, where the Thread's life begins
        if (stackSize == 0) {
            std::unique_lock<std::mutex> guard(lock);
            if (idle > static_cast<int>(waiting.size())) {
                waiting.push_back(state);
                guard.unlock(); // the thread woken must not find the lock still taken
                work.notify_one();
                return 0;
            }
        }
        int error = spawn(state, stackSize);
        if (error != 0) {
            threadBodyEnds();
        }
        return error;
    }

private:
    static constexpr int maxIdle = 64;
    static constexpr auto idleTime = std::chrono::seconds(30);

    static void* entry(void* argument) {
        auto* first = static_cast<ThreadState*>(argument);
        runOnce(first);
        instance().serve();
        return nullptr;
    }

    int spawn(ThreadState* state, unsigned stackSize) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (stackSize != 0) {
            pthread_attr_setstacksize(&attributes, stackSize);
        }
        pthread_t id;
        int error = pthread_create(&id, &attributes, stackSize == 0 ? entry : entryOnce, state);
        pthread_attr_destroy(&attributes);
        return error;
    }

    // A thread of its own size is not reused.
    static void* entryOnce(void* argument) {
        runOnce(static_cast<ThreadState*>(argument));
        return nullptr;
    }

    // Takes the next state handed over, until none came for idleTime or enough wait already.
    void serve() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (idle >= maxIdle) {
                return;
            }
            ++idle;
            bool handed = work.wait_for(guard, idleTime, [this] { return !waiting.empty(); });
            --idle;
            if (!handed) {
                return;
            }
            ThreadState* state = waiting.front();
            waiting.pop_front();
            guard.unlock();
            runOnce(state);
            guard.lock();
        }
    }

    std::mutex lock;
    std::condition_variable work;
    std::deque<ThreadState*> waiting;
    int idle = 0;
};

} // namespace

Thread::Thread(unsigned stackSize) : handle(new ThreadState(this)) {
    int error = ThreadPool::instance().run(handle, stackSize);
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
    if (state == nullptr) {
        return UINT32_MAX;
    }
    // Once the lock is released, run may already have deleted this object and the state with
    // it: nothing of either is touched after that.
    std::lock_guard<std::mutex> guard(state->lock);
    bool wasSuspended = !state->started;
    state->started = true;
    state->changed.notify_all();
    return wasSuspended ? 1 : 0;
}

bool Thread::wait(uint32_t milliseconds) {
    if (handle == nullptr) {
        return true;
    }
    std::unique_lock<std::mutex> guard(handle->lock);
    auto done = [this] { return handle->finished; };
    if (milliseconds == infinite) {
        handle->changed.wait(guard, done);
        return true;
    }
    return handle->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), done);
}

} // namespace ZARN
