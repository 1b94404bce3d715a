#pragma once
#include "core/String.h"

namespace ZARN {

// The process's current directory, or an empty String when it cannot be read.
String currentDirectory();
bool isDirectory(const char* path);

} // namespace ZARN
