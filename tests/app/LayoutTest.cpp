// The program's windows at the screen's resolution: its main window and both dialogs are built
// here, in this process, from the program's own classes and resources (manifest included), so
// that each control can be measured in the font it shows. CTest runs this suite at 96 dpi and
// again in prefixes whose screens have 144 and 192 (ZARN_LOGPIXELS, which the suite checks it
// got): no label, field or button may be clipped or overlap another, the status bar's parts
// must hold their texts, and the dialogs must fit on the 1024 x 768 screen.
#include "RegistryValues.h"
#include "WindowSearch.h"
#include "ZarnWebServer.h"
#include "gui/Application.h"
#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/ResourceNames.h"
#include "resource.h"
#include "support/LocalNetwork.h"

#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Below the key named after this executable, as the program's own are named after it.
constexpr const char* programKey = "Software\\Tolvirra\\Application\\app_layout_tests";
constexpr const char* portKey = "Software\\Tolvirra\\Application\\app_layout_tests\\ZarnWebServer";
constexpr const char* rootKey = "Software\\Tolvirra\\Application\\app_layout_tests\\Document";

int expectedDpi() {
    const char* value = std::getenv("ZARN_LOGPIXELS");
    return value != nullptr && *value != '\0' ? std::atoi(value) : 96;
}

RECT rectIn(HWND window, HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string textOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The extent of a text in the font a control shows it in.
SIZE extentIn(HWND control, const std::string& text) {
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    extent.cy = std::max<LONG>(extent.cy, metrics.tmHeight);
    return extent;
}

LONG fontHeight(HWND control) {
    return extentIn(control, "A").cy;
}

bool overlap(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != 0;
}

std::string describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// One control of a dialog: its rectangle and the part of it its text needs.
struct Placed {
    HWND window;
    std::string name;
    RECT rect;
    RECT inked; // where the text and its frame are drawn
};

// Checks every child of the dialog against its own text in its own font; answers the controls.
std::vector<Placed> checkControls(HWND dialog) {
    std::vector<Placed> placed;
    RECT client = {};
    GetClientRect(dialog, &client);
    const int edgeX = GetSystemMetrics(SM_CXEDGE);
    const int edgeY = GetSystemMetrics(SM_CYEDGE);
    for (HWND child : findChildren(dialog, {})) {
        if (GetParent(child) != dialog) {
            continue; // a list view's header: checked with its list
        }
        const std::string className = getClassName(child);
        const std::string text = textOf(child);
        const RECT rect = rectIn(dialog, child);
        const LONG width = rect.right - rect.left;
        const LONG height = rect.bottom - rect.top;
        const SIZE extent = extentIn(child, text.empty() ? "A" : text);
        const std::string name = className + " \"" + text + "\" at " + describe(rect);
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsWindowVisible(child));
        EXPECT_GE(rect.left, client.left);
        EXPECT_GE(rect.top, client.top);
        EXPECT_LE(rect.right, client.right);
        EXPECT_LE(rect.bottom, client.bottom);
        RECT inked = rect;
        const LONG style = getStyle(child);
        if (className == "Static") {
            // Left-aligned text from the top: what it draws ends at its extent.
            EXPECT_LE(extent.cx, width);
            EXPECT_LE(extent.cy, height);
            inked.right = rect.left + extent.cx;
            inked.bottom = rect.top + extent.cy;
        } else if (className == "Edit") {
            EXPECT_GE(height, extent.cy + 2 * edgeY) << "a line of text and the edit's frame";
        } else if (className == "Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
            const int box = GetSystemMetrics(SM_CXMENUCHECK);
            EXPECT_LE(box + extent.cx + extent.cy / 2, width) << "box, gap and text";
            EXPECT_LE(extent.cy, height);
        } else if (className == "Button") {
            EXPECT_LE(extent.cx + 4 * edgeX, width) << "text inside the button's frame";
            EXPECT_LE(extent.cy + 4 * edgeY, height) << "text inside the button's frame";
        } else if (className == WC_LISTVIEWA) {
            HWND header = reinterpret_cast<HWND>(SendMessageA(child, LVM_GETHEADER, 0, 0));
            EXPECT_NE(header, nullptr);
            RECT headerRect = {};
            GetClientRect(header, &headerRect);
            EXPECT_GE(headerRect.bottom, fontHeight(header)) << "the column titles";
            RECT row = {};
            row.left = LVIR_LABEL;
            EXPECT_TRUE(SendMessageA(child, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
            EXPECT_GE(row.bottom - row.top, fontHeight(child)) << "a row's text";
        }
        placed.push_back({child, name, rect, inked});
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            EXPECT_FALSE(overlap(placed[i].inked, placed[j].inked))
                << placed[i].name << " and " << placed[j].name;
        }
    }
    return placed;
}

void checkFitsOnTheScreen(HWND dialog) {
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(dialog, &rect));
    // The dialogs are meant for any screen from 1024 x 768 up.
    EXPECT_LE(rect.right - rect.left, 1024) << describe(rect);
    EXPECT_LE(rect.bottom - rect.top, 768) << describe(rect);
    EXPECT_GE(rect.left, 0) << describe(rect);
    EXPECT_GE(rect.top, 0) << describe(rect);
    EXPECT_LE(rect.right, GetSystemMetrics(SM_CXSCREEN)) << describe(rect);
    EXPECT_LE(rect.bottom, GetSystemMetrics(SM_CYSCREEN)) << describe(rect);
}

// The main window as the program builds it, with the Windows folder as its root (a short text
// for the status bar) and a free port.
class Layout : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegistryValues::deleteTree(programKey));
        const uint16_t port = freePort();
        ASSERT_NE(port, 0);
        char windows[MAX_PATH] = "";
        ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
        ASSERT_TRUE(RegistryValues::writeDword(portKey, "port", port));
        ASSERT_TRUE(RegistryValues::writeString(rootKey, "root", windows));
        ASSERT_NO_FATAL_FAILURE(presets());
        application = std::make_unique<Application>("ZarnWebServer", 0, nullptr);
        Args args;
        args.set(Names::background, 16)
            .set(Names::defaultStatusBar, 1)
            .set(Names::menuName, "ZarnWebServer");
        mainWindow = std::make_unique<ZarnWebServer>(application.get(), "ZarnWebServer", args);
        mainWindow->realize();
        window = mainWindow->getHandle();
        ASSERT_EQ(getWindowDpi(window), expectedDpi()) << "the prefix's LogPixels";
    }

    void TearDown() override {
        if (mainWindow != nullptr && IsWindow(window)) {
            DestroyWindow(window);
        }
        mainWindow.reset();
        application.reset();
        RegistryValues::deleteTree(programKey);
    }

    // What a derived fixture stores before the window is built.
    virtual void presets() {}

    // Carries out a menu command and answers the dialog it shows.
    HWND show(WORD command, const char* caption) {
        SendMessageA(window, WM_COMMAND, command, 0);
        return waitForTopLevelWindow({GetCurrentProcessId(), nullptr, caption, true}, 5000);
    }

    std::unique_ptr<Application> application;
    std::unique_ptr<ZarnWebServer> mainWindow;
    HWND window = nullptr;
};

struct DialogCase {
    WORD command;
    const char* caption;
    std::size_t controls;
    const char* button; // whose font is watched
};

const DialogCase dialogs[] = {
    // Three labels, three fields, two Browse buttons, the two check boxes, OK and Cancel.
    {ID_TOOL_SERVER_SETTING, "Server Setting", 12, "OK"},
    // The list and OK.
    {ID_HELP_VERSION, "app_layout_tests.exe - FileVersion", 2, "OK"},
    // The list of addresses, the QR code of the selected one, Copy and Close.
    {ID_TOOL_ADDRESSES, "Addresses", 4, "C&lose"},
};

} // namespace

TEST_F(Layout, NoControlOfEitherDialogIsClippedOrOverlapsAnotherAndBothFitOnTheScreen) {
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.caption);
        HWND dialog = show(c.command, c.caption);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(checkControls(dialog).size(), c.controls);
        checkFitsOnTheScreen(dialog);
        EXPECT_EQ(getWindowDpi(dialog), expectedDpi());
    }
}

// A move to a screen of another resolution, as the system announces it to the window; the
// suggested rectangle is the window's own, scaled.
TEST_F(Layout, DialogsMovedToAScreenOfAnotherResolutionGrowTheirFontsAndStayUnclipped) {
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.caption);
        HWND dialog = show(c.command, c.caption);
        ASSERT_NE(dialog, nullptr);
        HWND ok = findChild(dialog, {0, "Button", c.button});
        ASSERT_NE(ok, nullptr);
        const LONG before = fontHeight(ok);
        const int from = getWindowDpi(dialog);
        // A quarter more: the version dialog at 192 dpi then still fits on the screen.
        const int to = from * 5 / 4;
        RECT rect = {};
        GetWindowRect(dialog, &rect);
        RECT suggested = {rect.left / 2, rect.top / 2,
                          rect.left / 2 + MulDiv(rect.right - rect.left, to, from),
                          rect.top / 2 + MulDiv(rect.bottom - rect.top, to, from)};
        SendMessageA(dialog, WM_DPICHANGED, MAKEWPARAM(to, to),
                     reinterpret_cast<LPARAM>(&suggested));
        GetWindowRect(dialog, &rect);
        EXPECT_TRUE(EqualRect(&rect, &suggested)) << describe(rect) << " " << describe(suggested);
        const LONG after = fontHeight(ok);
        EXPECT_GT(after, before) << before << " to " << after << " pixels";
        EXPECT_EQ(checkControls(dialog).size(), c.controls);
    }
}

TEST_F(Layout, MainWindowMovedToAScreenOfTwiceTheResolutionDoublesItsLogFont) {
    HWND log = findChild(window, {0, "RichEdit20W"});
    ASSERT_NE(log, nullptr);
    // The log's default character format, in twips of the screen it is measured on.
    auto logFontTwips = [log] {
        CHARFORMATA format = {};
        format.cbSize = sizeof format;
        SendMessageA(log, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
        return format.yHeight;
    };
    const LONG before = logFontTwips();
    const int to = 2 * getWindowDpi(window);
    RECT suggested = {20, 20, 20 + 700, 20 + 500};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_TRUE(EqualRect(&rect, &suggested)) << describe(rect);
    const LONG after = logFontTwips();
    EXPECT_GT(before, 0);
    EXPECT_NEAR(after, 2 * before, 20) << before << " to " << after << " twips";
}

// The transfers list's columns and share of the window follow a move to another resolution, as
// the log's font does.
TEST_F(Layout, MainWindowMovedToAScreenOfTwiceTheResolutionDoublesTheTransfersColumns) {
    HWND list = findChild(window, {0, "SysListView32"});
    ASSERT_NE(list, nullptr);
    const int dpi = getWindowDpi(window);
    const int designWidths[] = {150, 150, 64, 90, 72, 62, 72};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0),
                  MulDiv(designWidths[column], dpi, 96))
            << column;
    }
    const int to = 2 * dpi;
    RECT suggested = {20, 20, 20 + 900, 20 + 600};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    for (int column = 0; column < 7; ++column) {
        EXPECT_NEAR(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0),
                    MulDiv(designWidths[column], to, 96), 1)
            << column;
    }
    RECT client = {};
    GetClientRect(window, &client);
    RECT bar = {};
    GetWindowRect(findChild(window, {0, STATUSCLASSNAMEA}), &bar);
    const RECT shown = rectIn(window, list);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.right, client.right);
    EXPECT_EQ(shown.bottom, (client.bottom - (bar.bottom - bar.top)) * 40 / 100);
    EXPECT_EQ(rectIn(window, findChild(window, {0, "RichEdit20W"})).top, shown.bottom);
}

TEST_F(Layout, TheStatusBarsPartsHoldTheirTexts) {
    HWND status = findChild(window, {0, STATUSCLASSNAMEA});
    ASSERT_NE(status, nullptr);
    const int parts = static_cast<int>(SendMessageA(status, SB_GETPARTS, 0, 0));
    ASSERT_EQ(parts, 2);
    for (int part = 0; part < parts; ++part) {
        SCOPED_TRACE(part);
        char text[512] = "";
        const LRESULT length =
            SendMessageA(status, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
        ASSERT_GT(LOWORD(length), 0) << "each part says something";
        RECT rect = {};
        ASSERT_TRUE(SendMessageA(status, SB_GETRECT, part, reinterpret_cast<LPARAM>(&rect)));
        const SIZE extent = extentIn(status, text);
        // The control draws a part's text inside its border, a few pixels in from either side.
        EXPECT_LE(extent.cx + 6 * GetSystemMetrics(SM_CXEDGE), rect.right - rect.left)
            << "\"" << text << "\" in " << describe(rect);
        EXPECT_LE(extent.cy, rect.bottom - rect.top) << "\"" << text << "\" in " << describe(rect);
    }
}

// The program's own icon (its first icon resource), not the system's, on the main window's
// class and on the main window and each dialog, big and small. Asked in this process: Wine
// answers neither WM_GETICON nor GetClassLongPtr for another process's window.
TEST_F(Layout, TheWindowAndTheDialogsShowTheProgramsIcon) {
    HICON systemIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    const auto classIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    EXPECT_NE(classIcon, nullptr);
    EXPECT_NE(classIcon, systemIcon);
    EXPECT_NE(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM)), nullptr);
    std::vector<HWND> shown = {window};
    for (const DialogCase& c : dialogs) {
        shown.push_back(show(c.command, c.caption));
        ASSERT_NE(shown.back(), nullptr) << c.caption;
    }
    for (HWND w : shown) {
        SCOPED_TRACE(textOf(w));
        for (WPARAM which : {ICON_BIG, ICON_SMALL}) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, which, 0));
            EXPECT_NE(icon, nullptr) << which;
            EXPECT_NE(icon, systemIcon) << which;
        }
    }
}

namespace {

// 1 for a checked View menu item, 0 for an unchecked one, -1 when the menu has none.
int trayCheck(HWND window) {
    const UINT state = GetMenuState(GetMenu(window), ID_VIEW_TRAY, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) {
        return -1;
    }
    return (state & MF_CHECKED) != 0 ? 1 : 0;
}

class LayoutWithTray : public Layout {
protected:
    void presets() override { ASSERT_TRUE(RegistryValues::writeDword(portKey, "tray", 1)); }
};

} // namespace

// Menus are the process's own: another process cannot read the check, so it is read here.
TEST_F(Layout, TheViewMenusCheckIsOffWithNothingStoredAndFollowsEachToggle) {
    EXPECT_EQ(trayCheck(window), 0);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        SendMessageA(window, WM_COMMAND, ID_VIEW_TRAY, 0);
        EXPECT_EQ(trayCheck(window), on ? 1 : 0);
        DWORD stored = 7;
        ASSERT_TRUE(RegistryValues::readDword(portKey, "tray", stored));
        EXPECT_EQ(stored, on ? 1u : 0u);
    }
}

TEST_F(LayoutWithTray, TheViewMenusCheckIsOnForAStoredOne) {
    EXPECT_EQ(trayCheck(window), 1);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Application::startup(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    return RUN_ALL_TESTS();
}
