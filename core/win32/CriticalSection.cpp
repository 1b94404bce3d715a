/*
 * Locks through a Win32 critical section: the owning thread may enter again, and must leave once
 * per enter.
 */
#include "core/CriticalSection.h"

namespace ZARN {

CriticalSection::CriticalSection() {
    InitializeCriticalSection(&section);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&section);
}

void CriticalSection::enter() {
    EnterCriticalSection(&section);
}

void CriticalSection::leave() {
    LeaveCriticalSection(&section);
}

} // namespace ZARN
