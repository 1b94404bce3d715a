/*
 * Drives a separately running ZarnWebServer.exe through its windows, menu commands and registry
 * settings. SetUp presets the registry and fills a scratch folder. start then runs launch, which
 * fills the window, log and status handles that the reading and exit methods depend on, so a test
 * calls one of these two first. What the program shows is polled until it matches or timeoutMs
 * runs out. TearDown ends the process before it removes the registry keys and files.
 */
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "StatusBarReader.h"
#include "Wait.h"
#include "WindowSearch.h"

#include <commctrl.h>

#include <regex>
#include <vector>

namespace ZARN::test {

namespace {

// A new folder in temp: the first free name, since a run that was killed leaves its folder
// behind and Wine soon gives its process id to another process.
std::string makeScratchFolder(const std::string& temp) {
    // CreateDirectoryA fails on a folder that already exists, so success proves the folder is new.
    // Each further attempt adds one to the tick count and so tries another name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string folder = temp + "zarn-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount() + attempt);
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            return folder;
        }
    }
    return "";
}

bool writeWhole(const std::string& path, const char* data, std::size_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure. The comparison uses the full size, so one too large for a
    // DWORD cannot pass as written.
    bool ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

} // namespace

void ServerProgramTest::SetUp() {
    ASSERT_TRUE(RegistryValues::deleteTree(programKey));
    char temp[MAX_PATH];
    // The path comes back with a trailing backslash, which makeScratchFolder relies on when it
    // appends the name. The length leaves out the terminating null.
    DWORD length = GetTempPathA(sizeof temp, temp);
    ASSERT_GT(length, 0u);
    scratchFolder = makeScratchFolder(std::string(temp, length));
    ASSERT_FALSE(scratchFolder.empty());
    documentRoot = makeFolder("root");
    ASSERT_TRUE(CreateDirectoryA((documentRoot + "\\sub").c_str(), nullptr));
    writeFile("index.html", indexText);
    writeFile("notes.txt", notesText);
    writeFile("sub\\page.html", pageText);

    port = freePort();
    ASSERT_NE(port, 0);
    // Only the port and the root are preset. The other settings stay absent, so a test sees the
    // program's own defaults unless it writes them before start.
    ASSERT_TRUE(RegistryValues::writeDword(portKey, "port", port));
    ASSERT_TRUE(RegistryValues::writeString(rootKey, "root", documentRoot));
}

void ServerProgramTest::TearDown() {
    // The process goes first: while it runs it may hold files below the scratch folder open, and
    // those could not be deleted.
    program.terminate();
    RegistryValues::deleteTree(programKey);
    // The name is empty when SetUp failed early. removeTree would then search "\*", the root of
    // the current drive, and delete there.
    if (!scratchFolder.empty()) {
        removeTree(scratchFolder);
    }
}

std::string ServerProgramTest::programPath() const {
    return programFolder() + "..\\..\\app\\ZarnWebServer.exe";
}

// The fixture's port was free when it was picked; a test running beside this one may have
// taken it since (a client's own end of a connection takes one of the same range). The program
// then logs "Bind failed.": it is started again on a port picked anew.
void ServerProgramTest::start(const char* state) {
    // A failed ASSERT leaves only the function it stands in, so the wrapper is needed to stop here
    // as well when launch fails.
    ASSERT_NO_FATAL_FAILURE(launch());
    if (state == nullptr) {
        return;
    }
    const bool running = std::string(state) == "Running";
    // Only a start meant to reach "Running" is repeated, at most twice, which makes three launches
    // in all. After the last one lostThePort is not asked again, and the wait below reports what
    // the status bar shows.
    for (int retry = 0; running && retry < 2 && lostThePort(); ++retry) {
        program.terminate();
        port = freePort();
        ASSERT_NE(port, 0);
        // The new port has to be stored before the launch that reads it. Since port may change
        // here, a test must use its value only after start has returned.
        ASSERT_TRUE(RegistryValues::writeDword(portKey, "port", port));
        ASSERT_NO_FATAL_FAILURE(launch());
    }
    ASSERT_TRUE(waitUntil([&] { return statusText(0) == state; }, timeoutMs)) << statusText(0);
}

bool ServerProgramTest::lostThePort() const {
    std::string shown;
    // The result of the wait is not needed: shown keeps the last text read, and after a timeout
    // that is not "Stopped", the answer is false.
    waitUntil(
        [&] {
            shown = statusText(0);
            return shown == "Running" || shown == "Stopped";
        },
        timeoutMs);
    if (shown != "Stopped") {
        return false;
    }
    // A test may have stored another port itself. The stored value then differs from port and the
    // answer is false, so start does not replace the test's choice.
    DWORD preset = 0;
    return logText().find("Bind failed.") != std::string::npos &&
           RegistryValues::readDword(portKey, "port", preset) && preset == port;
}

void ServerProgramTest::launch() {
    ASSERT_TRUE(program.start(programPath()));
    // Each launch replaces all three handles; those of an earlier process are no longer valid.
    window = waitForTopLevelWindow(
        {program.getProcessId(), "ApplicationView", "ZarnWebServer", true}, timeoutMs);
    ASSERT_NE(window, nullptr);
    log = findChild(window, {0, "RichEdit20W"});
    status = findChild(window, {0, STATUSCLASSNAMEA});
    ASSERT_NE(log, nullptr);
    ASSERT_NE(status, nullptr);
}

namespace {

constexpr DWORD notEnded = 0xDEADBEEF;

} // namespace

DWORD ServerProgramTest::exitProgram() {
    // Suits an exit that asks nothing. A question box would hold the command up, so the two
    // methods below post it instead.
    if (!sendCommand(window, exitCommand, timeoutMs)) {
        return notEnded;
    }
    return exitCode();
}

HWND ServerProgramTest::askToExit() {
    if (!postCommand(window, exitCommand)) {
        return nullptr;
    }
    return waitForMessageBox(program.getProcessId(), "ZarnWebServer", timeoutMs);
}

DWORD ServerProgramTest::exitProgramAnsweringYes() {
    if (!postCommand(window, exitCommand)) {
        return notEnded;
    }
    DWORD code = notEnded;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        // Short waits for the end and for the box take turns, since the downloads may finish
        // before the program asks, and then no box appears.
        if (program.waitForExit(100, code)) {
            return code;
        }
        HWND question = waitForMessageBox(program.getProcessId(), "ZarnWebServer", 100);
        if (question != nullptr) {
            dismissMessageBox(question, IDYES);
        }
    }
    return notEnded;
}

DWORD ServerProgramTest::exitCode() {
    DWORD code = notEnded;
    return program.waitForExit(timeoutMs, code) ? code : notEnded;
}

std::string ServerProgramTest::statusText(int part) const {
    return StatusBarReader(status).text(part);
}

std::string ServerProgramTest::settingsText(uint16_t port, const std::string& root) {
    return "PORT: " + std::to_string(port) + "  DOCUMENT: " + root;
}

std::string ServerProgramTest::logText() const {
    return windowText(log, timeoutMs);
}

long ServerProgramTest::logLength() const {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(log, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) {
        // The length is compared as a signed long in logReaches, so -1 stays below any wanted
        // length instead of turning into a huge unsigned number.
        return -1;
    }
    return static_cast<long>(length);
}

bool ServerProgramTest::logBecomes(const std::string& text) const {
    return waitUntil([&] { return logText() == text; }, timeoutMs);
}

bool ServerProgramTest::logReaches(std::size_t length) const {
    return waitUntil([&] { return logLength() >= static_cast<long>(length); }, timeoutMs);
}

std::string ServerProgramTest::withoutTimes(const std::string& log) {
    // Group 1 puts back the line break before the time, or nothing at the start of the text. The
    // "[" is part of the match, so that only the prefix of an entry fits, and the replacement
    // writes it again.
    static const std::regex time("(^|\n)[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} "
                                 "[0-9]{2}:[0-9]{2}:[0-9]{2} \\[");
    return std::regex_replace(log, time, "$1<time> [");
}

HWND ServerProgramTest::waitForWindow(const char* caption) const {
    return waitForTopLevelWindow({program.getProcessId(), nullptr, caption, true}, timeoutMs);
}

void ServerProgramTest::writeFile(const std::string& relative, const std::string& contents) const {
    ASSERT_TRUE(writeWhole(documentRoot + "\\" + relative, contents.data(), contents.size()))
        << relative;
}

void ServerProgramTest::writeLargeFile(const std::string& relative, std::size_t size) const {
    HANDLE file = CreateFileA((documentRoot + "\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // One buffer of 1 MiB is written repeatedly, so memory use does not grow with size. A size of
    // 2500000 gives two full pieces and a last one of 402848 bytes. The a to z pattern starts over
    // with each piece.
    std::vector<char> piece(1 << 20);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<char>('a' + i % 26);
    }
    bool ok = true;
    for (std::size_t left = size; ok && left > 0;) {
        DWORD count = static_cast<DWORD>(left < piece.size() ? left : piece.size());
        DWORD written = 0;
        ok = WriteFile(file, piece.data(), count, &written, nullptr) && written == count;
        left -= count;
    }
    CloseHandle(file);
    // Checked only after CloseHandle, because a failing ASSERT returns at once and would leave the
    // file open.
    ASSERT_TRUE(ok);
}

std::string ServerProgramTest::makeFolder(const std::string& name) {
    std::string folder = scratchFolder + "\\" + name;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The path is
    // returned even when the folder could not be created, with the test marked as failed.
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    return folder;
}

void ServerProgramTest::removeTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            // Following these two entries would recurse into the same folder or climb out of it.
            // The continue still runs the FindNextFileA condition, so the loop moves on.
            if (name == "." || name == "..") {
                continue;
            }
            std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &entry));
        // Closed before the folder is removed, since an open search keeps it in use.
        // RemoveDirectoryA also needs the folder empty, which is why the contents go first.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

} // namespace ZARN::test
