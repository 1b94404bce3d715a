/*
 * Splits paths with Folder and compares the directory, file name and base name with the expected
 * texts. A table of ASCII paths goes through nativePath, and so do the expected parts, so that
 * both sides carry this platform's separator. Further tests cover the other slash, a path beyond
 * the length limit, a null path, the narrow form of the base name and the path of the running
 * program.
 */
#include "system/Folder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

using WideText = std::basic_string<WideChar>;

// ASCII text as UTF-16, with every backslash turned into this platform's separator so that
// one table of paths serves both platforms.
WideText nativePath(const std::string& ascii) {
    WideText wide;
    for (char c : ascii) {
        // One char gives one WideChar, so lengths counted in the ASCII text, such as the 255 + 1 +
        // 8 below, hold for the wide text too.
        wide += c == '\\' ? pathSeparator : static_cast<WideChar>(c);
    }
    return wide;
}

struct SplitCase {
    const char* path;
    const char* directory;
    const char* fileName;
    const char* baseName;
};

// gtest would print a failing case as raw bytes without this; the quotes of PrintToString also
// make the empty path visible.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
    return out << testing::PrintToString(std::string(c.path));
}

class FolderSplit : public testing::TestWithParam<SplitCase> {};

} // namespace

// Only a full stop in the file name counts: "C:\dir.old\tool" keeps the base name "tool". In
// ".hidden" the last full stop is the first character, so the base name is empty.
TEST_P(FolderSplit, SplitsAtTheLastSeparatorAndTheLastFullStop) {
    const SplitCase& c = GetParam();
    Folder folder(nativePath(c.path).c_str());
    EXPECT_EQ(WideText(folder.getDirectory()), nativePath(c.directory));
    EXPECT_EQ(WideText(folder.getFileName()), nativePath(c.fileName));
    EXPECT_EQ(WideText(folder.getBaseName()), nativePath(c.baseName));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderSplit,
    testing::Values(SplitCase{"C:\\Program Files\\Srv\\ZarnWebServer.exe", "C:\\Program Files\\Srv",
                              "ZarnWebServer.exe", "ZarnWebServer"},
                    SplitCase{"C:\\dir.old\\tool", "C:\\dir.old", "tool", "tool"},
                    SplitCase{"archive.tar.gz", "", "archive.tar.gz", "archive.tar"},
                    SplitCase{".hidden", "", ".hidden", ""}, SplitCase{"C:\\", "C:", "", ""},
                    SplitCase{"\\top.txt", "", "top.txt", "top"}, SplitCase{"", "", "", ""}));

TEST(Folder, TheOtherSlashIsAnOrdinaryCharacter) {
    WideChar other = pathSeparator == WideChar('\\') ? WideChar('/') : WideChar('\\');
    WideText path =
        nativePath("C:\\srv") + pathSeparator + WideChar('x') + other + nativePath("y.txt");
    Folder folder(path.c_str());
    EXPECT_EQ(WideText(folder.getDirectory()), nativePath("C:\\srv"));
    EXPECT_EQ(WideText(folder.getFileName()), WideChar('x') + (other + nativePath("y.txt")));
    EXPECT_EQ(WideText(folder.getBaseName()), WideChar('x') + (other + nativePath("y")));
}

TEST(Folder, APathLongerThanMaxPathIsCutBeforeItIsSplit) {
    // 255 + 1 + 8 characters: the cut at 259 leaves "nam" of "name.txt".
    WideText path = nativePath(std::string(255, 'a') + "\\name.txt");
    Folder folder(path.c_str());
    EXPECT_EQ(WideText(folder.getDirectory()), nativePath(std::string(255, 'a')));
    EXPECT_EQ(WideText(folder.getFileName()), nativePath("nam"));
    // The cut removed the full stop, so the base name is the whole remaining file name.
    EXPECT_EQ(WideText(folder.getBaseName()), nativePath("nam"));
}

TEST(Folder, NullPathSplitsLikeTheEmptyOne) {
    Folder folder(nullptr);
    EXPECT_EQ(folder.getFileName()[0], 0);
    String name;
    folder.getBaseName(name);
    EXPECT_EQ(name.equals(""), 1);
}

TEST(Folder, BaseNameInTheAnsiCodePage) {
    Folder folder(nativePath("C:\\Srv\\ZarnWebServer.exe").c_str());
    // The old text shows that getBaseName replaces what the string held and does not append to it.
    String name("stale");
    folder.getBaseName(name);
    EXPECT_STREQ(name.getContents(), "ZarnWebServer");
}

TEST(Folder, TheRunningProgramHasAModulePath) {
    WideChar path[Folder::maxPath];
    ASSERT_TRUE(Folder::getModuleFileName(path, Folder::maxPath));
    String name;
    Folder(path).getBaseName(name);
    // Holds only while the test program's file is named system_tests, apart from an extension.
    EXPECT_STREQ(name.getContents(), "system_tests");
}
