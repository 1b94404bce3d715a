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

TEST(FolderListing, FoldersComeFirstThenFilesEachInByteOrder) {
    auto entry = [](const char* name, bool folder) {
        FolderEntry e;
        e.name = name;
        e.folder = folder;
        return e;
    };
    std::vector<FolderEntry> entries = {
        entry("b.txt", false),     entry("zdir", true), entry("\xC3\xA9.txt", false),
        entry("B.txt", false),     entry("Adir", true), entry("a.txt", false),
        entry("a.txt.bak", false), entry("_x", false),
    };
    sortForListing(entries);
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) {
        names.push_back(e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Adir", "zdir", "B.txt", "_x", "a.txt", "a.txt.bak",
                                               "b.txt", "\xC3\xA9.txt"}));
}
