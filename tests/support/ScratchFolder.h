#pragma once
#include <cstdint>
#include <string>

namespace ZARN::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path as the server takes it (native separators, no trailing one).
    const std::string& path() const { return root; }
    // Writes a file below the folder; relative uses '/' and is UTF-8 (by its Unicode name on
    // Windows).
    void write(const std::string& relative, const std::string& contents) const;
    // A file of size bytes that takes no room where the file system allows (sparse).
    bool writeSparse(const std::string& relative, uint64_t size) const;
    // Sets the last-write time of a file or folder, in seconds since 1970 (UTC).
    void setModified(const std::string& relative, int64_t unixSeconds) const;
    void makeFolder(const std::string& relative) const;
    // Gives a file or folder FILE_ATTRIBUTE_HIDDEN on Windows; nothing on Linux, where the
    // names that start with a dot are the hidden ones.
    void hide(const std::string& relative) const;

private:
    std::string native(const std::string& relative) const;
    std::wstring wide(const std::string& relative) const; // Windows only
    std::string root;
};

} // namespace ZARN::test
