#include "system/Folder.h"

namespace ZARN {

bool Folder::getModuleFileName(WideChar* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    buffer[0] = 0;
    DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(capacity));
    buffer[capacity - 1] = 0; // not terminated when cut on older systems
    return length > 0;
}

} // namespace ZARN
