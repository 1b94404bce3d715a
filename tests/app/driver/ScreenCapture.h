#pragma once
#include <windows.h>

#include <string>

namespace ZARN::test {

// A Linux path as a program under Wine reaches it ("Z:\..." with backslashes).
std::string windowsPath(const std::string& linuxPath);

// The screen's part under rect, as Wine composes it (BitBlt of the screen DC), as a 24-bit
// bottom-up BMP file at path (a Windows path); false when it could not be taken or written.
bool saveBitmap(const RECT& rect, const std::string& path);

} // namespace ZARN::test
