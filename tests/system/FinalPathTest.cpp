/*
 * Checks where an open file or folder really lies once symbolic links are followed, and whether
 * that place is within a given root. The link tests work on a prepared tree whose path comes from
 * the environment; they open names in it, ask the handle for its final path and compare that with
 * the expected location. Other tests use temporary folders for long paths, or plain strings for
 * the comparison alone. The root must be resolved the same way as the file, since the two are
 * compared as text.
 */
#include "system/FinalPath.h"
#include "system/File.h"
#include "system/FolderEntries.h"

#include "TemporaryDirectory.h"
#include "TestFiles.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Slashes turned into this platform's separator.
std::string native(const std::string& path) {
    std::string result = path;
    for (char& c : result) {
        if (c == '/') {
            c = static_cast<char>(pathSeparator);
        }
    }
    return result;
}

// The tree with symbolic links that make-link-tree.sh made for this run, as this build opens
// it (on Windows through drive Z:).
class LinkTree : public testing::Test {
protected:
    // A failed assertion here keeps GoogleTest from running the test body, so the tests can rely
    // on both members being set.
    void SetUp() override {
        const char* path = std::getenv("ZARN_LINK_TREE");
        ASSERT_NE(path, nullptr) << "ZARN_LINK_TREE is not set: run the tests through ctest";
        tree = path;
        // The tree may itself be reached through a link or another spelling, so expected locations
        // are built from the resolved form, not from the variable's text.
        ASSERT_TRUE(resolveFolder(tree.c_str(), resolvedTree)) << tree;
    }

    // Leaves relative as it is, backslashes included, so that cases can test how such names are
    // opened.
    std::string at(const char* relative) const { return tree + "/" + relative; }
    // Where relative lies in the tree as final paths name it.
    std::string finalAt(const char* relative) const {
        return std::string(resolvedTree.getContents()) + native(std::string("/") + relative);
    }

    std::string tree;
    String resolvedTree;
};

// One file opened by name: request may lead through links, while location is what the final path
// must say. All three paths are relative to the tree.
struct LinkCase {
    const char* root;     // the folder files must lie below
    const char* request;  // the name the file is opened by
    const char* location; // where the file really is
    bool inside;
    bool needsCaseFreeNames = false; // names that only match where case is ignored
};

// GoogleTest prints a parameter through this operator when a case fails.
std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
    return out << c.request << " below " << c.root;
}

// LinkTree already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FinalPathOfLinks : public LinkTree, public testing::WithParamInterface<LinkCase> {};

} // namespace

TEST_P(FinalPathOfLinks, TheOpenFileIsJudgedWhereItReallyIs) {
    const LinkCase& c = GetParam();
    if (c.needsCaseFreeNames && !pathsIgnoreCase) {
        GTEST_SKIP() << "names differing in case are different files here";
    }
    String root;
    // The root goes through its links too. For root-link it becomes the path of root, without
    // which root-link/page.html, whose final path lies in root, would count as outside.
    ASSERT_TRUE(resolveFolder(at(c.root).c_str(), root));
    File file;
    ASSERT_EQ(file.open(at(c.request).c_str(), File::shareRead), 1);
    String finalPath("unchanged");
    ASSERT_TRUE(file.getFinalPath(finalPath));
    // The final path has the spelling on disk: Root/SUB/Deep.HTML must come back as
    // root/sub/deep.html where case is ignored.
    EXPECT_EQ(std::string(finalPath.getContents()), finalAt(c.location));
    // The opened name decides nothing: root/link-outside.html begins with the root, yet its final
    // path ends in outside/secret.html and must be judged outside.
    EXPECT_EQ(isBelowFolder(finalPath.getContents(), root.getContents()), c.inside)
        << finalPath.getContents() << " against " << root.getContents();
}

// The root2 cases catch a bare prefix comparison, as "root2/page.html" begins with "root". The
// root-link cases reach the same files through a linked root, and the one with backslashes must
// open like its twin with slashes.
INSTANTIATE_TEST_SUITE_P(
    Tree, FinalPathOfLinks,
    testing::Values(
        LinkCase{"root", "root/page.html", "root/page.html", true},
        LinkCase{"root", "root/sub/deep.html", "root/sub/deep.html", true},
        LinkCase{"root", "root\\sub\\deep.html", "root/sub/deep.html", true},
        LinkCase{"root", "root/link-to-page.html", "root/page.html", true},
        LinkCase{"root", "root/link-to-sub/deep.html", "root/sub/deep.html", true},
        LinkCase{"root", "root/link-outside.html", "outside/secret.html", false},
        LinkCase{"root", "root/absolute-link-outside.html", "outside/secret.html", false},
        LinkCase{"root", "root/link-outside-folder/hidden.html", "outside/folder/hidden.html",
                 false},
        LinkCase{"root", "root/link-to-sibling.html", "root2/page.html", false},
        LinkCase{"root", "root2/page.html", "root2/page.html", false},
        LinkCase{"root-link", "root-link/page.html", "root/page.html", true},
        LinkCase{"root-link", "root/sub/deep.html", "root/sub/deep.html", true},
        LinkCase{"root-link", "root-link/link-outside.html", "outside/secret.html", false},
        LinkCase{"root", "root-link/link-to-sub/deep.html", "root/sub/deep.html", true},
        LinkCase{"ROOT", "Root/SUB/Deep.HTML", "root/sub/deep.html", true, true}));

// Asked of the handle, for files and for folders alike: a folder counts as in the root when it
// is the root itself only where orRoot says so.
TEST_F(LinkTree, LiesInFolderJudgesWhatTheHandleHolds) {
    struct Case {
        const char* path;
        bool folder;
        bool orRoot;
        const char* location; // below the tree; null: not in the root
        const char* root = "root";
    };
    // The cased rows hold on every platform, with no branch on pathsIgnoreCase: cased and CASED
    // are two folders here, and what lies in one is not in the other, even with orRoot set.
    const Case cases[] = {
        {"root/page.html", false, false, "root/page.html"},
        {"root/link-to-page.html", false, false, "root/page.html"},
        {"root/link-to-sub/deep.html", false, false, "root/sub/deep.html"},
        {"root/link-outside.html", false, false, nullptr},
        {"root/link-to-sibling.html", false, false, nullptr},
        {"cased/link-to-case-variant.txt", false, false, nullptr, "cased"},
        {"CASED/s.txt", false, true, nullptr, "cased"},
        {"CASED", true, true, nullptr, "cased"},
        {"root", true, true, "root"},
        {"root", true, false, nullptr},
        {"root/sub", true, false, "root/sub"},
        {"root/link-to-sub", true, false, "root/sub"},
        {"root/link-outside-folder", true, true, nullptr},
        {"root2", true, true, nullptr},
    };
    for (const Case& c : cases) {
        String root;
        ASSERT_TRUE(resolveFolder(at(c.root).c_str(), root)) << c.root;
        File file;
        NativeFile handle = closedFile;
        if (c.folder) {
            const std::string path = at(c.path);
            handle = openFolder(path.c_str(), path.size());
        } else if (file.open(at(c.path).c_str(), File::shareRead) == 1) {
            // This handle still belongs to file, which is declared inside the loop and so lives
            // until the case has been checked.
            handle = file.getHandle();
        }
        ASSERT_NE(handle, closedFile) << c.path;
        String where("unchanged");
        // The out parameter is written only on a yes; after a no it must still read "unchanged".
        EXPECT_EQ(liesInFolder(handle, root.getContents(), c.orRoot, where), c.location != nullptr)
            << c.path;
        EXPECT_EQ(std::string(where.getContents()),
                  c.location != nullptr ? finalAt(c.location) : "unchanged")
            << c.path;
        // Only a handle from openFolder is closed here; the other one is left to its File.
        if (c.folder) {
            closeFolder(handle);
        }
    }
}

// A link to a folder resolves to its target, but a link to a file is refused like the file itself.
// A refusal must leave the out parameter alone.
TEST_F(LinkTree, ResolveFolderAnswersOnlyForFolders) {
    struct Case {
        const char* path;
        const char* resolved; // null: not a folder
    };
    const Case cases[] = {
        {"root", "root"},
        {"root-link", "root"},
        {"root/link-to-sub", "root/sub"},
        {"root\\sub", "root/sub"},
        {"root/link-outside-folder", "outside/folder"},
        {"root/page.html", nullptr},
        {"root/link-to-page.html", nullptr},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        String resolved("unchanged");
        bool answer = resolveFolder(at(c.path).c_str(), resolved);
        ASSERT_EQ(answer, c.resolved != nullptr) << c.path;
        EXPECT_EQ(std::string(resolved.getContents()),
                  c.resolved != nullptr ? finalAt(c.resolved) : "unchanged")
            << c.path;
    }
    String resolved("unchanged");
    EXPECT_FALSE(resolveFolder(nullptr, resolved));
    EXPECT_FALSE(resolveFolder("", resolved));
    EXPECT_STREQ(resolved.getContents(), "unchanged");
}

// Under Wine the tree's path without its drive ("/..." as on Linux) names it too, and the final
// path has the drive: two characters more than the 259 of the name.
TEST_F(LinkTree, AFileNamedBy259CharactersHasItsFinalPathEvenWhenThatIsLonger) {
    // Dropping the drive keeps the opened name at 259 characters while the final path, which has
    // the drive, grows to 261.
    const std::string plain = tree.starts_with("Z:") ? tree.substr(2) : tree;
    const std::string folder = plain + "/" + std::string(100, 'd');
    std::filesystem::create_directory(folder);
    // Fills the path up to 259. With 40 characters in plain, folder has 141 and the file name gets
    // 259 - 141 - 1 = 117.
    const std::string path = folder + "/" + std::string(259 - folder.size() - 1, 'f');
    ASSERT_EQ(path.size(), 259u);
    std::ofstream(path) << "x";
    {
        // The inner block closes the file before its folder is removed; Windows may refuse to
        // delete a file that is still open.
        File file;
        ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
        String finalPath;
        ASSERT_TRUE(file.getFinalPath(finalPath));
        EXPECT_EQ(
            std::string(finalPath.getContents()),
            finalAt(
                (std::string(100, 'd') + "/" + std::string(259 - folder.size() - 1, 'f')).c_str()));
    }
    std::filesystem::remove_all(folder);
}

// The temporary folder lies elsewhere than the tree (on Windows on drive C:, in Wine's prefix).
TEST(FinalPath, AFileInATemporaryFolderIsBelowIt) {
    TemporaryDirectory directory;
    std::string path = directory.write("plain.txt", "plain");
    String folder;
    // The expected path starts from the resolved folder, since the temporary directory may itself
    // lie behind a link.
    ASSERT_TRUE(resolveFolder(directory.getPath().string().c_str(), folder));
    File file;
    ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
    String finalPath;
    ASSERT_TRUE(file.getFinalPath(finalPath));
    EXPECT_EQ(std::string(finalPath.getContents()),
              std::string(folder.getContents()) + native("/plain.txt"));
    EXPECT_TRUE(isBelowFolder(finalPath.getContents(), folder.getContents()));
}

// Paths up to the server's limit of 259 characters, whose "\\?\" form on Windows passes 260.
TEST(FinalPath, FilesWithPathsUpTo259CharactersHaveTheirFinalPath) {
    TemporaryDirectory directory;
    String folder;
    ASSERT_TRUE(resolveFolder(directory.getPath().string().c_str(), folder));
    // A folder of its own between, so that each name stays below the 255 a name may have.
    const std::string base = std::string(folder.getContents()) + native("/") + std::string(60, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(base));
    // The "\\?\" prefix adds four characters: 256 becomes 260 and 257 becomes 261, so these
    // lengths lie on both sides of that limit.
    for (std::size_t length = 250; length <= 259; ++length) {
        SCOPED_TRACE(length);
        // Leaves at least one character for the name; otherwise the unsigned subtraction below
        // would wrap round to a huge count.
        ASSERT_LT(base.size() + 1, length) << "the temporary folder's path is too long here";
        const std::string path = base + native("/") + std::string(length - base.size() - 1, 'f');
        ASSERT_EQ(path.size(), length);
        std::ofstream(path) << "x";
        File file;
        ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
        String finalPath;
        ASSERT_TRUE(file.getFinalPath(finalPath));
        // base was built from the resolved folder and holds no links, so the final path must equal
        // the opened one exactly.
        EXPECT_EQ(std::string(finalPath.getContents()), path);
    }
}

TEST(FinalPath, IsBelowFolderWantsTheWholeFolderNameThenASeparator) {
    struct Case {
        const char* path;
        const char* folder;
        bool below;
        bool belowWhereCaseIsIgnored;
    };
    // After the folder there must come a separator and then at least one character:
    // "/srv/root2/a.html" fails on the 2, and "/srv/root/" has nothing behind the slash. A folder
    // may bring its own trailing separator, but an empty one contains nothing.
    const Case cases[] = {
        {"/srv/root/a.html", "/srv/root", true, true},
        {"/srv/root/sub/a.html", "/srv/root", true, true},
        {"/srv/root2/a.html", "/srv/root", false, false},
        {"/srv/root", "/srv/root", false, false},
        {"/srv/root/", "/srv/root", false, false},
        {"/srv/roo", "/srv/root", false, false},
        {"/srv/ROOT/a.html", "/srv/root", false, true},
        {"/Srv/root/a.html", "/srv/Root", false, true},
        {"/srv/root/a.html", "/srv/root/", true, true},
        {"/a.html", "/", true, true},
        {"/", "/", false, false},
        {"C:/a.html", "c:/", false, true},
        {"/srv/r\xC4t/a.html", "/srv/r\xE4t", false, false}, // ASCII letters only
        {"", "/srv", false, false},
        {"/srv/a.html", "", false, false},
    };
    for (const Case& c : cases) {
        // native gives both sides this platform's separator first, so only the comparison itself
        // is tested.
        EXPECT_EQ(isBelowFolder(native(c.path).c_str(), native(c.folder).c_str()),
                  pathsIgnoreCase ? c.belowWhereCaseIsIgnored : c.below)
            << c.path << " below " << c.folder;
    }
    // The other slash is part of a name, not a separator.
    const char other = pathSeparator == '/' ? '\\' : '/';
    EXPECT_FALSE(isBelowFolder((native("/srv/root") + other + "a.html").c_str(),
                               native("/srv/root").c_str()));
    EXPECT_FALSE(isBelowFolder(nullptr, native("/srv").c_str()));
    EXPECT_FALSE(isBelowFolder(native("/srv/a").c_str(), nullptr));
}
