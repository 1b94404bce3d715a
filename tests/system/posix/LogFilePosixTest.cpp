// The log file and what is no regular file on Linux: FIFOs, which a plain open waits on, and links.
#include "system/LogFile.h"

#include "LogFileFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Runs step on a thread of its own and answers whether it ended within five seconds. When it
// did not, a reader and a writer of the FIFO release the open it waits in, so that the test ends.
bool endsWithoutWaiting(const std::string& fifo, const std::function<void()>& step) {
    std::packaged_task<void()> task(step);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool ended = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) {
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        runner.join();
        ::close(writer);
        ::close(reader);
    } else {
        runner.join();
    }
    done.get();
    return ended;
}

class LogFilePosix : public LogFileFixture {};

} // namespace

// With no reader an open for writing waits for one; with a reader it would write into the pipe.
TEST_F(LogFilePosix, AFifoIsNoLogFileWithOrWithoutAReader) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    LogFile::Appendable alone = LogFile::Appendable::yes;
    ASSERT_TRUE(endsWithoutWaiting(path, [&] { alone = LogFile::canAppendTo(path.c_str()); }))
        << "the check waited for the FIFO's reader";
    EXPECT_EQ(alone, LogFile::Appendable::notRegular);

    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(LogFile::canAppendTo(path.c_str()), LogFile::Appendable::notRegular);
    {
        LogFile log(path, fakeClock);
        EXPECT_EQ(appendText(log, "lost\r\n"), LogFile::Result::firstFailure);
    }
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "something was written into the FIFO";
    ::close(reader);
}

TEST_F(LogFilePosix, ALinkToARegularFileIsAppendedThrough) {
    const std::string target = folder.file("target.log");
    const std::string link = folder.file("link.log");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0); // dangling: the open creates the target
    EXPECT_EQ(LogFile::canAppendTo(link.c_str()), LogFile::Appendable::yes);
    LogFile log(link, fakeClock);
    EXPECT_EQ(appendText(log, "kept\r\n"), LogFile::Result::written);
    EXPECT_EQ(contentsOf(target), "kept\r\n");
}

// A user rotates the log and a FIFO takes the file's place: the reopening refuses it without
// waiting, says so once, and finds a file again once the FIFO has gone.
TEST_F(LogFilePosix, AFifoFoundByTheReopeningIsAFailureSaidOnce) {
    LogFile log(path, fakeClock);
    ASSERT_EQ(appendText(log, "a\r\n"), LogFile::Result::written);
    ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

    LogFile::Result results[3] = {};
    ASSERT_TRUE(endsWithoutWaiting(path, [&] {
        fakeNow += LogFile::recheckMilliseconds;
        results[0] = appendText(log, "lost 1\r\n");
        results[1] = appendText(log, "lost 2\r\n");
        fakeNow += LogFile::recheckMilliseconds;
        results[2] = appendText(log, "lost 3\r\n");
    })) << "the reopening waited for the FIFO's reader";
    EXPECT_EQ(results[0], LogFile::Result::firstFailure);
    EXPECT_EQ(results[1], LogFile::Result::failed);
    EXPECT_EQ(results[2], LogFile::Result::failed) << "the retry a second later is not said again";

    ASSERT_TRUE(std::filesystem::remove(path));
    fakeNow += LogFile::recheckMilliseconds;
    EXPECT_EQ(appendText(log, "b\r\n"), LogFile::Result::written);
    EXPECT_EQ(contentsOf(path), "b\r\n");
    EXPECT_EQ(contentsOf(path + ".1"), "a\r\n");
}
