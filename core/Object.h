#pragma once
#include <cstdint>

namespace ZARN {

// Root of the class library.
class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object();

    // Negative when this object is smaller than other, positive when greater.
    virtual int32_t compare(const Object* other) const;
    virtual void dump();
    virtual const char* getClassName() const;

    int32_t getId() const { return id; }
    void setId(int32_t value) { id = value; }

protected:
    int32_t id = 0;
};

} // namespace ZARN
