#pragma once
#include "core/Object.h"

#include "core/NativeTypes.h"

namespace ZARN {

// Converts texts between UTF-8, the encoding of every text of the programs, and UTF-16. Every
// result is a new text that the caller frees with ZARN::release; null answers a null text or a
// failed conversion. Unconvertible characters become the replacement character.
class StringConverter : public Object {
public:
    WideChar* toWideChar(const char* text) const;
    char* toMultiByte(const WideChar* text) const;
};

} // namespace ZARN
