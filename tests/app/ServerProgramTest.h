#pragma once
#include "DrivenProcess.h"
#include "support/LocalNetwork.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace ZARN::test {

// Where ZarnWebServer.exe keeps its settings (below HKEY_CURRENT_USER).
constexpr const char* programKey = "Software\\Tolvirra\\Application\\ZarnWebServer";
constexpr const char* portKey = "Software\\Tolvirra\\Application\\ZarnWebServer\\ZarnWebServer";
constexpr const char* rootKey = "Software\\Tolvirra\\Application\\ZarnWebServer\\Document";
constexpr const char* windowsKey = "Software\\Tolvirra\\Application\\ZarnWebServer\\Windows";

// Menu commands of the main window.
constexpr WORD startCommand = 1000;
constexpr WORD stopCommand = 1001;
constexpr WORD clearCommand = 2001;
constexpr WORD exitCommand = 2002;
constexpr WORD settingCommand = 2003;
constexpr WORD addressesCommand = 2004;
constexpr WORD versionCommand = 3000;

constexpr const char* restartedText = "[ZarnWebserver restarted]\r\n";
// The log's first line at a start with no settings stored.
constexpr const char* firstStartText =
    "Only this computer can connect. To share with others, open Tool > Server Setting and clear "
    "\"This computer only\".\r\n";
// What a listener says when its port is taken.
constexpr const char* bindFailedText = "Bind failed.\r\nHTTPListener terminated.\r\n";
constexpr const char* indexText = "<html><body>index of the scratch root</body></html>";
constexpr const char* notesText = "notes of the scratch root\r\n";
constexpr const char* pageText = "<html>a page one folder down</html>";

// Every wait for the program has this limit, so that a program that hangs fails the test.
constexpr DWORD timeoutMs = 10000;

// Each test starts with the program's registry key tree deleted and then holding a free port
// and a scratch document root (index.html, notes.txt, sub\page.html) of the test's own; a test
// changes the presets before start() as it needs. Whatever the test leaves running is ended.
class ServerProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits for its main window, its log view and its status bar, and
    // for status part 0 to say state (any text: null).
    void start(const char* state = "Running");
    // Starts the program and waits for its main window, its log view and its status bar.
    void launch();
    // Whether the program, started to run on the fixture's port, could not bind it.
    bool lostThePort() const;
    // Exit from the menu; answers the exit code, or a value no program gives when it did not
    // end in time.
    DWORD exitProgram();
    // Exit from the menu while transfers run: the question box it opens, or null.
    HWND askToExit();
    // Exit from the menu while clients may still be downloading: Yes when it asks; answers the
    // exit code as exitProgram does.
    DWORD exitProgramAnsweringYes();
    // Waits for the program to end; answers its exit code as exitProgram does.
    DWORD exitCode();

    // The text of one status bar part.
    std::string statusText(int part) const;
    // Status part 1 as it shows the settings the server last started with.
    static std::string settingsText(uint16_t port, const std::string& root);
    // The log view's text, read from the program.
    std::string logText() const;
    // The log view's length as the program sees it (WM_GETTEXTLENGTH); -1 when it did not answer.
    long logLength() const;
    // Waits until the log view holds exactly the text; false when it never did.
    bool logBecomes(const std::string& text) const;
    // Waits until the log view holds at least length characters; false when it never did.
    bool logReaches(std::size_t length) const;
    // The log with each local-time prefix of a request entry replaced by "<time>", so that
    // a test can compare it as a whole.
    static std::string withoutTimes(const std::string& log);

    // A visible top-level window of the program with the caption.
    HWND waitForWindow(const char* caption) const;

    // A file below the document root; relative uses backslashes.
    void writeFile(const std::string& relative, const std::string& contents) const;
    // A file of size bytes below the document root, written in large pieces.
    void writeLargeFile(const std::string& relative, std::size_t size) const;
    // A scratch folder of this test outside the document root (removed with it in TearDown).
    std::string makeFolder(const std::string& name);

    std::string programPath() const;

    DrivenProcess program;
    HWND window = nullptr;
    HWND log = nullptr;
    HWND status = nullptr;

    uint16_t port = 0;         // the preset port
    std::string documentRoot;  // the preset root: the scratch folder, no trailing backslash
    std::string scratchFolder; // holds documentRoot and the folders of makeFolder

private:
    static void removeTree(const std::string& folder);
};

} // namespace ZARN::test
