#include "ServerFixture.h"
#include "server/HTTPCommunicator.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

// The name's last extension, any case, picks from the table of web types; a name whose last
// extension is not there falls back to the first rule (the first of eight extensions found
// anywhere in the name), then to */*.
TEST(ContentType, LastExtensionFirstThenTheFirstRuleThenAnything) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        // The eight of the first rule keep their texts exactly.
        {"/index.html", "text/html"},
        {"\\a.txt", "text/plain"},
        {"\\p.jpg", "image/jpeg"},
        {"\\p.gif", "image/gif"},
        {"\\p.png", "image/png"},
        {"\\p.bmp", "image/bmp"},
        {"\\a.zip", "application/zip"},
        {"\\a.tar", "application/tar"},
        // Any case, the last extension.
        {"\\A.HTML", "text/html"},
        {"\\PHOTO.JPG", "image/jpeg"},
        {"\\a.tar.gz", "application/gzip"},
        {"\\a.html.txt", "text/plain"},
        {"\\a.txt.html", "text/html"},
        // The web's types; text as UTF-8.
        {"\\a.htm", "text/html; charset=utf-8"},
        {"\\s.css", "text/css; charset=utf-8"},
        {"\\m.js", "text/javascript; charset=utf-8"},
        {"\\m.mjs", "text/javascript; charset=utf-8"},
        {"\\d.json", "application/json; charset=utf-8"},
        {"\\i.svg", "image/svg+xml"},
        {"\\i.webp", "image/webp"},
        {"\\p.jpeg", "image/jpeg"},
        {"\\v.mp4", "video/mp4"},
        {"\\v.webm", "video/webm"},
        {"\\d.pdf", "application/pdf"},
        {"\\m.wasm", "application/wasm"},
        {"\\f.woff2", "font/woff2"},
        // An unknown last extension: the first rule, then anything.
        {"\\x.html.bak", "text/html"},
        {"\\dir.png\\file", "image/png"},
        {"\\a.unknown", "*/*"},
        {"\\noextension", "*/*"},
        {"\\dir.css\\file", "*/*"}, // the folder's extension is not the file's
        {"\\trailing.", "*/*"},
        {"", "*/*"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(HTTPCommunicator::getContentType(c.path), c.type) << c.path;
    }
    EXPECT_STREQ(HTTPCommunicator::getContentType(nullptr), "*/*");
}

namespace {

using ZARN::test::ServerFixture;

struct TextFile {
    const char* name;
    std::string file;
    std::string contents;
    std::string range; // a Range field's value, or none
    std::string type;  // the Content-Type the answer must say
};

void PrintTo(const TextFile& c, std::ostream* out) {
    *out << c.name;
}

std::string ascii(std::size_t length) {
    return std::string(length, 'a');
}

const std::string gruss = "Gr\xC3\xBC\xC3\x9F"
                          "e aus K\xC3\xB6ln\n"; // Grüße aus Köln

class TextFiles : public ServerFixture, public testing::WithParamInterface<TextFile> {};

} // namespace

// A text/plain or text/html file whose first 4 KiB are UTF-8 beyond ASCII says so; every other
// file keeps its type's exact text. The bytes sent are the file's, whatever was read to tell.
TEST_P(TextFiles, NameTheirCharsetWhenTheirStartIsUtf8) {
    const TextFile& c = GetParam();
    folder.write(c.file, c.contents);
    folder.setModified(c.file, ZARN::test::november1994);
    startServer();
    std::string request = "GET /" + c.file + " HTTP/1.0\r\n";
    std::string body = c.contents;
    std::string status = "200 OK";
    std::string range;
    if (!c.range.empty()) {
        request += "Range: bytes=" + c.range + "\r\n";
        std::size_t dash = c.range.find('-');
        std::size_t first = std::stoul(c.range.substr(0, dash));
        std::size_t last = std::stoul(c.range.substr(dash + 1));
        body = c.contents.substr(first, last - first + 1);
        status = "206 Partial Content";
        range =
            "Content-Range: bytes " + c.range + "/" + std::to_string(c.contents.size()) + "\r\n";
    }
    std::string head = "HTTP/1.0 " + status +
                       "\r\nMIME-Version: 1.0\r\nServer: ZarnWebServer 1.1 \r\nDate: <now>\r\n"
                       "Content-Type: " +
                       c.type + "\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n" +
                       "Content-Length: " + std::to_string(body.size()) + "\r\n" + range + "\r\n";
    EXPECT_EQ(ZARN::test::withoutDate(exchange(request + "\r\n")), head + body);
    EXPECT_EQ(ZARN::test::withoutDate(exchange("HEAD" + request.substr(3) + "\r\n")), head);
}

INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, TextFiles,
    testing::Values(
        TextFile{"Utf8Text", "gruss.txt", gruss, "", "text/plain; charset=utf-8"},
        TextFile{"Utf8Html", "gruss.html", "<p>" + gruss, "", "text/html; charset=utf-8"},
        TextFile{"Utf8UpperCaseName", "GRUSS.TXT", gruss, "", "text/plain; charset=utf-8"},
        TextFile{"Utf8BySubstringRule", "gruss.txt.old", gruss, "", "text/plain; charset=utf-8"},
        TextFile{"AsciiText", "plain.txt", "plain\n", "", "text/plain"},
        TextFile{"EmptyText", "empty.txt", "", "", "text/plain"},
        TextFile{"Latin1Text", "latin.txt",
                 "Gr\xFC\xDF"
                 "e\n",
                 "", "text/plain"},
        TextFile{"Latin1Html", "latin.html", "<p>K\xF6ln", "", "text/html"},
        TextFile{"OverlongText", "overlong.txt", "a\xC0\xAF", "", "text/plain"},
        TextFile{"SurrogateText", "surrogate.txt", "a\xED\xA0\x80", "", "text/plain"},
        TextFile{"BeyondTheLastCodePoint", "beyond.txt", "a\xF4\x90\x80\x80", "", "text/plain"},
        TextFile{"CutAtTheEndOfTheFile", "cut.txt", "ok \xC3", "", "text/plain"},
        // Only the first 4 KiB count: a letter after them is not looked at, a fault either.
        TextFile{"Utf8OnlyBeyondTheStart", "late.txt", ascii(4096) + gruss, "", "text/plain"},
        TextFile{"FaultOnlyBeyondTheStart", "later.txt", gruss + ascii(4096) + "\xFF", "",
                 "text/plain; charset=utf-8"},
        TextFile{"SequenceCutByTheStartsEnd", "edge.txt", ascii(4095) + gruss.substr(2), "",
                 "text/plain; charset=utf-8"},
        TextFile{"FourBytesCutByTheStartsEnd", "edge4.txt",
                 gruss + ascii(4094 - gruss.size()) + "\xF0\x9F\x98\x80", "",
                 "text/plain; charset=utf-8"},
        TextFile{"PartOfUtf8Text", "part.txt", ascii(5000) + gruss, "4990-5005", "text/plain"},
        TextFile{"PartOfUtf8TextFromItsStart", "partstart.txt", gruss + ascii(9000), "8000-8999",
                 "text/plain; charset=utf-8"},
        // Types that say their charset, or are no text, stay as they are.
        TextFile{"Htm", "gruss.htm", gruss, "", "text/html; charset=utf-8"},
        TextFile{"Css", "gruss.css", gruss, "", "text/css; charset=utf-8"},
        TextFile{"Csv", "gruss.csv", gruss, "", "text/csv; charset=utf-8"},
        TextFile{"Svg", "gruss.svg", gruss, "", "image/svg+xml"},
        TextFile{"NoType", "gruss", gruss, "", "*/*"},
        TextFile{"Jpeg", "gruss.jpg", gruss, "", "image/jpeg"}),
    [](const testing::TestParamInfo<TextFile>& info) { return std::string(info.param.name); });
