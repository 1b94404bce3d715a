/*
 * Runs one child program at a time and finds the folder of the running executable. The process and
 * thread handles from start stay held after the child exits, so its exit code can still be read,
 * until terminate or the destructor closes them.
 */
#include "DrivenProcess.h"

namespace ZARN::test {

DrivenProcess::~DrivenProcess() {
    terminate();
}

bool DrivenProcess::start(const std::string& path, const std::string& arguments,
                          const char* workingFolder) {
    if (process.hProcess != nullptr) {
        // Also refused after the child has exited: terminate must clear the handles first.
        return false;
    }
    // Quoted so that a path with spaces stays one argument.
    std::string commandLine = "\"" + path + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The program gets no handles of ours: a console test's output stays the test's.
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder, &startup, &process)) {
        process = {};
        return false;
    }
    return true;
}

bool DrivenProcess::waitForExit(DWORD timeoutMs, DWORD& exitCode) const {
    if (process.hProcess == nullptr ||
        WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    return GetExitCodeProcess(process.hProcess, &exitCode) != 0;
}

bool DrivenProcess::isRunning() const {
    return process.hProcess != nullptr && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

void DrivenProcess::terminate(DWORD timeoutMs) {
    if (isRunning()) {
        TerminateProcess(process.hProcess, 255);
        // TerminateProcess returns before the process has ended, hence the wait.
        WaitForSingleObject(process.hProcess, timeoutMs);
    }
    close();
}

void DrivenProcess::close() {
    if (process.hThread != nullptr) {
        CloseHandle(process.hThread);
    }
    if (process.hProcess != nullptr) {
        CloseHandle(process.hProcess);
    }
    process = {};
}

std::string programFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
    std::string folder(path);
    // Keeps the trailing backslash, so a file name can be appended directly.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

} // namespace ZARN::test
