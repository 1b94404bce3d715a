// Parts of files (206, 416) and revalidation (304) over the wire: the exact bytes of each answer
// and the log it leaves.
#include "ServerFixture.h"

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

constexpr int64_t november1994 = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
const std::string written = "Sun, 06 Nov 1994 08:49:37 GMT";
const std::string sep = std::string(1, '\\'); // the mapped paths' separator

std::string fileHead(const std::string& status, uint64_t length, const std::string& range) {
    return "HTTP/1.0 " + status +
           "\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: text/plain\r\nLast-Modified: " +
           written + "\r\nContent-Length: " + std::to_string(length) + "\r\n" + range + "\r\n";
}

std::string whole(uint64_t size) {
    return fileHead("200 OK", size, "");
}

std::string part(uint64_t first, uint64_t last, uint64_t size) {
    return fileHead("206 Partial Content", last - first + 1,
                    "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) +
                        "/" + std::to_string(size) + "\r\n");
}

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

std::string head(const std::string& fields) {
    return "HEAD /digits.txt HTTP/1.0\r\n" + fields + "\r\n";
}

std::string requestLog(const std::string& name = "digits.txt") {
    return "<date> [127.0.0.1]  GET /" + name + " HTTP/1.0\r\n";
}

std::string completed(uint64_t bytes, const std::string& name = "digits.txt") {
    return "    Transfer completed <root>" + sep + name + "  " + std::to_string(bytes) +
           " bytes\r\n";
}

std::string notModifiedLog(const std::string& name = "digits.txt") {
    return "    Not modified <root>" + sep + name + "\r\n";
}

std::string unsatisfiableLog(const std::string& name = "digits.txt") {
    return "    Range not satisfiable <root>" + sep + name + "\r\n";
}

struct Exchange {
    const char* name;
    std::string request;
    std::string response;
    std::vector<std::string> log;
};

void PrintTo(const Exchange& e, std::ostream* out) {
    *out << e.name;
}

// A GET of digits.txt answered with the body and logged as a transfer of its length.
Exchange got(const char* name, const std::string& fields, const std::string& response,
             const std::string& body) {
    return {name, get(fields), response + body, {requestLog(), completed(body.size())}};
}

class Conditionals : public ServerFixture, public testing::WithParamInterface<Exchange> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        folder.write("digits.txt", "0123456789");
        folder.write("empty.txt", "");
        folder.setModified("digits.txt", november1994);
        folder.setModified("empty.txt", november1994);
        startServer();
    }
};

} // namespace

TEST_P(Conditionals, BytesOnTheWireAndLog) {
    const Exchange& e = GetParam();
    EXPECT_EQ(withoutDate(exchange(e.request)), e.response);
    EXPECT_EQ(normalisedLog(), e.log);
}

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

TEST_F(ServerFixture, AMissingFileIsNotFoundWhateverTheConditions) {
    startServer();
    EXPECT_EQ(exchange(get("Range: bytes=0-1\r\nIf-Modified-Since: " + written + "\r\n", "no")),
              "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found");
}
