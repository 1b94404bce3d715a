#include "system/File.h"
#include "system/FinalPath.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZARN;
using namespace ZARN::test;

// The answer belongs to the open file: pointing the link it was opened through elsewhere (as a
// swap between a check and a read would) does not move it.
TEST(FinalPathPosix, ALinkRetargetedAfterTheOpenDoesNotMoveTheOpenFile) {
    TemporaryDirectory directory;
    std::string inside = directory.write("inside.html", "inside");
    std::string outside = directory.write("outside.html", "outside");
    std::string link = directory.file("link.html");
    ASSERT_EQ(symlink(inside.c_str(), link.c_str()), 0);
    File file;
    ASSERT_EQ(file.open(link.c_str(), File::shareRead), 1);

    std::string swap = directory.file("swap");
    ASSERT_EQ(symlink(outside.c_str(), swap.c_str()), 0);
    ASSERT_EQ(std::rename(swap.c_str(), link.c_str()), 0);

    String folder;
    ASSERT_TRUE(resolveFolder(directory.getPath().c_str(), folder));
    String finalPath;
    ASSERT_TRUE(file.getFinalPath(finalPath));
    EXPECT_EQ(std::string(finalPath.getContents()),
              std::string(folder.getContents()) + "/inside.html");
    File again;
    ASSERT_EQ(again.open(link.c_str(), File::shareRead), 1);
    ASSERT_TRUE(again.getFinalPath(finalPath));
    EXPECT_EQ(std::string(finalPath.getContents()),
              std::string(folder.getContents()) + "/outside.html");
}

// The system still names a removed file, with a mark that it is gone; that is no place.
TEST(FinalPathPosix, ARemovedFileHasNoFinalPath) {
    TemporaryDirectory directory;
    std::string path = directory.write("gone.html", "gone");
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    String finalPath("unchanged");
    EXPECT_FALSE(file.getFinalPath(finalPath));
    EXPECT_STREQ(finalPath.getContents(), "unchanged");
}

// A file moved while open is named where it is now, which is where its bytes will come from.
TEST(FinalPathPosix, AFileRenamedWhileOpenIsNamedWhereItIsNow) {
    TemporaryDirectory directory;
    std::string before = directory.write("before.html", "moved");
    std::string after = directory.file("after.html");
    File file;
    ASSERT_EQ(file.open(before.c_str(), File::shareRead), 1);
    ASSERT_EQ(std::rename(before.c_str(), after.c_str()), 0);
    String folder;
    ASSERT_TRUE(resolveFolder(directory.getPath().c_str(), folder));
    String finalPath;
    ASSERT_TRUE(file.getFinalPath(finalPath));
    EXPECT_EQ(std::string(finalPath.getContents()),
              std::string(folder.getContents()) + "/after.html");
}

// An open that went through no link tells so, and the server then takes the file's place from
// its path; through any link on the way, even one that stays in the folder, it does not.
TEST(FinalPathPosix, AnOpenTellsWhetherItWentThroughALink) {
    TemporaryDirectory directory;
    String resolved;
    ASSERT_TRUE(resolveFolder(directory.getPath().c_str(), resolved));
    const std::string base = resolved.getContents();
    directory.write("page.html", "page");
    ASSERT_EQ(mkdir((base + "/real").c_str(), 0755), 0);
    ASSERT_EQ(symlink("page.html", (base + "/link.html").c_str()), 0);
    ASSERT_EQ(symlink((base + "/page.html").c_str(), (base + "/real/absolute.html").c_str()), 0);
    ASSERT_EQ(symlink("real", (base + "/folder").c_str()), 0);
    std::FILE* inner = std::fopen((base + "/real/inner.html").c_str(), "w");
    ASSERT_NE(inner, nullptr);
    std::fclose(inner);
    struct Case {
        const char* path;
        bool withoutLinks;
    };
    const Case cases[] = {
        {"/page.html", true},          {"/real/inner.html", true},
        {"/link.html", false},         {"/real/absolute.html", false},
        {"/folder/inner.html", false}, {"/folder/absolute.html", false},
    };
    for (const Case& c : cases) {
        File file;
        ASSERT_EQ(file.open((base + c.path).c_str(), File::shareRead), 1) << c.path;
        EXPECT_EQ(file.wasReachedWithoutLinks(), c.withoutLinks) << c.path;
        file.close();
        EXPECT_FALSE(file.wasReachedWithoutLinks()) << c.path << " once closed";
    }
    File missing;
    EXPECT_EQ(missing.open((base + "/missing.html").c_str(), File::shareRead), 0);
    EXPECT_FALSE(missing.wasReachedWithoutLinks());
}
