/*
 * Keeps contents and length in step. set and append build the new buffer first and free the old
 * one afterwards, so a failed allocation leaves the string as it was. set reports failure as
 * false; the constructors, assignments and append turn that into OutOfMemoryException. Buffers
 * come from allocate and go back through release, which is why adopt needs one from the same
 * allocator.
 */
#include "core/String.h"

#include "core/Exception.h"
#include "core/Memory.h"

#include <cstdint>
#include <cstring>

namespace ZARN {

namespace {

const char* const substituteFailed = "Failed to substitue a string";

// Lengths are 32-bit signed: a text must fit with its terminator.
bool fitsLength(std::size_t length) {
    // Strictly less, so that length + 1, the size with the NUL, is still at most INT32_MAX.
    return length < static_cast<std::size_t>(INT32_MAX);
}

} // namespace

String::String(const char* text) {
    // set answers false for null too, so null is sorted out first; otherwise it would be thrown as
    // lack of memory.
    if (text != nullptr && !set(text)) {
        throw OutOfMemoryException("String::String,1,Failed to create a string", 0);
    }
}

String::String(const String& other) : Object(other) {
    if (other.contents != nullptr && !set(other.contents)) {
        throw OutOfMemoryException("Failed to create a string", 0);
    }
}

String::~String() {
    releaseContents();
}

String& String::operator=(const char* text) {
    if (text != nullptr && !set(text)) {
        throw OutOfMemoryException(substituteFailed, 0);
    }
    return *this;
}

String& String::operator=(const String& other) {
    if (this == &other) {
        return *this;
    }
    // Handled apart from set, which would refuse the null and keep the old text.
    if (other.contents == nullptr) {
        releaseContents();
    } else if (!set(other.contents)) {
        throw OutOfMemoryException(substituteFailed, 0);
    }
    return *this;
}

bool String::set(const char* text) {
    if (text == nullptr) {
        return false;
    }
    std::size_t size = std::strlen(text);
    if (!fitsLength(size)) {
        return false;
    }
    char* buffer = static_cast<char*>(allocate(size + 1));
    if (buffer == nullptr) {
        return false;
    }
    std::memcpy(buffer, text, size + 1);
    release(contents); // only now: text may be our own contents
    contents = buffer;
    length = static_cast<int32_t>(size);
    return true;
}

String& String::append(const char* text) {
    if (text == nullptr) {
        return *this;
    }
    if (contents == nullptr) {
        // There is no old text to join. Appending "" here moves the string from no buffer to the
        // empty text.
        return *this = text;
    }
    std::size_t added = std::strlen(text);
    // "ab" and "cde" give total 5 and a buffer of 6 bytes.
    std::size_t total = static_cast<std::size_t>(length) + added;
    char* buffer = fitsLength(total) ? static_cast<char*>(allocate(total + 1)) : nullptr;
    if (buffer == nullptr) {
        throw OutOfMemoryException(substituteFailed, 0);
    }
    std::memcpy(buffer, contents, static_cast<std::size_t>(length));
    // One byte more than the text brings its NUL along.
    std::memcpy(buffer + length, text, added + 1);
    release(contents); // only now: text may be our own contents
    contents = buffer;
    length = static_cast<int32_t>(total);
    return *this;
}

int String::equals(const char* text) const {
    if (contents == nullptr || text == nullptr) {
        // At least one side is null here, so the pointers are equal only when both are.
        return contents == text ? 1 : 0;
    }
    return std::strcmp(contents, text) == 0 ? 1 : 0;
}

int32_t String::compare(const Object* other) const {
    const String* that = dynamic_cast<const String*>(other);
    // Null and objects that are not strings answer 0, the same as equal.
    if (that == nullptr) {
        return 0;
    }
    if (contents == nullptr || that->contents == nullptr) {
        // Each test counts as 0 or 1: only this side null gives -1, only the other gives 1, both
        // give 0.
        return (contents != nullptr) - (that->contents != nullptr);
    }
    int result = std::strcmp(contents, that->contents); // compares as unsigned char
    // strcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    return (result > 0) - (result < 0);
}

int String::replace(char from, char to) {
    int count = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (contents[i] == from) {
            contents[i] = to;
            ++count;
        }
    }
    return count;
}

void String::adopt(char* buffer) {
    if (buffer == nullptr) {
        releaseContents();
        return;
    }
    // Being handed its own buffer, the string must not free it; only the length is measured again,
    // as after a caller wrote through getContents.
    if (buffer != contents) {
        release(contents);
        contents = buffer;
    }
    length = static_cast<int32_t>(std::strlen(buffer));
}

void String::releaseContents() {
    release(contents);
    contents = nullptr;
    length = 0;
}

} // namespace ZARN
