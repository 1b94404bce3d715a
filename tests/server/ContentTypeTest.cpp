#include "server/HTTPCommunicator.h"

#include <gtest/gtest.h>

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
