#pragma once
// Native types of the system services on POSIX systems.
#include "core/NativeTypes.h"

namespace ZARN {

struct ThreadState; // shared by a Thread object and its running thread (posix/Thread.cpp)
using NativeThread = ThreadState*;
using NativeFile = int;
inline constexpr NativeFile closedFile = -1;

// Registry and profile: each root key is a folder of the store below $XDG_CONFIG_HOME.
using RegistryRootKey = const char*;
inline constexpr RegistryRootKey currentUserRootKey = "HKEY_CURRENT_USER";

// Module paths: the separator between a directory and the name in it.
inline constexpr WideChar pathSeparator = u'/';
// Final paths: names that differ only in case are different files.
inline constexpr bool pathsIgnoreCase = false;

} // namespace ZARN
