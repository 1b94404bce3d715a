#include "system/File.h"

#include "TemporaryDirectory.h"
#include "posix/DescriptorsExhausted.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;
using ZARN::test::DescriptorsExhausted;

TEST(FileOpenFailure, AnOpenWithoutADescriptorLeftFailsForLackOfResources) {
    TemporaryDirectory directory;
    std::string path = directory.write("page.html", "page");
    File file;
    // A first call also fills the sanitizers' cache of checked types: checking afresh would
    // need a pipe, which cannot be had while the descriptors are all taken.
    EXPECT_EQ(file.open(directory.file("missing.html").c_str(), File::shareRead), 0);
    EXPECT_FALSE(file.openFailedForLackOfResources());
    {
        DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.isExhausted());
        EXPECT_EQ(file.open(path.c_str(), File::shareRead), 0);
        EXPECT_TRUE(file.openFailedForLackOfResources());
    }
    // The answer is about the last open only.
    EXPECT_EQ(file.open(directory.file("missing.html").c_str(), File::shareRead), 0);
    EXPECT_FALSE(file.openFailedForLackOfResources());
    EXPECT_EQ(file.open(path.c_str(), File::shareRead), 1);
    EXPECT_FALSE(file.openFailedForLackOfResources());
}

// Failures that are the path's fault, whatever the system had to spare.
TEST(FileOpenFailure, FaultsOfThePathAreNotALackOfResources) {
    TemporaryDirectory directory;
    std::string page = directory.write("page.html", "page");
    std::string locked = directory.write("locked.html", "locked");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::string loop = directory.file("loop");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    std::string fifo = directory.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string cases[] = {
        page + "/below-a-file",                        // ENOTDIR
        loop,                                          // ELOOP
        directory.file(std::string(300, 'n').c_str()), // ENAMETOOLONG
        fifo,                                          // not a regular file
        locked, // EACCES, unless the tests run with the power to pass
    };
    for (const std::string& path : cases) {
        File file;
        if (file.open(path.c_str(), File::shareRead) == 1) {
            EXPECT_EQ(path, locked) << "opened";
            continue;
        }
        EXPECT_FALSE(file.openFailedForLackOfResources()) << path;
    }
}
