#pragma once
#include <windows.h>

#include <string>

namespace ZARN::test {

// Drops a path on a window of another program as the shell does: a WM_DROPFILES whose handle
// is a DROPFILES block (wide) allocated with GlobalAlloc inside that program, which the
// program reads with DragQueryFile and frees with DragFinish. The block is made by a thread
// the driver starts in the program (CreateRemoteThread) running a few instructions that call
// GlobalAlloc there. 32-bit programs only. False when any step failed.
bool dropFile(HWND window, const std::wstring& path);

} // namespace ZARN::test
