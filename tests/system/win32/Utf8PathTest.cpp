// Paths of the Windows build are UTF-8 from the first byte to the last: a folder whose own name
// lies outside the ANSI code page serves as a root, and its final paths come back in UTF-8.
#include "system/Directory.h"
#include "system/File.h"
#include "system/FinalPath.h"
#include "system/LogFile.h"
#include "system/ServerSettings.h"

#include "FolderReading.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// "Café Fotos 日本語", "crème brûlée.txt" and "Café", in both forms.
const wchar_t* const wideRoot = L"Caf\u00E9 Fotos \u65E5\u672C\u8A9E";
const char* const utf8Root = "Caf\xC3\xA9 Fotos \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
const wchar_t* const wideFile = L"cr\u00E8me br\u00FBl\u00E9e.txt";
const char* const utf8File = "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.txt";
const wchar_t* const wideAccented = L"Caf\u00E9";
const char* const utf8Accented = "Caf\xC3\xA9";
const char* const ansiAccented = "Caf\xE9"; // the same name in code page 1252

bool makeFile(const std::wstring& path, const char* contents) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    WriteFile(file, contents, static_cast<DWORD>(std::strlen(contents)), &written, nullptr);
    CloseHandle(file);
    return true;
}

std::string contentsOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<missing>";
    }
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

class Utf8Paths : public testing::Test {
protected:
    void SetUp() override {
        base = scratch.getPath().string();
        wideBase = scratch.getPath().wstring();
        ASSERT_TRUE(CreateDirectoryW((wideBase + L"\\" + wideRoot).c_str(), nullptr));
        ASSERT_TRUE(makeFile(wideBase + L"\\" + wideRoot + L"\\" + wideFile, "tarte"));
        ASSERT_TRUE(CreateDirectoryW((wideBase + L"\\" + wideAccented).c_str(), nullptr));
        ASSERT_TRUE(makeFile(wideBase + L"\\" + wideAccented + L"\\a.txt", "alpha"));
    }

    TemporaryDirectory scratch;
    std::string base;      // ASCII, as the system's temporary folder is here
    std::wstring wideBase; // the same
};

} // namespace

TEST_F(Utf8Paths, ARootOutsideTheAnsiCodePageServesItsFiles) {
    const std::string root = base + "\\" + utf8Root;
    EXPECT_EQ(ServerSettings::checkDocumentRoot(root.c_str()), nullptr);

    String resolved;
    ASSERT_TRUE(resolveFolder(root.c_str(), resolved));
    EXPECT_TRUE(std::string(resolved.getContents()).ends_with(std::string("\\") + utf8Root))
        << resolved.getContents();

    File file;
    ASSERT_EQ(file.openName((root + "\\" + utf8File).c_str(), root.size(), File::shareRead), 1);
    String finalPath;
    ASSERT_TRUE(liesInFolder(file.getHandle(), resolved.getContents(), false, finalPath));
    EXPECT_STREQ(pathBelowFolder(finalPath.getContents(), resolved.getContents()),
                 (std::string("\\") + utf8File).c_str());

    std::map<std::string, FolderEntry> entries;
    ASSERT_TRUE(readAll(root, root.size(), entries));
    ASSERT_EQ(entries.count(utf8File), 1u);
    EXPECT_EQ(entries[utf8File].size, 5u);
    EXPECT_EQ(entries[utf8File].finalPath, finalPath.getContents());
}

TEST_F(Utf8Paths, TheLogFileIsNamedInUtf8AndKeepsItsBytes) {
    const std::string path = base + "\\" + utf8Root + "\\journal \xE6\x97\xA5\xE6\x9C\xAC.log";
    EXPECT_EQ(LogFile::canAppendTo(path.c_str()), LogFile::Appendable::yes);
    const std::string line = "GET /cr\xC3\xA8me HTTP/1.0\r\n";
    {
        LogFile log(path);
        log.append(line.data(), line.size());
    }
    EXPECT_EQ(contentsOf(wideBase + L"\\" + wideRoot + L"\\journal \u65E5\u672C.log"), line);
}

TEST_F(Utf8Paths, AFolderNamedInUtf8IsRemoved) {
    ASSERT_TRUE(CreateDirectoryW((wideBase + L"\\" + wideRoot + L"\\\u65E5").c_str(), nullptr));
    EXPECT_NE(Directory().removeDirectory((base + "\\" + utf8Root + "\\\xE6\x97\xA5").c_str()), 0);
    EXPECT_EQ(GetFileAttributesW((wideBase + L"\\" + wideRoot + L"\\\u65E5").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// A path in the ANSI code page is no UTF-8: each way in finds nothing there, as for a missing
// name, while the UTF-8 form of the same path finds the folder.
TEST_F(Utf8Paths, TheAnsiFormOfAPathNamesNothing) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI form of the name is that of code page 1252";
    }
    struct Way {
        const char* what;
        std::function<bool(const std::string& folder)> finds;
    };
    const Way ways[] = {
        {"the root check",
         [](const std::string& folder) {
             return ServerSettings::checkDocumentRoot(folder.c_str()) == nullptr;
         }},
        {"resolveFolder",
         [](const std::string& folder) {
             String resolved;
             return resolveFolder(folder.c_str(), resolved);
         }},
        {"File::open",
         [](const std::string& folder) {
             File file;
             return file.open((folder + "\\a.txt").c_str(), File::shareRead) == 1;
         }},
        {"openFolder",
         [](const std::string& folder) {
             NativeFile opened = openFolder(folder.c_str(), folder.size());
             closeFolder(opened);
             return opened != closedFile;
         }},
        {"LogFile::canAppendTo",
         [](const std::string& folder) {
             return LogFile::canAppendTo((folder + "\\new.log").c_str()) ==
                    LogFile::Appendable::yes;
         }},
    };
    for (const Way& way : ways) {
        EXPECT_TRUE(way.finds(base + "\\" + utf8Accented)) << way.what;
        EXPECT_FALSE(way.finds(base + "\\" + ansiAccented)) << way.what;
    }
}

// Overlong forms, which a lax decoder would take for "a" and "..", name nothing either.
TEST_F(Utf8Paths, NoOtherFormOfAUtf8NameOpensIt) {
    const std::string folder = base + "\\" + utf8Accented;
    File file;
    ASSERT_EQ(file.open((folder + "\\a.txt").c_str(), File::shareRead), 1);
    file.close();
    ASSERT_TRUE(makeFile(wideBase + L"\\a.txt", "above"));
    const char* const forms[] = {
        "\\\xC1\xA1.txt",            // "a" in two bytes
        "\\\xE0\x81\xA1.txt",        // "a" in three
        "\\\xC0\xAE\xC0\xAE\\a.txt", // ".." in two bytes each: the folder above
    };
    for (const char* form : forms) {
        EXPECT_EQ(file.open((folder + form).c_str(), File::shareRead), 0) << form;
        file.close();
    }
}
