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

// Lies below the key that ScratchStore deletes, so nothing planted here outlives its test. The
// RegGetValueW and RegSetKeyValueW calls further down spell the same path as a wide literal, so
// change them together.
const char* const key = "Software\\Tolvirra\\Test";

// Runs reg.exe with the arguments and answers its exit code and what it printed.
int runReg(const std::string& arguments, std::string& output) {
    // TRUE makes both pipe ends inheritable: reg.exe can only write to a handle it inherits.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return -1;
    }
    // The read end stays with this process; only the write end is meant for the child.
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
    // The child has its own copy by now. If ours stayed open, ReadFile would never see the pipe
    // end and the loop below would hang.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    char chunk[512];
    DWORD got = 0;
    // Draining the pipe before waiting for the process matters: a child blocked on a full pipe
    // would never exit.
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        output.append(chunk, got);
    }
    CloseHandle(readEnd);
    // Stays -1 when the process has not ended within 30 seconds, the same answer as for a failed
    // start.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Stores raw bytes with any type and size straight through the API, past the class under test. A
// failed ASSERT leaves only this function, not the calling test, and requires it to return void.
void plant(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    // EXPECT and not ASSERT, so that the handle is closed even when the write fails.
    EXPECT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

// A REG_SZ written by the ANSI call, as the programs stored their texts before.
void plantRoot(const char* path, const char* text) {
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ counts its NUL, hence the added 1.
    EXPECT_EQ(RegSetValueExA(handle, "root", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

// The base is constructed before the member and gtest makes a new fixture for each test, so
// registry always starts on an emptied store.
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
    // reg.exe prints a REG_DWORD in hexadecimal: 8080 is 0x1f90.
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
    // /f overwrites without asking, so reg.exe never waits for an answer on standard input.
    ASSERT_EQ(runReg("add HKCU\\Software\\Tolvirra\\Application\\RegAdd\\ZarnWebServer /v port "
                     "/t REG_DWORD /d 8181 /f",
                     output),
              0)
        << output;
    // The default of 80 differs from the stored 8181, so a value that was not found cannot pass.
    EXPECT_EQ(Profile("RegAdd").getIntValue("ZarnWebServer", "port", 80), 8181);
}

TEST_F(NativeRegistry, IntegerDataShorterThanFourBytesFillsTheLowBytes) {
    // Low byte first: 0x90 + 0x1f * 256 = 144 + 7936 = 8080. Starting number at -1 shows whether
    // the two missing high bytes are cleared; left alone they would give 0xffff1f90.
    const unsigned char two[] = {0x90, 0x1f};
    plant("short", REG_DWORD, two, sizeof two);
    int32_t number = -1;
    ASSERT_TRUE(registry.readInteger(key, "short", &number));
    EXPECT_EQ(number, 0x1f90);

    // The low four bytes alone would read as 1, yet data longer than an integer is refused and not
    // cut.
    const unsigned char eight[8] = {1};
    plant("long", REG_DWORD, eight, sizeof eight);
    EXPECT_FALSE(registry.readInteger(key, "long", &number));
}

TEST_F(NativeRegistry, OtherTypesAreNotTakenForIntegersOrTexts) {
    // The bytes would make a valid 8080, so the type alone is the reason for refusal. Both outputs
    // must keep their old contents after a failed read.
    const int32_t bytes = 8080;
    plant("binary", REG_BINARY, &bytes, sizeof bytes);
    int32_t number = 42;
    char buffer[16] = "unchanged";
    EXPECT_FALSE(registry.readInteger(key, "binary", &number));
    EXPECT_FALSE(registry.readString(key, "binary", buffer, sizeof buffer));
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(buffer, "unchanged");

    // Nine bytes are the eight characters of %WINDIR% and the NUL.
    plant("expand", REG_EXPAND_SZ, "%WINDIR%", 9);
    ASSERT_TRUE(registry.readString(key, "expand", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "%WINDIR%"); // a text, taken as it stands
}

TEST_F(NativeRegistry, ATextStoredWithoutItsNulIsStillTerminated) {
    // Size 4 leaves the NUL out of the stored data. The buffer of five has room for the text and a
    // terminator, and the '#' filling would show one that was not written. Four bytes hold the
    // text but not its NUL, so that read fails.
    plant("bare", REG_SZ, "abcd", 4);
    char buffer[5];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(registry.readString(key, "bare", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abcd");
    char small[4];
    EXPECT_FALSE(registry.readString(key, "bare", small, sizeof small));
}

// Texts cross the registry in UTF-8 both ways and are stored as the UTF-16 REG_SZ that every
// other program reads.
TEST_F(NativeRegistry, TextsAreUtf8HereAndWideInTheRegistry) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", L"Caf\u00E9"},
        {"C:\\Caf\xC3\xA9 Fotos \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         L"C:\\Caf\u00E9 Fotos \u65E5\u672C\u8A9E"},
        {"plain", L"plain"},
        {"", L""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registry.writeString(key, "text", c.utf8)) << c.utf8;
        // The old contents matter for the empty case: reading "" must succeed and replace them,
        // not leave the buffer alone.
        char buffer[64] = "unchanged";
        ASSERT_TRUE(registry.readString(key, "text", buffer, sizeof buffer)) << c.utf8;
        EXPECT_STREQ(buffer, c.utf8);

        // Reads past the class to see the stored form. RRF_RT_ANY lets every type through, so a
        // wrong one is reported by the type check and not as a failed call.
        wchar_t stored[64] = {};
        DWORD type = REG_NONE;
        DWORD bytes = sizeof stored;
        ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tolvirra\\Test", L"text", RRF_RT_ANY,
                               &type, stored, &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << c.utf8;
        EXPECT_EQ(std::wstring(stored), std::wstring(c.wide)) << c.utf8;
    }
}

// The size rule counts the text's UTF-8 bytes: "日本語" is nine of them.
TEST_F(NativeRegistry, AWideTextFitsByItsUtf8Bytes) {
    const wchar_t japanese[] = L"\u65E5\u672C\u8A9E";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Tolvirra\\Test", L"japanese", REG_SZ,
                              japanese, sizeof japanese),
              ERROR_SUCCESS);
    // Three characters of three bytes each and the NUL make ten. With nine the read fails and the
    // buffer keeps its text, although the value is only three UTF-16 units long.
    char exact[10];
    ASSERT_TRUE(registry.readString(key, "japanese", exact, sizeof exact));
    EXPECT_STREQ(exact, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    char small[9] = "unchange";
    EXPECT_FALSE(registry.readString(key, "japanese", small, sizeof small));
    EXPECT_STREQ(small, "unchange");
}

// What the ANSI calls stored (the registry keeps it in UTF-16) reads as UTF-8.
TEST_F(NativeRegistry, AValueTheAnsiCallsStoredReadsAsUtf8) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the value is written in code page 1252";
    }
    // Five bytes: four characters and the NUL. The ANSI call turns 0xE9 into U+00E9 on storing,
    // which reads back as the two bytes C3 A9.
    plant("ansi", REG_SZ, "Caf\xE9", 5);
    char buffer[16] = "unchanged";
    ASSERT_TRUE(registry.readString(key, "ansi", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Caf\xC3\xA9");

    Profile profile("AnsiRoot");
    // The path is the one Profile forms from its own name and the section: Application, then
    // AnsiRoot, then Document.
    plantRoot("Software\\Tolvirra\\Application\\AnsiRoot\\Document", "C:\\Caf\xE9");
    char root[32] = "";
    ASSERT_TRUE(profile.getStringValue("Document", "root", "", root, sizeof root));
    EXPECT_STREQ(root, "C:\\Caf\xC3\xA9");
}

TEST(ServerSettingsOnWindows, DefaultsArePort80AndTheWindowsDirectory) {
    EXPECT_EQ(ServerSettings::getDefaultPort(), 80);
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    String root;
    ServerSettings::getDefaultDocumentRoot(root);
    EXPECT_STREQ(root.getContents(), windows);
}
