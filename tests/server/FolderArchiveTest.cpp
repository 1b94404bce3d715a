// A folder's zip over the wire: "?zip" where listing is on, the whole archive byte for byte,
// its parts, If-Range by the layout's tag, 416, and the log records of each.
#include "ServerFixture.h"

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Takes two digits at a time, so "504b" becomes the bytes 0x50 0x4b, "PK". A digit left over at
// the end is dropped, and a pair that does not start with a hex digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// z/d/ and z/d/hi.txt ("hi"), both last written Sun, 06 Nov 1994 08:49:37 GMT: the folder's
// local header; the file's with its sizes and no CRC, its data, its descriptor (CRC d8932aac);
// the two central entries (made by Unix, 4.5; folder attributes 040755 and 0x10, file 0100644);
// the end record (2 entries, 102 bytes at 88).
const std::string archive =
    fromHex("504b03041400000800003246661d00000000000000000000000002000000642f"
            "504b03041400080800003246661d00000000020000000200000008000000642f68692e747874"
            "6869"
            "504b0708ac2a93d80200000002000000"
            "504b01022d031400000800003246661d000000000000000000000000020000000000000000001000ed41"
            "00000000642f"
            "504b01022d031400080800003246661dac2a93d80200000002000000080000000000000000000000a481"
            "20000000642f68692e747874"
            "504b0506000000000200020066000000580000000000");
// The quotes belong to the value: it stands like this both in the ETag line and in the If-Range
// field of a request.
const std::string tag = "\"zip-9a48d86ec9ae09d2-d4\"";

// length counts the body that follows, not the whole archive. range is empty or a complete
// Content-Range line with its own line end, because the blank line comes straight after it.
std::string zipHead(const std::string& status, std::size_t length, const std::string& range) {
    return "HTTP/1.0 " + status +
           "\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
           "Content-Type: application/zip\r\nContent-Disposition: attachment; "
           "filename=\"z.zip\"\r\nETag: " +
           tag + "\r\nContent-Length: " + std::to_string(length) + "\r\n" + range + "\r\n";
}

std::string whole() {
    return zipHead("200 OK", archive.size(), "") + archive;
}

// Both ends are inclusive, as in the Range field: 70 and 79 give 10 bytes. last must stay below
// 212, or substr would return fewer bytes than the head announces.
std::string part(std::size_t first, std::size_t last) {
    return zipHead("206 Partial Content", last - first + 1,
                   "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) +
                       "/212\r\n") +
           archive.substr(first, last - first + 1);
}

// The record holds the request line alone, so the cases with Range and If-Range fields share it.
const std::string request = "<date> [127.0.0.1]  GET /z/?zip HTTP/1.0\r\n";

// The count is that of the body bytes sent: 10 for the part 70-79, 212 for the whole archive.
std::vector<std::string> sent(std::size_t bytes) {
    return {request, "    Transfer completed <root>\\z\\  " + std::to_string(bytes) + " bytes\r\n"};
}

struct ArchiveCase {
    const char* name;
    bool listing;
    std::string request;
    std::string response;
    std::vector<std::string> log;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ArchiveCase& c, std::ostream* out) {
    *out << c.name;
}

class ArchiveExchanges : public ServerFixture, public testing::WithParamInterface<ArchiveCase> {
protected:
    // The times come after the writes, since a new entry changes its folder's time, and z/d must
    // carry the fixed one for the archive to match byte for byte. The two hidden entries are there
    // to be missed: the expected archive has no trace of them.
    void SetUp() override {
        ServerFixture::SetUp();
        folder.makeFolder("z/d");
        folder.makeFolder("z/.hidden");
        folder.write("z/d/hi.txt", "hi");
        folder.write("z/d/.dot", "hidden");
        folder.hide("z/d/.dot");
        folder.hide("z/.hidden");
        folder.setModified("z/d/hi.txt", november1994);
        folder.setModified("z/d", november1994);
        startServer();
    }
};

} // namespace

TEST_P(ArchiveExchanges, BytesOnTheWireAndLog) {
    const ArchiveCase& c = GetParam();
    context->setListing(c.listing);
    expectExchange(c.request, c.response, c.log);
}

// The ranges follow the archive's layout: folder header 0-31, file header 32-69, data 70-71,
// descriptor 72-87, central directory 88-189, end record 190-211. So 70-79 crosses from the data
// into the descriptor, 84-87 is the descriptor's last four bytes, and the suffix of 22 starts at
// 212 - 22 = 190.
INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, ArchiveExchanges,
    testing::Values(
        ArchiveCase{"WholeArchive", true, "GET /z/?zip HTTP/1.0\r\n\r\n", whole(), sent(212)},
        ArchiveCase{"HeadSendsTheHeadOnly",
                    true,
                    "HEAD /z/?zip HTTP/1.0\r\n\r\n",
                    zipHead("200 OK", 212, ""),
                    {}},
        ArchiveCase{"APartInTheFilesData", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=70-79\r\n\r\n", part(70, 79), sent(10)},
        ArchiveCase{"APartFromTheCentralDirectory", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=100-\r\n\r\n", part(100, 211), sent(112)},
        ArchiveCase{"TheEndRecordAsASuffix", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=-22\r\n\r\n", part(190, 211), sent(22)},
        ArchiveCase{"IfRangeWithTheLayoutsTag", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=84-87\r\nIf-Range: " + tag + "\r\n\r\n",
                    part(84, 87), sent(4)},
        ArchiveCase{"IfRangeWithAnotherTag", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=84-87\r\nIf-Range: \"zip-0\"\r\n\r\n",
                    whole(), sent(212)},
        ArchiveCase{"IfRangeWithADate", true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=84-87\r\nIf-Range: Sun, 06 Nov 1994 "
                    "08:49:37 GMT\r\n\r\n",
                    whole(), sent(212)},
        ArchiveCase{"ARangeBeyondTheEnd",
                    true,
                    "GET /z/?zip HTTP/1.0\r\nRange: bytes=212-\r\n\r\n",
                    "HTTP/1.0 416 Range Not Satisfiable\r\nServer: ZarnWebServer 1.1 \r\nDate: "
                    "<now>\r\nContent-Length: 0\r\nContent-Range: bytes */212\r\n\r\n",
                    {request, "    Range not satisfiable <root>\\z\\\r\n"}},
        ArchiveCase{"ListingOffIsTheNotFoundAnswer",
                    false,
                    "GET /z/?zip HTTP/1.0\r\n\r\n",
                    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found",
                    {request, "    Failed to open file: <root>\\z\\index.html\r\n"}},
        ArchiveCase{"AMissingFolderIsNotFound",
                    true,
                    "GET /y/?zip HTTP/1.0\r\n\r\n",
                    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found",
                    {"<date> [127.0.0.1]  GET /y/?zip HTTP/1.0\r\n",
                     "    Failed to open file: <root>\\y\\index.html\r\n"}}),
    [](const testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.name); });

// Only the query "zip" asks for the archive: any other is the listing, as before.
TEST_F(ArchiveExchanges, OtherQueriesGetTheListing) {
    // As a TEST_F this runs without a parameter: GetParam must not be called here, and listing is
    // switched on by hand.
    context->setListing(true);
    // A value behind the name, another case, a longer name, and the name as one pair among others.
    for (const char* target : {"/z/?zip=1", "/z/?ZIP", "/z/?zipx", "/z/?a&zip"}) {
        std::string answer = exchange(std::string("GET ") + target + " HTTP/1.0\r\n\r\n");
        EXPECT_NE(answer.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos)
            << target;
    }
}

// A folder with an index page is still taken whole, its index page with it.
TEST_F(ArchiveExchanges, AFolderWithAnIndexPageIsZippedToo) {
    context->setListing(true);
    // The server is already running, so the archive has to pick up a file written after its start.
    // The file's time is not fixed, which rules out a comparison byte for byte.
    folder.write("z/index.html", "<p>z</p>");
    std::string answer = exchange("GET /z/?zip HTTP/1.0\r\n\r\n");
    // rfind with position 0 matches at the very start or nowhere.
    EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0U);
    EXPECT_NE(answer.find("\r\nContent-Type: application/zip\r\n"), std::string::npos);
    // Name, contents and the "PK" of the next signature touch each other, which shows the page
    // stored uncompressed with nothing in between.
    EXPECT_NE(answer.find("index.html<p>z</p>PK"), std::string::npos);
}
