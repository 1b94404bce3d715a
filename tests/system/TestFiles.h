#pragma once
#include <cstdint>

namespace ZARN::test {

// Calls that reach the OS directly (posix/ and win32/TestFiles.cpp).

// Sets the last-write time of path to seconds since 1970-01-01 UTC; false when refused.
bool setLastWriteTime(const char* path, int64_t unixSeconds);
// Gives path (an existing file) the size without writing the bytes, sparse where the file
// system allows; false when refused.
bool makeSparseFile(const char* path, uint64_t size);
// A device that opens for reading and writing as a file does: /dev/full on Linux, NUL on
// Windows.
const char* devicePath();

} // namespace ZARN::test
