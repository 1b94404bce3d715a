// The README's pictures of the program: the main window with a few requests logged, the
// settings dialog and the version dialog. scripts/readme-screenshots.sh runs this alone, at 96
// and at 144 dpi, and keeps the pictures in docs/screenshots; in the suite they go to the build
// tree.
//
// The pictures come from the screen as Wine composes it (BitBlt of the screen DC), not from
// the X display: under Xvfb without a window manager, Wine leaves the X windows of some
// popups black although their window surfaces hold what the program drew.
#include "ServerProgramTest.h"

#include "CurlDownload.h"
#include "ListViewReader.h"
#include "RegistryValues.h"
#include "ScreenCapture.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <cstdlib>
#include <string>

using namespace ZARN::test;

namespace {

class Screenshots : public ServerProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ServerProgramTest::SetUp());
        const char* chosen = std::getenv("ZARN_SCREENSHOT_DIR");
        folder = chosen != nullptr && *chosen != '\0' ? chosen : ZARN_SCREENSHOT_DEFAULT_DIR;
        CreateDirectoryA(windowsPath(folder).c_str(), nullptr);
    }

    // Saves the picture of the shown window as name (a PNG). Wine starts Linux programs as
    // they are, but its handle for one tells neither when it ends nor how: the PNG itself
    // does, since the converter moves it into place only once it is complete.
    void capture(HWND shown, const std::string& name) {
        RECT rect;
        ASSERT_TRUE(GetWindowRect(shown, &rect));
        const std::string output = folder + "/" + name;
        const std::string bitmap = output + ".bmp";
        DeleteFileA(windowsPath(output).c_str());
        Sleep(500); // painting comes last in the program's queue
        ASSERT_TRUE(saveBitmap(rect, windowsPath(bitmap)));
        std::string command =
            "/bin/bash \"" ZARN_PNG_SCRIPT "\" \"" + bitmap + "\" \"" + output + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION converter = {};
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &converter));
        CloseHandle(converter.hThread);
        CloseHandle(converter.hProcess);
        EXPECT_TRUE(waitUntil(
            [&] {
                return GetFileAttributesA(windowsPath(output).c_str()) != INVALID_FILE_ATTRIBUTES;
            },
            30000))
            << output;
    }

    // The picture's file: name.png at 96 dpi, name-<dpi>dpi.png on a screen of another
    // resolution (a prefix with its own LogPixels).
    static std::string pictureName(const std::string& name) {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return dpi == 96 ? name + ".png" : name + "-" + std::to_string(dpi) + "dpi.png";
    }

    std::string folder;
};

} // namespace

TEST_F(Screenshots, MainWindowSettingsDialogVersionDialogAndAddressesDialog) {
    ASSERT_TRUE(RegistryValues::writeString(windowsKey, "Geometry", "40 40 640 360"));
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    for (const char* path : {"/", "/notes.txt", "/sub/page.html", "/favicon.ico"}) {
        ASSERT_TRUE(TestClient(port).get(path, response)) << path;
    }
    ASSERT_TRUE(waitUntil(
        [&] { return logText().find("Failed to open file") != std::string::npos; }, timeoutMs));
    ASSERT_NO_FATAL_FAILURE(capture(window, pictureName("main-window")));

    ASSERT_TRUE(postCommand(window, settingCommand));
    HWND settings = waitForWindow("Server Setting");
    ASSERT_NE(settings, nullptr);
    ASSERT_NO_FATAL_FAILURE(capture(settings, pictureName("settings-dialog")));
    ASSERT_TRUE(clickButton(GetDlgItem(settings, IDCANCEL)));

    ASSERT_TRUE(postCommand(window, versionCommand));
    HWND version = waitForWindow("ZarnWebServer.exe - FileVersion");
    ASSERT_NE(version, nullptr);
    ASSERT_NO_FATAL_FAILURE(capture(version, pictureName("version-dialog")));
    ASSERT_TRUE(clickButton(findChild(version, {0, "Button", "OK"})));

    ASSERT_TRUE(postCommand(window, addressesCommand));
    HWND addresses = waitForWindow("Addresses");
    ASSERT_NE(addresses, nullptr);
    ASSERT_NO_FATAL_FAILURE(capture(addresses, pictureName("addresses-dialog")));
    EXPECT_EQ(exitProgram(), 1u);
}

// Three downloads under way, each at its own pace, in the list above the log.
TEST_F(Screenshots, MainWindowWithThreeRunningTransfers) {
    // Every column in sight, at 144 dpi too, on the 1024 x 768 screen.
    const bool large = pictureName("x") != "x.png";
    ASSERT_TRUE(RegistryValues::writeString(windowsKey, "Geometry",
                                            large ? "2 2 1020 600" : "40 40 720 420"));
    const struct {
        const char* name;
        std::size_t size;
        const char* rate;
    } files[] = {{"holiday-video.mp4", 300000000, "4M"},
                 {"photos.zip", 200000000, "2M"},
                 {"report.pdf", 100000000, "1M"}};
    for (const auto& file : files) {
        ASSERT_NO_FATAL_FAILURE(writeLargeFile(file.name, file.size));
    }
    ASSERT_NO_FATAL_FAILURE(start());
    HWND list = findChild(window, {0, "SysListView32"});
    ASSERT_NE(list, nullptr);
    const std::string downloads = std::string(ZARN_TRANSFER_DOWNLOADS_DIR) + "/screenshots";
    CreateDirectoryA(windowsPath(ZARN_TRANSFER_DOWNLOADS_DIR).c_str(), nullptr);
    CreateDirectoryA(windowsPath(downloads).c_str(), nullptr);
    for (const auto& file : files) {
        ASSERT_TRUE(CurlDownload(port, file.name, file.rate, downloads).started);
    }
    // Every row running, past its first percent and with its speed measured for a while.
    ListViewReader reader(list);
    EXPECT_TRUE(waitUntil(
        [&] {
            std::vector<std::vector<std::string>> rows;
            if (!reader.getRows(7, rows) || rows.size() != 3) {
                return false;
            }
            for (const auto& row : rows) {
                if (row[6] != "Running" || row[4].empty() || row[3] == "0 %") {
                    return false;
                }
            }
            return true;
        },
        timeoutMs, 100));
    Sleep(8000); // the speeds measured past the burst that fills the sockets' buffers
    ASSERT_NO_FATAL_FAILURE(capture(window, pictureName("main-window-transfers")));
    // The downloads end with the program: their clients see the cut.
    EXPECT_EQ(exitProgramAnsweringYes(), 1u);
}
