/*
 * Exercises File against real files in a temporary directory: opening, reading in chunks, seeking,
 * reading at an offset, size, write time and closing. Most tests write known bytes, open them for
 * shared reading and compare what comes back. A File is either closed or open on one path: open
 * throws on an open File, close is harmless on a closed one, and the operations that need a handle
 * throw on a closed one.
 */
#include "system/File.h"

#include "TemporaryDirectory.h"
#include "TestFiles.h"
#include "core/Exception.h"
#include "system/Date.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

class FileTest : public ::testing::Test {
protected:
    // Bytes that show a chunk read out of place: each position has its own value.
    static std::string pattern(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // i * 7 alone repeats every 256 bytes, so chunks of 4096 or 8192 would all look alike.
            // i / 251 shifts the values along: byte 0 is 0, byte 256 is 1 and byte 8192 is 32.
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        }
        return bytes;
    }

    static std::string readAll(File& file, uint32_t chunk) {
        std::string result;
        std::vector<char> buffer(chunk);
        for (;;) {
            // A value that read must overwrite: left standing, it would exceed the small chunks
            // used here and fail the check below.
            uint32_t got = 12345;
            bool ok = file.read(buffer.data(), chunk, &got);
            EXPECT_TRUE(ok);
            // Success with 0 bytes means the end of the file. A failed read ends the loop too, so
            // that a broken File cannot keep it running forever.
            if (!ok || got == 0) {
                return result;
            }
            EXPECT_LE(got, chunk);
            result.append(buffer.data(), got);
        }
    }

    // GoogleTest builds the fixture anew for each test, so tests share no files. As a member it
    // outlives the File objects local to a test body.
    TemporaryDirectory directory;
};

} // namespace

TEST_F(FileTest, ReadsARegularFileBackInChunks) {
    // Three full chunks and a last one of 17 bytes, 24593 in all, so the final read comes back
    // short.
    std::string contents = pattern(3 * 8192 + 17);
    std::string path = directory.write("data.bin", contents);
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    EXPECT_STREQ(file.getName().getContents(), path.c_str());
    EXPECT_EQ(file.getSize(), contents.size());
    EXPECT_EQ(readAll(file, 8192), contents);

    char rest[4];
    uint32_t got = 99;
    EXPECT_TRUE(file.read(rest, sizeof rest, &got)); // at the end: success with 0 bytes
    EXPECT_EQ(got, 0u);
}

// Reads go on from where seek put them, back and forth, beyond 4 GiB too.
TEST_F(FileTest, ReadsStartWhereSeekPutsThem) {
    std::string contents = pattern(70000);
    std::string path = directory.write("data.bin", contents);
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    // 69999 leaves one byte and 70000 none. 1 << 33 lies far past the end, where seek still
    // succeeds and reads find nothing; cut to 32 bits it would be 0 and the whole file would come
    // back.
    for (uint64_t offset : {uint64_t{65537}, uint64_t{0}, uint64_t{69999}, uint64_t{8191},
                            uint64_t{70000}, uint64_t{1} << 33}) {
        ASSERT_TRUE(file.seek(offset)) << offset;
        // substr throws for a start beyond the size, hence the test before it.
        std::string expected = offset < contents.size() ? contents.substr(offset) : "";
        EXPECT_EQ(readAll(file, 4096), expected) << offset;
    }
    // 1 << 63 is one more than the largest signed 64-bit offset.
    EXPECT_FALSE(file.seek(uint64_t{1} << 63)) << "beyond what an offset can say";
}

// A read at an offset answers those bytes and leaves the next plain read where it was.
TEST_F(FileTest, ReadAtLeavesWhereTheNextReadStarts) {
    std::string contents = pattern(70000);
    std::string path = directory.write("data.bin", contents);
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    // Each case seeks first, then reads elsewhere: before, after or at the seek position. Offsets
    // at or past the end answer success with 0 bytes, even 1 << 63, which seek itself refuses.
    const struct {
        uint64_t before; // where seek puts the plain reads
        uint64_t at;
        uint32_t count;
    } cases[] = {
        {0, 0, 4096},
        {0, 65000, 4096},
        {8191, 0, 100},
        {69990, 4096, 4096},
        {100, 70000, 16},
        {100, uint64_t{1} << 33, 16},
        {5, uint64_t{1} << 63, 16},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(file.seek(c.before));
        std::vector<char> buffer(c.count);
        uint32_t got = 12345;
        EXPECT_TRUE(file.readAt(c.at, buffer.data(), c.count, &got)) << c.at;
        std::string expected = c.at < contents.size() ? contents.substr(c.at, c.count) : "";
        EXPECT_EQ(std::string(buffer.data(), got), expected) << c.at;
        // Reading on to the end shows that the position is still c.before: after a seek to 69990
        // exactly the last 10 bytes must follow, whatever readAt fetched.
        EXPECT_EQ(readAll(file, 4096), contents.substr(c.before)) << c.at;
    }
}

TEST_F(FileTest, AnEmptyFileHasSizeZeroAndNothingToRead) {
    std::string path = directory.write("empty.txt", "");
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_EQ(readAll(file, 16), "");
}

TEST_F(FileTest, PathsWithBackslashSeparatorsOpen) {
    std::filesystem::create_directory(directory.getPath() / "sub");
    directory.write("sub/page.html", "<p>hi</p>");
    // On Linux a backslash is an ordinary character in a name, so this opens there only if File
    // turns it into a slash.
    std::string path = directory.getPath().string() + "\\sub\\page.html";
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    EXPECT_EQ(readAll(file, 4), "<p>hi</p>");
}

TEST_F(FileTest, WhatIsNotAnOpenableFileFailsToOpenAndLeavesItClosed) {
    std::filesystem::create_directory(directory.getPath() / "folder");
    const std::string cases[] = {
        directory.file("folder"),
        directory.getPath().string(),
        directory.file("missing.txt"),
        "",
        devicePath(),
    };
    for (const std::string& path : cases) {
        File file;
        EXPECT_EQ(file.open(path.c_str(), File::shareRead), 0) << path;
        EXPECT_THROW(file.getHandle(), InvalidHandleException) << path;
        EXPECT_EQ(file.getName().getLength(), 0) << path;
        // A path that cannot be opened must be told apart from a system short of resources, which
        // callers can ask about after a failed open.
        EXPECT_FALSE(file.openFailedForLackOfResources()) << path;
    }
    File file;
    EXPECT_EQ(file.open(nullptr, File::shareRead), 0);
    EXPECT_FALSE(file.openFailedForLackOfResources());
}

TEST_F(FileTest, OpeningAnOpenFileThrowsEvenWithAnotherPath) {
    std::string first = directory.write("first.txt", "first");
    std::string second = directory.write("second.txt", "second");
    File file;
    ASSERT_EQ(file.open(first.c_str(), File::shareRead), 1);
    // The path does not matter: the file already held is refused just as another one is.
    for (const std::string* path : {&second, &first}) {
        try {
            file.open(path->c_str(), File::shareRead);
            ADD_FAILURE() << "no exception for " << *path;
        } catch (const AlreadyOpenedException& e) {
            EXPECT_STREQ(e.getMessage(), "FileAlreadyOpened");
            EXPECT_EQ(e.getCode(), 0);
        }
    }
    // The file that was open stays open and untouched.
    EXPECT_STREQ(file.getName().getContents(), first.c_str());
    EXPECT_EQ(readAll(file, 64), "first");
    // The open state counts before the path is looked at: a null path answers 0 on a closed File
    // but throws on an open one.
    EXPECT_THROW(file.open(nullptr, File::shareRead), AlreadyOpenedException);
}

TEST_F(FileTest, AClosedFileCanBeClosedAgainAndOpenedAnew) {
    std::string first = directory.write("first.txt", "first");
    std::string second = directory.write("second.txt", "second");
    File file;
    // Unlike the operations that need a handle, close must not throw when there is none.
    file.close(); // never opened
    ASSERT_EQ(file.open(first.c_str(), File::shareRead), 1);
    file.close();
    file.close();
    ASSERT_EQ(file.open(second.c_str(), File::shareRead), 1);
    EXPECT_STREQ(file.getName().getContents(), second.c_str());
    EXPECT_EQ(readAll(file, 64), "second");
}

TEST_F(FileTest, EveryOperationOnAClosedFileThrowsInvalidHandle) {
    std::string path = directory.write("some.txt", "some");
    // The lambdas give calls with different parameters one signature, so a single loop can check
    // them. A new operation that needs the handle belongs in this table.
    const std::vector<std::pair<const char*, std::function<void(File&)>>> operations = {
        {"getHandle", [](File& f) { f.getHandle(); }},
        {"getSize", [](File& f) { f.getSize(); }},
        {"getFileTime",
         [](File& f) {
             FileTime t;
             f.getFileTime(t);
         }},
        {"read",
         [](File& f) {
             char b[4];
             uint32_t n;
             f.read(b, sizeof b, &n);
         }},
        {"flush", [](File& f) { f.flush(); }},
        {"seek", [](File& f) { f.seek(0); }},
        {"readAt",
         [](File& f) {
             char b[4];
             uint32_t n;
             f.readAt(0, b, sizeof b, &n);
         }},
        {"getFinalPath",
         [](File& f) {
             String path;
             f.getFinalPath(path);
         }},
    };
    // A File never opened and one opened and closed again must behave alike.
    for (bool wasOpened : {false, true}) {
        for (const auto& [name, operation] : operations) {
            File file;
            if (wasOpened) {
                ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
                file.close();
            }
            try {
                operation(file);
                ADD_FAILURE() << name << " did not throw (opened before: " << wasOpened << ")";
            } catch (const InvalidHandleException& e) {
                // The text names getHandle whichever operation was called, and its line break is
                // part of the message.
                EXPECT_STREQ(e.getMessage(), "File::getHandle,1,InvalidFileHandle\n") << name;
                EXPECT_EQ(e.getCode(), 0) << name;
            }
        }
    }
}

TEST_F(FileTest, AFileOfMoreThanFourGibibytesReportsItsFullSize) {
    // The low 32 bits hold 4097, so a size that lost its high half would show up as 4097.
    const uint64_t size = (uint64_t{1} << 32) + 4097;
    std::string path = directory.write("huge.bin", "");
    // A sparse file has this length without its bytes being written out; not every file system
    // allows one.
    if (!makeSparseFile(path.c_str(), size)) {
        GTEST_SKIP() << "the file system refused a file of " << size << " bytes";
    }
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    EXPECT_EQ(file.getSize(), size);
}

TEST_F(FileTest, TheLastWriteTimeIsTheFileSystemsUtcTime) {
    std::string path = directory.write("dated.html", "old news");
    const int64_t unixSeconds = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
    ASSERT_TRUE(setLastWriteTime(path.c_str(), unixSeconds));
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    FileTime lastWrite;
    file.getFileTime(lastWrite);
    uint64_t ticks = (uint64_t{lastWrite.highDateTime} << 32) | lastWrite.lowDateTime;
    // (784111777 + 11644473600) * 10000000 = 124285853770000000: Unix seconds moved to 1601 and
    // counted in units of 100 ns.
    EXPECT_EQ(ticks, static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000u);
    EXPECT_STREQ(Date(lastWrite, 1).getText(), "Sun, 06 Nov 1994 08:49:37 GMT");
}
