// ZarnWebServer.exe with View > Minimise to the notification area: a minimised window hides
// behind an icon whose click or Enter brings it back, whose menu stops, starts and exits, and
// which comes back with a new taskbar; with the check off (or never stored) minimising works as
// it always has. The icon is looked for in the shell itself: the notification area modifies
// only an icon it holds, so a NIM_MODIFY that changes nothing answers whether it is there; its
// tip is read from the shell's tooltip control.
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "RemoteMemory.h"
#include "ScreenCapture.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

// As gui/NotifyIcon.h makes the icon, and app/resource.h numbers the View menu's check.
constexpr const char* iconWindowClass = "ZarnNotifyIcon";
constexpr UINT iconMessage = WM_APP + 1;
constexpr UINT iconId = 1;
constexpr WORD trayCommand = 2006;
// Where the shell would say the icon is, under the icon's version 4.
constexpr int anchorX = 200;
constexpr int anchorY = 300;

// The texts of every tip that a tooltip control of another process holds: the notification
// area keeps each icon's tip in one. Their structures live in the control's process.
std::vector<std::string> shellTips() {
    std::vector<std::string> tips;
    constexpr std::size_t textLength = 256;
    for (HWND control : findTopLevelWindows({0, TOOLTIPS_CLASSA})) {
        DWORD owner = 0;
        GetWindowThreadProcessId(control, &owner);
        if (owner == GetCurrentProcessId()) {
            continue;
        }
        const LRESULT count = SendMessageW(control, TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            RemoteMemory memory(control, sizeof(TOOLINFOW) + textLength * sizeof(wchar_t));
            TOOLINFOW info = {};
            info.cbSize = sizeof info;
            if (!memory.isValid() || !memory.write(0, &info, sizeof info) ||
                !SendMessageW(control, TTM_ENUMTOOLSW, static_cast<WPARAM>(index),
                              memory.asParameter()) ||
                !memory.read(0, &info, sizeof info)) {
                continue;
            }
            wchar_t text[textLength] = {};
            info.lpszText = static_cast<LPWSTR>(memory.at(sizeof info));
            memory.write(sizeof info, text, sizeof text);
            memory.write(0, &info, sizeof info);
            SendMessageW(control, TTM_GETTEXTW, textLength, memory.asParameter());
            memory.read(sizeof info, text, sizeof text);
            text[textLength - 1] = L'\0';
            char narrow[textLength * 3] = "";
            WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
            tips.emplace_back(narrow);
        }
    }
    return tips;
}

class Tray : public ServerProgramTest {
protected:
    // The icon's own window of the program (hidden, top-level).
    HWND iconWindow() const {
        const std::vector<HWND> found =
            findTopLevelWindows({program.getProcessId(), iconWindowClass});
        return found.empty() ? nullptr : found.front();
    }

    static bool iconShownFor(HWND owner) {
        if (owner == nullptr) {
            return false;
        }
        NOTIFYICONDATAW data = {};
        data.cbSize = sizeof data;
        data.hWnd = owner;
        data.uID = iconId;
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }
    bool iconShown() const { return iconShownFor(iconWindow()); }

    void minimise() const { ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0)); }

    // Waits until the main window is hidden and the icon shows.
    bool inTheTray() const {
        return waitUntil([&] { return !IsWindowVisible(window) && iconShown(); }, timeoutMs);
    }
    // Waits until the main window shows, not minimised, and the icon has gone.
    bool restored() const {
        return waitUntil(
            [&] { return IsWindowVisible(window) && !IsIconic(window) && !iconShown(); },
            timeoutMs);
    }
    // Waits until the window shows minimised on the taskbar, as without the mode; the icon
    // would show by then.
    bool minimisedAsEver() const {
        return waitUntil([&] { return IsIconic(window) && IsWindowVisible(window); }, timeoutMs) &&
               !iconShown() && IsWindowVisible(window);
    }

    // What the shell sends the icon's window for an event on the icon, under version 4.
    bool tellIcon(UINT event) const {
        return PostMessageW(iconWindow(), iconMessage, MAKEWPARAM(anchorX, anchorY),
                            MAKELPARAM(event, iconId)) != FALSE;
    }

    // The icon's menu, opened as a right-click does; null when it did not open.
    HWND openIconMenu() const {
        if (!tellIcon(WM_CONTEXTMENU)) {
            return nullptr;
        }
        return waitForTopLevelWindow({program.getProcessId(), "#32768", nullptr, true}, timeoutMs);
    }
    // Chooses the item of the open menu by its underlined letter, as typing it does.
    bool choose(HWND menu, char letter) const {
        return PostMessageW(menu, WM_CHAR, static_cast<WPARAM>(letter), 0) != FALSE &&
               waitForNoTopLevelWindow({program.getProcessId(), "#32768", nullptr, true},
                                       timeoutMs);
    }

    // A picture of the open menu in the screenshots' folder, as tray-menu.bmp at 96 dpi and
    // tray-menu-<dpi>dpi.bmp on a screen of another resolution.
    static void keepPicture(HWND menu) {
        const char* chosen = std::getenv("ZARN_SCREENSHOT_DIR");
        const std::string folder =
            chosen != nullptr && *chosen != '\0' ? chosen : ZARN_SCREENSHOT_DEFAULT_DIR;
        CreateDirectoryA(windowsPath(folder).c_str(), nullptr);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const std::string name =
            dpi == 96 ? "tray-menu.bmp" : "tray-menu-" + std::to_string(dpi) + "dpi.bmp";
        RECT rect;
        ASSERT_TRUE(GetWindowRect(menu, &rect));
        Sleep(500); // painting comes last in the program's queue
        EXPECT_TRUE(saveBitmap(rect, windowsPath(folder + "/" + name)));
    }

    // Waits until the notification area shows the tip.
    static bool tipBecomes(const std::string& tip) {
        std::vector<std::string> shown;
        const bool found = waitUntil(
            [&] {
                shown = shellTips();
                return std::find(shown.begin(), shown.end(), tip) != shown.end();
            },
            timeoutMs, 100);
        for (const std::string& text : shown) {
            if (!found) {
                std::printf("a tip the shell shows: %s\n", text.c_str());
            }
        }
        return found;
    }

    bool storedTray(DWORD& value) const {
        return RegistryValues::readDword(portKey, "tray", value);
    }
};

enum class Minimise { systemMenu, showWindow };

struct RestoreCase {
    const char* name;
    Minimise way;
    UINT event; // what the shell tells of the user's act on the icon
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class TrayRestore : public Tray, public testing::WithParamInterface<RestoreCase> {};

} // namespace

TEST_P(TrayRestore, MinimisingHidesTheWindowBehindTheIconWhichBringsItBack) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(iconWindow(), nullptr);
    EXPECT_FALSE(iconShown()) << "no icon while the window shows";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (GetParam().way == Minimise::systemMenu) {
            ASSERT_NO_FATAL_FAILURE(minimise());
        } else {
            ShowWindowAsync(window, SW_MINIMIZE);
        }
        ASSERT_TRUE(inTheTray()) << IsWindowVisible(window) << " " << iconShown();
        EXPECT_TRUE(IsIconic(window));
        ASSERT_TRUE(tellIcon(GetParam().event));
        ASSERT_TRUE(restored()) << IsWindowVisible(window) << " " << iconShown();
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }, timeoutMs));
    }
    // What the shell still sends for the icon it no longer shows opens nothing.
    ASSERT_TRUE(tellIcon(WM_CONTEXTMENU));
    EXPECT_EQ(waitForTopLevelWindow({program.getProcessId(), "#32768", nullptr, true}, 1000),
              nullptr);
    EXPECT_EQ(statusText(0), "Running");
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::connected);
    EXPECT_EQ(exitProgram(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TrayRestore,
    testing::Values(RestoreCase{"SystemMenuThenClick", Minimise::systemMenu, NIN_SELECT},
                    RestoreCase{"TaskbarThenEnter", Minimise::showWindow, NIN_KEYSELECT}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

// Off unless a 1 is stored, as the other switches read: then minimising works as it always has.
TEST_F(Tray, WithoutAStoredOneMinimisingKeepsTheWindowOnTheTaskbar) {
    const struct {
        const char* what;
        bool store;
        DWORD value;
    } cases[] = {{"absent", false, 0}, {"zero", true, 0}, {"another number", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.store) {
            ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", c.value));
        }
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(minimise());
        EXPECT_TRUE(minimisedAsEver());
        EXPECT_EQ(exitProgram(), 1u);
        program.terminate();
    }
}

// The tip is read where the shell keeps it, and follows the server within its half second.
TEST_F(Tray, TheTipSaysThePortAndTheRunningTransfersOrThatTheServerIsStopped) {
    ASSERT_NO_FATAL_FAILURE(writeLargeFile("large.bin", 16u << 20));
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(minimise());
    ASSERT_TRUE(inTheTray());
    const std::string idle = "ZarnWebServer - port " + std::to_string(port) + ", 0 transfers";
    EXPECT_TRUE(tipBecomes(idle));

    // A slow reader: its small window soon holds up the server's sends.
    TestClient reader(port, ConnectOptions().withReceiveBuffer(4096).within(timeoutMs));
    ASSERT_TRUE(reader.connected());
    ASSERT_TRUE(reader.send("GET /large.bin HTTP/1.0\r\n\r\n", timeoutMs));
    ASSERT_EQ(reader.receive(65536, timeoutMs).size(), 65536u);
    EXPECT_TRUE(tipBecomes("ZarnWebServer - port " + std::to_string(port) + ", 1 transfer"));
    reader.reset();
    EXPECT_TRUE(tipBecomes(idle));

    HWND menu = openIconMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(choose(menu, 'e')) << "Stop(&E)";
    EXPECT_TRUE(tipBecomes("ZarnWebServer - stopped"));
}

TEST_F(Tray, TheIconsMenuStopsStartsAndExits) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(minimise());
    ASSERT_TRUE(inTheTray());

    HWND menu = openIconMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(keepPicture(menu));
    ASSERT_TRUE(choose(menu, 'e')) << "Stop(&E)";
    EXPECT_TRUE(waitUntil([&] { return statusText(0) == "Stopped"; }, timeoutMs));
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::refused);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(iconShown());

    menu = openIconMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(choose(menu, 's')) << "Start(&S)";
    EXPECT_TRUE(waitUntil([&] { return statusText(0) == "Running"; }, timeoutMs));
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::connected);
    EXPECT_FALSE(IsWindowVisible(window));

    HWND owner = iconWindow();
    menu = openIconMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(choose(menu, 'x')) << "Exit(&X)";
    EXPECT_EQ(exitCode(), 1u);
    // Wine's shell also drops the icons of a window that is destroyed: this sees the icon gone,
    // not whether the program took it away itself, as Explorer needs.
    EXPECT_FALSE(iconShownFor(owner)) << "the icon goes with the program";
}

// A new taskbar (Explorer started again) knows no icons: the program adds its own again.
TEST_F(Tray, TheIconComesBackWithANewTaskbar) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(minimise());
    ASSERT_TRUE(inTheTray());
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = iconWindow();
    data.uID = iconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data)) << "the old taskbar's icon is lost";
    ASSERT_FALSE(iconShown());
    ASSERT_TRUE(
        SendNotifyMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0));
    EXPECT_TRUE(waitUntil([&] { return iconShown(); }, timeoutMs));
    EXPECT_FALSE(IsWindowVisible(window));
    ASSERT_TRUE(tellIcon(NIN_SELECT));
    EXPECT_TRUE(restored());
}

TEST_F(Tray, TheViewMenusCheckTogglesTheModeAndStoresItAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start());
    DWORD stored = 7;
    EXPECT_FALSE(storedTray(stored)) << "nothing stored before the user chooses";

    ASSERT_TRUE(sendCommand(window, trayCommand));
    ASSERT_TRUE(storedTray(stored));
    EXPECT_EQ(stored, 1u);
    ASSERT_NO_FATAL_FAILURE(minimise());
    ASSERT_TRUE(inTheTray());
    ASSERT_TRUE(tellIcon(NIN_SELECT));
    ASSERT_TRUE(restored());

    ASSERT_TRUE(sendCommand(window, trayCommand));
    ASSERT_TRUE(storedTray(stored));
    EXPECT_EQ(stored, 0u);
    ASSERT_NO_FATAL_FAILURE(minimise());
    EXPECT_TRUE(minimisedAsEver());
    EXPECT_EQ(exitProgram(), 1u);

    // The next start takes what was stored.
    program.terminate();
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(minimise());
    EXPECT_TRUE(inTheTray());
}

TEST_F(Tray, ACheckThatCannotBeStoredSaysSoAndStillApplies) {
    ASSERT_TRUE(RegistryValues::denyWrites(portKey));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, trayCommand));
    HWND box = waitForMessageBox(program.getProcessId(), "Error", timeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), "The settings could not be stored.");
    EXPECT_TRUE(dismissMessageBox(box));
    DWORD stored = 7;
    EXPECT_FALSE(storedTray(stored));
    ASSERT_NO_FATAL_FAILURE(minimise());
    EXPECT_TRUE(inTheTray());
}
