/*
 * Checks on Windows how a file opened with shareRead gets along with other handles to it: a writer
 * keeps it from opening, while further readers are admitted. The other party is a plain
 * CreateFileA handle, so each test chooses its access and sharing itself.
 */
#include "system/File.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

HANDLE openWith(const std::string& path, DWORD access, DWORD share) {
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

// FILE_SHARE_READ admits no writer beside us: a page being written is not served half done.
TEST(FileWin32, ShareReadFailsWhileSomeoneHoldsTheFileForWriting) {
    TemporaryDirectory directory;
    std::string path = directory.write("busy.txt", "busy");
    // The writer itself shares reading and writing, so the refusal below can come only from the
    // sharing that our own open asks for.
    HANDLE writer = openWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    File file;
    EXPECT_EQ(file.open(path.c_str(), File::shareRead), 0);
    EXPECT_FALSE(file.openFailedForLackOfResources()); // a sharing violation is the file's state
    CloseHandle(writer);
    // The same object opens the file once the writer has gone, so the earlier failure leaves
    // nothing behind that hinders it.
    EXPECT_EQ(file.open(path.c_str(), File::shareRead), 1);
}

TEST(FileWin32, ShareReadLetsOtherReadersIn) {
    TemporaryDirectory directory;
    std::string path = directory.write("popular.txt", "popular");
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    HANDLE reader = openWith(path, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    File second;
    EXPECT_EQ(second.open(path.c_str(), File::shareRead), 1);
}
