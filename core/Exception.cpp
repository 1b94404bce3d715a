/*
 * Gives each exception its own copy of the message, so it outlives the caller's text and can be
 * thrown by value. Running out of memory for the copy is not an error here: the message becomes
 * null and the code is kept.
 */
#include "core/Exception.h"

#include "core/Memory.h"

#include <cstring>

namespace ZARN {

namespace {

// A copy of text, or null when there is none or no memory for it.
char* duplicate(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(allocate(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

} // namespace

Exception::Exception(const char* text, int32_t errorCode)
    : message(duplicate(text)), code(errorCode) {}

Exception::Exception(const Exception& other)
    : Object(other), message(duplicate(other.message)), code(other.code) {}

Exception& Exception::operator=(const Exception& other) {
    if (this != &other) {
        // Copied before the old message goes; the self-assignment test above avoids a needless
        // copy.
        char* copy = duplicate(other.message);
        release(message);
        message = copy;
        code = other.code;
        Object::operator=(other);
    }
    return *this;
}

Exception::~Exception() {
    release(message);
}

} // namespace ZARN
