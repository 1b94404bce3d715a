/*
 * Holds the defaults for subclasses to override; compare answers 0, so such objects count as
 * equal.
 */
#include "core/Object.h"

namespace ZARN {

Object::~Object() = default;

int32_t Object::compare(const Object*) const {
    return 0;
}

void Object::dump() {}

const char* Object::getClassName() const {
    return "Object";
}

} // namespace ZARN
