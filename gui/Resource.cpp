/*
 * Copies the name into a buffer of its own, which the destructor frees; a null name stays null,
 * which delete[] accepts.
 */
#include "gui/Resource.h"

#include <cstring>

namespace ZARN {

namespace {

char* copyOf(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

Resource::Resource(const char* name, HANDLE handle) : name(copyOf(name)), handle(handle) {}

Resource::~Resource() {
    delete[] name;
}

} // namespace ZARN
