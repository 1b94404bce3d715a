#pragma once
#include <windows.h>

#include <string>

namespace ZARN::test {

// A message box (MessageBoxA) of the process with the caption, waiting up to timeoutMs for it
// to appear; null when none did.
HWND waitForMessageBox(DWORD processId, const char* caption, DWORD timeoutMs);
// The message a box shows: the text of its static control that is not the icon.
std::string messageBoxText(HWND box);
// Presses the box's button with the id (IDOK for a box of MB_OK) and waits up to timeoutMs
// for the box to be gone.
bool dismissMessageBox(HWND box, int buttonId = IDOK, DWORD timeoutMs = 5000);

} // namespace ZARN::test
