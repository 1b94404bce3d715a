#pragma once
#include "core/Object.h"

namespace ZARN {

// An owned, NUL-terminated byte string. It has two empty states: without a buffer (after
// default construction) and holding the empty text (after set("")); equals tells them apart.
class String : public Object {
public:
    String() = default;
    String(const char* text);
    String(const String& other);
    ~String() override;

    // A null text leaves the string unchanged.
    String& operator=(const char* text);
    // Another string without a buffer empties this one to the no-buffer state.
    String& operator=(const String& other);

    // False, and the string unchanged, for a null text or when memory is exhausted.
    bool set(const char* text);
    String& append(const char* text);
    // 1 when both texts are null or byte for byte equal, 0 otherwise.
    int equals(const char* text) const;
    // Byte order of unsigned characters; a string without a buffer is smaller than any text.
    int32_t compare(const Object* other) const override;
    // Replaces every from by to and answers how many were replaced.
    int replace(char from, char to);
    // Takes over a buffer obtained from ZARN::allocate; null empties the string.
    void adopt(char* buffer);

    const char* getContents() const { return contents; }
    char* getContents() { return contents; }
    int32_t getLength() const { return length; }

private:
    void releaseContents();

    int32_t length = 0;
    char* contents = nullptr;
};

} // namespace ZARN
