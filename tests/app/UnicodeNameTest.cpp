// Names beyond the ANSI code page in ZarnWebServer.exe: typed into the settings dialog, stored,
// served, and shown in the log view, the status bar and the log file as their letters.
#include "RegistryValues.h"
#include "SettingDialogTest.h"
#include "StatusBarReader.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

// The names of the files, in UTF-8 and as letters, and as a client asks for them.
const struct ServedName {
    const char* utf8;
    const wchar_t* letters;
    const char* target;
    const char* body;
} servedNames[] = {
    {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.txt", L"cr\xE8me br\xFBl\xE9\x65.txt",
     "/cr%C3%A8me%20br%C3%BBl%C3%A9e.txt", "a dessert\r\n"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", L"\x65E5\x672C\x8A9E.txt",
     "/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt", "nihongo\r\n"},
};

// A file of a root chosen in the folder picker, and that root's folder name.
const ServedName chosenName = {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB \xC3\xA9.txt",
                               L"\x30D5\x30A1\x30A4\x30EB \xE9.txt",
                               "/%E3%83%95%E3%82%A1%E3%82%A4%E3%83%AB%20%C3%A9.txt",
                               "in the chosen root\r\n"};
const wchar_t* const chosenRootName = L"\x65E5\x672C\x8A9E Caf\xE9";

// The folder names of the whole-path case: accented and Japanese letters.
const wchar_t* const rootName = L"Caf\xE9 Fotos \x65E5\x672C\x8A9E";
const wchar_t* const logFolderName = L"Protokoll \x65E5\x672C\x8A9E";
const wchar_t* const logName = L"cr\xE8me.log";

std::wstring widen(const std::string& text, UINT codePage) {
    wchar_t wide[1024] = L"";
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide, 1024);
    return wide;
}

std::string utf8Of(const std::wstring& text) {
    char narrow[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// Whether the ANSI code page lacks a letter of the text, as code page 1252 lacks Japanese.
bool outsideAnsi(const std::wstring& text) {
    char narrow[1024] = "";
    BOOL defaulted = FALSE;
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, &defaulted);
    return defaulted != FALSE;
}

bool writeWide(const std::wstring& path, const std::string& contents) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
        written == contents.size();
    CloseHandle(file);
    return ok;
}

// Removes what the A calls of the fixture cannot name.
void removeWideTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeWideTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring transferLine(const std::wstring& root, const ServedName& name) {
    return L"    Transfer completed " + root + L"\\" + name.letters + L"  " +
           std::to_wstring(std::string(name.body).size()) + L" bytes\r\n";
}

} // namespace

class UnicodeNames : public SettingDialog {
protected:
    void TearDown() override {
        program.terminate();
        if (!scratchFolder.empty()) {
            removeWideTree(widen(scratchFolder, CP_ACP));
        }
        SettingDialog::TearDown();
    }

    // Writes the files of servedNames into the folder.
    void writeServedFiles(const std::wstring& folder) {
        for (const ServedName& name : servedNames) {
            ASSERT_TRUE(writeWide(folder + L"\\" + name.letters, name.body)) << name.utf8;
        }
    }

    // Fetches each file, and asks for a name that is no UTF-8 (Latin-1 e acute).
    void fetchServedFiles() {
        for (const ServedName& name : servedNames) {
            HttpResponse response;
            ASSERT_TRUE(TestClient(port).get(name.target, response)) << name.target;
            EXPECT_EQ(response.status, 200) << name.target;
            EXPECT_EQ(response.body, name.body) << name.target;
        }
        HttpResponse response;
        ASSERT_TRUE(TestClient(port).get("/caf%E9.txt", response));
        EXPECT_EQ(response.status, 404);
    }

    // Presses OK and waits for the dialog to close; fails with the text of a refusal's box.
    void okIsAccepted() {
        // Posted: a refusal opens its box inside the click.
        ASSERT_TRUE(postClick(ok));
        std::vector<HWND> refusals;
        ASSERT_TRUE(waitUntil(
            [&] {
                refusals = findTopLevelWindows({program.getProcessId(), "#32770", "Error", true});
                return !refusals.empty() || !IsWindowVisible(dialog);
            },
            timeoutMs));
        ASSERT_TRUE(refusals.empty()) << "OK was refused: " << messageBoxText(refusals[0]);
    }

    // Waits until the log view holds every line; false, with what it held, when it never did.
    testing::AssertionResult logViewShows(const std::vector<std::wstring>& lines) {
        std::wstring shown;
        const bool all = waitUntil(
            [&] {
                shown = wideWindowText(log, timeoutMs);
                for (const std::wstring& line : lines) {
                    if (shown.find(line) == std::wstring::npos) {
                        return false;
                    }
                }
                return true;
            },
            timeoutMs);
        if (all) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "the log view held " << utf8Of(shown);
    }
};

TEST_F(UnicodeNames, TheLogViewAndTheLogFileShowNamesFromTheWireAsTheirLetters) {
    const std::string logPath = scratchFolder + "\\server.log";
    ASSERT_TRUE(RegistryValues::writeString(rootKey, "logFile", logPath));
    const std::wstring root = widen(documentRoot, CP_ACP);
    ASSERT_NO_FATAL_FAILURE(writeServedFiles(root));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(fetchServedFiles());

    // The name that is no UTF-8 shows as it always has: its byte in the ANSI code page.
    const std::wstring notUtf8 =
        L"    Failed to open file: " + root + L"\\" + widen("caf\xE9.txt", CP_ACP) + L"\r\n";
    EXPECT_TRUE(logViewShows(
        {transferLine(root, servedNames[0]), transferLine(root, servedNames[1]), notUtf8}));
    // The file keeps the bytes: UTF-8 for the names that are, the byte as it came otherwise.
    const std::string file = fileText(widen(logPath, CP_ACP));
    for (const ServedName& name : servedNames) {
        EXPECT_NE(file.find(utf8Of(transferLine(root, name))), std::string::npos) << file;
    }
    EXPECT_NE(file.find("    Failed to open file: " + documentRoot + "\\caf\xE9.txt\r\n"),
              std::string::npos)
        << file;
}

TEST_F(UnicodeNames, TheSettingsFieldsHoldAnyLettersTypedOrPasted) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::wstring scratch = widen(scratchFolder, CP_ACP);
    const std::wstring root = scratch + L"\\" + rootName;
    const std::wstring logPath = scratch + L"\\" + logFolderName + L"\\" + logName;
    ASSERT_TRUE(outsideAnsi(root)) << "the ANSI code page of this test has every letter";
    ASSERT_TRUE(setWideWindowText(rootField, root));
    ASSERT_TRUE(setWideWindowText(logField, logPath));
    EXPECT_EQ(wideWindowText(rootField), root);
    EXPECT_EQ(wideWindowText(logField), logPath);
    ASSERT_TRUE(clickButton(cancel));
    EXPECT_TRUE(dialogHidden());
}

// The whole path, on a code page that lacks the root's Japanese letters.
TEST_F(UnicodeNames, ARootAndALogFileWithJapaneseAndAccentedLettersWorkEndToEnd) {
    const std::wstring scratch = widen(scratchFolder, CP_ACP);
    const std::wstring root = scratch + L"\\" + rootName;
    const std::wstring logFolder = scratch + L"\\" + logFolderName;
    const std::wstring logPath = logFolder + L"\\" + logName;
    ASSERT_TRUE(outsideAnsi(root)) << "the ANSI code page of this test has every letter";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(logFolder.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(writeServedFiles(root));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(setWideWindowText(rootField, root));
    ASSERT_TRUE(setWideWindowText(logField, logPath));
    ASSERT_NO_FATAL_FAILURE(okIsAccepted());

    std::wstring stored;
    EXPECT_TRUE(RegistryValues::readWideString(rootKey, "root", stored));
    EXPECT_EQ(stored, root);
    EXPECT_TRUE(RegistryValues::readWideString(rootKey, "logFile", stored));
    EXPECT_EQ(stored, logPath);
    EXPECT_EQ(StatusBarReader(status).wideText(1),
              L"PORT: " + std::to_wstring(port) + L"  DOCUMENT: " + root);
    EXPECT_EQ(statusText(0), "Running");

    ASSERT_NO_FATAL_FAILURE(fetchServedFiles());
    // A Latin-1 name below the UTF-8 root: the root keeps its letters.
    const std::wstring notUtf8 =
        L"    Failed to open file: " + root + L"\\" + widen("caf\xE9.txt", CP_ACP) + L"\r\n";
    EXPECT_TRUE(logViewShows(
        {transferLine(root, servedNames[0]), transferLine(root, servedNames[1]), notUtf8}));
    const std::string file = fileText(logPath);
    for (const ServedName& name : servedNames) {
        EXPECT_NE(file.find(utf8Of(transferLine(root, name))), std::string::npos) << file;
    }
}

// A person chooses the root with Browse: the picker's answer keeps its letters into the field,
// the registry, the served names and the log.
TEST_F(UnicodeNames, ARootChosenWithBrowseInJapaneseAndAccentedLettersWorksEndToEnd) {
    const std::string logPath = scratchFolder + "\\server.log";
    ASSERT_TRUE(RegistryValues::writeString(rootKey, "logFile", logPath));
    const std::wstring root = widen(scratchFolder, CP_ACP) + L"\\" + chosenRootName;
    ASSERT_TRUE(outsideAnsi(root)) << "the ANSI code page of this test has every letter";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(writeWide(root + L"\\" + chosenName.letters, chosenName.body));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    HWND browse = findChild(dialog, {0, "Button", "&Browse..."});
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(postClick(browse));
    HWND picker = nullptr;
    ASSERT_NO_FATAL_FAILURE(waitForPicker(picker));
    ASSERT_NO_FATAL_FAILURE(answerPicker(picker, L"", root));
    ASSERT_TRUE(waitUntil([&] { return wideWindowText(rootField) == root; }, timeoutMs))
        << utf8Of(wideWindowText(rootField));
    ASSERT_NO_FATAL_FAILURE(okIsAccepted());

    std::wstring stored;
    EXPECT_TRUE(RegistryValues::readWideString(rootKey, "root", stored));
    EXPECT_EQ(stored, root);
    // The dialog closes before the server starts again; the status bar shows the root after.
    const std::wstring settings = L"PORT: " + std::to_wstring(port) + L"  DOCUMENT: " + root;
    ASSERT_TRUE(
        waitUntil([&] { return StatusBarReader(status).wideText(1) == settings; }, timeoutMs))
        << utf8Of(StatusBarReader(status).wideText(1));
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get(chosenName.target, response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, chosenName.body);
    EXPECT_TRUE(logViewShows({transferLine(root, chosenName)}));
    const std::string file = fileText(widen(logPath, CP_ACP));
    EXPECT_NE(file.find(utf8Of(transferLine(root, chosenName))), std::string::npos) << file;
}

// Part 1 is cut at 255 bytes at start-up: never within a letter, so that the letters before the
// cut still show.
TEST_F(UnicodeNames, ALongJapaneseRootIsCutInTheStatusBarBetweenLetters) {
    const std::wstring folder = widen(scratchFolder, CP_ACP) + L"\\";
    const std::size_t head = utf8Of(L"PORT: " + std::to_wstring(port) + L"  DOCUMENT: ").size();
    // 3 bytes a letter: three lengths past the cut put it at each offset within a letter, and
    // the root stays within the 259 bytes a stored root may have.
    const std::size_t fewest = (256 - head - folder.size() + 2) / 3;
    for (std::size_t letters = fewest; letters < fewest + 3; ++letters) {
        SCOPED_TRACE(letters);
        const std::wstring root = folder + std::wstring(letters, L'\x65E5');
        ASSERT_LE(utf8Of(root).size(), 259u);
        ASSERT_TRUE(RegistryValues::writeWideString(rootKey, "root", root));
        ASSERT_NO_FATAL_FAILURE(start());
        const std::wstring whole = L"PORT: " + std::to_wstring(port) + L"  DOCUMENT: " + root;
        ASSERT_GT(utf8Of(whole).size(), 255u);
        const std::wstring shown = StatusBarReader(status).wideText(1);
        EXPECT_EQ(whole.compare(0, shown.size(), shown), 0) << utf8Of(shown);
        EXPECT_GE(utf8Of(shown).size(), 253u) << utf8Of(shown);
        EXPECT_LE(utf8Of(shown).size(), 255u) << utf8Of(shown);
        program.terminate();
    }
}
