#include "system/File.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace ZARN;

namespace {

// Takes every descriptor the process may still open, under a soft limit lowered so that there
// are few, and gives them and the limit back at the end.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        if (getrlimit(RLIMIT_NOFILE, &saved) != 0) {
            return;
        }
        rlimit lowered = saved;
        if (lowered.rlim_cur > 256) {
            lowered.rlim_cur = 256;
        }
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
            return;
        }
        limitLowered = true;
        for (rlim_t i = 0; i <= lowered.rlim_cur; ++i) {
            int fd = fcntl(0, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                exhausted = errno == EMFILE;
                break;
            }
            held.push_back(fd);
        }
    }
    ~DescriptorsExhausted() {
        for (int fd : held) {
            close(fd);
        }
        if (limitLowered) {
            setrlimit(RLIMIT_NOFILE, &saved);
        }
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    bool isExhausted() const { return exhausted; }

private:
    rlimit saved{};
    bool limitLowered = false;
    bool exhausted = false;
    std::vector<int> held;
};

} // namespace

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
