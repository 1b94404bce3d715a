/*
 * Sends raw request bytes to a running server and compares the answer and the log records with
 * expected text, byte for byte. A table of exchanges drives one parameterised test, each row
 * giving a name, a request, the full answer and the log it must leave. The fixture below fills a
 * folder with files of known content and age and then starts the server, so that the table can
 * spell out lengths and times. The tests after the table start the server themselves, because they
 * need half-closes, overlong lines or several requests in a row. Values that change from run to
 * run, such as dates and the root folder, stand as placeholders in the expected text.
 */
#include "ServerFixture.h"

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;
using namespace std::string_literals;

namespace {

// Its 18 bytes (6 + 5 + 7) are the length that the index rows pass to head() and expect in the
// transfer record; change the text and those numbers must change too.
const std::string indexBody = "<html>hello</html>";

// Builds the head of a successful answer for a file of the given type and length. The date of the
// answer is a placeholder, so a received answer has to have its own date replaced before the two
// are compared. The modification time is fixed, so this fits only files whose time was set to
// november1994.
std::string head(const std::string& type, std::size_t length) {
    // The blank after the server's version is part of the expected bytes.
    return "HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: " +
           type +
           "\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
           "Content-Length: " +
           std::to_string(length) + "\r\n\r\n";
}

// The length counts the 21 bytes of notFoundBody. A HEAD request expects this head alone, with the
// length still announced; a GET expects the body after it.
const std::string notFound = "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\n";
const std::string notFoundBody = "Sorry, File Not Found";
// Expected for a method other than an exact GET or HEAD, lower-case get included, and also when
// the client sends nothing at all. It has neither a length nor a body.
const std::string badMethod = "HTTP/1.0 400 Unsupported method\r\n\r\n";
// Expected when a NUL byte stands anywhere in the request line, for GET and HEAD alike.
const std::string badRequest = "HTTP/1.0 400 Bad Request\r\n\r\n";
// Nine bytes of UTF-8, three for each letter, and then the extension. The bytes are escaped so
// that the name does not depend on the encoding of the source; the dot is no hex digit and so ends
// the last escape.
const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"; // 日本語.txt

// Gives every row of the table its own fixture, and with it a newly started server, so the log of
// one row cannot mix with that of another.
class Exchanges : public ServerFixture, public testing::WithParamInterface<Exchange> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        folder.write("index.html", indexBody);
        folder.write("a.txt", "alpha\n");
        folder.write("sp ace.txt", "blank\n");
        // A file of no bytes is still a success: its row expects status 200, a length of 0 and a
        // completed transfer.
        folder.write("empty.txt", "");
        folder.makeFolder("sub");
        folder.write("sub/b.html", "<b>b</b>");
        // This file really exists, so the 404 expected for /sub/../secret.txt comes from the form
        // of the path and not from a missing file.
        folder.write("secret.txt", "secret\n");
        folder.write(japanese, "nihongo\n");
        // Holds the files that the table expects to be served. The secret file is left out, since
        // no row expects a head that shows its time.
        for (const std::string& name :
             {std::string("index.html"), std::string("a.txt"), std::string("sp ace.txt"),
              std::string("empty.txt"), std::string("sub/b.html"), japanese}) {
            // Has to follow the writes, because writing a file renews its modification time and
            // head() expects the fixed one.
            folder.setModified(name, november1994);
        }
        // Comes last, so that the folder is complete before a request can arrive.
        startServer();
    }
};

// The GetIndex row is the exception: its record expects a plain slash before index.html.
const std::string sep = std::string(1, '\\'); // the mapped paths' separator

} // namespace

TEST_P(Exchanges, BytesOnTheWireAndLog) {
    // An empty log list in a row belongs to a request expected to leave no record, such as a HEAD
    // for a file that exists. A HEAD that fails expects only the failure record, without the
    // request line that a GET logs first.
    const Exchange& e = GetParam();
    expectExchange(e.request, e.response, e.log);
}

INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, Exchanges,
    testing::Values(
        Exchange{"GetIndex",
                 "GET / HTTP/1.0\r\n\r\n",
                 head("text/html", 18) + indexBody,
                 {"<date> [127.0.0.1]  GET / HTTP/1.0\r\n",
                  "    Transfer completed <root>/index.html  18 bytes\r\n"}},
        Exchange{"HeadIndex", "HEAD / HTTP/1.0\r\n\r\n", head("text/html", 18), {}},
        Exchange{"GetWithHeaders",
                 "GET /a.txt HTTP/1.0\r\nHost: x\r\nUser-Agent: GETTER\r\n\r\n",
                 head("text/plain", 6) + "alpha\n",
                 {"<date> [127.0.0.1]  GET /a.txt HTTP/1.0\r\n",
                  "<date> [127.0.0.1]  User-Agent: GETTER\r\n",
                  "    Transfer completed <root>" + sep + "a.txt  6 bytes\r\n"}},
        Exchange{"SubFolderMapsToBackslashes",
                 "GET /sub/b.html HTTP/1.0\r\n\r\n",
                 head("text/html", 8) + "<b>b</b>",
                 {"<date> [127.0.0.1]  GET /sub/b.html HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + "sub" + sep + "b.html  8 bytes\r\n"}},
        Exchange{"EmptyFile",
                 "GET /empty.txt HTTP/1.0\r\n\r\n",
                 head("text/plain", 0),
                 {"<date> [127.0.0.1]  GET /empty.txt HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + "empty.txt  0 bytes\r\n"}},
        Exchange{"GetMissing",
                 "GET /nope.txt HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /nope.txt HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "nope.txt\r\n"}},
        Exchange{"HeadMissing",
                 "HEAD /nope.txt HTTP/1.0\r\n\r\n",
                 notFound,
                 {"    Failed to open file: <root>" + sep + "nope.txt\r\n"}},
        // A folder named without its slash is sent on to the name with it.
        Exchange{"Folder",
                 "GET /sub HTTP/1.0\r\n\r\n",
                 "HTTP/1.0 301 Moved Permanently\r\nLocation: /sub/\r\nContent-Type: "
                 "text/html\r\nContent-Length: 51\r\n\r\n"
                 "<html><body><a href=\"/sub/\">/sub/</a></body></html>",
                 {"<date> [127.0.0.1]  GET /sub HTTP/1.0\r\n",
                  "    Moved <root>" + sep + "sub to /sub/\r\n"}},
        Exchange{"DotDot",
                 "GET /sub/../secret.txt HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /sub/../secret.txt HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "sub" + sep + ".." + sep +
                      "secret.txt\r\n"}},
        Exchange{"DotDotBlank",
                 "HEAD \"/sub/.. /secret.txt\" HTTP/1.0\r\n\r\n",
                 notFound,
                 {"    Failed to open file: <root>" + sep + "sub" + sep + ".. " + sep +
                  "secret.txt\r\n"}},
        Exchange{"Device",
                 "HEAD /sub/CON.txt HTTP/1.0\r\n\r\n",
                 notFound,
                 {"    Failed to open file: <root>" + sep + "sub" + sep + "CON.txt\r\n"}},
        Exchange{"Post", "POST / HTTP/1.0\r\n\r\n", badMethod, {}},
        Exchange{"LowerCaseGet", "get / HTTP/1.0\r\n\r\n", badMethod, {}},
        Exchange{"NothingButGet", "GET\r\n\r\n", badMethod, {"<date> [127.0.0.1]  GET\r\n"}},
        Exchange{"NoVersion",
                 "GET /a.txt\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /a.txt\r\n",
                  "    Failed to open file: <root>" + sep + "a.txt\\x0D\\x0A\r\n"}},
        Exchange{"ACommaEndsTheMethod",
                 "GET,/a.txt HTTP/1.0\r\n\r\n",
                 head("text/plain", 6) + "alpha\n",
                 {"<date> [127.0.0.1]  GET,/a.txt HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + "a.txt  6 bytes\r\n"}},
        // A comma belongs to the name: no client encodes one.
        Exchange{
            "ACommaIsPartOfTheTarget",
            "GET,/a.txt,HTTP/1.0\r\n\r\n",
            notFound + notFoundBody,
            {"<date> [127.0.0.1]  GET,/a.txt,HTTP/1.0\r\n",
             "    Failed to open file: <root>" + sep + "a.txt,HTTP" + sep + "1.0\\x0D\\x0A\r\n"}},
        Exchange{"Tabs",
                 "GET\t/a.txt\tHTTP/1.0\r\n\r\n",
                 head("text/plain", 6) + "alpha\n",
                 {"<date> [127.0.0.1]  GET\\x09/a.txt\\x09HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + "a.txt  6 bytes\r\n"}},
        // A client cannot end a record early or forge one: its control bytes are escaped.
        Exchange{"ForgedRecord",
                 "GET /x\nThu, 01 Jan 2026 00:00:00 [10.6.6.6]  GET /admin HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /x\\x0AThu, 01 Jan 2026 00:00:00 [10.6.6.6]  GET /admin "
                  "HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "x\\x0AThu,\r\n"}},
        Exchange{"ControlBytesInThePath",
                 "GET /a\x01\x1b[2J\x7f HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /a\\x01\\x1B[2J\\x7F HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "a\\x01\\x1B[2J\\x7F\r\n"}},
        // Nor can it drive a terminal with C1 controls, 8-bit or in UTF-8, or turn the record
        // around; the bytes of letters stay as they are.
        Exchange{"C1ControlsInThePath",
                 "GET /\x9b[2J\xc2\x9b[31m HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /\\x9B[2J\\xC2\\x9B[31m HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "\\x9B[2J\\xC2\\x9B[31m\r\n"}},
        Exchange{"ADirectionControlInThePath",
                 "GET /rtl\xe2\x80\xaetxt.exe HTTP/1.0\r\n\r\n",
                 notFound + notFoundBody,
                 {"<date> [127.0.0.1]  GET /rtl\\xE2\\x80\\xAEtxt.exe HTTP/1.0\r\n",
                  "    Failed to open file: <root>" + sep + "rtl\\xE2\\x80\\xAEtxt.exe\r\n"}},
        Exchange{"AJapaneseNameAsSent",
                 "GET /" + japanese + " HTTP/1.0\r\n\r\n",
                 head("text/plain", 8) + "nihongo\n",
                 {"<date> [127.0.0.1]  GET /" + japanese + " HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + japanese + "  8 bytes\r\n"}},
        // A NUL would cut the line short where a C text is read: the request line is refused
        // whole, and shown whole; a field is ignored.
        Exchange{"ANulInTheRequestLine",
                 "GET /a.txt\0/../outside/secret.txt HTTP/1.0\r\n\r\n"s,
                 badRequest,
                 {"<date> [127.0.0.1]  GET /a.txt\\x00/../outside/secret.txt HTTP/1.0\r\n"}},
        Exchange{"ANulBeforeTheMethod",
                 "\0GET /a.txt HTTP/1.0\r\nRange: bytes=0-1\r\n\r\n"s,
                 badRequest,
                 {"<date> [127.0.0.1]  \\x00GET /a.txt HTTP/1.0\r\n"}},
        Exchange{"ANulInAHeadRequestLine", "HEAD /a.txt\0 HTTP/1.0\r\n\r\n"s, badRequest, {}},
        Exchange{"ANulInAField",
                 "GET /a.txt HTTP/1.0\r\nRange: bytes=2-3\0junk\r\nX-Note: \0GET\r\n\r\n"s,
                 head("text/plain", 6) + "alpha\n",
                 {"<date> [127.0.0.1]  GET /a.txt HTTP/1.0\r\n",
                  "<date> [127.0.0.1]  X-Note: \\x00GET\r\n",
                  "    Transfer completed <root>" + sep + "a.txt  6 bytes\r\n"}},
        Exchange{"QuotedBlank",
                 "GET \"/sp ace.txt\" HTTP/1.0\r\n\r\n",
                 head("text/plain", 6) + "blank\n",
                 {"<date> [127.0.0.1]  GET \"/sp ace.txt\" HTTP/1.0\r\n",
                  "    Transfer completed <root>" + sep + "sp ace.txt  6 bytes\r\n"}}));

TEST_F(ServerFixture, LoneLineFeedsDoNotEndTheHead) {
    folder.write("a.txt", "alpha\n");
    startServer();
    TestClient client(port);
    // Both line feeds are sent without a carriage return, so the server goes on waiting for the
    // end of the first line.
    ASSERT_TRUE(client.send("GET /a.txt HTTP/1.0\n\n"));
    EXPECT_EQ(client.receive(1, 300), "") << "no line is complete yet";
    // The client's half-close ends the head; the whole answer still goes out.
    client.shutdownSending();
    std::string response = client.receiveAll();
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // answer begins without comparing its changing date.
    EXPECT_EQ(response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << response;
    EXPECT_EQ(response.substr(response.size() - 6), "alpha\n");
    // The records may be written after the client has its answer, so the test waits for both; the
    // assertion also guards the two indexed reads below.
    ASSERT_TRUE(context->waitForLog(2));
    std::vector<std::string> log = normalisedLog();
    // The line feeds were taken as part of the request line and are therefore shown escaped, yet
    // the name ended at the blank before the version and the file was found.
    EXPECT_EQ(log[0], "<date> [127.0.0.1]  GET /a.txt HTTP/1.0\\x0A\\x0A\r\n");
    EXPECT_EQ(log[1], "    Transfer completed <root>" + sep + "a.txt  6 bytes\r\n");
}

TEST_F(ServerFixture, LongRequestLinesAreCutAt1023Bytes) {
    startServer();
    // The path has 1101 bytes, which makes 1105 with the method and its blank, so the cut at 1023
    // falls inside the path and the version is never part of the line.
    std::string path = "/" + std::string(1100, 'x');
    std::string response = exchange("GET " + path + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(response, notFound + notFoundBody);
    std::vector<std::string> log = normalisedLog();
    ASSERT_EQ(log.size(), 2u);
    // The first 1023 bytes are the request line; the rest is read as another head line.
    // A cut record still ends its line.
    EXPECT_EQ(log[0], "<date> [127.0.0.1]  GET " + path.substr(0, 1019) + "\r\n");
    // Of the 1023 bytes kept, 4 are the method and its blank and 1019 are path: one slash, which
    // is mapped to the separator, and 1018 letters.
    std::string failed = "    Failed to open file: " + folder.path() + sep + std::string(1018, 'x');
    // Reads the log as written, not the normalised one, because the limit counts the real folder's
    // name. 1021 characters of text and the line ending make 1023.
    EXPECT_EQ(context->log()[1], failed.substr(0, 1021) + "\r\n")
        << "log texts are cut at 1023 characters";
}

TEST_F(ServerFixture, AClientThatClosesWithoutAskingGetsThe400Answer) {
    startServer();
    TestClient client(port);
    // Ends only the sending direction, so the server sees the end of an empty request while the
    // client can still read the answer.
    client.shutdownSending();
    EXPECT_EQ(client.receiveAll(), badMethod);
}

// What a client sends beyond its head (a body, announced or not) is taken in before the close:
// left unread, it would reset the connection under the answer the client has yet to read.
TEST_F(ServerFixture, WhatFollowsTheHeadIsTakenInBeforeTheClose) {
    folder.write("a.txt", "alpha\n");
    // The whole head is compared below, so the file needs the time that head() spells out.
    folder.setModified("a.txt", november1994);
    startServer();
    // The chunked case announces the same length in hex: 4e20 is 16384 + 3584 + 32 = 20000.
    const std::string body(20000, 'b');
    const std::string fileAnswer = head("text/plain", 6) + "alpha\n";
    struct Case {
        const char* name;
        std::string request;
        std::string answer;
    };
    // The answers do not depend on what follows the head: the POST is refused for its method, and
    // the GETs receive the file whether the extra bytes were announced, chunked or unannounced.
    const Case cases[] = {
        {"a POST and its body", "POST /a.txt HTTP/1.0\r\nContent-Length: 20000\r\n\r\n" + body,
         badMethod},
        {"a GET with a body", "GET /a.txt HTTP/1.0\r\nContent-Length: 20000\r\n\r\n" + body,
         fileAnswer},
        {"a GET with a chunked body",
         "GET /a.txt HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n4e20\r\n" + body +
             "\r\n0\r\n\r\n",
         fileAnswer},
        {"bytes after a head that announced none", "GET /a.txt HTTP/1.0\r\n\r\n" + body,
         fileAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case, as the server closes it after the answer.
        TestClient client(port);
        HttpResponse response;
        ASSERT_TRUE(client.exchange(c.request, response)) << "the connection was reset";
        // The added line ending restores the empty line between head and body, so that the text
        // compares with the raw bytes expected.
        std::string answer = response.head + "\r\n" + response.body;
        std::size_t date = answer.find("Date: ");
        // The refusal of the POST carries no date, so there is nothing to replace in it.
        if (date != std::string::npos) {
            // Replaces just the value: it starts 6 characters after the name and runs to the line
            // ending. With a date of 29 characters the ending lies 35 after the start of the
            // field, and 35 - 6 = 29 are replaced.
            answer.replace(date + 6, answer.find("\r\n", date) - date - 6, "<now>");
        }
        EXPECT_EQ(answer, c.answer);
    }
}
