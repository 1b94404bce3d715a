#pragma once
// Native types of the system library on Windows.
#include "core/win32/NativeTypes.h"

namespace ZARN {

// Registry and profile: a predefined root key of the registry.
using RegistryRootKey = HKEY;
inline const RegistryRootKey currentUserRootKey = HKEY_CURRENT_USER;

// Module paths: the separator between a directory and the name in it.
inline constexpr WideChar pathSeparator = L'\\';

} // namespace ZARN
