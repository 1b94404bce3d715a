#pragma once
// Native types of the core library on POSIX systems.
#include <pthread.h>

namespace ZARN {
using NativeLock = pthread_mutex_t;
using WideChar = char16_t; // UTF-16, as on Windows
} // namespace ZARN
