#pragma once
// Native types of the system services on POSIX systems.

namespace ZARN {
struct ThreadState; // shared by a Thread object and its running thread (posix/Thread.cpp)
using NativeThread = ThreadState*;
using NativeFile = int;
inline constexpr NativeFile closedFile = -1;
} // namespace ZARN
