#pragma once
// Native types of the core library on Windows.
#include <windows.h>

namespace ZARN {
using NativeLock = CRITICAL_SECTION;
using WideChar = wchar_t; // UTF-16 on Windows
} // namespace ZARN
