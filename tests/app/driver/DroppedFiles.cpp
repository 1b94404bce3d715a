#include "DroppedFiles.h"

#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ZARN::test {

namespace {

// The body of the thread started in the program: GlobalAlloc(GMEM_FIXED, size) with size the
// thread's parameter; the thread's exit code is the block (for GMEM_FIXED, its address).
std::vector<unsigned char> allocatingCode(FARPROC globalAlloc) {
    std::vector<unsigned char> code = {
        0xFF, 0x74, 0x24, 0x04,    // push dword [esp + 4]: the size
        0x6A, 0x00,                // push GMEM_FIXED
        0xB8, 0,    0,    0,    0, // mov eax, GlobalAlloc
        0xFF, 0xD0,                // call eax
        0xC2, 0x04, 0x00,          // ret 4
    };
    const auto address = reinterpret_cast<std::uintptr_t>(globalAlloc);
    std::memcpy(code.data() + 7, &address, 4);
    return code;
}

// GlobalAlloc(GMEM_FIXED, size) in the process; 0 when it failed. Kernel32 lies at the same
// address in every process of the prefix, so the driver's own address of it is the program's.
std::uintptr_t allocateIn(HANDLE process, std::size_t size) {
    if constexpr (sizeof(void*) != 4) {
        return 0; // the instructions are 32-bit x86
    }
    const FARPROC globalAlloc = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalAlloc");
    if (globalAlloc == nullptr) {
        return 0;
    }
    const std::vector<unsigned char> code = allocatingCode(globalAlloc);
    void* remoteCode = VirtualAllocEx(process, nullptr, code.size(), MEM_COMMIT | MEM_RESERVE,
                                      PAGE_EXECUTE_READWRITE);
    if (remoteCode == nullptr) {
        return 0;
    }
    std::uintptr_t block = 0;
    SIZE_T written = 0;
    if (WriteProcessMemory(process, remoteCode, code.data(), code.size(), &written) &&
        written == code.size()) {
        HANDLE thread = CreateRemoteThread(process, nullptr, 0,
                                           reinterpret_cast<LPTHREAD_START_ROUTINE>(remoteCode),
                                           reinterpret_cast<void*>(size), 0, nullptr);
        if (thread != nullptr) {
            DWORD exitCode = 0;
            if (WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0 &&
                GetExitCodeThread(thread, &exitCode)) {
                block = exitCode;
            }
            CloseHandle(thread);
        }
    }
    VirtualFreeEx(process, remoteCode, 0, MEM_RELEASE);
    return block;
}

} // namespace

bool dropFile(HWND window, const std::wstring& path) {
    DROPFILES head{};
    head.pFiles = sizeof head;
    head.fWide = TRUE;
    std::vector<unsigned char> block(sizeof head + (path.size() + 2) * sizeof(wchar_t), 0);
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, path.data(), path.size() * sizeof(wchar_t));

    DWORD processId = 0;
    if (GetWindowThreadProcessId(window, &processId) == 0) {
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_READ |
                                     PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                                 FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    const std::uintptr_t remote = allocateIn(process, block.size());
    SIZE_T written = 0;
    const bool filled = remote != 0 &&
                        WriteProcessMemory(process, reinterpret_cast<void*>(remote), block.data(),
                                           block.size(), &written) &&
                        written == block.size();
    CloseHandle(process);
    return filled && PostMessageW(window, WM_DROPFILES, static_cast<WPARAM>(remote), 0);
}

} // namespace ZARN::test
