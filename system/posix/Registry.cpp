#include "system/Registry.h"

#include "RegistryStore.h"

#include <cstring>

// The registry calls over the store of RegistryStore.h, with the registry's rules: a text
// that does not fit fails instead of being cut, a read never changes its output on failure,
// a write creates the key and its parents.

namespace ZARN {

bool Registry::createKey(const char* path) const {
    StorePath folder;
    return RegistryStore::getKeyFolder(rootKey, path, folder) && RegistryStore::makeFolders(folder);
}

bool Registry::readString(const char* path, const char* name, char* buffer,
                          std::size_t size) const {
    StorePath folder;
    StorePath file;
    return buffer != nullptr && size > 0 && RegistryStore::getKeyFolder(rootKey, path, folder) &&
           RegistryStore::getValueFile(folder, name, file) &&
           RegistryStore::loadText(file, buffer, size);
}

bool Registry::readInteger(const char* path, const char* name, int32_t* out) const {
    StorePath folder;
    StorePath file;
    int32_t value = 0;
    if (out == nullptr || !RegistryStore::getKeyFolder(rootKey, path, folder) ||
        !RegistryStore::getValueFile(folder, name, file) ||
        !RegistryStore::loadInteger(file, value)) {
        return false;
    }
    *out = value;
    return true;
}

bool Registry::writeString(const char* path, const char* name, const char* text) const {
    StorePath folder;
    StorePath file;
    return text != nullptr && RegistryStore::getKeyFolder(rootKey, path, folder) &&
           RegistryStore::getValueFile(folder, name, file) &&
           RegistryStore::saveText(folder, file, text);
}

bool Registry::writeInteger(const char* path, const char* name, int32_t value) const {
    StorePath folder;
    StorePath file;
    return RegistryStore::getKeyFolder(rootKey, path, folder) &&
           RegistryStore::getValueFile(folder, name, file) &&
           RegistryStore::saveInteger(folder, file, value);
}

} // namespace ZARN
