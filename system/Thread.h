#pragma once
#include "core/Object.h"

#include "system/NativeTypes.h"

#include <cstdint>

namespace ZARN {

// A thread of its own for a subclass's run. The constructor creates it suspended, so that the
// object is complete before any of its code runs; start lets it go. run may delete its own
// object as its last act. The destructor neither waits nor stops: an owner that deletes a
// Thread from outside waits for it first.
class Thread : public Object {
public:
    // Throws InvalidHandleException "Failed to create a thread" with the system's error code.
    explicit Thread(unsigned stackSize = 0);
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void run();
    // The previous suspend count: 1 the first time, 0 when already running, all bits set on
    // failure.
    virtual uint32_t start();

    NativeThread getThreadHandle() const { return handle; }
    // Waits at most milliseconds (UINT32_MAX: no limit) for run to return; true when it has.
    bool wait(uint32_t milliseconds);

    static constexpr uint32_t infinite = UINT32_MAX;

private:
    uint32_t threadId = 0;
    NativeThread handle;
};

} // namespace ZARN
