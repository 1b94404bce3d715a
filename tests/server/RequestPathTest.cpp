/*
 * Checks two steps that turn a request path into one below the document root, without a server or
 * a disk. mapRequestPath rewrites the path in place, turning slashes into backslashes and adding
 * index.html where the path ends in a slash. isRefusedPath then judges the mapped text together
 * with the length of the full path. The table holds paths in their mapped form, so the two
 * functions are tested apart from each other.
 */
#include "server/RequestPath.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZARN;

namespace {

struct PathCase {
    const char* path; // as mapped: backslashes, or "/index.html"
    bool refused;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.path);
}

class Paths : public testing::TestWithParam<PathCase> {};

} // namespace

TEST_P(Paths, RefusedOrNot) {
    const PathCase& c = GetParam();
    // The longest table path has 14 characters, so the full length stays far below 260 and only
    // the text of the path decides.
    int fullLength = 10 + static_cast<int>(std::strlen(c.path)); // a root of ten characters
    EXPECT_EQ(isRefusedPath(c.path, fullLength), c.refused);
}

// A device name counts in a folder as well as in the last part, and ends at the first dot:
// \con.d\x is refused, \cond\x is not. The bytes B9, B2 and B3 are superscript digits in Latin-1,
// which Windows takes as port numbers too; after C2 they are the same digits in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    RequestPath, Paths,
    testing::Values(
        // Ordinary paths.
        PathCase{"/index.html", false}, PathCase{"\\a.txt", false},
        PathCase{"\\dir\\b.html", false}, PathCase{"\\.hidden", false},
        PathCase{"\\a..b.txt", false}, PathCase{"\\dir\\", false}, PathCase{"\\\\x", false},
        PathCase{"\\cond\\x", false}, PathCase{"\\con.d\\x", true}, PathCase{"\\COM10", false},
        PathCase{"\\LPT", false}, PathCase{"\\consul.txt", false}, PathCase{"\\com1a", false},
        PathCase{"\\caf\xe9.txt", false}, PathCase{"\\%2e%2e\\x", false},
        // Climbing out of the root.
        PathCase{"\\..\\secret.txt", true}, PathCase{"\\a\\..\\..\\x", true},
        PathCase{"\\..", true}, PathCase{"\\...\\x", true}, PathCase{"\\. .\\x", true},
        PathCase{"\\.. \\x", true}, PathCase{"/..\\x", true}, PathCase{"\\a\\..", true},
        // Windows strips trailing dots and blanks.
        PathCase{"\\a.txt.", true}, PathCase{"\\a.txt ", true}, PathCase{"\\dir.\\x", true},
        PathCase{"\\.", true}, PathCase{"\\.\\a.txt", true},
        // Drives, streams, control characters.
        PathCase{"\\C:\\x", true}, PathCase{"\\a.txt::$DATA", true}, PathCase{"\\a:b", true},
        PathCase{"\\a\tb", true}, PathCase{"\\a.txt\r\n", true}, PathCase{"\\a\x7f", true},
        PathCase{"\\a\x01", true},
        // Devices, in any case, with or without an extension.
        PathCase{"\\CON", true}, PathCase{"\\con", true}, PathCase{"\\Con.txt", true},
        PathCase{"\\dir\\nul", true}, PathCase{"\\NUL.tar.gz", true}, PathCase{"\\prn", true},
        PathCase{"\\aux.html", true}, PathCase{"\\COM0", true}, PathCase{"\\com9.log", true},
        PathCase{"\\LPT1", true}, PathCase{"\\lpt5.txt", true}, PathCase{"\\CON .txt", true},
        PathCase{"\\COM\xb9", true}, PathCase{"\\lpt\xb2.txt", true}, PathCase{"\\COM\xb3", true},
        PathCase{"\\COM\xc2\xb9", true}, PathCase{"\\LPT\xc2\xb3.x", true},
        // Not below the root at all.
        PathCase{"index.html", true}, PathCase{"x\\y", true}, PathCase{"", true}));

TEST(RequestPath, NullPathIsRefused) {
    EXPECT_TRUE(isRefusedPath(nullptr, 10));
}

// The limit rests on the length passed in, not on the six characters of the path.
TEST(RequestPath, FullPathsOf260CharactersAreRefused) {
    EXPECT_FALSE(isRefusedPath("\\a.txt", 259));
    EXPECT_TRUE(isRefusedPath("\\a.txt", 260));
}

// A lone slash keeps its forward slash, which is why /index.html is an accepted path above. Text
// without a leading slash comes back as it was, and refusing it is left to isRefusedPath.
TEST(RequestPath, Mapping) {
    struct Case {
        const char* path;
        const char* mapped;
    } cases[] = {{"/", "/index.html"},
                 {"/a/b.html", "\\a\\b.html"},
                 {"/dir/", "\\dir\\index.html"},
                 {"//", "\\\\index.html"},
                 {"/dir", "\\dir"},
                 {"x", "x"}};
    for (const Case& c : cases) {
        String path(c.path);
        mapRequestPath(path);
        EXPECT_EQ(path.equals(c.mapped), 1) << c.path << " -> " << path.getContents();
    }
    // A String without contents must stay so and not become index.html.
    String none;
    mapRequestPath(none);
    EXPECT_EQ(none.getContents(), nullptr);
}
