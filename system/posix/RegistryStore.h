#pragma once
#include "system/NativeTypes.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace ZARN {

// A file-system path of bounded length; once a part does not fit, the path stays invalid.
class StorePath {
public:
    bool append(const char* text, std::size_t length);
    bool append(const char* text);
    bool isValid() const { return valid; }
    const char* getText() const { return text; }

private:
    char text[PATH_MAX] = {};
    std::size_t length = 0;
    bool valid = true;
};

// The registry of POSIX systems: below $XDG_CONFIG_HOME (default ~/.config) the folder
// zarn-registry/<root key>, in it one folder per key (the parts of the key path) and one
// file per value, "<name>.value", holding
//     REG_SZ <byte count>\n<bytes>\n      or      REG_DWORD\n<decimal>\n
// A file that does not match this exactly (cut short, grown, edited into another shape) is not
// a value. Values are replaced by renaming a complete new file over the old one, so a reader
// or a crash never sees half a value and, of two writers, the last one wins whole. Folders are
// made 0700 and files 0600: the store is the user's alone.
class RegistryStore {
public:
    static constexpr std::size_t maxTextLength = 1 << 20;

    // The key's folder. False for a path with an empty, "." or ".." part or a slash in a part.
    static bool getKeyFolder(RegistryRootKey root, const char* path, StorePath& folder);
    // The value's file in a key's folder; false for a name with a slash.
    static bool getValueFile(const StorePath& folder, const char* name, StorePath& file);

    // Makes the folder and every missing parent; true when it is a folder afterwards.
    static bool makeFolders(const StorePath& folder);

    // The stored text, cut to size - 1 bytes; false when the file is not a text value or the
    // text with a terminating NUL needs more than size bytes.
    static bool loadText(const StorePath& file, char* buffer, std::size_t size);
    static bool loadInteger(const StorePath& file, int32_t& value);

    static bool saveText(const StorePath& folder, const StorePath& file, const char* text);
    static bool saveInteger(const StorePath& folder, const StorePath& file, int32_t value);

private:
    static bool save(const StorePath& folder, const StorePath& file, const char* head,
                     std::size_t headLength, const char* data, std::size_t dataLength);
};

} // namespace ZARN
