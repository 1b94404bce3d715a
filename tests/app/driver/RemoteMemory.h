#pragma once
#include <windows.h>

#include <cstddef>

namespace ZARN::test {

// A block of memory inside the process that owns a window. Common-control messages that carry
// a pointer (SB_GETTEXTA, LVM_GETITEMTEXTA, ...) are not carried across processes: the control
// reads and writes at the address as an address of its own process, so the structure and its
// text buffer have to live there.
class RemoteMemory {
public:
    // size bytes in the process that owns window; isValid tells whether it worked.
    RemoteMemory(HWND window, std::size_t size);
    ~RemoteMemory();
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool isValid() const { return address != nullptr; }
    std::size_t getSize() const { return size; }
    // The address inside the other process, offset bytes into the block.
    void* at(std::size_t offset = 0) const { return static_cast<char*>(address) + offset; }
    LPARAM asParameter(std::size_t offset = 0) const {
        return reinterpret_cast<LPARAM>(at(offset));
    }

    // Copy length bytes between here and offset bytes into the block; false when out of range
    // or the system refused.
    bool write(std::size_t offset, const void* data, std::size_t length) const;
    bool read(std::size_t offset, void* data, std::size_t length) const;

private:
    HANDLE process = nullptr;
    void* address = nullptr;
    std::size_t size = 0;
};

} // namespace ZARN::test
