#pragma once
#include "core/Object.h"

namespace ZARN {

// Failure of a constructor or a low-level wrapper; thrown by value.
class Exception : public Object {
public:
    Exception(const char* message, int32_t code);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    // Null when the exception was constructed without a text.
    const char* getMessage() const { return message; }
    int32_t getCode() const { return code; }

private:
    char* message;
    int32_t code;
};

#define ZARN_EXCEPTION_CLASS(name)                                                                 \
    class name : public Exception {                                                                \
    public:                                                                                        \
        using Exception::Exception;                                                                \
    }

ZARN_EXCEPTION_CLASS(OutOfMemoryException);
ZARN_EXCEPTION_CLASS(InvalidSocketException);
ZARN_EXCEPTION_CLASS(InvalidHandleException);
ZARN_EXCEPTION_CLASS(AlreadyOpenedException);
ZARN_EXCEPTION_CLASS(InvalidWindowException);

#undef ZARN_EXCEPTION_CLASS

} // namespace ZARN
