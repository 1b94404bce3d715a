#pragma once
#include "core/Object.h"

namespace ZARN {

class Directory : public Object {
public:
    // Removes the empty directory at path (UTF-8); non-zero on success.
    virtual int removeDirectory(const char* path);
};

} // namespace ZARN
