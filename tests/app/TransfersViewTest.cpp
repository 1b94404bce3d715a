// The main window's view of transfers, driven from outside: curl downloads at limited rates show
// as rows whose progress grows and ends completed, Disconnect cuts one, View > Transfers hides
// and shows the list, and the columns follow the screen's resolution.
#include "ServerProgramTest.h"

#include "CurlDownload.h"
#include "ListViewReader.h"
#include "RegistryValues.h"
#include "ScreenCapture.h"
#include "Wait.h"
#include "WindowSearch.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

constexpr WORD viewTransfersCommand = 2005;
constexpr WORD disconnectCommand = 2101;
constexpr int columns = 7;
enum Column { client, file, size, progress, speed, left, state };
// The columns' widths at 96 dpi.
constexpr int designWidths[columns] = {150, 150, 64, 90, 72, 62, 72};
constexpr const char* titles[columns] = {"Client", "File",      "Size", "Progress",
                                         "Speed",  "Time left", "State"};

// 20 MB at 1 MB/s: the sockets' buffers on the loopback take several MB at once, so that the
// server's end of a smaller file would be over long before curl's; this one runs for seconds.
constexpr std::size_t fileSize = 20000000;
constexpr const char* rate = "1M";
constexpr DWORD downloadMs = 60000;

using Rows = std::vector<std::vector<std::string>>;

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The rows as text, for a failure's message.
std::string describe(const Rows& read) {
    std::string text;
    for (const auto& row : read) {
        for (const std::string& cell : row) {
            text += "[" + cell + "]";
        }
        text += "\n";
    }
    return text;
}

int percentOf(const std::string& text) {
    return text.size() > 2 && text.compare(text.size() - 2, 2, " %") == 0 ? std::atoi(text.c_str())
                                                                          : -1;
}

class TransfersView : public ServerProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ServerProgramTest::SetUp());
        folder = std::string(ZARN_TRANSFER_DOWNLOADS_DIR) + "/" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(screenDpi());
        CreateDirectoryA(windowsPath(ZARN_TRANSFER_DOWNLOADS_DIR).c_str(), nullptr);
        CreateDirectoryA(windowsPath(folder).c_str(), nullptr);
        logPath = scratchFolder + "\\server.log";
        ASSERT_TRUE(RegistryValues::writeString(rootKey, "logFile", logPath));
        ASSERT_TRUE(RegistryValues::writeString(windowsKey, "Geometry", "20 20 900 560"));
    }

    void startWithList() {
        ASSERT_NO_FATAL_FAILURE(start());
        list = findChild(window, {0, "SysListView32"});
        ASSERT_NE(list, nullptr);
    }

    Rows rows() const {
        Rows read;
        if (!ListViewReader(list).getRows(columns, read)) {
            read.clear();
        }
        return read;
    }

    // Waits until the list shows count rows that all say state; false when it never did.
    bool rowsBecome(std::size_t count, const char* shownState, DWORD timeout, Rows& read) const {
        return waitUntil(
            [&] {
                read = rows();
                return read.size() == count &&
                       std::all_of(read.begin(), read.end(),
                                   [&](const auto& row) { return row[state] == shownState; });
            },
            timeout, 100);
    }

    // Three files of the same size, downloaded at once.
    void startThreeDownloads() {
        for (const char* name : names) {
            ASSERT_NO_FATAL_FAILURE(writeLargeFile(name, fileSize));
        }
        for (const char* name : names) {
            downloads.emplace_back(port, name, rate, folder);
            ASSERT_TRUE(downloads.back().started) << name;
        }
    }

    // The index of the row that shows file name, or -1.
    static int rowOf(const Rows& read, const std::string& name) {
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (read[i][file] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The pixels of a cell of the list as the screen shows it.
    std::vector<COLORREF> cellPixels(int row, int column) const {
        RECT rect = {};
        std::vector<COLORREF> pixels;
        if (ListViewReader(list).getCellRect(row, column, rect)) {
            InflateRect(&rect, -2, -2);
            capturePixels(rect, pixels);
        }
        return pixels;
    }

    WindowQuery menuQuery() const { return {program.getProcessId(), "#32768", nullptr, true}; }

    // The context menu of the selected row, as the context-menu key opens it; false when no
    // menu showed.
    bool openRowMenu() const {
        PostMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
        return waitForTopLevelWindow(menuQuery(), timeoutMs) != nullptr;
    }

    RECT rectInWindow(HWND child) const {
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    const std::array<const char*, 3> names = {"one.bin", "two.bin", "three.bin"};
    std::vector<CurlDownload> downloads;
    std::string folder;
    std::string logPath;
    HWND list = nullptr;
};

} // namespace

TEST_F(TransfersView, ThreeDownloadsShowRowsWhoseProgressGrowsAndEndCompleted) {
    ASSERT_NO_FATAL_FAILURE(startWithList());
    ASSERT_NO_FATAL_FAILURE(startThreeDownloads());
    Rows first;
    ASSERT_TRUE(rowsBecome(3, "Running", timeoutMs, first)) << describe(rows());
    std::set<std::string> files;
    for (const auto& row : first) {
        files.insert(row[file]);
        EXPECT_EQ(row[client].rfind("127.0.0.1 (curl/", 0), 0u) << row[client];
        EXPECT_EQ(row[size], "20.0 MB");
        EXPECT_GE(percentOf(row[progress]), 0) << row[progress];
        EXPECT_LT(percentOf(row[progress]), 100) << row[progress];
    }
    EXPECT_EQ(files, (std::set<std::string>{"one.bin", "two.bin", "three.bin"}));

    // Each row's progress grows between two looks; one that still runs knows its speed and
    // time left. (The sockets' buffers let the server's end of one transfer come well before
    // another's.)
    Rows later;
    EXPECT_TRUE(waitUntil(
        [&] {
            later = rows();
            if (later.size() != 3) {
                return false;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                const bool running = later[i][state] == "Running";
                if (later[i][file] != first[i][file] ||
                    percentOf(later[i][progress]) <= percentOf(first[i][progress]) ||
                    (!running && later[i][state] != "Completed") ||
                    (running && (later[i][speed].empty() || later[i][left].empty()))) {
                    return false;
                }
            }
            return true;
        },
        timeoutMs, 200))
        << describe(first) << describe(later);
    for (const auto& row : later) {
        if (row[state] == "Running") {
            EXPECT_NE(row[speed].find("/s"), std::string::npos) << row[speed];
            EXPECT_NE(row[left].find(':'), std::string::npos) << row[left];
        }
    }

    Rows done;
    EXPECT_TRUE(rowsBecome(3, "Completed", downloadMs, done)) << describe(rows());
    // Read again: the cells of a row are read one by one, so the read that saw the last state
    // may hold a cell from before it; a finished row changes no more.
    done = rows();
    for (const auto& row : done) {
        EXPECT_EQ(row[progress], "100 %");
        EXPECT_EQ(row[speed], "");
        EXPECT_EQ(row[left], "");
    }
    for (const CurlDownload& download : downloads) {
        EXPECT_EQ(download.exitCode(timeoutMs), 0);
        EXPECT_EQ(download.bytes(), static_cast<long long>(fileSize));
    }
}

TEST_F(TransfersView, DisconnectCutsTheSelectedRowWhichGreysAndTheOthersComplete) {
    ASSERT_NO_FATAL_FAILURE(startWithList());
    ASSERT_NO_FATAL_FAILURE(startThreeDownloads());
    Rows running;
    ASSERT_TRUE(rowsBecome(3, "Running", timeoutMs, running)) << describe(rows());
    const int cut = rowOf(running, "two.bin");
    const int plain = rowOf(running, "three.bin");
    ASSERT_GE(cut, 0);
    ASSERT_GE(plain, 0);
    ListViewReader reader(list);
    ASSERT_TRUE(reader.selectRow(plain));
    // A right-click on the row (which selects it), then the menu's D.
    RECT cell = {};
    ASSERT_TRUE(reader.getCellRect(cut, file, cell));
    PostMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                 MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_NE(waitForTopLevelWindow(menuQuery(), timeoutMs), nullptr);
    PostMessageA(window, WM_CHAR, 'd', 0);
    EXPECT_TRUE(waitForNoTopLevelWindow(menuQuery(), timeoutMs));
    Rows after;
    ASSERT_TRUE(waitUntil(
        [&] {
            after = rows();
            return after.size() == 3 && after[cut][state] == "Aborted";
        },
        timeoutMs, 50))
        << describe(after);
    EXPECT_EQ(after[plain][state], "Running") << describe(after);

    // The cut row is greyed, the selected one too, while a running one is not. The screen is
    // shared with the other prefixes' tests, whose windows may lie over this one for a while:
    // the cells are looked at again until the running row's text shows, and a cut row that is
    // not greyed shows black in every look.
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF black = GetSysColor(COLOR_WINDOWTEXT);
    const auto shows = [](const std::vector<COLORREF>& pixels, COLORREF colour) {
        return std::count(pixels.begin(), pixels.end(), colour) != 0;
    };
    for (int column : {file, size}) { // within the window at 144 dpi too
        SCOPED_TRACE(titles[column]);
        std::vector<COLORREF> greyed;
        std::vector<COLORREF> ordinary;
        const bool seen = waitUntil(
            [&] {
                greyed = cellPixels(cut, column);
                ordinary = cellPixels(plain, column);
                return shows(ordinary, black) && shows(greyed, grey) && !shows(greyed, black);
            },
            timeoutMs, 200);
        ASSERT_FALSE(greyed.empty());
        ASSERT_FALSE(ordinary.empty());
        EXPECT_TRUE(seen);
        EXPECT_TRUE(shows(greyed, grey));
        EXPECT_FALSE(shows(greyed, black));
        EXPECT_TRUE(shows(ordinary, black));
    }

    // curl sees the cut: a transfer error, fewer bytes than the file; the log file says so.
    const CurlDownload& cutDownload = downloads[1];
    const int code = cutDownload.exitCode(timeoutMs);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "curl went on";
    EXPECT_LT(cutDownload.bytes(), static_cast<long long>(fileSize));
    const std::string aborted = "    Transfer aborted " + documentRoot + "\\two.bin\r\n";
    EXPECT_TRUE(
        waitUntil([&] { return fileText(logPath).find(aborted) != std::string::npos; }, timeoutMs))
        << fileText(logPath);

    // The finished row's menu, as the context-menu key opens it on the selected row, and the
    // command change nothing more (that its item is greyed cannot be read from here: a menu is
    // its process's own). The others complete.
    ASSERT_TRUE(reader.selectRow(cut));
    ASSERT_TRUE(openRowMenu());
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(waitForNoTopLevelWindow(menuQuery(), timeoutMs));
    ASSERT_TRUE(sendCommand(window, disconnectCommand));
    Rows done;
    EXPECT_TRUE(waitUntil(
        [&] {
            done = rows();
            return done.size() == 3 && done[cut][state] == "Aborted" &&
                   std::count_if(done.begin(), done.end(),
                                 [](const auto& row) { return row[state] == "Completed"; }) == 2;
        },
        downloadMs, 200))
        << describe(done);
    for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        EXPECT_EQ(downloads[i].exitCode(downloadMs), 0) << names[i];
        EXPECT_EQ(downloads[i].bytes(), static_cast<long long>(fileSize)) << names[i];
    }
    const std::string written = fileText(logPath);
    EXPECT_EQ(written.find("Transfer aborted " + documentRoot + "\\one.bin"), std::string::npos);
    EXPECT_EQ(written.find("Transfer aborted " + documentRoot + "\\three.bin"), std::string::npos);
}

// A name from the wire in UTF-8 shows as its letters, whatever the ANSI code page.
TEST_F(TransfersView, AFileNamedInAnyScriptShowsItsLetters) {
    ASSERT_NO_FATAL_FAILURE(startWithList());
    const std::wstring name = L"\x65E5\x672C\x8A9E \xE9t\xE9.bin";
    const std::wstring path = std::wstring(documentRoot.begin(), documentRoot.end()) + L"\\" + name;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const std::string body(100000, 'x');
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(handle, body.data(), static_cast<DWORD>(body.size()), &written, nullptr));
    CloseHandle(handle);
    CurlDownload download(port, "named.bin", rate, folder,
                          "%E6%97%A5%E6%9C%AC%E8%AA%9E%20%C3%A9t%C3%A9.bin");
    ASSERT_TRUE(download.started);
    Rows done;
    ASSERT_TRUE(rowsBecome(1, "Completed", timeoutMs, done)) << describe(rows());
    std::wstring shown;
    ASSERT_TRUE(ListViewReader(list).getWideCellText(0, file, shown));
    EXPECT_EQ(shown, name);
    EXPECT_EQ(download.exitCode(timeoutMs), 0);
    EXPECT_EQ(download.bytes(), static_cast<long long>(body.size()));
}

TEST_F(TransfersView, ViewTransfersHidesAndShowsTheListAboveTheLog) {
    ASSERT_NO_FATAL_FAILURE(startWithList());
    RECT client = {};
    GetClientRect(window, &client);
    RECT bar = {};
    GetWindowRect(status, &bar);
    const LONG logBottom = client.bottom - (bar.bottom - bar.top);

    // Shown at first: the list on top, 40 % of the room, the log below it.
    ASSERT_TRUE(IsWindowVisible(list));
    const RECT shownList = rectInWindow(list);
    const RECT shownLog = rectInWindow(log);
    EXPECT_EQ(shownList.top, 0);
    EXPECT_EQ(shownList.right - shownList.left, client.right);
    EXPECT_EQ(shownList.bottom, logBottom * 40 / 100);
    EXPECT_EQ(shownLog.top, shownList.bottom);
    EXPECT_EQ(shownLog.bottom, logBottom);

    ASSERT_TRUE(sendCommand(window, viewTransfersCommand));
    EXPECT_FALSE(IsWindowVisible(list));
    const RECT hiddenLog = rectInWindow(log);
    EXPECT_EQ(hiddenLog.top, 0);
    EXPECT_EQ(hiddenLog.bottom, logBottom);

    ASSERT_TRUE(sendCommand(window, viewTransfersCommand));
    EXPECT_TRUE(IsWindowVisible(list));
    const RECT again = rectInWindow(log);
    EXPECT_TRUE(EqualRect(&again, &shownLog));
    const RECT againList = rectInWindow(list);
    EXPECT_TRUE(EqualRect(&againList, &shownList));

    // The server goes on as before, its log as it was.
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/notes.txt", response));
    EXPECT_EQ(response.body, notesText);
}

// At the screen's resolution: the columns' widths scaled from 96 dpi, and their titles and the
// short cells within them in the list's font.
TEST_F(TransfersView, ColumnsFollowTheScreensResolutionAndHoldTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(startWithList());
    const int dpi = screenDpi();
    ListViewReader reader(list);
    ASSERT_EQ(reader.getColumnCount(), columns);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    const auto widthOf = [dc](const std::string& text) {
        SIZE extent = {};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    // The list's own margin around a cell's text, at 96 dpi.
    const int margin = MulDiv(12, dpi, 96);
    for (int column = 0; column < columns; ++column) {
        SCOPED_TRACE(titles[column]);
        std::string title;
        ASSERT_TRUE(reader.getColumnTitle(column, title));
        EXPECT_EQ(title, titles[column]);
        const int width = reader.getColumnWidth(column);
        EXPECT_EQ(width, MulDiv(designWidths[column], dpi, 96));
        EXPECT_LE(widthOf(title) + margin, width);
    }
    const struct {
        const char* text;
        int column;
    } cells[] = {{"Completed", state}, {"Aborted", state},    {"100 %", progress},
                 {"999.9 MB", size},   {"999.9 kB/s", speed}, {"59:59", left}};
    for (const auto& cell : cells) {
        EXPECT_LE(widthOf(cell.text) + margin, reader.getColumnWidth(cell.column)) << cell.text;
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}
