#include "system/File.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

// A plain open of a FIFO blocks until a writer comes: the server must neither hang on one nor
// serve it.
TEST(FilePosix, AFifoFailsToOpenWithoutWaitingForAWriter) {
    TemporaryDirectory directory;
    std::string path = directory.file("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

    std::promise<int> opened;
    std::future<int> result = opened.get_future();
    std::thread opener([&] {
        File file;
        opened.set_value(file.open(path.c_str(), File::shareRead));
    });
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "open of a FIFO blocked";
        // A writer releases the blocked open so that the test can end.
        int writer = ::open(path.c_str(), O_WRONLY);
        opener.join();
        ::close(writer);
        return;
    }
    opener.join();
    EXPECT_EQ(result.get(), 0);
}

TEST(FilePosix, TheShareModeLocksNothing) {
    TemporaryDirectory directory;
    std::string path = directory.write("shared.txt", "abc");
    int writer = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    File file;
    EXPECT_EQ(file.open(path.c_str(), File::shareRead), 1);
    ::close(writer);
}
