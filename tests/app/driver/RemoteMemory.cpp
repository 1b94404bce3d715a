/*
 * Gives messages that carry a pointer a buffer valid in the window's own process: the constructor
 * finds that process, opens it and allocates there. Each step needs the one before, so a failure
 * returns early and leaves address null, which write and read test first.
 */
#include "RemoteMemory.h"

namespace ZARN::test {

RemoteMemory::RemoteMemory(HWND window, std::size_t size) : size(size) {
    DWORD processId = 0;
    if (GetWindowThreadProcessId(window, &processId) == 0) {
        return;
    }
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                              PROCESS_QUERY_INFORMATION,
                          FALSE, processId);
    if (process == nullptr) {
        return;
    }
    address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteMemory::~RemoteMemory() {
    if (address != nullptr) {
        // Freed before the handle closes, since the call needs it; MEM_RELEASE requires size 0.
        VirtualFreeEx(process, address, 0, MEM_RELEASE);
    }
    if (process != nullptr) {
        CloseHandle(process);
    }
}

bool RemoteMemory::write(std::size_t offset, const void* data, std::size_t length) const {
    SIZE_T written = 0;
    // Subtracting after offset <= size cannot wrap, as offset + length could.
    return isValid() && offset <= size && length <= size - offset &&
           WriteProcessMemory(process, at(offset), data, length, &written) && written == length;
}

bool RemoteMemory::read(std::size_t offset, void* data, std::size_t length) const {
    SIZE_T copied = 0;
    return isValid() && offset <= size && length <= size - offset &&
           ReadProcessMemory(process, at(offset), data, length, &copied) && copied == length;
}

} // namespace ZARN::test
