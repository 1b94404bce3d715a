/*
 * Gives each test a registry store of its own by pointing XDG_CONFIG_HOME into a new temporary
 * folder, and removes that folder afterwards. The environment variable is the link between the
 * parts: the store finds its files through it, keyExists looks below it, and programs started by
 * runProgram inherit it. The remaining helpers find, copy and run test programs.
 */
#include "ScratchStore.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that a started program sees the same scratch store as the test.
extern char** environ;

namespace ZARN::test {

namespace {

// Shared by the constructor and the destructor, and there is one for the whole program, so only
// one ScratchStore may live at a time.
std::string scratchFolder;

} // namespace

const char* const programSuffix = "";

ScratchStore::ScratchStore() {
    scratchFolder = makeTemporaryFolder();
    // Not made yet: the store makes it on first write.
    setenv("XDG_CONFIG_HOME", (scratchFolder + "config").c_str(), 1);
}

ScratchStore::~ScratchStore() {
    std::error_code ignored;
    // Give back the permissions a test may have taken away, then remove everything.
    for (auto& entry : std::filesystem::recursive_directory_iterator(scratchFolder, ignored)) {
        chmod(entry.path().c_str(), 0700);
    }
    std::filesystem::remove_all(scratchFolder, ignored);
}

bool keyExists(const char* path) {
    std::string folder =
        std::string(getenv("XDG_CONFIG_HOME")) + "/zarn-registry/HKEY_CURRENT_USER/";
    for (const char* p = path; *p != '\0'; ++p) {
        // Registry paths part their names with backslashes, so "Software\Test" is looked up as
        // Software/Test.
        folder += *p == '\\' ? '/' : *p;
    }
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string programFolder() {
    char path[PATH_MAX];
    // readlink writes no closing NUL, so one byte is kept free for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "./";
    }
    path[length] = '\0';
    return std::filesystem::path(path).parent_path().string() + "/";
}

std::string makeTemporaryFolder() {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char name[] = "/tmp/zarn-system-test-XXXXXX";
    if (mkdtemp(name) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return "/tmp/";
    }
    return std::string(name) + "/";
}

bool copyProgram(const std::string& from, const std::string& to) {
    std::error_code error;
    // Without options copy_file does not overwrite: an existing target gives false.
    return std::filesystem::copy_file(from, to, error);
}

int runProgram(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    // 3000 rounds of 10 milliseconds give the program about 30 seconds before it is killed.
    for (int waited = 0; waited < 3000; ++waited) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    kill(child, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(child, nullptr, 0);
    return -1;
}

} // namespace ZARN::test
