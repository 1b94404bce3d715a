#pragma once
#include "core/Object.h"

#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

// Typed reads and writes of single values below a root key, addressed by a key path whose
// parts are separated by backslashes. No key stays open between calls. Every operation
// answers false on failure, none throws. A value is read only as the type it was stored as:
// a text is never taken for an integer's bytes, nor an integer for a text.
class Registry : public Object {
public:
    explicit Registry(RegistryRootKey rootKey) : rootKey(rootKey) {}

    // True when the key already existed or was created.
    bool createKey(const char* path) const;
    // The stored text, cut to size - 1 characters, into buffer; fails, leaving buffer as it
    // was, when the value with its terminating NUL is longer than size bytes.
    bool readString(const char* path, const char* name, char* buffer, std::size_t size) const;
    // Stores text (with its NUL), creating the key and its parents when needed.
    bool writeString(const char* path, const char* name, const char* text) const;
    bool readInteger(const char* path, const char* name, int32_t* out) const;
    bool writeInteger(const char* path, const char* name, int32_t value) const;

    RegistryRootKey getRootKey() const { return rootKey; }

protected:
    RegistryRootKey rootKey;
};

} // namespace ZARN
