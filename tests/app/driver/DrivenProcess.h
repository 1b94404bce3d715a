#pragma once
#include <windows.h>

#include <string>

namespace ZARN::test {

// A program started by a test in the test's own Wine prefix (so it sees the same registry and
// desktop). One that is still running when the object goes is terminated, so that a failed
// test leaves nothing behind.
class DrivenProcess {
public:
    DrivenProcess() = default;
    ~DrivenProcess();
    DrivenProcess(const DrivenProcess&) = delete;
    DrivenProcess& operator=(const DrivenProcess&) = delete;

    // Starts path with the command line "path" arguments (arguments are passed as given, quote
    // them yourself) in workingFolder (null: the test's own). False when it could not start or
    // when this object already holds a process.
    bool start(const std::string& path, const std::string& arguments = "",
               const char* workingFolder = nullptr);

    // Waits up to timeoutMs for the program to end and gives its exit code.
    bool waitForExit(DWORD timeoutMs, DWORD& exitCode) const;
    bool isRunning() const;
    // Ends a program that is still running and waits up to timeoutMs for it to be gone.
    void terminate(DWORD timeoutMs = 5000);

    DWORD getProcessId() const { return process.dwProcessId; }
    HANDLE getHandle() const { return process.hProcess; }

private:
    void close();

    PROCESS_INFORMATION process = {};
};

// The folder of the running test program, with its trailing backslash.
std::string programFolder();

} // namespace ZARN::test
