/*
 * Checks on real folders that Directory removes an empty one and answers 0 for a filled or a
 * missing one.
 */
#include "system/Directory.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ZARN;
using namespace ZARN::test;

TEST(Directory, RemovesOnlyAnEmptyDirectory) {
    std::string folder = makeTemporaryFolder();
    std::string empty = folder + "empty";
    std::string full = folder + "full";
    std::filesystem::create_directory(empty);
    std::filesystem::create_directory(full);
    std::ofstream(full + "/file.txt") << "x";

    Directory directory;
    EXPECT_NE(directory.removeDirectory(empty.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_EQ(directory.removeDirectory(full.c_str()), 0);
    // The refused folder must still stand: removal may not turn recursive.
    EXPECT_TRUE(std::filesystem::exists(full));
    EXPECT_EQ(directory.removeDirectory((folder + "missing").c_str()), 0);

    // Clears away the filled folder, which the refusal left behind.
    std::filesystem::remove_all(folder);
}
