/*
 * Gives the Windows tests an emptied registry subtree and helpers for running programs from a
 * folder of their own. A ScratchStore clears the company key when it is made and again when it
 * goes. The folder helpers return paths with a trailing backslash, so a file name can be appended
 * directly.
 */
#include "ScratchStore.h"

#include <windows.h>

#include <cstdio>

namespace ZARN::test {

namespace {

// Everything the tests write lies below this key.
const char* const companyKey = "Software\\Tolvirra";

} // namespace

const char* const programSuffix = ".exe";

ScratchStore::ScratchStore() {
    // Clears what an interrupted run left behind. The result is ignored because a missing key is
    // the normal case.
    RegDeleteTreeA(HKEY_CURRENT_USER, companyKey);
}

ScratchStore::~ScratchStore() {
    RegDeleteTreeA(HKEY_CURRENT_USER, companyKey);
}

bool keyExists(const char* path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::string programFolder() {
    char path[MAX_PATH] = {};
    // One byte less than the buffer keeps its last zero, so a cut path is still terminated.
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string makeTemporaryFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        char name[MAX_PATH];
        // GetTempPathA ends its path with a backslash. CreateDirectoryA fails on an existing name,
        // so the next number is tried.
        snprintf(name, sizeof name, "%szarn-system-test-%lu-%u", base, GetCurrentProcessId(),
                 attempt);
        if (CreateDirectoryA(name, nullptr)) {
            return std::string(name) + "\\";
        }
    }
    ADD_FAILURE() << "no temporary folder";
    return base;
}

bool copyProgram(const std::string& from, const std::string& to) {
    // TRUE makes the copy fail when the target already exists.
    return CopyFileA(from.c_str(), to.c_str(), TRUE) != 0;
}

int runProgram(const std::string& path, const std::vector<std::string>& arguments) {
    std::string commandLine = "\"" + path + "\"";
    for (const std::string& argument : arguments) {
        commandLine += " \"" + argument + "\"";
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return -1;
    }
    int result = -1;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result = static_cast<int>(code);
    } else {
        // A program still running after 30 seconds is ended, and the result stays -1.
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

} // namespace ZARN::test
