// What only the real registry shows: values seen by reg.exe (wine reg query) and written by
// it, and stored data of types and sizes that our own writes never produce.
#include "system/CurrentUserRegistry.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const char* const key = "Software\\Tolvirra\\Test";

// Runs reg.exe with the arguments and answers its exit code and what it printed.
int runReg(const std::string& arguments, std::string& output) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return -1;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string commandLine = "reg.exe " + arguments;
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        output.append(chunk, got);
    }
    CloseHandle(readEnd);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

void plant(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

class NativeRegistry : public ScratchStore {
protected:
    CurrentUserRegistry registry;
};

} // namespace

TEST_F(NativeRegistry, ValuesWrittenThroughAProfileShowInRegQuery) {
    Profile profile("RegQuery");
    ASSERT_TRUE(profile.setIntValue("ZarnWebServer", "port", 8080));
    ASSERT_TRUE(profile.setStringValue("Document", "root", "C:\\www"));

    std::string output;
    ASSERT_EQ(runReg("query HKCU\\Software\\Tolvirra\\Application\\RegQuery\\ZarnWebServer /v port",
                     output),
              0)
        << output;
    EXPECT_NE(output.find("REG_DWORD"), std::string::npos) << output;
    EXPECT_NE(output.find("0x1f90"), std::string::npos) << output;

    output.clear();
    ASSERT_EQ(
        runReg("query HKCU\\Software\\Tolvirra\\Application\\RegQuery\\Document /v root", output),
        0)
        << output;
    EXPECT_NE(output.find("REG_SZ"), std::string::npos) << output;
    EXPECT_NE(output.find("C:\\www"), std::string::npos) << output;
}

TEST_F(NativeRegistry, ValuesWrittenByRegAddAreRead) {
    std::string output;
    ASSERT_EQ(runReg("add HKCU\\Software\\Tolvirra\\Application\\RegAdd\\ZarnWebServer /v port "
                     "/t REG_DWORD /d 8181 /f",
                     output),
              0)
        << output;
    EXPECT_EQ(Profile("RegAdd").getIntValue("ZarnWebServer", "port", 80), 8181);
}

TEST_F(NativeRegistry, IntegerDataShorterThanFourBytesFillsTheLowBytes) {
    const unsigned char two[] = {0x90, 0x1f};
    plant("short", REG_DWORD, two, sizeof two);
    int32_t number = -1;
    ASSERT_TRUE(registry.readInteger(key, "short", &number));
    EXPECT_EQ(number, 0x1f90);

    const unsigned char eight[8] = {1};
    plant("long", REG_DWORD, eight, sizeof eight);
    EXPECT_FALSE(registry.readInteger(key, "long", &number));
}

TEST_F(NativeRegistry, OtherTypesAreNotTakenForIntegersOrTexts) {
    const int32_t bytes = 8080;
    plant("binary", REG_BINARY, &bytes, sizeof bytes);
    int32_t number = 42;
    char buffer[16] = "unchanged";
    EXPECT_FALSE(registry.readInteger(key, "binary", &number));
    EXPECT_FALSE(registry.readString(key, "binary", buffer, sizeof buffer));
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(buffer, "unchanged");

    plant("expand", REG_EXPAND_SZ, "%WINDIR%", 9);
    ASSERT_TRUE(registry.readString(key, "expand", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "%WINDIR%"); // a text, taken as it stands
}

TEST_F(NativeRegistry, ATextStoredWithoutItsNulIsStillTerminated) {
    plant("bare", REG_SZ, "abcd", 4);
    char buffer[5];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(registry.readString(key, "bare", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abcd");
    char small[4];
    EXPECT_FALSE(registry.readString(key, "bare", small, sizeof small));
}

TEST(ServerSettingsOnWindows, DefaultsArePort80AndTheWindowsDirectory) {
    EXPECT_EQ(ServerSettings::getDefaultPort(), 80);
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    String root;
    ServerSettings::getDefaultDocumentRoot(root);
    EXPECT_STREQ(root.getContents(), windows);
}
