// Folders over the wire: the redirect that adds the slash, index pages, listings on and off,
// and what hostile targets get. Every case pins the bytes sent and the log.
#include "ServerFixture.h"

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string when = "Sun, 06 Nov 1994 08:49:37 GMT";
const std::string sep = std::string(1, '\\'); // the mapped paths' separator
const std::string notFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found";
const std::string notFoundHead = "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\n";
const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt"; // 日本.txt

std::string movedBody(const std::string& shownLocation) {
    return "<html><body><a href=\"" + shownLocation + "\">" + shownLocation + "</a></body></html>";
}

std::string moved(const std::string& location, const std::string& shownLocation, bool body) {
    std::string text = movedBody(shownLocation);
    return "HTTP/1.0 301 Moved Permanently\r\nLocation: " + location +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\n\r\n" + (body ? text : "");
}

std::string listingHead(std::size_t length) {
    return "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
}

std::string row(const std::string& link, const std::string& shown, const std::string& size) {
    return "<tr><td><a href=\"" + link + "\">" + shown + "</a></td><td>" + size + "</td><td>" +
           when + "</td></tr>\n";
}

std::string page(const std::string& title, bool parent, const std::string& rows) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body><h1>" + title + "</h1>\n<table>\n" +
           (parent ? "<tr><td><a href=\"../\">../</a></td><td></td><td></td></tr>\n" : "") + rows +
           "</table>\n</body></html>\n";
}

// Folders first, then files, by name in byte order; the hidden ones left out.
const std::string plainPage =
    page("/plain/", true,
         row("Adir/", "Adir/", "") + row("zdir/", "zdir/", "") + row("Zed.txt", "Zed.txt", "1") +
             row("a.txt", "a.txt", "2") +
             row("sp%20ace%26%27%23%25%3B.txt", "sp ace&amp;&#39;#%;.txt", "3") +
             row("%E6%97%A5%E6%9C%AC.txt", japanese, "4"));
const std::string quotedPage = page("/it&#39;s &amp; more/", true, "");
const std::string turned = "rtl\xE2\x80\xAEtxt.exe"; // shown as "rtlexe.txt" when obeyed
const std::string turnedPage =
    page("/turned/", true, row("rtl%E2%80%AEtxt.exe", "rtl[U+202E]txt.exe", "3"));

struct FolderCase {
    const char* name;
    bool listing;
    std::string request;
    std::string response;
    std::vector<std::string> log;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

// A small tree: a folder with an index page, one without (hidden entries, names to escape, a
// Japanese one, names whose byte order differs from their case-blind one), one whose name
// needs escaping.
class FolderTree : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        folder.makeFolder("sub");
        folder.makeFolder("plain/Adir");
        folder.makeFolder("plain/zdir");
        folder.makeFolder("plain/.hidden");
        folder.makeFolder("it's & more");
        folder.makeFolder("evil.com");
        folder.makeFolder("turned");
        const std::vector<std::pair<std::string, std::string>> files = {
            {"sub/index.html", "<p>sub</p>"},
            {"plain/Zed.txt", "1"},
            {"plain/a.txt", "22"},
            {"plain/sp ace&'#%;.txt", "333"},
            {"plain/" + japanese, "4444"},
            {"plain/.dot.txt", "hidden"},
            {"turned/" + turned, "exe"},
        };
        for (const auto& [name, contents] : files) {
            folder.write(name, contents);
            folder.setModified(name, november1994);
        }
        folder.hide("plain/.dot.txt");
        folder.hide("plain/.hidden");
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
    context->setListing(c.listing);
    expectExchange(c.request, c.response, c.log);
}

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
                   listingHead(plainPage.size()) + plainPage,
                   {"<date> [127.0.0.1]  GET /plain/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  6 entries\r\n"}},
        FolderCase{"ListingOfAnEncodedTarget",
                   true,
                   "GET /%70lain/?x HTTP/1.0\r\n\r\n",
                   listingHead(plainPage.size()) + plainPage,
                   {"<date> [127.0.0.1]  GET /%70lain/?x HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "plain" + sep + "  6 entries\r\n"}},
        FolderCase{"HeadListingSendsTheHeadOnly",
                   true,
                   "HEAD /plain/ HTTP/1.0\r\n\r\n",
                   listingHead(plainPage.size()),
                   {}},
        FolderCase{"ListingTitleIsEscaped",
                   true,
                   "GET /it's%20&%20more/ HTTP/1.0\r\n\r\n",
                   listingHead(quotedPage.size()) + quotedPage,
                   {"<date> [127.0.0.1]  GET /it's%20&%20more/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "it's & more" + sep + "  0 entries\r\n"}},
        FolderCase{"ListingMarksDirectionControls",
                   true,
                   "GET /turned/ HTTP/1.0\r\n\r\n",
                   listingHead(turnedPage.size()) + turnedPage,
                   {"<date> [127.0.0.1]  GET /turned/ HTTP/1.0\r\n",
                    "    Listing sent <root>" + sep + "turned" + sep + "  1 entries\r\n"}},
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

struct Hostile {
    const char* name;
    const char* target;
    const char* logged; // the mapped path behind the root, as logged
};

void PrintTo(const Hostile& c, std::ostream* out) {
    *out << c.name;
}

class HostileFolderTargets : public FolderTree, public testing::WithParamInterface<Hostile> {};

} // namespace

// With listing on, none of these may list, redirect or leave the root: each gets the 404
// answer and the log line it got before folders were answered.
TEST_P(HostileFolderTargets, GetTheNotFoundAnswer) {
    const Hostile& c = GetParam();
    context->setListing(true);
    EXPECT_EQ(exchange(std::string("HEAD ") + c.target + " HTTP/1.0\r\n\r\n"), notFoundHead);
    std::string logged = c.logged;
    for (char& ch : logged) {
        ch = ch == '/' ? '\\' : ch;
    }
    EXPECT_EQ(normalisedLog(),
              std::vector<std::string>{"    Failed to open file: <root>" + logged + "\r\n"});
}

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
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        folder.write(name, "x");
        folder.setModified(name, november1994);
    }
    ServerLimits limits;
    limits.maxListingEntries = 2;
    startServer(limits);
    context->setListing(true);
    std::string response = withoutDate(exchange("GET / HTTP/1.0\r\n\r\n"));
    const std::string tail = "</table>\n<p>Only 2 entries are shown: the folder holds "
                             "more.</p>\n</body></html>\n";
    EXPECT_NE(response.find("<title>/</title>"), std::string::npos) << response;
    EXPECT_EQ(response.find("../"), std::string::npos) << response;
    EXPECT_EQ(response.substr(response.size() - tail.size()), tail) << response;
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = response.find("<tr>", at)) != std::string::npos; ++at) {
        ++rows;
    }
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(normalisedLog(),
              (std::vector<std::string>{"<date> [127.0.0.1]  GET / HTTP/1.0\r\n",
                                        "    Listing sent <root>/  2 entries\r\n"}));
}
