#pragma once
#include <filesystem>
#include <string>

namespace ZARN::test {

// A fresh directory below the system's temporary folder, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& getPath() const { return path; }
    // The narrow path of name inside the directory, as File::open takes it.
    std::string file(const char* name) const;
    // Writes contents to name (replacing it) and answers its path.
    std::string write(const char* name, const std::string& contents) const;

private:
    std::filesystem::path path;
};

} // namespace ZARN::test
