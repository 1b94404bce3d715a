#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ZARN::test {

// A Linux path as a program under Wine reaches it ("Z:\..." with backslashes).
std::string windowsPath(const std::string& linuxPath);

// The screen's part under rect, as Wine composes it (BitBlt of the screen DC), as a 24-bit
// bottom-up BMP file at path (a Windows path); false when it could not be taken or written.
bool saveBitmap(const RECT& rect, const std::string& path);
// The screen's pixels under rect, row by row from the top, as COLORREF (0x00BBGGRR); false when
// they could not be taken.
bool capturePixels(const RECT& rect, std::vector<COLORREF>& pixels);

} // namespace ZARN::test
