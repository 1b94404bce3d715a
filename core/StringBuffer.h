#pragma once
#include "core/Object.h"

namespace ZARN {

// A growable buffer that collects characters one by one; always NUL-terminated.
class StringBuffer : public Object {
public:
    StringBuffer();
    ~StringBuffer() override;
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // False, and nothing changed, when the buffer cannot grow.
    bool append(char c);

    const char* getBuffer() const { return buffer; }
    int32_t getLength() const { return length; }
    int32_t getCapacity() const { return capacity; }

private:
    char* buffer;
    int32_t capacity = 1024;
    int32_t increment = 128;
    int32_t length = 0;
};

} // namespace ZARN
