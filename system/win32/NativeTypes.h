#pragma once
// Native types of the system services on Windows.
#include "core/NativeTypes.h"

namespace ZARN {

using NativeThread = HANDLE;
using NativeFile = HANDLE;
inline const NativeFile closedFile = INVALID_HANDLE_VALUE;

// Registry and profile: a predefined root key of the registry.
using RegistryRootKey = HKEY;
inline const RegistryRootKey currentUserRootKey = HKEY_CURRENT_USER;

// Module paths: the separator between a directory and the name in it.
inline constexpr WideChar pathSeparator = L'\\';
// Final paths: names that differ only in case name the same file.
inline constexpr bool pathsIgnoreCase = true;

} // namespace ZARN
