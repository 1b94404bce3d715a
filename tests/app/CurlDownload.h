#pragma once
#include "ScreenCapture.h"
#include "Wait.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace ZARN::test {

// One curl of a file below the root; its body and exit code land in a folder of the Linux side
// (a path of its own, not a Windows one).
class CurlDownload {
public:
    // Starts curl for http://127.0.0.1:port/name (or /target, percent-encoded, where given) at
    // rate (curl's --limit-rate) into folder/name.
    CurlDownload(uint16_t port, const std::string& name, const char* rate,
                 const std::string& folder, const std::string& target = "")
        : output(folder + "/" + name), result(folder + "/" + name + ".rc") {
        DeleteFileA(windowsPath(output).c_str());
        DeleteFileA(windowsPath(result).c_str());
        std::string command =
            "/bin/bash \"" ZARN_CURL_SCRIPT "\" http://127.0.0.1:" + std::to_string(port) + "/" +
            (target.empty() ? name : target) + " " + rate + " \"" + output + "\" \"" + result +
            "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION curl = {};
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &curl) != 0;
        if (started) {
            CloseHandle(curl.hThread);
            CloseHandle(curl.hProcess);
        }
    }

    // curl's exit code once it ended within timeout, else -1.
    int exitCode(DWORD timeout) const {
        std::string text;
        waitUntil(
            [&] {
                text = resultText(result);
                return !text.empty() && text != "(missing)";
            },
            timeout, 100);
        return text.empty() || text == "(missing)" ? -1 : std::atoi(text.c_str());
    }
    long long bytes() const {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!GetFileAttributesExA(windowsPath(output).c_str(), GetFileExInfoStandard, &data)) {
            return -1;
        }
        return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    bool started = false;

private:
    static std::string resultText(const std::string& path) {
        HANDLE file = CreateFileA(windowsPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return "(missing)";
        }
        char text[64] = "";
        DWORD read = 0;
        ReadFile(file, text, sizeof text - 1, &read, nullptr);
        CloseHandle(file);
        return std::string(text, read);
    }

    std::string output;
    std::string result;
};

} // namespace ZARN::test
