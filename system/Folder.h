#pragma once
#include "core/Object.h"
#include "core/String.h"

#include "system/NativeTypes.h"

#include <cstddef>

namespace ZARN {

// Splits a UTF-16 file path into its directory, its file name and its base name (the file
// name without its last extension). Paths are split at the platform's separator (a backslash
// on Windows); every part holds at most maxPath - 1 characters.
class Folder : public Object {
public:
    static constexpr std::size_t maxPath = 260;

    // A null path splits like the empty one.
    explicit Folder(const WideChar* path);

    // The base name in UTF-8; the empty text when it cannot be converted.
    void getBaseName(String& string) const;

    const WideChar* getDirectory() const { return directory; }
    const WideChar* getFileName() const { return fileName; }
    const WideChar* getBaseName() const { return baseName; }

    // The running program's own path, cut to capacity - 1 characters; false (and the empty
    // text) when the system cannot tell it.
    static bool getModuleFileName(WideChar* buffer, std::size_t capacity);

private:
    WideChar directory[maxPath] = {};
    WideChar fileName[maxPath] = {};
    WideChar baseName[maxPath] = {};
};

} // namespace ZARN
