// Tool, Addresses of ZarnWebServer.exe: the URLs that reach the server with their adapters,
// the QR code of the selected one, Copy; File, Open in browser.
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "ScreenCapture.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "net/LocalAddresses.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

constexpr const char* addressesCaption = "Addresses";
constexpr const char* stoppedNotice = "The server is stopped. Start it with File > Start.";
constexpr WORD openInBrowserCommand = 1002;
// Where ShellExecute finds the program for http URLs: Wine's classes root is the machine's
// alone, without the user's classes.
constexpr const char* httpCommandKey = "Software\\Classes\\http\\shell\\open\\command";

// The machine's http command (its default value) as it was, or empty when it had none.
std::string machineHttpCommand() {
    char value[1024] = "";
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, httpCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return std::string();
    }
    return value;
}

bool setMachineHttpCommand(const std::string& command) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, httpCommandKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::string rowOf(const ZARN::AddressURL& url) {
    return url.url + "  (" + url.adapter + ")";
}

std::string portSuffix(uint16_t port) {
    char text[16];
    std::snprintf(text, sizeof text, ":%u/", static_cast<unsigned>(port));
    return text;
}

std::string readWholeFile(const std::string& windowsFile) {
    std::ifstream in(windowsFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AddressesDialog : public ServerProgramTest {
protected:
    void TearDown() override {
        if (!browserCommand.empty()) {
            setMachineHttpCommand(browserCommand);
        }
        ServerProgramTest::TearDown();
    }

    void open() {
        ASSERT_TRUE(postCommand(window, addressesCommand));
        dialog = waitForWindow(addressesCaption);
        ASSERT_NE(dialog, nullptr);
        list = findChild(dialog, {0, "ListBox"});
        ASSERT_NE(list, nullptr);
        copy = findChild(dialog, {0, "Button", "&Copy"});
        ASSERT_NE(copy, nullptr);
        close = GetDlgItem(dialog, IDCANCEL);
        ASSERT_EQ(windowText(close), "C&lose");
    }

    // The list box's items, asked for in UTF-16: Wine hands LB_GETTEXT's text across
    // processes in UTF-16 whichever variant the sender used; read back as UTF-8.
    std::vector<std::string> items() const {
        std::vector<std::string> texts;
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[512] = L"";
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            char utf8[1024] = "";
            WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
            texts.push_back(utf8);
        }
        return texts;
    }

    // Selects the row as a click would: the list's selection and its notification.
    bool select(std::size_t row) const {
        if (SendMessageW(list, LB_SETCURSEL, row, 0) == LB_ERR) {
            return false;
        }
        const WPARAM notification = MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE);
        return SendMessageTimeoutW(dialog, WM_COMMAND, notification, reinterpret_cast<LPARAM>(list),
                                   SMTO_ABORTIFHUNG, timeoutMs, nullptr) != 0;
    }

    // What zbarimg reads in pictures of the dialog as the screen shows it (empty for no code),
    // taken until it reads expected or timeoutMs have passed: painting may lag on a loaded
    // machine. Answers the last reading.
    std::string codeShownAs(const std::string& expected) {
        const DWORD start = GetTickCount();
        std::string read = codeShown();
        while (read != expected && GetTickCount() - start < timeoutMs) {
            read = codeShown();
        }
        return read;
    }

    // What zbarimg reads in one picture of the dialog as the screen shows it.
    std::string codeShown() {
        // Above the windows of the suites that run beside this one on the same display.
        SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Sleep(500); // painting comes last in the program's queue
        RECT rect;
        const bool placed = GetWindowRect(dialog, &rect) != 0;
        std::string read = placed ? readScreen(rect) : "(no dialog)";
        SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return read;
    }

    std::string readScreen(const RECT& rect) {
        const std::string name =
            std::string(ZARN_QR_READS_DIR) + "/read-" + std::to_string(++reads);
        const std::string bitmap = name + ".bmp";
        const std::string text = name + ".txt";
        CreateDirectoryA(windowsPath(ZARN_QR_READS_DIR).c_str(), nullptr);
        DeleteFileA(windowsPath(text).c_str());
        if (!saveBitmap(rect, windowsPath(bitmap))) {
            return "(no picture)";
        }
        std::string command =
            "/bin/bash \"" ZARN_QR_SCRIPT "\" \"" + bitmap + "\" \"" + text + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION reader = {};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &reader)) {
            return "(zbarimg not started)";
        }
        CloseHandle(reader.hThread);
        CloseHandle(reader.hProcess);
        if (!waitUntil(
                [&] {
                    return GetFileAttributesA(windowsPath(text).c_str()) != INVALID_FILE_ATTRIBUTES;
                },
                30000)) {
            return "(zbarimg gave nothing)";
        }
        std::string read = readWholeFile(windowsPath(text));
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) {
            read.pop_back();
        }
        DeleteFileA(windowsPath(text).c_str());
        return read;
    }

    HWND dialog = nullptr;
    HWND list = nullptr;
    HWND copy = nullptr;
    HWND close = nullptr;
    int reads = 0;
    std::string browserCommand; // the machine's, put back after the test
};

bool putOnClipboard(const std::string& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory == nullptr) {
        return false;
    }
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!put) {
        GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) {
        return "(clipboard busy)";
    }
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST_F(AddressesDialog, ListsTheURLsThatReachTheServerWithTheirAdapters) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "localOnly", 0));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<std::string> expected;
    for (const ZARN::AddressURL& url :
         ZARN::reachableURLs(ZARN::listAdapterAddresses(), port, false)) {
        expected.push_back(rowOf(url));
    }
    if (expected.empty()) {
        GTEST_SKIP() << "this machine has no address but loopback";
    }
    EXPECT_EQ(items(), expected);
    const std::string suffix = portSuffix(port);
    for (const std::string& row : items()) {
        EXPECT_EQ(row.rfind("http://", 0), 0u) << row;
        EXPECT_NE(row.find(suffix + "  ("), std::string::npos) << row;
        EXPECT_EQ(row.find("127.0.0.1"), std::string::npos) << row;
    }
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    ASSERT_TRUE(clickButton(close));
    EXPECT_TRUE(waitForNoTopLevelWindow({program.getProcessId(), nullptr, addressesCaption, true},
                                        timeoutMs));
}

TEST_F(AddressesDialog, ThisComputerOnlyListsTheLoopbackURLsAlone) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "localOnly", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string suffix = portSuffix(port);
    const std::vector<std::string> expected = {"http://127.0.0.1" + suffix + "  (This computer)",
                                               "http://[::1]" + suffix + "  (This computer)"};
    EXPECT_EQ(items(), expected);
}

TEST_F(AddressesDialog, AStoppedServerIsSaidInsteadOfURLs) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, stopCommand));
    ASSERT_TRUE(waitUntil([&] { return statusText(0) == "Stopped"; }, timeoutMs));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(items(), std::vector<std::string>{stoppedNotice});
    EXPECT_FALSE(IsWindowEnabled(copy));
    EXPECT_EQ(codeShownAs(""), "");
    // Started again while the dialog is open: the URLs come back.
    ASSERT_TRUE(postCommand(window, startCommand));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> rows = items();
            return !rows.empty() && rows.front().rfind("http://", 0) == 0;
        },
        timeoutMs));
    EXPECT_TRUE(IsWindowEnabled(copy));
}

// The dialog as the screen shows it holds the QR code of the selected row's URL, which follows
// the selection; at the prefix's dpi (96, and 144 in the suite's second run).
class AddressesCode : public AddressesDialog, public testing::WithParamInterface<DWORD> {};

TEST_P(AddressesCode, ShowsTheQRCodeOfTheSelectedURL) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "localOnly", GetParam()));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<std::string> rows = items();
    ASSERT_FALSE(rows.empty());
    // The last row first: the code must follow the selection away from the first.
    for (std::size_t i = rows.size(); i-- > 0;) {
        const std::string url = rows[i].substr(0, rows[i].find("  ("));
        SCOPED_TRACE(url);
        ASSERT_TRUE(select(i));
        EXPECT_EQ(codeShownAs(url), url);
    }
}

INSTANTIATE_TEST_SUITE_P(Serving, AddressesCode, testing::Values(1u, 0u),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return std::string(info.param != 0 ? "ThisComputerOnly" : "Everyone");
                         });

TEST_F(AddressesDialog, CopyPutsTheSelectedURLAloneOnTheClipboard) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "localOnly", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<std::string> rows = items();
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = rows.size(); i-- > 0;) {
        const std::string url = rows[i].substr(0, rows[i].find("  ("));
        SCOPED_TRACE(url);
        ASSERT_TRUE(putOnClipboard("before"));
        ASSERT_TRUE(select(i));
        ASSERT_TRUE(clickButton(copy));
        EXPECT_TRUE(waitUntil([&] { return clipboardText() == url; }, timeoutMs))
            << clipboardText();
    }
}

// A stand-in browser registered for http in the test's prefix writes the URL it was given.
TEST_F(AddressesDialog, OpenInBrowserOpensTheFirstURL) {
    const std::string written = scratchFolder + "\\browser.txt";
    browserCommand = machineHttpCommand();
    ASSERT_FALSE(browserCommand.empty()) << "the prefix has a browser for http";
    ASSERT_TRUE(
        setMachineHttpCommand("C:\\windows\\system32\\cmd.exe /c echo %1>\"" + written + "\""));
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "localOnly", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, openInBrowserCommand));
    const std::string expected = "http://127.0.0.1" + portSuffix(port);
    EXPECT_TRUE(
        waitUntil([&] { return readWholeFile(written).rfind(expected, 0) == 0; }, timeoutMs))
        << readWholeFile(written);
}

TEST_F(AddressesDialog, OpenInBrowserOfAStoppedServerSaysSo) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, stopCommand));
    ASSERT_TRUE(waitUntil([&] { return statusText(0) == "Stopped"; }, timeoutMs));
    ASSERT_TRUE(postCommand(window, openInBrowserCommand));
    HWND box = waitForMessageBox(program.getProcessId(), "Open in browser", timeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), stoppedNotice);
    EXPECT_TRUE(dismissMessageBox(box));
}
