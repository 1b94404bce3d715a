// The log's copy on disk: whole entries from many threads, rotation, failures and retries.
#include "system/LogFile.h"

#include "LogFileFixture.h"
#include "TemporaryDirectory.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

class LogFileTest : public LogFileFixture {};

} // namespace

TEST_F(LogFileTest, CreatesTheFileAndAppendsToWhatIsThere) {
    {
        // The inner scope destroys this log before the next one opens the path, so the second
        // entry shows that a new LogFile keeps what an earlier one wrote.
        LogFile log(path, fakeClock);
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is opened before the first entry";
        EXPECT_EQ(appendText(log, "first\r\n"), LogFile::Result::written);
        EXPECT_EQ(contentsOf(path), "first\r\n") << "an entry is in the file at once";
        EXPECT_TRUE(log.flush());
    }
    LogFile again(path, fakeClock);
    EXPECT_EQ(appendText(again, "second\r\n"), LogFile::Result::written);
    EXPECT_EQ(contentsOf(path), "first\r\nsecond\r\n");
}

// Entries of different lengths, some far larger than a pipe's or a stream's buffer, so that a
// write cut in pieces or two writes meeting would show.
TEST_F(LogFileTest, EntriesFromManyThreadsStayWholeAndInEachThreadsOrder) {
    // Each thread writes 8 long entries, those with n = 0, 50, ... 350, among 392 short ones, so
    // long and short writes overlap.
    constexpr int threads = 8;
    constexpr int entries = 400;
    {
        // No clock is passed, so this log runs on its default one and not on the clock moved by
        // hand.
        LogFile log(path);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&log, t] {
                for (int n = 0; n < entries; ++n) {
                    // Computed from n and t alone, so the reader below can work out the same
                    // length again: thread 3, entry 10 gives (370 + 33) % 300 = 103.
                    const std::size_t padding = static_cast<std::size_t>((n * 37 + t * 11) % 300);
                    char head[32];
                    std::snprintf(head, sizeof head, "t%d n%d ", t, n);
                    std::string text(head);
                    // Each thread pads with its own letter, 'a' to 'h', so bytes that strayed in
                    // from another thread can be told apart.
                    text.append(n % 50 == 0 ? 70000 : padding, static_cast<char>('a' + t));
                    text.append("\r\n");
                    ASSERT_EQ(log.append(text.data(), text.size()), LogFile::Result::written);
                }
            });
        }
        // The threads hold a reference to log, so they must end before the scope destroys it, and
        // before the file is read.
        for (std::thread& writer : writers) {
            writer.join();
        }
    }
    std::istringstream lines(contentsOf(path));
    std::vector<int> next(threads, 0);
    std::string line;
    int total = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        // getline takes away the '\n' only, so a whole entry still ends in '\r'.
        ASSERT_EQ(line.back(), '\r') << "a line cut short";
        int t = -1;
        int n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "t%d n%d ", &t, &n), 2) << line.substr(0, 40);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(n, next[t]) << "thread " << t << " out of order";
        // Set from the number just read, not counted up, so one missing entry gives one failure
        // and not one for every later line of that thread.
        next[t] = n + 1;
        // The padding starts behind the second blank. For "t3 n10 " that is index 7; with 103
        // letters and the '\r' the line has 111 characters, and 111 - 1 - 7 gives 103 again.
        const std::size_t body = line.find(' ', line.find(' ') + 1) + 1;
        const std::size_t length = line.size() - 1 - body;
        // The first character that is not the thread's letter must be the final '\r'. This also
        // holds for an entry without padding, where the search finds the '\r' at once.
        EXPECT_EQ(line.find_first_not_of(static_cast<char>('a' + t), body), line.size() - 1)
            << "another thread's bytes inside an entry";
        EXPECT_EQ(length, n % 50 == 0 ? 70000u : static_cast<std::size_t>((n * 37 + t * 11) % 300));
        ++total;
    }
    // The order check notices a gap only when a later entry of the same thread follows; the total
    // also catches entries lost at a thread's end.
    EXPECT_EQ(total, threads * entries);
}

TEST_F(LogFileTest, AFileMovedAwayIsFollowedByANewOneAtThePathWithinASecond) {
    LogFile log(path, fakeClock);
    ASSERT_EQ(appendText(log, "a\r\n"), LogFile::Result::written);
    const std::string moved = folder.file("server.log.1");
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);

    // One millisecond short of the interval: the log still writes to the file it has open, which
    // now bears the other name, so "b" ends up behind "a".
    fakeNow += LogFile::recheckMilliseconds - 1;
    EXPECT_EQ(appendText(log, "b\r\n"), LogFile::Result::written);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the path is looked at once a second only";

    // The interval is now complete, so "c" makes the log look at the path, find nothing there and
    // create a new file. "d" follows at the same time and must go to that new file.
    fakeNow += 1;
    EXPECT_EQ(appendText(log, "c\r\n"), LogFile::Result::written);
    EXPECT_EQ(appendText(log, "d\r\n"), LogFile::Result::written);
    EXPECT_EQ(contentsOf(moved), "a\r\nb\r\n");
    EXPECT_EQ(contentsOf(path), "c\r\nd\r\n");

    // Removed instead of moved: the same.
    ASSERT_TRUE(std::filesystem::remove(moved));
    // Renamed before it is removed because on Windows a deleted file can keep its name until the
    // last handle closes, which would block a new file at the path.
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    ASSERT_TRUE(std::filesystem::remove(moved));
    fakeNow += LogFile::recheckMilliseconds;
    EXPECT_EQ(appendText(log, "e\r\n"), LogFile::Result::written);
    EXPECT_EQ(contentsOf(path), "e\r\n");
}

TEST_F(LogFileTest, AFileLeftInPlaceIsKeptAcrossChecks) {
    LogFile log(path, fakeClock);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(appendText(log, std::to_string(i)), LogFile::Result::written);
        // Every later append comes a full interval after the one before, so it checks the path
        // again. Finding the same file there must neither empty it nor lose an entry.
        fakeNow += LogFile::recheckMilliseconds;
    }
    EXPECT_EQ(contentsOf(path), "012");
}

TEST_F(LogFileTest, AFailureIsReportedOnceAndRetriedASecondLater) {
    const std::filesystem::path missing = folder.getPath() / "later";
    const std::string inMissing = (missing / "server.log").string();
    LogFile log(inMissing, fakeClock);
    // The parent folder does not exist, and the log does not create it. Only the first failure of
    // a series has its own result, so a caller can report it once.
    EXPECT_EQ(appendText(log, "lost 1\r\n"), LogFile::Result::firstFailure);
    EXPECT_EQ(appendText(log, "lost 2\r\n"), LogFile::Result::failed);
    ASSERT_TRUE(std::filesystem::create_directory(missing));
    // The folder exists by now, so only the waiting time keeps this entry out. The refused entry
    // does not start the wait anew: one millisecond later the next one is written.
    fakeNow += LogFile::recheckMilliseconds - 1;
    EXPECT_EQ(appendText(log, "lost 3\r\n"), LogFile::Result::failed) << "retried too soon";
    EXPECT_FALSE(std::filesystem::exists(inMissing));

    fakeNow += 1;
    EXPECT_EQ(appendText(log, "kept\r\n"), LogFile::Result::written);
    // Entries that failed are dropped, not kept for later: none of the "lost" texts appears once
    // writing works again.
    EXPECT_EQ(contentsOf(inMissing), "kept\r\n");

    // A new failure after a success is reported again: the file moved away and a folder put in
    // its place (an open file's folder cannot be removed on Windows).
    ASSERT_EQ(std::rename(inMissing.c_str(), (missing / "server.log.1").string().c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(inMissing));
    fakeNow += LogFile::recheckMilliseconds;
    // The write of "kept" ended the earlier series of failures, so this one counts as a first
    // failure again.
    EXPECT_EQ(appendText(log, "lost 4\r\n"), LogFile::Result::firstFailure);
    EXPECT_EQ(appendText(log, "lost 5\r\n"), LogFile::Result::failed);
}

TEST_F(LogFileTest, OnlyARegularFileOrAPathWhoseFolderExistsCanBeAppendedTo) {
    struct Case {
        std::string path;
        LogFile::Appendable appendable;
    };
    // A path where no file can be made, the empty one included, gives cannotCreate; something that
    // exists but is a folder or a device gives notRegular.
    const Case cases[] = {
        {path, LogFile::Appendable::yes},
        {folder.file("missing") + "/server.log", LogFile::Appendable::cannotCreate},
        {"", LogFile::Appendable::cannotCreate},
        {folder.getPath().string(), LogFile::Appendable::notRegular},
        {devicePath(), LogFile::Appendable::notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LogFile::canAppendTo(c.path.c_str()), c.appendable);
    }
    EXPECT_TRUE(std::filesystem::exists(path)) << "the check creates the file";
    // The check may create the file but must not write into it.
    EXPECT_EQ(contentsOf(path), "");
}

// What is no regular file is not written to, not even a device that takes every byte.
TEST_F(LogFileTest, ADeviceIsNoLogFile) {
    LogFile log(devicePath(), fakeClock);
    EXPECT_EQ(appendText(log, "lost\r\n"), LogFile::Result::firstFailure);
    EXPECT_EQ(appendText(log, "lost\r\n"), LogFile::Result::failed);
}
