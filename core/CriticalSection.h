#pragma once
#include "core/Object.h"

#include "core/NativeTypes.h"

namespace ZARN {

// A lock that the thread holding it may enter again.
class CriticalSection : public Object {
public:
    CriticalSection();
    ~CriticalSection() override;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();

private:
    NativeLock section;
};

} // namespace ZARN
