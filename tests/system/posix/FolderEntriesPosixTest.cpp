// What readFolder makes of Linux entries: dot names are the hidden ones, a link is reported by
// what it leads to, and what is neither file nor folder, or lies outside the root, is left out.
#include "system/FinalPath.h"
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
    // The targets are relative, and a relative link resolves from the folder that holds it, so
    // this one leads to three.txt inside the scratch folder wherever the test runs.
    ASSERT_EQ(symlink("three.txt", (base + "/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("folder", (base + "/.link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (base + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((base + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", (base + "/link-to-fifo").c_str()), 0);
    ASSERT_EQ(symlink(".", (base + "/link-to-itself").c_str()), 0);
    TemporaryDirectory outside;
    // Lies in a second temporary folder, so the two links to it have targets that do exist. Being
    // outside the root is then the one reason left to drop them.
    const std::string elsewhere = outside.write("elsewhere.txt", "1234");
    ASSERT_EQ(symlink(elsewhere.c_str(), (base + "/link-out").c_str()), 0);
    ASSERT_EQ(symlink(outside.getPath().c_str(), (base + "/link-out-folder").c_str()), 0);
    std::map<std::string, FolderEntry> entries;
    ASSERT_TRUE(readAll(base, base.size(), entries));
    // Eleven entries were made and five are left out, which leaves three.txt, .dot, folder,
    // link-to-file, .link-to-folder and link-to-itself.
    ASSERT_EQ(entries.size(), 6u);
    for (const char* leftOut :
         {"dangling", "fifo", "link-to-fifo", "link-out", "link-out-folder"}) {
        // Asks with count because operator[] would insert the missing name as an empty entry.
        EXPECT_EQ(entries.count(leftOut), 0u) << leftOut;
    }
    EXPECT_TRUE(entries["link-to-itself"].folder) << "the root itself may be listed";
    String resolved;
    ASSERT_TRUE(resolveFolder(base.c_str(), resolved));
    const std::string real = resolved.getContents();
    // Compared with the resolved base, since the path of the temporary folder may itself lead
    // through a link.
    EXPECT_EQ(entries["link-to-itself"].finalPath, real);
    EXPECT_EQ(entries["link-to-file"].finalPath, real + "/three.txt");
    EXPECT_EQ(entries["three.txt"].finalPath, "") << "no link: nothing to place";
    // The three bytes of "123", not the nine of the link's own text "three.txt".
    EXPECT_EQ(entries["link-to-file"].size, 3u);
    EXPECT_FALSE(entries["link-to-file"].folder);
    EXPECT_FALSE(entries["link-to-file"].hidden);
    EXPECT_TRUE(entries[".link-to-folder"].folder);
    EXPECT_TRUE(entries[".link-to-folder"].hidden);
    EXPECT_TRUE(entries[".dot"].hidden);
    EXPECT_FALSE(entries["three.txt"].hidden);
}
