// Folders over the wire: the redirect that adds the slash, index pages, listings on and off,
// and what hostile targets get. Every case pins the bytes sent and the log.
#include "ServerFixture.h"

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The fixed time that SetUp gives the files and the two listed folders, as the rows and
// Last-Modified spell it. The strings from here on are built in the order of their definitions, so
// a constant must stand above those made from it.
const std::string when = "Sun, 06 Nov 1994 08:49:37 GMT";
// The log shows a backslash for each separator of the target, doubled ones included: "//evil.com"
// is logged with two.
const std::string sep = std::string(1, '\\'); // the mapped paths' separator
const std::string notFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found";
// The answer to HEAD: the length still says 21, the size of the text that GET would get, but no
// text follows.
const std::string notFoundHead = "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\n";
// Two characters of three bytes each. The pages show these bytes raw, while the links carry them
// percent-encoded.
const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt"; // 日本.txt

// shownLocation comes already escaped for HTML and serves both as the link and as its text.
std::string movedBody(const std::string& shownLocation) {
    return "<html><body><a href=\"" + shownLocation + "\">" + shownLocation + "</a></body></html>";
}

// The header carries the location as it is, the body its HTML-escaped form: "&b=<x>" in one is
// "&amp;b=&lt;x&gt;" in the other. The length counts the escaped body and stays when body is
// false, as HEAD needs it. For "/plain/" it is 41 bytes of markup and twice 7, so 55.
std::string moved(const std::string& location, const std::string& shownLocation, bool body) {
    std::string text = movedBody(shownLocation);
    return "HTTP/1.0 301 Moved Permanently\r\nLocation: " + location +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\n\r\n" + (body ? text : "");
}

// A listing's head; its Content-Length as shownListing leaves it.
const std::string listingHead =
    "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
    "Content-Type: text/html; charset=utf-8\r\nContent-Length: <length>\r\n\r\n";

// An answer with its Date replaced (withoutDate), and, for a listing, the length of its page
// checked against the page sent and replaced by "<length>", and the text of its style and
// script left out: the table shows what a listing says, the browser test how it looks.
std::string shownListing(const std::string& response) {
    std::string shown = withoutDate(response);
    const std::string lengthField =
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    std::size_t field = shown.find(lengthField);
    std::size_t headEnd = shown.find("\r\n\r\n");
    // Redirects, 404 answers and index pages lack this field and come back with just their date
    // replaced, so they are compared in full. A match behind the head's end would be page text,
    // not a header.
    if (field == std::string::npos || headEnd == std::string::npos || field > headEnd) {
        return shown;
    }
    std::size_t number = field + lengthField.size();
    std::size_t numberEnd = shown.find("\r\n", number);
    std::string body = shown.substr(headEnd + 4);
    // An answer to HEAD has no body to measure, so its length is replaced unchecked here; the long
    // listing's test compares it with the one GET sends.
    if (!body.empty()) {
        // The check must come before the replacements below, which overwrite the number and
        // shorten the page.
        EXPECT_EQ(shown.substr(number, numberEnd - number), std::to_string(body.size()));
    }
    shown.replace(number, numberEnd - number, "<length>");
    for (const char* tag : {"style", "script"}) {
        // Searched anew for each tag, because the replacements before it have moved the text.
        std::size_t open = shown.find(std::string("<") + tag + ">\n");
        std::size_t close = shown.find(std::string("</") + tag + ">");
        if (open != std::string::npos && close != std::string::npos && close > open) {
            // The 3 stands for "<", ">" and the line end: "<style>\n" has 5 + 3 = 8 characters.
            // The line end therefore stays, and page() expects it in front of the dots.
            std::size_t inside = open + std::strlen(tag) + 3;
            shown.replace(inside, close - inside, "...");
        }
    }
    return shown;
}

// The column heads for a page sorted by key ("name", "size", "date"), descending or not: the
// current one turns its order, the others sort upwards.
std::string heads(const std::string& key = "name", bool descending = false) {
    // For heads("size", true) the Size column is marked as descending, shows the downward triangle
    // and links to order=asc, while Name and Last modified have no mark and link to order=asc as
    // well. With the defaults Name is marked ascending and links to order=desc.
    std::string text = "<thead><tr>";
    // Only the first element spells out its type; the two braced ones after it take it from there.
    for (const auto& [name, className, heading] :
         {std::tuple<std::string, std::string, std::string>{"name", "n", "Name"},
          {"size", "s", "Size"},
          {"date", "m", "Last modified"}}) {
        bool current = name == key;
        text +=
            "<th class=\"" + className + "\"" +
            (current ? descending ? " aria-sort=\"descending\"" : " aria-sort=\"ascending\"" : "") +
            "><a href=\"?sort=" + name + "&amp;order=" + (current && !descending ? "desc" : "asc") +
            "\">" + heading +
            (current ? descending ? " <span aria-hidden=\"true\">\xE2\x96\xBC</span>"
                                  : " <span aria-hidden=\"true\">\xE2\x96\xB2</span>"
                     : "") +
            "</a></th>";
    }
    return text + "</tr></thead>\n";
}

// link comes percent-encoded and shown HTML-escaped, as the caller writes them. The size stands
// twice, in the title and as the cell's text, which fits the files of a few bytes used here. The
// date is the fixed one, so a file listed by this helper needs its time set first.
std::string row(const std::string& link, const std::string& shown, const std::string& size,
                const std::string& icon = "text") {
    return "<tr><td class=\"n\"><a href=\"" + link + "\"><span class=\"i i-" + icon +
           "\" aria-hidden=\"true\"></span>" + shown + "</a></td><td class=\"s\" title=\"" + size +
           " bytes\">" + size + " B</td><td class=\"m\">" + when + "</td></tr>\n";
}

// A folder's size cell is empty and has no title. The caller puts the slash on both link and name,
// and the sort query behind the link's slash.
std::string folderRow(const std::string& link, const std::string& shown) {
    return "<tr class=\"dir\"><td class=\"n\"><a href=\"" + link +
           "\"><span class=\"i i-dir\" aria-hidden=\"true\"></span>" + shown +
           "</a></td><td class=\"s\"></td><td class=\"m\">" + when + "</td></tr>\n";
}

// The way up is no entry of its own: its size and date cells are empty, and the log's count of
// entries leaves it out. query comes with its "&amp;" already escaped.
std::string parentRow(const std::string& query = "") {
    return "<tr class=\"up\"><td class=\"n\"><a href=\"../" + query +
           "\"><span class=\"i i-up\" aria-hidden=\"true\"></span>../</a></td><td "
           "class=\"s\"></td><td class=\"m\"></td></tr>\n";
}

// A breadcrumb level: its link and what it shows.
std::string crumb(const std::string& link, const std::string& shown) {
    return "<a href=\"" + link + "\">" + shown + "</a>";
}

// title and crumbs must come escaped. The dots inside style and script are what shownListing
// leaves there, so this text matches an answer only after it went through that function. The order
// of rows is the caller's, and thus part of what is tested.
std::string page(const std::string& title, const std::string& crumbs, const std::string& rows,
                 const std::string& columnHeads = heads()) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
           title + "</title>\n<style>\n...</style>\n</head>\n<body>\n<h1 class=\"crumbs\">" +
           crumbs +
           "</h1>\n<div class=\"tools\"><input id=\"filter\" type=\"search\" placeholder=\"Filter "
           "names\" aria-label=\"Filter names\" autocomplete=\"off\" hidden><a class=\"zip\" "
           "href=\"./?zip\">Download all (.zip)</a></div>\n<table>\n" +
           columnHeads + "<tbody>\n" + rows + "</tbody>\n</table>\n<script>\n...</script>\n" +
           "</body>\n</html>\n";
}

// Folders first, then files, by name as people sort them; the hidden ones left out.
const std::string plainCrumbs = crumb("/", "/") + crumb("/plain/", "plain/");
// Plain byte order would put "Zed.txt" before "a.txt" and "file10.txt" before "file2.txt"; here
// case is ignored and numbers count by value. The name with special characters shows two escapings
// side by side: its "&" is "%26" in the link and "&amp;" in the text. Two folders and six files
// make the 8 entries of the log.
const std::string plainPage =
    page("/plain/", plainCrumbs,
         parentRow() + folderRow("Adir/", "Adir/") + folderRow("zdir/", "zdir/") +
             row("a.txt", "a.txt", "2") + row("file2.txt", "file2.txt", "5") +
             row("file10.txt", "file10.txt", "6") +
             row("sp%20ace%26%27%23%25%3B.txt", "sp ace&amp;&#39;#%;.txt", "3") +
             row("Zed.txt", "Zed.txt", "1") + row("%E6%97%A5%E6%9C%AC.txt", japanese, "4"));
// By size, largest first: the links to folders keep the order, those to files need none.
const std::string bySizeQuery = "?sort=size&amp;order=desc";
// The files have the sizes 6 down to 1, all different, so their order leaves no tie. The folders
// show no size; they stay in front and follow their names downwards. The query goes along on the
// breadcrumbs, the parent link and the folders.
const std::string bySizePage =
    page("/plain/", crumb("/" + bySizeQuery, "/") + crumb("/plain/" + bySizeQuery, "plain/"),
         parentRow(bySizeQuery) + folderRow("zdir/" + bySizeQuery, "zdir/") +
             folderRow("Adir/" + bySizeQuery, "Adir/") + row("file10.txt", "file10.txt", "6") +
             row("file2.txt", "file2.txt", "5") + row("%E6%97%A5%E6%9C%AC.txt", japanese, "4") +
             row("sp%20ace%26%27%23%25%3B.txt", "sp ace&amp;&#39;#%;.txt", "3") +
             row("a.txt", "a.txt", "2") + row("Zed.txt", "Zed.txt", "1"),
         heads("size", true));
const std::string byNameDownQuery = "?sort=name&amp;order=desc";
// Descending turns the names around within the folders and within the files, but the folders still
// come first.
const std::string byNameDownPage = page(
    "/plain/", crumb("/" + byNameDownQuery, "/") + crumb("/plain/" + byNameDownQuery, "plain/"),
    parentRow(byNameDownQuery) + folderRow("zdir/" + byNameDownQuery, "zdir/") +
        folderRow("Adir/" + byNameDownQuery, "Adir/") +
        row("%E6%97%A5%E6%9C%AC.txt", japanese, "4") + row("Zed.txt", "Zed.txt", "1") +
        row("sp%20ace%26%27%23%25%3B.txt", "sp ace&amp;&#39;#%;.txt", "3") +
        row("file10.txt", "file10.txt", "6") + row("file2.txt", "file2.txt", "5") +
        row("a.txt", "a.txt", "2"),
    heads("name", true));
// The folder is empty, so the parent row stands alone. Its name tells the escapings apart: the
// apostrophe is "%27" in the link and "&#39;" in the title and the text.
const std::string quotedPage =
    page("/it&#39;s &amp; more/",
         crumb("/", "/") + crumb("/it%27s%20%26%20more/", "it&#39;s &amp; more/"), parentRow());
const std::string turned = "rtl\xE2\x80\xAEtxt.exe"; // shown as "rtlexe.txt" when obeyed
// The link keeps the three bytes of the control character, percent-encoded, so it still leads to
// the file. The text spells the character out as "[U+202E]", and the name reads in its true order
// with its real extension at the end.
const std::string turnedPage =
    page("/turned/", crumb("/", "/") + crumb("/turned/", "turned/"),
         parentRow() + row("rtl%E2%80%AEtxt.exe", "rtl[U+202E]txt.exe", "3", "file"));
// Every level of the path is a link; the empty one between two slashes is none.
const std::string deepPage =
    page("/plain//Adir/deep &amp; down/",
         crumb("/", "/") + crumb("/plain/", "plain/") + crumb("/plain/Adir/", "Adir/") +
             crumb("/plain/Adir/deep%20%26%20down/", "deep &amp; down/"),
         parentRow() + row("d.json", "d.json", "1", "text") + row("i.png", "i.png", "1", "image") +
             row("m.mp3", "m.mp3", "1", "audio") + row("v.mp4", "v.mp4", "1", "video") +
             row("x.bin", "x.bin", "1", "file") + row("z.zip", "z.zip", "1", "archive"),
         heads());

// One request with everything it must lead to. In the HEAD cases the log holds no request line,
// just the record of what was done, or nothing at all for a listing.
struct FolderCase {
    const char* name;
    bool listing;
    std::string request;
    std::string response;
    std::vector<std::string> log;
};

// GoogleTest picks this up by the argument's type and prints the name instead of whole pages.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

// A small tree: a folder with an index page, one without (hidden entries, names to escape, a
// Japanese one, names whose byte order differs from their case-blind one), one whose name
// needs escaping.
class FolderTree : public ServerFixture {
protected:
    // The order matters: folders, then files, then the folders' own times, then the server. A
    // folder's time changes when something is created in it, so a time set earlier would be lost.
    void SetUp() override {
        ServerFixture::SetUp();
        folder.makeFolder("sub");
        folder.makeFolder("plain/Adir");
        folder.makeFolder("plain/zdir");
        folder.makeFolder("plain/.hidden");
        folder.makeFolder("it's & more");
        // The folder has to exist: a redirect is sent for a real folder, and the cases with
        // doubled separators would otherwise end in a 404 without testing the Location.
        folder.makeFolder("evil.com");
        folder.makeFolder("turned");
        folder.makeFolder("plain/Adir/deep & down");
        // The lengths of the contents are the sizes in the rows: six visible files in plain with 1
        // to 6 bytes, all different, so that sorting by size has one right result.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"sub/index.html", "<p>sub</p>"},
            {"plain/Zed.txt", "1"},
            {"plain/a.txt", "22"},
            {"plain/file2.txt", "55555"},
            {"plain/file10.txt", "666666"},
            {"plain/sp ace&'#%;.txt", "333"},
            {"plain/" + japanese, "4444"},
            {"plain/.dot.txt", "hidden"},
            {"turned/" + turned, "exe"},
            {"plain/Adir/deep & down/i.png", "i"},
            {"plain/Adir/deep & down/m.mp3", "m"},
            {"plain/Adir/deep & down/v.mp4", "v"},
            {"plain/Adir/deep & down/z.zip", "z"},
            {"plain/Adir/deep & down/d.json", "d"},
            {"plain/Adir/deep & down/x.bin", "x"},
        };
        for (const auto& [name, contents] : files) {
            folder.write(name, contents);
            // Each visible file's row shows this time, and the index page sends it as
            // Last-Modified.
            folder.setModified(name, november1994);
        }
        folder.hide("plain/.dot.txt");
        folder.hide("plain/.hidden");
        // These two are the folders that appear as rows in the pinned pages; the times of the
        // others are not shown there.
        for (const char* name : {"plain/Adir", "plain/zdir"}) {
            folder.setModified(name, november1994);
        }
        startServer();
    }
};

class FolderExchanges : public FolderTree, public testing::WithParamInterface<FolderCase> {};

} // namespace

TEST_P(FolderExchanges, BytesOnTheWireAndLog) {
    const FolderCase& c = GetParam();
    // Set for each case before its request. The redirects are expected with listing off as well as
    // on, so they must not depend on it.
    context->setListing(c.listing);
    // For answers other than listings shownListing replaces just the date, which lets one
    // comparison serve all cases.
    EXPECT_EQ(shownListing(exchange(c.request)), c.response);
    EXPECT_EQ(normalisedLog(), c.log);
}

// The log's path is the mapped one, while the Location keeps the target's spelling:
// "/pl%61in/Adir?q" is logged as plain and Adir but moves to "/pl%61in/Adir/?q". Separators at the
// front shrink to one slash, so the five before "evil.com#x" give "/evil.com/", with the fragment
// gone; inside the path they stay, as in "/plain//Adir/". In the listings, pairs such as "a=1"
// have no effect and do not return in the links, and unknown sort values give the default page.
INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, FolderExchanges,
    testing::Values(
        FolderCase{"MovedAddsTheSlash",
                   false,
                   "GET /plain HTTP/1.0\r\n\r\n",
                   moved("/plain/", "/plain/", true),
                   {"<date> [127.0.0.1]  GET /plain HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "plain to /plain/\r\n"}},
        FolderCase{"MovedKeepsTheQueryBehindTheSlash",
                   false,
                   "GET /plain?a=1&b=<x> HTTP/1.0\r\n\r\n",
                   moved("/plain/?a=1&b=<x>", "/plain/?a=1&amp;b=&lt;x&gt;", true),
                   {"<date> [127.0.0.1]  GET /plain?a=1&b=<x> HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "plain to /plain/?a=1&b=<x>\r\n"}},
        FolderCase{"MovedDropsTheFragment",
                   false,
                   "GET /plain#top HTTP/1.0\r\n\r\n",
                   moved("/plain/", "/plain/", true),
                   {"<date> [127.0.0.1]  GET /plain#top HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "plain to /plain/\r\n"}},
        FolderCase{"MovedKeepsTheTargetAsSent",
                   true,
                   "GET /pl%61in/Adir?q HTTP/1.0\r\n\r\n",
                   moved("/pl%61in/Adir/?q", "/pl%61in/Adir/?q", true),
                   {"<date> [127.0.0.1]  GET /pl%61in/Adir?q HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "plain" + sep + "Adir to /pl%61in/Adir/?q\r\n"}},
        // What cannot stand in a header line is escaped there, and in the log as always.
        FolderCase{"MovedEscapesBlanksAndControlBytes",
                   false,
                   "GET \"/it's & more?a\x1b b\" HTTP/1.0\r\n\r\n",
                   moved("/it's%20&%20more/?a%1B%20b", "/it&#39;s%20&amp;%20more/?a%1B%20b", true),
                   {"<date> [127.0.0.1]  GET \"/it's & more?a\\x1B b\" HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "it's & more to /it's%20&%20more/?a%1B%20b\r\n"}},
        FolderCase{"HeadMovedSendsTheHeadOnly",
                   false,
                   "HEAD /plain HTTP/1.0\r\n\r\n",
                   moved("/plain/", "/plain/", false),
                   {"    Moved <root>" + sep + "plain to /plain/\r\n"}},
        // A location that starts with two separators would lead a browser to another host.
        FolderCase{"MovedNeverToAnotherHost",
                   false,
                   "GET //evil.com HTTP/1.0\r\n\r\n",
                   moved("/evil.com/", "/evil.com/", true),
                   {"<date> [127.0.0.1]  GET //evil.com HTTP/1.0\r\n",
                    "    Moved <root>" + sep + sep + "evil.com to /evil.com/\r\n"}},
        FolderCase{"MovedNeverToAnotherHostThroughABackslash",
                   false,
                   "GET /\\evil.com?q HTTP/1.0\r\n\r\n",
                   moved("/evil.com/?q", "/evil.com/?q", true),
                   {"<date> [127.0.0.1]  GET /\\evil.com?q HTTP/1.0\r\n",
                    "    Moved <root>" + sep + sep + "evil.com to /evil.com/?q\r\n"}},
        FolderCase{
            "MovedNeverToAnotherHostThroughManySeparators",
            false,
            "HEAD \\/\\//evil.com#x HTTP/1.0\r\n\r\n",
            moved("/evil.com/", "/evil.com/", false),
            {"    Moved <root>" + sep + sep + sep + sep + sep + "evil.com to /evil.com/\r\n"}},
        FolderCase{"MovedKeepsSeparatorsInsideThePath",
                   false,
                   "GET /plain//Adir HTTP/1.0\r\n\r\n",
                   moved("/plain//Adir/", "/plain//Adir/", true),
                   {"<date> [127.0.0.1]  GET /plain//Adir HTTP/1.0\r\n",
                    "    Moved <root>" + sep + "plain" + sep + sep + "Adir to /plain//Adir/\r\n"}},
        FolderCase{
            "AFolderWithIndexServesIt",
            true,
            "GET /sub/ HTTP/1.0\r\n\r\n",
            "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: "
            "<now>\r\nContent-Type: text/html\r\nLast-Modified: " +
                when +
                "\r\n"
                "Content-Length: 10\r\n\r\n<p>sub</p>",
            {"<date> [127.0.0.1]  GET /sub/ HTTP/1.0\r\n",
             "    Transfer completed <root>" + sep + "sub" + sep + "index.html  10 bytes\r\n"}},
        FolderCase{"ListingOffIsTheNotFoundAnswer",
                   false,
                   "GET /plain/ HTTP/1.0\r\n\r\n",
                   notFound,
                   {"<date> [127.0.0.1]  GET /plain/ HTTP/1.0\r\n",
                    "    Failed to open file: <root>" + sep + "plain" + sep + "index.html\r\n"}},
        FolderCase{"Listing",
                   true,
                   "GET /plain/ HTTP/1.0\r\n\r\n",
                   listingHead + plainPage,
                   {"<date> [127.0.0.1]  GET /plain/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  8 entries\r\n"}},
        FolderCase{"ListingOfAnEncodedTarget",
                   true,
                   "GET /%70lain/?x HTTP/1.0\r\n\r\n",
                   listingHead + plainPage,
                   {"<date> [127.0.0.1]  GET /%70lain/?x HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  8 entries\r\n"}},
        FolderCase{
            "HeadListingSendsTheHeadOnly", true, "HEAD /plain/ HTTP/1.0\r\n\r\n", listingHead, {}},
        FolderCase{"ListingBySizeDownwards",
                   true,
                   "GET /plain/?sort=size&order=desc HTTP/1.0\r\n\r\n",
                   listingHead + bySizePage,
                   {"<date> [127.0.0.1]  GET /plain/?sort=size&order=desc HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  8 entries\r\n"}},
        FolderCase{"ListingByNameDownwardsAmongOtherPairs",
                   true,
                   "GET /plain/?a=1&order=desc&b HTTP/1.0\r\n\r\n",
                   listingHead + byNameDownPage,
                   {"<date> [127.0.0.1]  GET /plain/?a=1&order=desc&b HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  8 entries\r\n"}},
        FolderCase{"ListingOfUnknownValuesIsByNameUpwards",
                   true,
                   "GET /plain/?sort=colour&order=sideways HTTP/1.0\r\n\r\n",
                   listingHead + plainPage,
                   {"<date> [127.0.0.1]  GET /plain/?sort=colour&order=sideways HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  8 entries\r\n"}},
        FolderCase{"ListingTitleIsEscaped",
                   true,
                   "GET /it's%20&%20more/ HTTP/1.0\r\n\r\n",
                   listingHead + quotedPage,
                   {"<date> [127.0.0.1]  GET /it's%20&%20more/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "it's & more" + sep + "  0 entries\r\n"}},
        FolderCase{"ListingMarksDirectionControls",
                   true,
                   "GET /turned/ HTTP/1.0\r\n\r\n",
                   listingHead + turnedPage,
                   {"<date> [127.0.0.1]  GET /turned/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "turned" + sep + "  1 entries\r\n"}},
        FolderCase{"ListingLinksEveryLevelAndShowsKinds",
                   true,
                   "GET /plain//Adir/deep%20&%20down/ HTTP/1.0\r\n\r\n",
                   listingHead + deepPage,
                   {"<date> [127.0.0.1]  GET /plain//Adir/deep%20&%20down/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + sep + "Adir" + sep +
                        "deep & down" + sep + "  6 entries\r\n"}},
        FolderCase{"HiddenFolderIsStillServedByName",
                   true,
                   "HEAD /plain/.hidden HTTP/1.0\r\n\r\n",
                   moved("/plain/.hidden/", "/plain/.hidden/", false),
                   {"    Moved <root>" + sep + "plain" + sep + ".hidden to /plain/.hidden/\r\n"}},
        FolderCase{"AFileWithASlashIsNotFound",
                   true,
                   "HEAD /plain/a.txt/ HTTP/1.0\r\n\r\n",
                   notFoundHead,
                   {"    Failed to open file: <root>" + sep + "plain" + sep + "a.txt" + sep +
                    "index.html\r\n"}},
        FolderCase{"AMissingFolderIsNotFound",
                   true,
                   "HEAD /none HTTP/1.0\r\n\r\n",
                   notFoundHead,
                   {"    Failed to open file: <root>" + sep + "none\r\n"}}));

namespace {

// logged is written with forward slashes for reading; the test turns them into the backslashes of
// the mapped path.
struct Hostile {
    const char* name;
    const char* target;
    const char* logged; // the mapped path behind the root, as logged
};

void PrintTo(const Hostile& c, std::ostream* out) {
    *out << c.name;
}

// Uses the same tree as the exchanges, so that several of these targets lie close to folders that
// do exist, such as "/plain/Adir." to plain/Adir.
class HostileFolderTargets : public FolderTree, public testing::WithParamInterface<Hostile> {};

} // namespace

// With listing on, none of these may list, redirect or leave the root: each gets the 404
// answer and the log line it got before folders were answered.
TEST_P(HostileFolderTargets, GetTheNotFoundAnswer) {
    const Hostile& c = GetParam();
    // With listing off a folder without an index page gets a 404 anyway; switched on, the 404
    // shows that the target itself was turned down.
    context->setListing(true);
    // This answer carries no Date, so it is compared as it came. HEAD also keeps the request line
    // out of the log.
    EXPECT_EQ(exchange(std::string("HEAD ") + c.target + " HTTP/1.0\r\n\r\n"), notFoundHead);
    std::string logged = c.logged;
    for (char& ch : logged) {
        // Only slashes change. The backslash in the control byte's "\x01" is already one and
        // stays.
        ch = ch == '/' ? '\\' : ch;
    }
    // Exactly one record: neither a redirect nor a listing may have been logged beside it.
    EXPECT_EQ(normalisedLog(),
              std::vector<std::string>{"    Failed to open file: <root>" + logged + "\r\n"});
}

// Where the target as sent ends in a slash, the logged path has index.html behind it.
// "/plain%2F..%5C" ends in an encoded separator instead, so it is logged as "/plain/../" without a
// page name. Names ending in a dot or blank and device names, with or without an extension, are
// here because Windows gives them a special meaning: it drops such endings and takes "nul.txt" for
// a device.
INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, HostileFolderTargets,
    testing::Values(
        Hostile{"DotDot", "/plain/..", "/plain/.."},
        Hostile{"DotDotSlash", "/plain/../", "/plain/../index.html"},
        Hostile{"EncodedDotDot", "/plain/%2e%2e/", "/plain/../index.html"},
        Hostile{"EncodedSeparatorsAndDotDot", "/plain%2F..%5C", "/plain/../"},
        Hostile{"TrailingDot", "/plain/Adir.", "/plain/Adir."},
        Hostile{"TrailingDotSlash", "/plain/Adir./", "/plain/Adir./index.html"},
        Hostile{"TrailingBlank", "/plain/Adir%20/", "/plain/Adir /index.html"},
        Hostile{"Device", "/plain/CON/", "/plain/CON/index.html"},
        Hostile{"DeviceWithExtension", "/plain/nul.txt", "/plain/nul.txt"},
        Hostile{"Colon", "/plain:/", "/plain:/index.html"},
        Hostile{"ControlByte", "/plain%01/", "/plain\\x01/index.html"},
        Hostile{"NoLeadingSlash", "plain/", "plain/index.html"},
        Hostile{
            "VeryLongName",
            "/plain/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/",
            "/plain/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"
            "index.html"}));

// The root is listed under "/" without a parent link, and the root's own mapped path keeps its
// forward slash in the log. A cut listing says so.
TEST_F(ServerFixture, TheRootIsListedWithoutParentAndABigFolderIsCut) {
    // Three files against a limit of two entries, so exactly one is left out. No index.html is
    // among them, since the root would then be answered with that page.
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        folder.write(name, "x");
        folder.setModified(name, november1994);
    }
    ServerLimits limits;
    // The limits go in with the start of the server, so they are set before it; listing is
    // switched on afterwards.
    limits.maxListingEntries = 2;
    startServer(limits);
    context->setListing(true);
    std::string response = shownListing(exchange("GET / HTTP/1.0\r\n\r\n"));
    // The note stands between the table and the script. The dots are again those of shownListing.
    const std::string tail = "</tbody>\n</table>\n<p>Only 2 entries are shown: the folder holds "
                             "more.</p>\n<script>\n...</script>\n</body>\n</html>\n";
    EXPECT_NE(response.find("<title>/</title>"), std::string::npos) << response;
    EXPECT_NE(response.find("<h1 class=\"crumbs\"><a href=\"/\">/</a></h1>"), std::string::npos)
        << response;
    // A search through the whole answer is possible because style and script have been cut out,
    // and the zip link is "./?zip" with a single dot.
    EXPECT_EQ(response.find("../"), std::string::npos) << response;
    EXPECT_EQ(response.substr(response.size() - tail.size()), tail) << response;
    std::size_t rows = 0;
    // Counts the file rows: the column heads go on with "<th", and folder and parent rows have a
    // class on their "<tr". The step behind each match keeps the loop from finding the same row
    // again. Which two of the three files are shown is left open.
    for (std::size_t at = 0; (at = response.find("<tr><td", at)) != std::string::npos; ++at) {
        ++rows;
    }
    EXPECT_EQ(rows, 2u);
    // The log counts the entries shown, 2, not the three in the folder. The parentheses around the
    // vector keep the comma in its braces from splitting the macro's arguments.
    EXPECT_EQ(normalisedLog(),
              (std::vector<std::string>{"<date> [127.0.0.1]  GET / HTTP/1.0\r\n",
                                        "    Listing sent <root>/  2 entries\r\n"}));
}

// A page far longer than one piece goes out whole behind the length HEAD says too, every
// entry in its place.
TEST_F(ServerFixture, ALongListingGoesOutWholeInItsOrder) {
    // The default limits must let this many entries through, as the loop below looks for every one
    // of them.
    constexpr int count = 1500;
    folder.makeFolder("many");
    for (int i = 0; i < count; ++i) {
        folder.write("many/entry " + std::to_string(i) + " of a long listing.txt", "");
    }
    startServer();
    context->setListing(true);
    // Under Wine every entry is placed on its own, which takes its time before the first byte.
    TestClient client(port);
    // Sent by a client of its own, so that the wait for the answer can be set as long as 60000.
    ASSERT_TRUE(client.send("GET /many/?sort=name&order=desc HTTP/1.0\r\n\r\n"));
    std::string response = client.receiveAll(60000);
    std::string body = bodyOf(response);
    // 5 * 65536 is 327680 bytes, which 1500 rows pass at 219 bytes each. The braces make the
    // product a std::size_t like the size it is compared with.
    ASSERT_GT(body.size(), std::size_t{5} * 65536);
    // Whatever stands before the body, the blank line included, so it can be compared with a
    // complete answer to HEAD.
    std::string head = response.substr(0, response.size() - body.size());
    TestClient heads(port);
    ASSERT_TRUE(heads.send("HEAD /many/?sort=name&order=desc HTTP/1.0\r\n\r\n"));
    // Apart from the date, which may move on between the two requests, HEAD must say the same, the
    // length included. Together with the next check this ties HEAD's length to the body that GET
    // really sent.
    EXPECT_EQ(withoutDate(heads.receiveAll(60000)), withoutDate(head));
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos)
        << head;
    // The search goes on from the last link found, so an entry out of its place is not found any
    // more and fails the test by its number.
    std::size_t at = 0;
    for (int i = count - 1; i >= 0; --i) {
        // The number is enclosed by "%20" on both sides, so the link of entry 1 does not match
        // that of entry 11. Descending by value means 1499 first and 1000 before 999.
        std::string link =
            "<a href=\"entry%20" + std::to_string(i) + "%20of%20a%20long%20listing.txt\">";
        std::size_t found = body.find(link, at);
        ASSERT_NE(found, std::string::npos) << "entry " << i << " in its place";
        at = found;
    }
    // The last 16 characters are the two closing tags with their line ends, 8 each: the page was
    // not cut off at its end.
    EXPECT_EQ(body.substr(body.size() - 16), "</body>\n</html>\n");
    const std::string many = "<root>" + std::string(1, '\\') + "many" + std::string(1, '\\');
    // The GET's record is still the last one although a HEAD came after it, because a HEAD of a
    // listing leaves no record.
    EXPECT_EQ(normalisedLog().back(), "    Listing sent " + many + "  1500 entries\r\n");
}
