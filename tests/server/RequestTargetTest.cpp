// The request target as real clients send it: percent-encoded names, a query, a fragment, a
// comma; and as attackers send it: broken escapes and encoded forms of what the path check
// refuses.
#include "ServerFixture.h"

#include "server/RequestHead.h"
#include "server/RequestPath.h"

using namespace ZARN;
using namespace ZARN::test;
using namespace std::string_literals;

namespace {

// A string and not a char, so that sep + "a,b.txt" joins texts; a char plus a literal would be
// pointer arithmetic.
const std::string sep = std::string(1, '\\');
// 21 is the length of the closing sentence. The answer has no Date and no Last-Modified, so it is
// compared as it came.
const std::string notFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found";
const std::string badRequest = "HTTP/1.0 400 Bad Request\r\n\r\n";
// Three characters of three bytes each. The same nine bytes name the file on disk, stand
// percent-encoded in the request and appear raw in the log.
const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"; // 日本語, in UTF-8

// When decoded is false, path and query are placeholders that the test doesn't compare. A query
// keeps its question mark, and an empty one also stands for a String without contents.
struct Decoding {
    const char* target;
    bool decoded;
    const char* path;
    const char* query;
};

void PrintTo(const Decoding& c, std::ostream* out) {
    *out << testing::PrintToString(c.target);
}

class Decodings : public testing::TestWithParam<Decoding> {};

} // namespace

TEST_P(Decodings, DecodeOrRefuse) {
    const Decoding& c = GetParam();
    // Both start with a known text, so that a refused target can be shown to have left path alone.
    String path("unchanged"), query("unchanged");
    EXPECT_EQ(decodeTarget(c.target, path, query), c.decoded);
    EXPECT_STREQ(path.getContents(), c.decoded ? c.path : "unchanged");
    if (c.decoded) {
        // EXPECT_STREQ tells a null pointer from an empty text, so null is turned into "" first.
        // The path gets no such help: the empty target must give an empty text, not null.
        EXPECT_STREQ(query.getContents() != nullptr ? query.getContents() : "", c.query);
    }
}

// The target is split at its first ? or # before escapes are decoded: %23 stays in the path as #,
// the broken %zz in a query does no harm, and a ? after # starts no query. In /a%4?x the escape
// ends at the question mark and is therefore broken. Decoding judges no path: /sub%2F..%2fx comes
// out as /sub/../x, for isRefusedPath to refuse once it is mapped.
INSTANTIATE_TEST_SUITE_P(
    RequestPath, Decodings,
    testing::Values(Decoding{"/a.txt", true, "/a.txt", ""},
                    Decoding{"/my%20report.txt", true, "/my report.txt", ""},
                    Decoding{"/%e6%97%A5", true, "/\xE6\x97\xA5", ""},
                    Decoding{"/c%23sharp.txt", true, "/c#sharp.txt", ""},
                    Decoding{"/100%25.txt", true, "/100%.txt", ""},
                    Decoding{"/a+b&c,d.txt", true, "/a+b&c,d.txt", ""},
                    Decoding{"/css/style.css?v=2", true, "/css/style.css", "?v=2"},
                    Decoding{"/x?a=%zz#frag", true, "/x", "?a=%zz"},
                    Decoding{"/x#frag?not-a-query", true, "/x", ""},
                    Decoding{"/sub%2F..%2fx", true, "/sub/../x", ""}, Decoding{"", true, "", ""},
                    // Broken escapes and NUL: refused, nothing read past the text.
                    Decoding{"/a%", false, "", ""}, Decoding{"/a%4", false, "", ""},
                    Decoding{"/a%zz", false, "", ""}, Decoding{"/a%4g", false, "", ""},
                    Decoding{"/a%%41", false, "", ""}, Decoding{"/a%00b", false, "", ""},
                    Decoding{"/a%4?x", false, "", ""}, Decoding{"%", false, "", ""}));

TEST(RequestHead, TheRequestLineAndTheFieldsItAnswersTo) {
    // The first line of a case is the request line, the rest are fields. Field names match whole
    // and in any case, values lose the blanks around them, and the last of two Range fields wins.
    // Quotes keep a blank inside the target, but not inside the method. With no separator after
    // it, the method keeps its line end.
    struct Case {
        std::vector<std::string> lines;
        const char* method;
        const char* target;
        const char* range;
        const char* ifRange;
        const char* ifModifiedSince;
    } cases[] = {
        {{"GET /a.txt HTTP/1.0\r\n"}, "GET", "/a.txt", "", "", ""},
        {{"GET,/a,b.txt HTTP/1.0\r\n"}, "GET", "/a,b.txt", "", "", ""},
        {{"GET\t/a.txt\tHTTP/1.0\r\n"}, "GET", "/a.txt", "", "", ""},
        {{"GET \"/sp ace.txt\" HTTP/1.0\r\n"}, "GET", "/sp ace.txt", "", "", ""},
        {{"GET\r\n"}, "GET\r\n", "", "", "", ""},
        // The method ends at the first blank, tab or comma, quoted or not.
        {{"\"GET\"\t/x HTTP/1.0\r\n"}, "\"GET\"", "/x", "", "", ""},
        {{"\"G T\"\r\n"}, "\"G", "T\r\n", "", "", ""},
        {{"HEAD /x HTTP/1.0\r\n", "Range: bytes=0-9\r\n",
          "if-range:  Sun, 06 Nov 1994 08:49:37 GMT \r\n", "IF-MODIFIED-SINCE:x\r\n",
          "X-Range: no\r\n", "Rangefinder: no\r\n"},
         "HEAD",
         "/x",
         "bytes=0-9",
         "Sun, 06 Nov 1994 08:49:37 GMT",
         "x"},
        {{"GET /x HTTP/1.0\r\n", "Range: bytes=0-1\r\n", "Range: bytes=5-\r\n"},
         "GET",
         "/x",
         "bytes=5-",
         "",
         ""},
        {{"GET /x HTTP/1.0\r\n", "Range:\r\n"}, "GET", "/x", "", "", ""},
        // A field that holds a NUL is ignored, whatever comes before or after the NUL.
        {{"GET /x HTTP/1.0\r\n", "Range: bytes=2-3\0junk\r\n"s}, "GET", "/x", "", "", ""},
        {{"GET /x HTTP/1.0\r\n", "Range: bytes=0-1\r\n", "Range: bytes=2-3\0\r\n"s,
          "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\0\r\n"s},
         "GET",
         "/x",
         "bytes=0-1",
         "",
         ""},
        {{"GET /x HTTP/1.0\r\n", "\0Range: bytes=2-3\r\n"s}, "GET", "/x", "", "", ""},
    };
    for (const Case& c : cases) {
        RequestHead head;
        for (const std::string& line : c.lines) {
            // The size goes along because the pointer alone would end the line at its first NUL.
            // For the same reason the literals holding a NUL carry the s suffix.
            head.take(line.c_str(), line.size());
        }
        // Building a std::string from a null pointer is undefined, so a String without contents is
        // read as empty.
        auto text = [](const String& s) {
            return std::string(s.getContents() != nullptr ? s.getContents() : "");
        };
        const std::string shown = testing::PrintToString(c.lines);
        EXPECT_EQ(text(head.getMethod()), c.method) << shown;
        EXPECT_EQ(text(head.getTarget()), c.target) << shown;
        EXPECT_EQ(text(head.getRange()), c.range) << shown;
        EXPECT_EQ(text(head.getIfRange()), c.ifRange) << shown;
        EXPECT_EQ(text(head.getIfModifiedSince()), c.ifModifiedSince) << shown;
        // A NUL in a field drops that field only; the request line still counts as whole.
        EXPECT_FALSE(head.requestLineHoldsNul()) << shown;
    }
}

// Whether the client sends a body after the head, which is then taken in before the close.
TEST(RequestHead, SaysWhetherABodyFollows) {
    // Only a length of zero, or no length at all, means no body. A value that isn't a number
    // counts as a body, and with two lengths a nonzero one is enough: 12 followed by 0 gives true.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"GET /x HTTP/1.0\r\n"}, false},
        {{"GET /x HTTP/1.0\r\n", "Content-Length: 0\r\n"}, false},
        {{"GET /x HTTP/1.0\r\n", "content-length:  0 \r\n"}, false},
        {{"POST /x HTTP/1.0\r\n", "Content-Length: 12\r\n"}, true},
        {{"POST /x HTTP/1.0\r\n", "CONTENT-LENGTH:12\r\n", "Content-Length: 0\r\n"}, true},
        {{"POST /x HTTP/1.0\r\n", "Content-Length: x\r\n"}, true},
        {{"GET /x HTTP/1.0\r\n", "Transfer-Encoding: chunked\r\n"}, true},
        {{"GET /x HTTP/1.0\r\n", "X-Content-Length: 12\r\n"}, false},
        {{"GET /x HTTP/1.0\r\n", "Content-Lengthy: 12\r\n"}, false},
    };
    for (const auto& [lines, follows] : cases) {
        RequestHead head;
        for (const std::string& line : lines) {
            head.take(line.c_str(), line.size());
        }
        EXPECT_EQ(head.announcesBody(), follows) << testing::PrintToString(lines);
    }
}

// A request line that a C text would cut at its NUL gives nothing to answer.
TEST(RequestHead, ARequestLineHoldingANulGivesNoMethodAndNoTarget) {
    // The NUL stands after the target's start, after the version, at the very beginning, within
    // the method and alone, since its place must make no difference.
    const std::string lines[] = {
        "GET /a.txt\0/../outside/secret.txt HTTP/1.0\r\n"s,
        "GET /a.txt HTTP/1.0\0\r\n"s,
        "\0GET /a.txt HTTP/1.0\r\n"s,
        "G\0ET /a.txt\r\n"s,
        "\0"s,
    };
    for (const std::string& line : lines) {
        RequestHead head;
        head.take(line.c_str(), line.size());
        // A field after the bad request line must still be read, so the head goes on taking lines.
        const std::string range = "Range: bytes=0-1\r\n";
        head.take(range.c_str(), range.size());
        EXPECT_TRUE(head.requestLineHoldsNul()) << testing::PrintToString(line);
        EXPECT_EQ(head.getMethod().getLength(), 0) << testing::PrintToString(line);
        EXPECT_EQ(head.getTarget().getLength(), 0) << testing::PrintToString(line);
        EXPECT_STREQ(head.getRange().getContents(), "bytes=0-1") << testing::PrintToString(line);
    }
}

namespace {

// If type is set, the expected answer is built by served and the answer field is ignored; if it is
// empty, answer is compared as it stands. The target goes unchanged into both the request and the
// first expected log text.
struct Asked {
    const char* name;
    std::string target;
    std::string type; // the 200 answer's Content-Type, or empty for the answer below
    std::string answer;
    std::string logged; // the second log text, the root as <root>
};

void PrintTo(const Asked& c, std::ostream* out) {
    *out << c.name;
}

// ServerFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Targets : public ServerFixture, public testing::WithParamInterface<Asked> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Each body has four bytes, the count that served and completed expect. secret.txt lies
        // inside the root on purpose: /css%2F..%5Csecret.txt and /secret.txt%2E would lead to a
        // file that exists, so their 404 shows the path check at work and not a missing file.
        for (const std::string& name :
             {std::string("my report.txt"), japanese + ".txt",
              std::string("caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.html"), std::string("c#sharp.txt"),
              std::string("100%.txt"), std::string("Tom & Jerry.txt"), std::string("a,b.txt"),
              std::string("PHOTO.JPG"), std::string("secret.txt")}) {
            folder.write(name, "body");
        }
        folder.makeFolder("css");
        folder.write("css/style.css", "body");
        startServer();
    }
};

// The blank after 1.1 belongs to the expected bytes. The two times are placeholders, put into the
// real response before the comparison.
std::string served(const std::string& type) {
    return "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: " +
           type + "\r\nLast-Modified: <then>\r\nContent-Length: 4\r\n\r\nbody";
}

// Takes the path decoded and with backslashes, as the server opens it, not as the client sent it.
std::string completed(const std::string& path) {
    return "    Transfer completed <root>" + path + "  4 bytes\r\n";
}

} // namespace

TEST_P(Targets, AnsweredAndLogged) {
    const Asked& c = GetParam();
    std::string response = withoutDate(exchange("GET " + c.target + " HTTP/1.0\r\n\r\n"));
    // The files are written during the test, so their time differs from run to run. 17 is the
    // length of the searched text, line end included, which puts the replacement at the start of
    // the value. The search for the end begins at modified + 2 to step over the line end that
    // opens the header. Answers without the header stay as they are.
    std::size_t modified = response.find("\r\nLast-Modified: ");
    if (modified != std::string::npos) {
        response.replace(modified + 17, response.find("\r\n", modified + 2) - modified - 17,
                         "<then>");
    }
    EXPECT_EQ(response, c.type.empty() ? c.answer : served(c.type));
    // The client may have its whole answer before the second record is written. The assertion also
    // guards the two index accesses below, which need both records.
    ASSERT_TRUE(context->waitForLog(2));
    std::vector<std::string> log = normalisedLog();
    EXPECT_EQ(log[0], "<date> [127.0.0.1]  GET " + c.target + " HTTP/1.0\r\n")
        << "as the client sent it";
    // The second record shows the decoded and mapped path, except after a 400, where no path came
    // about and the raw target is logged.
    EXPECT_EQ(log[1], c.logged);
}

// An escape is decoded once and the result goes through the same check as a plain path, so %2e%2e
// is treated like two dots. Decoded control characters are written to the log as \x0D and \x0A,
// which keeps the record of such a request on one line.
INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, Targets,
    testing::Values(
        Asked{"ABlank", "/my%20report.txt", "text/plain", "", completed(sep + "my report.txt")},
        Asked{"Japanese", "/%E6%97%A5%E6%9C%AC%E8%AA%9E.txt", "text/plain", "",
              completed(sep + japanese + ".txt")},
        Asked{"Accents", "/caf%C3%A9%20r%C3%A9sum%C3%A9.html", "text/html", "",
              completed(sep + "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.html")},
        Asked{"AnEncodedHash", "/c%23sharp.txt", "text/plain", "", completed(sep + "c#sharp.txt")},
        Asked{"AnEncodedPercent", "/100%25.txt", "text/plain", "", completed(sep + "100%.txt")},
        Asked{"AnAmpersand", "/Tom%20&%20Jerry.txt", "text/plain", "",
              completed(sep + "Tom & Jerry.txt")},
        Asked{"AComma", "/a,b.txt", "text/plain", "", completed(sep + "a,b.txt")},
        Asked{"AQuery", "/css/style.css?v=2", "text/css; charset=utf-8", "",
              completed(sep + "css" + sep + "style.css")},
        Asked{"AFragment", "/a,b.txt#top", "text/plain", "", completed(sep + "a,b.txt")},
        Asked{"AnUpperCaseExtension", "/PHOTO.JPG", "image/jpeg", "", completed(sep + "PHOTO.JPG")},
        // Broken escapes: 400, logged as sent.
        Asked{"ABrokenEscape", "/a%zz.txt", "", badRequest,
              "    Bad request target: /a%zz.txt\r\n"},
        Asked{"AnEscapeCutShort", "/a.txt%2", "", badRequest,
              "    Bad request target: /a.txt%2\r\n"},
        Asked{"AnEncodedNul", "/secret.txt%00.html", "", badRequest,
              "    Bad request target: /secret.txt%00.html\r\n"},
        // What the path check refuses, it refuses encoded too.
        Asked{"EncodedDots", "/%2e%2e/secret.txt", "", notFound,
              "    Failed to open file: <root>" + sep + ".." + sep + "secret.txt\r\n"},
        Asked{"EncodedSeparators", "/css%2F..%5Csecret.txt", "", notFound,
              "    Failed to open file: <root>" + sep + "css" + sep + ".." + sep +
                  "secret.txt\r\n"},
        Asked{"AnEncodedColon", "/secret.txt%3a%3aDATA", "", notFound,
              "    Failed to open file: <root>" + sep + "secret.txt::DATA\r\n"},
        Asked{"AnEncodedDevice", "/CON%2Etxt", "", notFound,
              "    Failed to open file: <root>" + sep + "CON.txt\r\n"},
        Asked{"AnEncodedLineEnd", "/a%0D%0AThu,%2001%20Jan", "", notFound,
              "    Failed to open file: <root>" + sep + "a\\x0D\\x0AThu, 01 Jan\r\n"},
        Asked{"ATrailingDot", "/secret.txt%2E", "", notFound,
              "    Failed to open file: <root>" + sep + "secret.txt.\r\n"}));
