#pragma once
// Native types of the system library on POSIX systems.
#include "core/posix/NativeTypes.h"

namespace ZARN {

// Registry and profile: each root key is a folder of the store below $XDG_CONFIG_HOME.
using RegistryRootKey = const char*;
inline constexpr RegistryRootKey currentUserRootKey = "HKEY_CURRENT_USER";

// Module paths: the separator between a directory and the name in it.
inline constexpr WideChar pathSeparator = u'/';

} // namespace ZARN
