// ZarnWebServer.exe driven from outside, as a user and its clients would: its registry prepared
// by the test, HTTP from another process, menu commands as WM_COMMAND, its windows read back.
#include "ServerProgramTest.h"

#include "ListViewReader.h"
#include "RegistryValues.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <commctrl.h>

#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

using EndToEnd = ServerProgramTest;

std::string header(const HttpResponse& response, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    std::size_t at = response.head.find(key);
    if (at == std::string::npos) {
        return "(none)";
    }
    at += key.size();
    return response.head.substr(at, response.head.find("\r\n", at) - at);
}

// The log entries of one GET from this program, without their time.
std::string requested(const std::string& path) {
    return "<time> [127.0.0.1]  GET " + path + " HTTP/1.0\r\n";
}

std::string completed(const std::string& fullPath, const std::string& contents) {
    return "    Transfer completed " + fullPath + "  " + std::to_string(contents.size()) +
           " bytes\r\n";
}

} // namespace

// Nothing stored: the defaults are served, but to this computer only until the user says so, and
// the log's first line says how.
TEST_F(EndToEnd, FirstStartWithAnEmptyRegistryServesPort80AndTheWindowsFolderToThisComputerOnly) {
    ASSERT_TRUE(RegistryValues::deleteTree(programKey));
    ASSERT_NO_FATAL_FAILURE(start(nullptr));
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    EXPECT_EQ(statusText(1), std::string("PORT: 80  DOCUMENT: ") + windows);
    DWORD stored = 7;
    EXPECT_TRUE(RegistryValues::readDword(portKey, "localOnly", stored));
    EXPECT_EQ(stored, 1u);

    // Port 80 may not be ours to bind: another program (this one, left open by make gui) may
    // hold it and answer on it, so what this program says decides. Where it is ours, the
    // Windows folder is served to this computer and to no other address of it.
    if (statusText(0) == "Running") {
        HttpResponse response;
        ASSERT_TRUE(TestClient(80).get("/win.ini", response));
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(waitUntil(
            [&] { return logText().find("Transfer completed") != std::string::npos; }, timeoutMs))
            << logText();
        EXPECT_EQ(logText().rfind(firstStartText, 0), 0u) << "the first line\n" << logText();
        for (const std::string& address : ownNetworkAddresses()) {
            EXPECT_EQ(TestClient::tryConnect(80, ConnectOptions().to(address).within(timeoutMs)),
                      ConnectResult::refused)
                << address;
        }
    } else {
        EXPECT_TRUE(logBecomes(std::string(firstStartText) + bindFailedText)) << logText();
    }
    // Only the choice of who may connect is stored: port and root still follow the defaults.
    std::string root;
    EXPECT_FALSE(RegistryValues::readString(rootKey, "root", root));
    EXPECT_FALSE(RegistryValues::readDword(portKey, "port", stored));
}

// Settings stored without the choice, as by an older version or a script: everyone may connect,
// and the log says nothing about it.
TEST_F(EndToEnd, StoredPortAndRootWithoutThisComputerOnlyServeEveryAddress) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<std::string> addresses = ownNetworkAddresses();
    addresses.push_back("127.0.0.2");
    for (const std::string& address : addresses) {
        EXPECT_EQ(TestClient::tryConnect(port, ConnectOptions().to(address).within(timeoutMs)),
                  ConnectResult::connected)
            << address;
    }
    EXPECT_EQ(logText(), "");
    DWORD stored = 7;
    EXPECT_FALSE(RegistryValues::readDword(portKey, "localOnly", stored));
}

TEST_F(EndToEnd, AnswersRequestsAndLogsTheirLinesAndResults) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(statusText(1), "PORT: " + std::to_string(port) + "  DOCUMENT: " + documentRoot);
    EXPECT_EQ(logText(), "");

    HttpResponse index;
    ASSERT_TRUE(TestClient(port).get("/", index));
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, indexText);
    EXPECT_EQ(index.head.substr(0, index.head.find("\r\nDate: ")),
              "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 ");
    EXPECT_EQ(header(index, "Content-Type"), "text/html");
    EXPECT_EQ(header(index, "Content-Length"), std::to_string(std::string(indexText).size()));
    EXPECT_NE(header(index, "Date").find(" GMT"), std::string::npos);
    EXPECT_NE(header(index, "Last-Modified").find(" GMT"), std::string::npos);

    HttpResponse notes;
    ASSERT_TRUE(TestClient(port).get("/notes.txt", notes));
    EXPECT_EQ(notes.status, 200);
    EXPECT_EQ(header(notes, "Content-Type"), "text/plain");
    EXPECT_EQ(notes.body, notesText);

    HttpResponse page;
    ASSERT_TRUE(TestClient(port).get("/sub/page.html", page));
    EXPECT_EQ(page.body, pageText);

    HttpResponse missing;
    ASSERT_TRUE(TestClient(port).get("/missing.html", missing));
    EXPECT_EQ(missing.head, "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n");
    EXPECT_EQ(missing.body, "Sorry, File Not Found");

    HttpResponse outside;
    ASSERT_TRUE(TestClient(port).get("/../root/index.html", outside));
    EXPECT_EQ(outside.status, 404);

    // HEAD and other methods: not logged, since their lines hold no GET.
    HttpResponse head;
    ASSERT_TRUE(TestClient(port).exchange("HEAD /notes.txt HTTP/1.0\r\n\r\n", head));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(header(head, "Content-Length"), std::to_string(std::string(notesText).size()));
    HttpResponse post;
    ASSERT_TRUE(TestClient(port).exchange("POST / HTTP/1.0\r\n\r\n", post));
    EXPECT_EQ(post.head + "\r\n" + post.body, "HTTP/1.0 400 Unsupported method\r\n\r\n");

    const std::string& root = documentRoot;
    const std::string expected =
        requested("/") + completed(root + "/index.html", indexText) + requested("/notes.txt") +
        completed(root + "\\notes.txt", notesText) + requested("/sub/page.html") +
        completed(root + "\\sub\\page.html", pageText) + requested("/missing.html") +
        "    Failed to open file: " + root + "\\missing.html\r\n" +
        requested("/../root/index.html") + "    Failed to open file: " + root +
        "\\..\\root\\index.html\r\n";
    EXPECT_TRUE(waitUntil([&] { return withoutTimes(logText()) == expected; }, timeoutMs))
        << logText();
}

TEST_F(EndToEnd, StopRefusesConnectionsAndStartRestartsWithAFreshLog) {
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/", response));
    ASSERT_TRUE(logReaches(1));

    ASSERT_TRUE(sendCommand(window, stopCommand));
    EXPECT_EQ(statusText(0), "Stopped");
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::refused);
    const std::string logged = logText();
    EXPECT_NE(logged.find("GET / HTTP/1.0"), std::string::npos);
    // A second Stop changes nothing.
    ASSERT_TRUE(sendCommand(window, stopCommand));
    EXPECT_EQ(statusText(0), "Stopped");
    EXPECT_EQ(logText(), logged);

    ASSERT_TRUE(sendCommand(window, startCommand));
    EXPECT_EQ(statusText(0), "Running");
    EXPECT_EQ(statusText(1), "PORT: " + std::to_string(port) + "  DOCUMENT: " + documentRoot);
    EXPECT_TRUE(logBecomes(restartedText)) << logText();
    ASSERT_TRUE(TestClient(port).get("/notes.txt", response));
    EXPECT_EQ(response.body, notesText);

    // Start while running: the old listener goes, the new one takes the same port.
    ASSERT_TRUE(sendCommand(window, startCommand));
    EXPECT_TRUE(logBecomes(restartedText)) << logText();
    ASSERT_TRUE(TestClient(port).get("/notes.txt", response));
    EXPECT_EQ(response.status, 200);
}

// Port 0 lets the system choose: the status bar shows the port the server really listens on,
// at the start and after Start, which may choose another.
TEST_F(EndToEnd, PortZeroShowsTheBoundPortInTheStatusBar) {
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "port", 0));
    ASSERT_NO_FATAL_FAILURE(start());
    for (int round = 0; round < 2; ++round) {
        const std::string shown = statusText(1);
        const std::string prefix = "PORT: ";
        const std::string suffix = "  DOCUMENT: " + documentRoot;
        ASSERT_EQ(shown.rfind(prefix, 0), 0u) << shown;
        ASSERT_GT(shown.size(), prefix.size() + suffix.size()) << shown;
        ASSERT_EQ(shown.substr(shown.size() - suffix.size()), suffix) << shown;
        const int bound = std::stoi(shown.substr(prefix.size()));
        ASSERT_GT(bound, 0) << shown;
        ASSERT_LT(bound, 65536) << shown;
        HttpResponse response;
        ASSERT_TRUE(TestClient(static_cast<uint16_t>(bound)).get("/notes.txt", response)) << shown;
        EXPECT_EQ(response.body, notesText);
        ASSERT_TRUE(sendCommand(window, startCommand));
        EXPECT_EQ(statusText(0), "Running");
    }
}

// The log is for reading: keys typed into it, as characters or as editing keys, change nothing,
// and what is selected can still be copied.
TEST_F(EndToEnd, TheLogViewIgnoresTypingAndStillCopies) {
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/missing.html", response));
    ASSERT_TRUE(waitUntil([&] { return logText().find("Failed to open") != std::string::npos; },
                          timeoutMs));
    const std::string before = logText();
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(log, EM_SETSEL, 0, 5, SMTO_ABORTIFHUNG, timeoutMs, &ignored));
    const struct {
        UINT message;
        WPARAM key;
    } typed[] = {{WM_CHAR, 'x'},          {WM_CHAR, '\r'},       {WM_CHAR, '\b'},
                 {WM_KEYDOWN, VK_DELETE}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x16 /* Ctrl+V */}};
    for (const auto& key : typed) {
        ASSERT_TRUE(SendMessageTimeoutA(log, key.message, key.key, 1, SMTO_ABORTIFHUNG, timeoutMs,
                                        &ignored));
    }
    EXPECT_EQ(logText(), before);

    ASSERT_TRUE(SendMessageTimeoutA(log, WM_COPY, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &ignored));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string copied;
    if (data != nullptr) {
        copied = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(copied, before.substr(0, 5));
}

TEST_F(EndToEnd, ClearEmptiesTheLogAndTheServerGoesOn) {
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/missing.html", response));
    ASSERT_TRUE(waitUntil([&] { return logText().find("Failed to open") != std::string::npos; },
                          timeoutMs));
    ASSERT_TRUE(sendCommand(window, clearCommand));
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(statusText(0), "Running");
    ASSERT_TRUE(TestClient(port).get("/", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(waitUntil(
        [&] { return withoutTimes(logText()).rfind("<time> [127.0.0.1]  GET / ", 0) == 0; },
        timeoutMs))
        << logText();
}

TEST_F(EndToEnd, VersionShowsTheTwelveRowsOfTheVersionResource) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, versionCommand));
    HWND dialog = waitForWindow("ZarnWebServer.exe - FileVersion");
    ASSERT_NE(dialog, nullptr);
    HWND list = findChild(dialog, {0, WC_LISTVIEWA});
    ASSERT_NE(list, nullptr);
    ListViewReader reader(list);
    std::string title;
    ASSERT_TRUE(reader.getColumnTitle(0, title));
    EXPECT_EQ(title, "Name");
    ASSERT_TRUE(reader.getColumnTitle(1, title));
    EXPECT_EQ(title, "Value");

    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(reader.getRows(2, rows));
    ASSERT_EQ(rows.size(), 12u);
    const char* names[] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                           "InternalName", "LegalCopyRight", "LegalTrademarks", "OriginalFilename",
                           "ProductName",  "ProductVersion", "PrivateBuild",    "SpecialBuild"};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(rows[row][0], names[row]) << row;
    }
    EXPECT_EQ(rows[0][1], "");
    EXPECT_NE(rows[1][1], "");
    EXPECT_EQ(rows[2][1], "ZarnWebServer Application");
    EXPECT_EQ(rows[3][1], "1, 0, 0, 1");
    EXPECT_EQ(rows[4][1], "ZarnWebServer");
    EXPECT_EQ(rows[6][1], "");
    EXPECT_EQ(rows[7][1], "ZarnWebServer.exe");
    EXPECT_EQ(rows[8][1], "ZarnWebServer Application");
    EXPECT_EQ(rows[9][1], "1, 0, 0, 1");
    EXPECT_EQ(rows[10][1], "");
    EXPECT_EQ(rows[11][1], "");

    // OK hides the dialog; shown again, it is the same window with the same rows.
    HWND ok = findChild(dialog, {0, "Button", "OK"});
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(clickButton(ok));
    EXPECT_TRUE(waitForNoTopLevelWindow(
        {program.getProcessId(), nullptr, "ZarnWebServer.exe - FileVersion", true}, timeoutMs));
    ASSERT_TRUE(postCommand(window, versionCommand));
    EXPECT_EQ(waitForWindow("ZarnWebServer.exe - FileVersion"), dialog);
    EXPECT_EQ(reader.getRowCount(), 12);
}

TEST_F(EndToEnd, ExitStopsTheServerSavesThePlacementAndEndsWithCode1) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(SetWindowPos(window, nullptr, 120, 70, 600, 420, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(exitProgram(), 1u);
    std::string geometry;
    ASSERT_TRUE(RegistryValues::readString(windowsKey, "Geometry", geometry));
    EXPECT_EQ(geometry, "120 70 600 420");
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::refused);
}

TEST_F(EndToEnd, PlacementClosedWithTheCloseBoxIsRestoredOnTheNextStart) {
    ASSERT_TRUE(RegistryValues::writeString(windowsKey, "Geometry", "100 50 640 480"));
    ASSERT_NO_FATAL_FAILURE(start());
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 740);
    EXPECT_EQ(rect.bottom, 530);

    // Moved and maximised: the restored rectangle is what is kept.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 60, 40, 500, 360, SWP_NOZORDER | SWP_NOACTIVATE));
    ShowWindowAsync(window, SW_MAXIMIZE);
    ASSERT_TRUE(waitUntil([&] { return IsZoomed(window) != FALSE; }, timeoutMs));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    DWORD code = 0;
    ASSERT_TRUE(program.waitForExit(timeoutMs, code));
    EXPECT_EQ(code, 1u);
    std::string geometry;
    ASSERT_TRUE(RegistryValues::readString(windowsKey, "Geometry", geometry));
    EXPECT_EQ(geometry, "60 40 500 360");

    program.terminate(); // lets go of the ended process
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 500);
    EXPECT_EQ(rect.bottom - rect.top, 360);
    EXPECT_FALSE(IsZoomed(window));
}
