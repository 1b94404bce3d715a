#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ZARN::test {

// A registry of the test's own: on Linux a fresh $XDG_CONFIG_HOME in a temporary folder, on
// Windows the scratch Wine prefix's HKEY_CURRENT_USER with our keys removed before and after.
// Set up in the constructor, so that members of a derived fixture (a Profile) never see the
// user's own store.
class ScratchStore : public testing::Test {
protected:
    ScratchStore();
    ~ScratchStore() override;
};

// Whether the key exists below HKEY_CURRENT_USER.
bool keyExists(const char* path);

// The folder of the running test program (with its trailing separator) and the file name
// suffix of programs.
std::string programFolder();
extern const char* const programSuffix;

// A new empty temporary folder (with its trailing separator).
std::string makeTemporaryFolder();
// A new empty temporary folder, removed with all it holds at the end of the scope.
struct TemporaryFolder {
    TemporaryFolder() : path(makeTemporaryFolder()) {}
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string path;
};
bool copyProgram(const std::string& from, const std::string& to);
// Runs the program with the arguments and answers its exit status, or -1 when it could not be
// started or did not end within 30 seconds.
int runProgram(const std::string& path, const std::vector<std::string>& arguments);

} // namespace ZARN::test
