// What readFolder makes of Linux entries: dot names are the hidden ones, a link is reported by
// what it leads to, and what is neither file nor folder is left out.
#include "system/FolderEntries.h"

#include "FolderReading.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

TEST(FolderEntriesPosix, LinksAreReportedByTheirTargetAndOddEntriesLeftOut) {
    TemporaryDirectory scratch;
    const std::string base = scratch.getPath().string();
    scratch.write("three.txt", "123");
    scratch.write(".dot", "x");
    ASSERT_EQ(mkdir((base + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("three.txt", (base + "/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("folder", (base + "/.link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (base + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((base + "/fifo").c_str(), 0600), 0);
    std::map<std::string, FolderEntry> entries;
    ASSERT_TRUE(readAll(base, base.size(), entries));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.count("dangling"), 0u);
    EXPECT_EQ(entries.count("fifo"), 0u);
    EXPECT_EQ(entries["link-to-file"].size, 3u);
    EXPECT_FALSE(entries["link-to-file"].folder);
    EXPECT_FALSE(entries["link-to-file"].hidden);
    EXPECT_TRUE(entries[".link-to-folder"].folder);
    EXPECT_TRUE(entries[".link-to-folder"].hidden);
    EXPECT_TRUE(entries[".dot"].hidden);
    EXPECT_FALSE(entries["three.txt"].hidden);
}
