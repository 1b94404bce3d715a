#pragma once
// Native types of the system services on Windows.
#include <windows.h>

namespace ZARN {
using NativeThread = HANDLE;
using NativeFile = HANDLE;
inline const NativeFile closedFile = INVALID_HANDLE_VALUE;
} // namespace ZARN
