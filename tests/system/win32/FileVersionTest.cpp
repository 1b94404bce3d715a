/*
 * Reads the version resources of small fixture modules and of the test program itself, and
 * compares what the getters and queryString answer. The cases run from a block with one
 * translation over two tables to a module with no resource and a file that does not exist. The
 * helper text keeps a string without a buffer apart from an empty one, and values gathers all
 * getters for comparison in one step.
 */
#include "system/FileVersion.h"

#include "ScratchStore.h"
#include "ZarnVersion.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The fixture modules lie beside this test program.
std::string fixture(const char* name) {
    return programFolder() + name;
}

// A null buffer gets a text of its own because a std::string must not be built from a null
// pointer, and because the tests tell "nothing was read" from "read and empty".
std::string text(const String& string) {
    return string.getContents() != nullptr ? string.getContents() : "<no buffer>";
}

// The twelve values in the order of the resource keys.
std::vector<std::string> values(const FileVersion& version) {
    return {text(version.getComments()),        text(version.getCompanyName()),
            text(version.getFileDescription()), text(version.getFileVersion()),
            text(version.getInternalName()),    text(version.getLegalCopyright()),
            text(version.getLegalTrademarks()), text(version.getOriginalFilename()),
            text(version.getProductName()),     text(version.getProductVersion()),
            text(version.getPrivateBuild()),    text(version.getSpecialBuild())};
}

} // namespace

TEST(FileVersion, TheProgramsOwnBlockReadsFromItsOneTranslation) {
    FileVersion version(fixture("version_japanese.dll").c_str());
    EXPECT_EQ(text(version.getFileName()), "version_japanese.dll");
    std::vector<std::string> expected = {"",
                                         ZARN_COMPANY_NAME,
                                         "ZarnWebServer Application",
                                         "1, 0, 0, 1",
                                         "ZarnWebServer",
                                         ZARN_LEGAL_COPYRIGHT, // stored as "LegalCopyright"
                                         "",
                                         "ZarnWebServer.exe",
                                         "ZarnWebServer Application",
                                         "1, 0, 0, 1",
                                         "",
                                         ""};
    EXPECT_EQ(values(version), expected);

    String value("unchanged");
    EXPECT_TRUE(version.queryString("InternalName", value));
    EXPECT_EQ(text(value), "ZarnWebServer");
    // The getter gives an empty text for this key, but the query reports failure and leaves the
    // caller's string alone, hence the "InternalName" text still in it.
    EXPECT_FALSE(version.queryString("Comments", value));
    EXPECT_EQ(text(value), "ZarnWebServer");
}

TEST(FileVersion, TranslationsAreAskedInTheOrderOfTheirList) {
    FileVersion version(fixture("version_two_tables.dll").c_str());
    // The first translation in the list wins where it has the key.
    EXPECT_EQ(text(version.getCompanyName()), "First table");
    EXPECT_EQ(text(version.getFileDescription()), "English description");
    // A key missing from the first table is looked for in the next one, so one module's answers
    // can come from different tables.
    EXPECT_EQ(text(version.getProductName()), "Only in the second table");
    // In neither table: the value is empty but has a buffer, unlike those of a module with no
    // version resource.
    EXPECT_EQ(text(version.getInternalName()), "");
}

TEST(FileVersion, EveryKeyGetsItsOwnValue) {
    FileVersion version(fixture("version_builds.dll").c_str());
    // All twelve texts differ, so two getters that were swapped or read the same key would show.
    std::vector<std::string> expected = {
        "comments", "company",   "description",   "3, 1, 4, 1",
        "internal", "copyright", "trademarks",    "version_builds.dll",
        "product",  "3.1",       "built by hand", "special for tests"};
    EXPECT_EQ(values(version), expected);
}

TEST(FileVersion, AModuleWithoutAVersionResourceHasItsNameAndEmptyValues) {
    FileVersion version(fixture("version_none.dll").c_str());
    EXPECT_EQ(text(version.getFileName()), "version_none.dll");
    // Nothing was read, so none of the twelve strings has a buffer. The file name is still known,
    // as it comes from the path.
    EXPECT_EQ(values(version), std::vector<std::string>(12, "<no buffer>"));
    String value("unchanged");
    EXPECT_FALSE(version.queryString("CompanyName", value));
}

TEST(FileVersion, AMissingFileIsNoError) {
    FileVersion version(fixture("no_such_module.dll").c_str());
    // The name is taken from the path even though there is no such file to load.
    EXPECT_EQ(text(version.getFileName()), "no_such_module.dll");
    EXPECT_EQ(text(version.getCompanyName()), "<no buffer>");
}

TEST(FileVersion, APathWithoutABackslashIsTheFileName) {
    // Found through the program's folder, which the module search includes.
    FileVersion version("version_builds.dll");
    // There is no folder part to cut off, so the whole path has to come back as the name.
    EXPECT_EQ(text(version.getFileName()), "version_builds.dll");
    EXPECT_EQ(text(version.getSpecialBuild()), "special for tests");
}

TEST(FileVersion, NoPathReadsTheRunningProgram) {
    FileVersion version;
    // Depends on the name the test program is built under; renaming the program means changing
    // this text.
    EXPECT_EQ(text(version.getFileName()), "system_tests.exe");
}
