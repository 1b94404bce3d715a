// The pieces of a listing page: what its texts and links turn names into, and its order.
#include "server/FolderListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZARN;

TEST(FolderListing, EscapeHtmlReplacesTheFiveSpecialCharactersAndMarksDirectionControls) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"", ""},
        {"plain name.txt", "plain name.txt"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a&b\"c", "a&amp;b&quot;c"},
        {"&amp;", "&amp;amp;"}, // an escape in a name is text, escaped again
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // Characters that would reorder the name around them are shown by their code point.
        {"rtl\xE2\x80\xAEtxt.exe", "rtl[U+202E]txt.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "[U+202A][U+202B][U+202C][U+202D]"},
        {"\xE2\x81\xA6"
         "a\xE2\x81\xA7"
         "b\xE2\x81\xA8"
         "c\xE2\x81\xA9",
         "[U+2066]a[U+2067]b[U+2068]c[U+2069]"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C&", "[U+200E][U+200F][U+061C]&amp;"},
        {"\xE2\x80\x99\xE2\x80\xAF\xE2\x80", "\xE2\x80\x99\xE2\x80\xAF\xE2\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeHtml(c.text.data(), c.text.size()), c.escaped) << c.text;
    }
}

TEST(FolderListing, EncodeForUrlKeepsUnreservedCharactersAndSlashes) {
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~/", "AZaz09-._~/"},
        {"a b#c?d%e&f", "a%20b%23c%3Fd%25e%26f"},
        {"+;=:@!$'()*,", "%2B%3B%3D%3A%40%21%24%27%28%29%2A%2C"},
        {"<\">\\", "%3C%22%3E%5C"},
        {"\xE6\x97\xA5.txt", "%E6%97%A5.txt"},
        {std::string("\x01\x7F\xFF", 3), "%01%7F%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeForUrl(c.text.data(), c.text.size()), c.encoded) << c.text;
    }
}

namespace {

FolderEntry entry(const char* name, bool folder, uint64_t size = 0, uint32_t time = 0) {
    FolderEntry e;
    e.name = name;
    e.folder = folder;
    e.size = size;
    e.lastWrite.lowDateTime = time;
    return e;
}

std::vector<std::string> namesOf(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) {
        names.push_back(e.name);
    }
    return names;
}

} // namespace

TEST(FolderListing, FoldersComeFirstThenFilesEachByNameAsPeopleSortThem) {
    std::vector<FolderEntry> entries = {
        entry("b.txt", false),     entry("zdir", true),    entry("\xC3\xA9.txt", false),
        entry("B.txt", false),     entry("Adir", true),    entry("a.txt", false),
        entry("a.txt.bak", false), entry("_x", false),     entry("file10", false),
        entry("file2", false),     entry("File1", false),  entry("dir10", true),
        entry("dir9", true),       entry("file02", false),
    };
    sortForListing(entries);
    EXPECT_EQ(namesOf(entries),
              (std::vector<std::string>{"Adir", "dir9", "dir10", "zdir", "_x", "a.txt", "a.txt.bak",
                                        "B.txt", "b.txt", "File1", "file02", "file2", "file10",
                                        "\xC3\xA9.txt"}));
}

// Case and leading zeros count only between names that are otherwise equal, and then by bytes:
// the order is total, and only a name itself compares equal to it.
TEST(FolderListing, CompareNamesByLettersWithoutCaseAndNumbersByValue) {
    const struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"file2", "file10", -1},
        {"file10", "file2", 1},
        {"file2.txt", "file2.txt", 0},
        {"", "", 0},
        {"", "a", -1},
        {"a", "B", -1},
        {"B", "a", 1},
        {"B", "b", -1},  // equal without case: by bytes, upper case first
        {"ab", "AB", 1}, // the same
        {"Abc", "abd", -1},
        {"x9", "x10", -1},
        {"x09", "x9", -1}, // equal by value: by bytes
        {"x9", "x09", 1},
        {"x007b", "x7a", 1},  // the value ties, the rest decides
        {"x0", "x00", -1},    // zero is zero: by bytes, the shorter first
        {"v1.10", "v1.9", 1}, // each run on its own
        {"a1b2", "a1b10", -1},
        {"2", "a", -1}, // digits before letters, as in ASCII
        {"a", "_", 1},  // '_' (0x5F) before the letters (folded to 0x61 on)
        {"Z", "_", 1},  // 'Z' folds to 'z', after '_'
        {"123456789012345678901234567890", "123456789012345678901234567891", -1}, // beyond 64 bits
        {"99999999999999999999", "100000000000000000000", -1},
        {"\xC3\xA9", "z", 1},         // beyond ASCII: by bytes
        {"\xC3\x89", "\xC3\xA9", -1}, // no case folding beyond ASCII
        {"a 1", "a1", -1},
    };
    for (const auto& c : cases) {
        int got = compareNames(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << "'" << c.a << "' against '" << c.b << "'";
        int back = compareNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "'" << c.b << "' against '" << c.a << "'";
    }
}

TEST(FolderListing, SortsBySizeOrDateEitherWayFoldersStayingFirst) {
    const std::vector<FolderEntry> entries = {
        entry("b", false, 10, 3), entry("a", false, 10, 1), entry("c", false, 5, 2),
        entry("d2", true, 0, 1),  entry("d10", true, 0, 2), entry("e", false, 20, 2),
    };
    const struct {
        const char* name;
        ListingOrder order;
        std::vector<std::string> names;
    } cases[] = {
        {"name up", {ListingKey::name, false}, {"d2", "d10", "a", "b", "c", "e"}},
        {"name down", {ListingKey::name, true}, {"d10", "d2", "e", "c", "b", "a"}},
        {"size up", {ListingKey::size, false}, {"d2", "d10", "c", "a", "b", "e"}},
        {"size down", {ListingKey::size, true}, {"d10", "d2", "e", "b", "a", "c"}},
        {"date up", {ListingKey::date, false}, {"d2", "d10", "a", "c", "e", "b"}},
        {"date down", {ListingKey::date, true}, {"d10", "d2", "b", "e", "c", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<FolderEntry> sorted = entries;
        sortForListing(sorted, c.order);
        EXPECT_EQ(namesOf(sorted), c.names) << c.name;
    }
}

TEST(FolderListing, TheQueryAsksForAnOrderAndAnythingElseIsNameUpwards) {
    const struct {
        std::string query;
        ListingKey key;
        bool descending;
        std::string link; // listingQuery of what was read
    } cases[] = {
        {"", ListingKey::name, false, ""},
        {"?", ListingKey::name, false, ""},
        {"?sort=size&order=desc", ListingKey::size, true, "?sort=size&order=desc"},
        {"sort=size&order=desc", ListingKey::size, true, "?sort=size&order=desc"},
        {"?order=desc&sort=date", ListingKey::date, true, "?sort=date&order=desc"},
        {"?sort=date", ListingKey::date, false, "?sort=date&order=asc"},
        {"?order=desc", ListingKey::name, true, "?sort=name&order=desc"},
        {"?sort=name&order=asc", ListingKey::name, false, ""},
        {"?sort=size&sort=date", ListingKey::date, false, "?sort=date&order=asc"},
        {"?x=1&sort=size&y", ListingKey::size, false, "?sort=size&order=asc"},
        {"?zip", ListingKey::name, false, ""},
        {"?sort=bogus&order=desc", ListingKey::name, true, "?sort=name&order=desc"},
        {"?sort=size&order=up", ListingKey::size, false, "?sort=size&order=asc"},
        {"?sort=SIZE&order=DESC", ListingKey::name, false, ""},
        {"?sort=size%26order=desc", ListingKey::name, false, ""},
        {"?sort=%73ize", ListingKey::name, false, ""},
        {"?sort=size;order=desc", ListingKey::name, false, ""},
        {"?sort=sizes", ListingKey::name, false, ""},
        {"?sort=", ListingKey::name, false, ""},
        {"?&&sort=size&&", ListingKey::size, false, "?sort=size&order=asc"},
        {"??sort=size", ListingKey::name, false, ""},
    };
    for (const auto& c : cases) {
        ListingOrder order = readListingOrder(c.query.data(), c.query.size());
        EXPECT_EQ(order.key, c.key) << c.query;
        EXPECT_EQ(order.descending, c.descending) << c.query;
        EXPECT_EQ(listingQuery(order), c.link) << c.query;
    }
}

TEST(FolderListing, SizesInUnitsOfAThousandWithOneDecimal) {
    const struct {
        uint64_t bytes;
        std::string shown;
    } cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {999, "999 B"},
        {1000, "1.0 kB"},
        {1049, "1.0 kB"},
        {1050, "1.1 kB"},
        {12345, "12.3 kB"},
        {999949, "999.9 kB"},
        {999950, "1.0 MB"}, // rounds up into the next unit
        {12345678, "12.3 MB"},
        {1000000000, "1.0 GB"},
        {5368709120, "5.4 GB"},
        {999950000000000, "1.0 PB"},
        {1000000000000000000, "1.0 EB"},
        {18446744073709551615u, "18.4 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readableSize(c.bytes), c.shown) << c.bytes;
    }
}

namespace {

// The page of a folder of count files with long names, formed in pieces of pieceSize.
struct Pieces {
    std::vector<std::string> pieces;
    std::string page;
};

Pieces piecesOf(const std::vector<FolderEntry>& entries, std::size_t pieceSize) {
    Pieces result;
    ListingPage page("/big/", true, entries, 0, ListingOrder{});
    EXPECT_TRUE(page.write(
        [&result](const std::string& piece) {
            result.pieces.push_back(piece);
            result.page += piece;
            return true;
        },
        pieceSize));
    return result;
}

} // namespace

// The page goes out in pieces of about the size asked for, which together are the whole page
// and as long as length says; a refused piece ends the forming.
TEST(FolderListing, ThePageIsFormedPieceByPiece) {
    std::vector<FolderEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        entries.push_back(entry(("entry number " + std::to_string(i) + ".txt").c_str(), false,
                                static_cast<uint64_t>(i) * 1000, 0));
    }
    sortForListing(entries);
    const std::string whole = formatListing("/big/", true, entries, 0);
    EXPECT_EQ(ListingPage("/big/", true, entries, 0, ListingOrder{}).length(), whole.size());
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{4096}, std::size_t{65536}}) {
        Pieces formed = piecesOf(entries, pieceSize);
        EXPECT_EQ(formed.page, whole) << pieceSize;
        EXPECT_GE(formed.pieces.size(), whole.size() / (pieceSize + 4096)) << pieceSize;
        for (std::size_t i = 0; i < formed.pieces.size(); ++i) {
            EXPECT_FALSE(formed.pieces[i].empty()) << pieceSize << " piece " << i;
            if (i + 1 < formed.pieces.size()) {
                // A piece ends after the row that took it to the size asked for.
                EXPECT_LT(formed.pieces[i].size(), pieceSize + 4096) << pieceSize << " " << i;
                EXPECT_GE(formed.pieces[i].size(), pieceSize) << pieceSize << " " << i;
            }
        }
    }
    int taken = 0;
    EXPECT_FALSE(ListingPage("/big/", true, entries, 0, ListingOrder{})
                     .write([&taken](const std::string&) { return ++taken < 3; }, 4096));
    EXPECT_EQ(taken, 3);
}
