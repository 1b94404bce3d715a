// What readFolder makes of Windows entries: the hidden and system attributes, and names
// outside the ANSI code page, which come back in UTF-8 and are found again by that name.
#include "system/FolderEntries.h"

#include "FolderReading.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

bool makeFile(const std::wstring& path, DWORD attributes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    WriteFile(file, "1234", 4, &written, nullptr);
    CloseHandle(file);
    return attributes == 0 || SetFileAttributesW(path.c_str(), attributes);
}

} // namespace

TEST(FolderEntriesWin32, AttributesAndWideNames) {
    TemporaryDirectory scratch;
    const std::wstring base = scratch.getPath().wstring();
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC"; // 日本
    ASSERT_TRUE(makeFile(base + L"\\\u65E5\u672C.txt", 0));
    ASSERT_TRUE(makeFile(base + L"\\hidden.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(makeFile(base + L"\\system.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryW((base + L"\\\u30D5\u30A9\u30EB\u30C0").c_str(), nullptr));
    const std::string path = scratch.getPath().string();
    std::map<std::string, FolderEntry> entries;
    ASSERT_TRUE(readAll(path, path.size(), entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[japanese + ".txt"].size, 4u);
    EXPECT_FALSE(entries[japanese + ".txt"].hidden);
    EXPECT_TRUE(entries["hidden.txt"].hidden);
    EXPECT_TRUE(entries["system.txt"].hidden);
    const std::string folder = "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80"; // フォルダ
    EXPECT_TRUE(entries[folder].folder);
    // The UTF-8 name part finds the folder again, and its contents.
    const std::string inside = path + "\\" + folder;
    ASSERT_TRUE(makeFile(base + L"\\\u30D5\u30A9\u30EB\u30C0\\x.txt", 0));
    std::map<std::string, FolderEntry> insideEntries;
    EXPECT_TRUE(readAll(inside, path.size(), insideEntries));
    EXPECT_EQ(insideEntries.count("x.txt"), 1u);
}
