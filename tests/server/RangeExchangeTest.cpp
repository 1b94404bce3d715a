// Parts of files (206, 416) and revalidation (304) over the wire: the exact bytes of each answer
// and the log it leaves.
#include "ServerFixture.h"

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Has to name the same second as november1994, the time SetUp gives the files: it is the
// Last-Modified expected in the answers and the date the conditional requests send.
const std::string written = "Sun, 06 Nov 1994 08:49:37 GMT";
const std::string sep = std::string(1, '\\'); // the mapped paths' separator

// The head shared by the 200 and 206 answers. The range argument is either empty or a whole header
// line with its own CR LF, because the CR LF added after it is the blank line that ends the head.
// <now> stands where withoutDate puts it in a real answer, so the expected text does not depend on
// the clock.
std::string fileHead(const std::string& status, uint64_t length, const std::string& range) {
    return "HTTP/1.0 " + status +
           "\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: text/plain\r\nLast-Modified: " +
           written + "\r\nContent-Length: " + std::to_string(length) + "\r\n" + range + "\r\n";
}

// An empty range argument means no Content-Range line: an answer with the whole file must not
// carry one.
std::string whole(uint64_t size) {
    return fileHead("200 OK", size, "");
}

// Both ends are inclusive, hence the + 1: part(2, 5, 10) expects Content-Length 4 and "bytes
// 2-5/10".
std::string part(uint64_t first, uint64_t last, uint64_t size) {
    return fileHead("206 Partial Content", last - first + 1,
                    "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) +
                        "/" + std::to_string(size) + "\r\n");
}

// Has neither Content-Type nor Content-Length, as no body follows. It is built from written when
// the program starts, so it must stay below it: strings of one file are initialised in the order
// they are defined.
const std::string notModified = "HTTP/1.0 304 Not Modified\r\nServer: ZarnWebServer 1.1 \r\n"
                                "Date: <now>\r\nLast-Modified: " +
                                written + "\r\n\r\n";

std::string unsatisfiable(uint64_t size) {
    return "HTTP/1.0 416 Range Not Satisfiable\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Length: 0\r\nContent-Range: bytes */" +
           std::to_string(size) + "\r\n\r\n";
}

// A request for name with the given header lines (each ended by CR LF).
std::string get(const std::string& fields, const std::string& name = "digits.txt") {
    return "GET /" + name + " HTTP/1.0\r\n" + fields + "\r\n";
}

// Expects the same head as a GET would get, but no body. The cases built with it also expect no
// request text in the log, only the text for a 304 or 416 if there is one.
std::string head(const std::string& fields) {
    return "HEAD /digits.txt HTTP/1.0\r\n" + fields + "\r\n";
}

// The first text a GET leaves, with the date replaced by <date> as in the normalised log. Texts
// about the file come after it, so they stand at index 1 of a single exchange.
std::string requestLog(const std::string& name = "digits.txt") {
    return "<date> [127.0.0.1]  GET /" + name + " HTTP/1.0\r\n";
}

// The count is of the body bytes sent, not the file's size: bytes=2-5 of the ten digits logs 4
// bytes.
std::string completed(uint64_t bytes, const std::string& name = "digits.txt") {
    return "    Transfer completed <root>" + sep + name + "  " + std::to_string(bytes) +
           " bytes\r\n";
}

// Unlike a transfer, a 304 or a 416 logs no count of bytes.
std::string notModifiedLog(const std::string& name = "digits.txt") {
    return "    Not modified <root>" + sep + name + "\r\n";
}

std::string unsatisfiableLog(const std::string& name = "digits.txt") {
    return "    Range not satisfiable <root>" + sep + name + "\r\n";
}

// A GET of digits.txt answered with the body and logged as a transfer of its length.
Exchange got(const char* name, const std::string& fields, const std::string& response,
             const std::string& body) {
    // The logged count comes from the body given here, while the Content-Length comes from the
    // numbers given to part or whole. A case whose body and range disagree therefore fails instead
    // of passing by mistake.
    return {name, get(fields), response + body, {requestLog(), completed(body.size())}};
}

// Each case runs against a new server with two files of known content and time: ten digits, where
// each byte equals its offset, and an empty file, in which no range can be satisfied.
class Conditionals : public ServerFixture, public testing::WithParamInterface<Exchange> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The times are set after the contents, because writing a file changes its modification
        // time.
        folder.write("digits.txt", "0123456789");
        folder.write("empty.txt", "");
        folder.setModified("digits.txt", november1994);
        folder.setModified("empty.txt", november1994);
        startServer();
    }
};

} // namespace

// Compares the whole answer and the log, so a field too many, a wrong length or an extra log text
// fails the case too.
TEST_P(Conditionals, BytesOnTheWireAndLog) {
    const Exchange& e = GetParam();
    expectExchange(e.request, e.response, e.log);
}

// With ten bytes the last offset is 9. A suffix counts from the end: -3 starts at 10 - 3 = 7, and
// -50 is cut to the whole file but stays a 206. A last offset beyond the end is cut to 9, while a
// first offset of 10 or more gives 416. Numbers too large for 64 bits must act as very large ones,
// not wrap round to small ones. If-Modified-Since is decided first, so a 304 wins even over a
// range that would give 416; then If-Range may drop the range, which turns a would-be 416 into a
// 200.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Conditionals,
    testing::Values(
        got("FromTo", "Range: bytes=2-5\r\n", part(2, 5, 10), "2345"),
        got("From", "Range: bytes=7-\r\n", part(7, 9, 10), "789"),
        got("Suffix", "Range: bytes=-3\r\n", part(7, 9, 10), "789"),
        got("FirstByte", "Range: bytes=0-0\r\n", part(0, 0, 10), "0"),
        got("LastByte", "Range: bytes=9-9\r\n", part(9, 9, 10), "9"),
        got("LastCutToTheEnd", "Range: bytes=8-100\r\n", part(8, 9, 10), "89"),
        got("SuffixLongerThanTheFile", "Range: bytes=-50\r\n", part(0, 9, 10), "0123456789"),
        got("HugeLast", "Range: bytes=3-99999999999999999999999\r\n", part(3, 9, 10), "3456789"),
        got("AnyCase", "rAnGe:bYtEs=1-2 \r\n", part(1, 2, 10), "12"),
        got("TheLastRangeFieldCounts", "Range: bytes=0-0\r\nRange: bytes=4-4\r\n", part(4, 4, 10),
            "4"),
        Exchange{"HeadOfAPart", head("Range: bytes=2-5\r\n"), part(2, 5, 10), {}},
        Exchange{"FirstAtTheEnd",
                 get("Range: bytes=10-\r\n"),
                 unsatisfiable(10),
                 {requestLog(), unsatisfiableLog()}},
        Exchange{"FirstBeyondTheEnd",
                 get("Range: bytes=11-20\r\n"),
                 unsatisfiable(10),
                 {requestLog(), unsatisfiableLog()}},
        Exchange{"HugeFirst",
                 get("Range: bytes=99999999999999999999999-\r\n"),
                 unsatisfiable(10),
                 {requestLog(), unsatisfiableLog()}},
        Exchange{"SuffixOfNothing",
                 get("Range: bytes=-0\r\n"),
                 unsatisfiable(10),
                 {requestLog(), unsatisfiableLog()}},
        Exchange{"HeadUnsatisfiable",
                 head("Range: bytes=10-\r\n"),
                 unsatisfiable(10),
                 {unsatisfiableLog()}},
        Exchange{"EmptyFile",
                 get("Range: bytes=0-\r\n", "empty.txt"),
                 unsatisfiable(0),
                 {requestLog("empty.txt"), unsatisfiableLog("empty.txt")}},
        Exchange{"EmptyFileSuffix",
                 get("Range: bytes=-1\r\n", "empty.txt"),
                 unsatisfiable(0),
                 {requestLog("empty.txt"), unsatisfiableLog("empty.txt")}},
        // What cannot be read is no Range field; several ranges get the whole file.
        got("Backwards", "Range: bytes=5-3\r\n", whole(10), "0123456789"),
        got("Several", "Range: bytes=0-1,5-6\r\n", whole(10), "0123456789"),
        got("OtherUnit", "Range: items=0-1\r\n", whole(10), "0123456789"),
        got("NoEquals", "Range: bytes 0-1\r\n", whole(10), "0123456789"),
        got("Blanks", "Range: bytes = 0-1\r\n", whole(10), "0123456789"),
        got("Negative", "Range: bytes=-5-6\r\n", whole(10), "0123456789"),
        got("Empty", "Range:\r\n", whole(10), "0123456789"),
        got("Garbage", "Range: " + std::string(900, '=') + "\r\n", whole(10), "0123456789"),
        // If-Range: only the file's own date keeps the range.
        got("IfRangeSameDate", "Range: bytes=2-5\r\nIf-Range: " + written + "\r\n", part(2, 5, 10),
            "2345"),
        got("IfRangeSameDateInAnotherForm",
            "Range: bytes=2-5\r\nIf-Range: Sunday, 06-Nov-94 08:49:37 GMT\r\n", part(2, 5, 10),
            "2345"),
        got("IfRangeLater", "Range: bytes=2-5\r\nIf-Range: Sun, 06 Nov 1994 08:49:38 GMT\r\n",
            whole(10), "0123456789"),
        got("IfRangeEarlier", "Range: bytes=2-5\r\nIf-Range: Sun Nov  6 08:49:36 1994\r\n",
            whole(10), "0123456789"),
        got("IfRangeEntityTag", "Range: bytes=2-5\r\nIf-Range: \"abc\"\r\n", whole(10),
            "0123456789"),
        got("IfRangeWeakTag", "Range: bytes=2-5\r\nIf-Range: W/\"abc\"\r\n", whole(10),
            "0123456789"),
        got("IfRangeGarbage", "Range: bytes=2-5\r\nIf-Range: yesterday\r\n", whole(10),
            "0123456789"),
        got("IfRangeAlone", "If-Range: " + written + "\r\n", whole(10), "0123456789"),
        Exchange{"IfRangeLaterAndUnsatisfiable",
                 get("Range: bytes=10-\r\nIf-Range: Sun, 06 Nov 1994 08:49:38 GMT\r\n"),
                 whole(10) + "0123456789",
                 {requestLog(), completed(10)}},
        // If-Modified-Since: at or after the file's time, to the second.
        Exchange{"NotModifiedSinceItsTime",
                 get("If-Modified-Since: " + written + "\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"NotModifiedSinceLater",
                 get("If-Modified-Since: Mon, 01 Jan 2024 00:00:00 GMT\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"NotModifiedSinceItsTimeInTheLongForm",
                 get("If-Modified-Since: Sunday, 06-Nov-94 08:49:37 GMT\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"NotModifiedSinceItsTimeInTheAsctimeForm",
                 get("If-Modified-Since: Sun Nov  6 08:49:37 1994\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"NotModifiedWinsOverARange",
                 get("Range: bytes=2-5\r\nIf-Modified-Since: " + written + "\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"NotModifiedWinsOverAnUnsatisfiableRange",
                 get("Range: bytes=10-\r\nIf-Modified-Since: " + written + "\r\n"),
                 notModified,
                 {requestLog(), notModifiedLog()}},
        Exchange{"HeadNotModified",
                 head("If-Modified-Since: " + written + "\r\n"),
                 notModified,
                 {notModifiedLog()}},
        // A date after the server's time is no validator: answered as if it were not there.
        got("SinceInTheFuture", "If-Modified-Since: Thu, 01 Jan 2099 00:00:00 GMT\r\n", whole(10),
            "0123456789"),
        got("SinceAtTheEndOfTime",
            "If-Modified-Since: Fri, 31 Dec 9999 23:59:59 GMT\r\nRange: bytes=2-5\r\n",
            part(2, 5, 10), "2345"),
        got("ModifiedSinceASecondBefore", "If-Modified-Since: Sun, 06 Nov 1994 08:49:36 GMT\r\n",
            whole(10), "0123456789"),
        got("ModifiedAndARange",
            "If-Modified-Since: Sun, 06 Nov 1994 08:49:36 GMT\r\nRange: bytes=-2\r\n",
            part(8, 9, 10), "89"),
        got("UnreadableSince", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37\r\n", whole(10),
            "0123456789"),
        got("OutOfRangeSince", "If-Modified-Since: Sun, 31 Nov 2094 08:49:37 GMT\r\n", whole(10),
            "0123456789"),
        got("GarbageSince", "If-Modified-Since: " + std::string(900, '9') + "\r\n", whole(10),
            "0123456789")));

// The file is looked for before any condition counts. This answer has no Date field, so it is
// compared as it came, without withoutDate.
TEST_F(ServerFixture, AMissingFileIsNotFoundWhateverTheConditions) {
    startServer();
    EXPECT_EQ(exchange(get("Range: bytes=0-1\r\nIf-Modified-Since: " + written + "\r\n", "no")),
              "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found");
}

namespace {

// Bytes that show a piece out of place: no short shift of them matches.
std::string pattern(std::size_t size) {
    // i * 7 alone repeats every 256 bytes, so a piece shifted by a multiple of 256 would still
    // match. The two quotients, by numbers that are not powers of two, break that up. Byte 300 is
    // 2100 + 1 + 0 = 2101, and its low eight bits give 53.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251 + i / 65521) & 0xFF);
    }
    return bytes;
}

// The offset of the first body byte, past the blank line. Without a blank line it is the size of
// the response: everything counts as head and the body is empty, and substr and compare still get
// a valid position.
std::size_t headEnd(const std::string& response) {
    std::size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? response.size() : at + 4;
}

// The range as sent, and the inclusive offsets it must come to once the file's size is known.
struct BigPart {
    const char* range;
    uint64_t first;
    uint64_t last;
};

} // namespace

// Pieces of a file far larger than one chunk, across the chunks' borders, by whichever way the
// platform sends files.
TEST_F(ServerFixture, PartsOfALargeFileAreItsExactBytes) {
    // 10485760 bytes. The suffix of 1234567 therefore starts at 9251193, and the open range from
    // 10485000 holds the last 760 bytes.
    const std::size_t size = 10u << 20;
    const std::string bytes = pattern(size);
    folder.write("pattern.txt", bytes);
    folder.setModified("pattern.txt", november1994);
    startServer();
    // The two short ranges take one byte on each side of 64 KiB and of 4 MiB, where an offset
    // wrong by one shows at once. The long ones need many pieces in a row.
    const BigPart parts[] = {
        {"bytes=3000000-7000001", 3000000, 7000001}, {"bytes=-1234567", size - 1234567, size - 1},
        {"bytes=10485000-", 10485000, size - 1},     {"bytes=65535-65536", 65535, 65536},
        {"bytes=4194303-4194304", 4194303, 4194304}, {"bytes=1-", 1, size - 1},
    };
    // Counts the log texts expected so far. Every exchange adds two, the request and its outcome,
    // so the outcomes stand at 1, 3, 5 and so on.
    std::size_t logged = 0;
    for (const BigPart& p : parts) {
        std::string response =
            exchange(get("Range: " + std::string(p.range) + "\r\n", "pattern.txt"));
        // Only the head goes through withoutDate; the body is compared as raw bytes.
        std::size_t end = headEnd(response);
        EXPECT_EQ(withoutDate(response.substr(0, end)), part(p.first, p.last, size)) << p.range;
        // Compares in place up to the end of the response, so bytes too many fail as well as wrong
        // ones. A failure prints the range and the body's length instead of megabytes of text.
        EXPECT_TRUE(
            response.compare(end, std::string::npos, bytes, p.first, p.last - p.first + 1) == 0)
            << p.range << ": " << response.size() - end << " bytes";
        // The server logs on its own thread of work, so having the answer does not mean the text
        // is there yet. The sum is updated here and used for the index below.
        ASSERT_TRUE(context->waitForLog(logged += 2));
        EXPECT_EQ(normalisedLog()[logged - 1], completed(p.last - p.first + 1, "pattern.txt"));
    }
}

// Offsets and lengths beyond 32 bits, in a file that takes no room.
TEST_F(ServerFixture, PartsBeyondFourGibibytes) {
    // 5368709120 bytes, past the 4294967296 that 32 bits can count. Cut to 32 bits, this size
    // would read as 1073741824.
    const uint64_t size = uint64_t{5} << 30;
    // Not every file system takes a file of this size, so a refusal skips the test and does not
    // fail it.
    if (!folder.writeSparse("huge.txt", size)) {
        GTEST_SKIP() << "the file system refused a file of " << size << " bytes";
    }
    folder.setModified("huge.txt", november1994);
    startServer();
    // The second range takes two bytes on each side of the 4 GiB border; the first starts at
    // 5368709110.
    const BigPart parts[] = {
        {"bytes=-10", size - 10, size - 1},
        {"bytes=4294967294-4294967297", 4294967294, 4294967297},
    };
    for (const BigPart& p : parts) {
        // Nothing was written into the sparse file, so every byte read from it is zero.
        std::string body(p.last - p.first + 1, '\0');
        EXPECT_EQ(withoutDate(exchange(get("Range: " + std::string(p.range) + "\r\n", "huge.txt"))),
                  part(p.first, p.last, size) + body)
            << p.range;
    }
    // The first offset equals the size, one past the last byte, so it gives 416. An offset or size
    // that lost its high bits on the way would change the answer or the size it tells.
    EXPECT_EQ(withoutDate(exchange(get("Range: bytes=5368709120-\r\n", "huge.txt"))),
              unsatisfiable(size));
}

// A client that resumes or revalidates sends back the date it was given, which the file's
// time (finer than a second) must match to the second.
TEST_F(ServerFixture, TheDateAnAnswerGaveIsTheFilesOwn) {
    // No setModified here: the file keeps the time it was just written, with its fraction of a
    // second.
    folder.write("fresh.txt", "just written");
    startServer();
    std::string first = exchange(get("", "fresh.txt"));
    std::size_t at = first.find("\r\nLast-Modified: ");
    ASSERT_NE(at, std::string::npos) << first;
    // 17 is the length of the searched text, its leading CR LF included. The search for the end
    // starts at at + 2 to step over that first CR LF, which would otherwise be found again.
    std::string date = first.substr(at + 17, first.find("\r\n", at + 2) - at - 17);
    EXPECT_EQ(withoutDate(exchange(get("If-Modified-Since: " + date + "\r\n", "fresh.txt"))),
              "HTTP/1.0 304 Not Modified\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
              "Last-Modified: " +
                  date + "\r\n\r\n");
    std::string resumed =
        exchange(get("Range: bytes=5-\r\nIf-Range: " + date + "\r\n", "fresh.txt"));
    // "written" starts at offset 5 of the 12 bytes, hence 5-11/12. A 200 here would mean that
    // If-Range did not take the date as the file's own.
    EXPECT_NE(resumed.find("\r\nContent-Range: bytes 5-11/12\r\n\r\nwritten"), std::string::npos)
        << resumed;
}

TEST_F(ServerFixture, APartThatTheClientLeavesIsAborted) {
    // 64 MiB, far more than the connection is expected to buffer, so the server is still sending
    // when the client goes.
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send(get("Range: bytes=1000-\r\n", "big.bin")));
    // The start of the answer is read first, which shows that the part was under way. Its length
    // is 67108864 - 1000 = 67107864.
    std::string start = client.receive(4096);
    EXPECT_EQ(start.rfind("HTTP/1.0 206 Partial Content\r\n", 0), 0u) << start;
    EXPECT_NE(start.find("\r\nContent-Length: 67107864\r\nContent-Range: bytes 1000-67108863/"
                         "67108864\r\n\r\n"),
              std::string::npos)
        << start;
    client.reset();
    // The server learns of the lost client only while sending, so the wait is given a limit of its
    // own. The outcome must then be an aborted transfer, not a completed one.
    ASSERT_TRUE(context->waitForLog(2, 20000));
    EXPECT_EQ(normalisedLog()[1], "    Transfer aborted <root>" + sep + "big.bin\r\n");
}
