#include "core/CriticalSection.h"

namespace ZARN {

// A recursive mutex reproduces the re-entrancy of a Win32 critical section.
CriticalSection::CriticalSection() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection() {
    pthread_mutex_destroy(&section);
}

void CriticalSection::enter() {
    pthread_mutex_lock(&section);
}

void CriticalSection::leave() {
    pthread_mutex_unlock(&section);
}

} // namespace ZARN
