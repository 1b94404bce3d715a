/*
 * Checks what ImageInfo reads from executable files: the header fields and imported modules of a
 * fixture program, the subsystem of the running test itself, and the refusal of a file that is no
 * image or doesn't exist.
 */
#include "ImageInfo.h"

#include "DrivenProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

using namespace ZARN::test;

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

TEST(ImageInfoTest, AStaticGuiProgramNeedsOnlySystemModules) {
    ImageInfo image;
    ASSERT_TRUE(image.read(programFolder() + "driver_fixture.exe"));
    EXPECT_EQ(image.machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(image.magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(image.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    ASSERT_FALSE(image.importedModules.empty());
    std::vector<std::string> modules;
    for (const std::string& module : image.importedModules) {
        modules.push_back(lower(module));
    }
    // Module names are compared in lower case because their spelling in an import table may vary.
    EXPECT_NE(std::find(modules.begin(), modules.end(), "comctl32.dll"), modules.end());
    for (const std::string& module : modules) {
        // A search for part of the name also catches versioned files such as libstdc++-6.dll.
        EXPECT_EQ(module.find("libstdc++"), std::string::npos);
        EXPECT_EQ(module.find("libgcc"), std::string::npos);
        EXPECT_EQ(module.find("libwinpthread"), std::string::npos);
    }
}

TEST(ImageInfoTest, ATestProgramIsAConsoleProgram) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    ImageInfo image;
    ASSERT_TRUE(image.read(path));
    EXPECT_EQ(image.subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST(ImageInfoTest, OtherFilesAreNoImages) {
    const std::string path = programFolder() + "image-info-not-an-image.txt";
    // Starts with the two letters of a DOS header but is too short to hold one. The temporary
    // stream closes at the end of this statement, so the text is on disk before read opens the
    // file.
    std::ofstream(path) << "MZ but nothing more";
    ImageInfo image;
    EXPECT_FALSE(image.read(path));
    EXPECT_FALSE(image.read(programFolder() + "no-such-file.exe"));
    DeleteFileA(path.c_str());
}
