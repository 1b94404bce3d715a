/*
 * Collects characters in a malloc block that holds capacity characters plus a NUL. append swaps in
 * a larger block when length reaches capacity, so a pointer from getBuffer must not be kept across
 * appends.
 */
#include "core/StringBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ZARN {

// Every append writes the terminator after the new character: only the first needs setting.
StringBuffer::StringBuffer() : buffer(static_cast<char*>(std::malloc(1024 + 1))) {
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    buffer[0] = '\0';
}

StringBuffer::~StringBuffer() {
    std::free(buffer);
}

bool StringBuffer::append(char c) {
    if (length >= capacity) {
        // Tested before the addition, so that grown and its extra byte stay within INT32_MAX.
        if (capacity > INT32_MAX - increment - 1) {
            return false;
        }
        // The 1025th character raises the capacity from 1024 to 1152.
        int32_t grown = capacity + increment;
        char* larger = static_cast<char*>(std::malloc(static_cast<std::size_t>(grown) + 1));
        if (larger == nullptr) {
            return false;
        }
        // The NUL is not copied, since the write below sets a new one.
        std::memcpy(larger, buffer, static_cast<std::size_t>(length));
        std::free(buffer);
        buffer = larger;
        capacity = grown;
    }
    buffer[length++] = c;
    buffer[length] = '\0';
    return true;
}

} // namespace ZARN
