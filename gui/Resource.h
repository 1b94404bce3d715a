#pragma once
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

// A Win32 handle with an optional name. It owns the copy of the name, not the handle: the
// classes that own their handle release it in their own destructors.
class Resource : public Object {
public:
    Resource(const char* name, HANDLE handle);
    ~Resource() override;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    const char* getName() const { return name; }
    HANDLE getHandle() const { return handle; }

protected:
    char* name;
    HANDLE handle;
};

// A GDI object held by a Resource.
class GdiObject : public Resource {
public:
    using Resource::Resource;
};

} // namespace ZARN
