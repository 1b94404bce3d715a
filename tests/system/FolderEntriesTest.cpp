// Folders as the server looks at them: what openFolder opens and what readFolder hands over.
#include "system/FolderEntries.h"

#include "FolderReading.h"
#include "TemporaryDirectory.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

constexpr int64_t november1994 = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
// The same moment in 100 ns units since 1601: 7841117770000000 + 116444736000000000 =
// 124285853770000000.
constexpr uint64_t november1994Ticks = 784111777ULL * 10000000ULL + 116444736000000000ULL;

uint64_t ticksOf(const FileTime& time) {
    return (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
}

std::map<std::string, FolderEntry> readAll(const std::string& path) {
    std::map<std::string, FolderEntry> entries;
    // The qualified name picks the shared helper instead of this wrapper. A failure is recorded,
    // and the entries gathered so far are still returned.
    EXPECT_TRUE(ZARN::test::readAll(path, path.size(), entries));
    return entries;
}

} // namespace

TEST(FolderEntries, OpenFolderOpensFoldersAlone) {
    TemporaryDirectory scratch;
    std::filesystem::create_directory(scratch.getPath() / "sub");
    scratch.write("file.txt", "x");
    const std::string base = scratch.getPath().string();
    const struct {
        std::string path;
        bool folder;
    } cases[] = {
        {base, true},
        {base + "\\sub", true},
        {base + "\\sub\\", true},
        {base + "/sub", true},
        {base + "\\file.txt", false},
        {base + "\\missing", false},
        {base + "\\missing\\sub", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The second argument is the length of base throughout, even where the path goes on below
        // it.
        NativeFile folder = ZARN::openFolder(c.path.c_str(), base.size());
        EXPECT_EQ(folder != closedFile, c.folder) << c.path;
        // Refused paths pass closedFile here, so closeFolder has to accept it.
        ZARN::closeFolder(folder);
    }
}

TEST(FolderEntries, FilesAndFoldersComeWithSizeAndTime) {
    TemporaryDirectory scratch;
    std::filesystem::create_directory(scratch.getPath() / "sub");
    ASSERT_TRUE(setLastWriteTime(scratch.write("five.txt", "12345").c_str(), november1994));
    scratch.write("empty.txt", "");
    auto entries = readAll(scratch.getPath().string());
    // Stops on a wrong count before the lookups below, because operator[] on a map would quietly
    // insert a default entry for a missing name.
    ASSERT_EQ(entries.size(), 3u) << "without . and ..";
    EXPECT_TRUE(entries["sub"].folder);
    EXPECT_EQ(entries["sub"].size, 0u);
    EXPECT_FALSE(entries["five.txt"].folder);
    EXPECT_EQ(entries["five.txt"].size, 5u);
    EXPECT_EQ(ticksOf(entries["five.txt"].lastWrite), november1994Ticks);
    EXPECT_EQ(entries["empty.txt"].size, 0u);
    for (const auto& [name, entry] : entries) {
        EXPECT_FALSE(entry.hidden) << name;
    }
}

// The folder is read from its start each time, however far a walk before went.
TEST(FolderEntries, TakeEndsTheWalkAndAClosedFolderCannotBeRead) {
    TemporaryDirectory scratch;
    for (const char* name : {"a", "b", "c"}) {
        scratch.write(name, "x");
    }
    const std::string path = scratch.getPath().string();
    NativeFile folder = ZARN::openFolder(path.c_str(), path.size());
    ASSERT_NE(folder, closedFile);
    String root;
    ASSERT_TRUE(finalPathOf(folder, root));
    // Both walks use one handle. Had the first left its position behind, the second would find
    // only one of the three entries and make one call instead of two.
    for (int walk = 0; walk < 2; ++walk) {
        int calls = 0;
        // The callback says whether to go on: true at the first entry, false at the second.
        // Stopping early still counts as a successful read.
        EXPECT_TRUE(
            readFolder(folder, root.getContents(), [&](FolderEntry&) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2);
    }
    int all = 0;
    // ++all > 0 holds at each entry, so this walk runs to the end and counts all three.
    EXPECT_TRUE(readFolder(folder, root.getContents(), [&](FolderEntry&) { return ++all > 0; }));
    EXPECT_EQ(all, 3);
    ZARN::closeFolder(folder);
    EXPECT_FALSE(readFolder(closedFile, root.getContents(), [](FolderEntry&) { return true; }));
}
