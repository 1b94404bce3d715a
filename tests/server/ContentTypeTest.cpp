#include "server/HTTPCommunicator.h"

#include <gtest/gtest.h>

using namespace ZARN;

TEST(ContentType, FirstTableRowFoundAnywhereInThePathWins) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"\\a.txt", "text/plain"},
        {"\\p.jpg", "image/jpeg"},
        {"\\p.gif", "image/gif"},
        {"\\p.png", "image/png"},
        {"\\p.bmp", "image/bmp"},
        {"\\a.zip", "application/zip"},
        {"\\a.tar", "application/tar"},
        {"\\a.tar.gz", "application/tar"},
        {"\\x.html.bak", "text/html"},
        {"\\a.txt.html", "text/html"},
        {"\\a.html.txt", "text/html"},
        {"\\A.HTML", "*/*"},
        {"\\a.htm", "*/*"},
        {"\\a.jpeg", "*/*"},
        {"\\noextension", "*/*"},
        {"\\dir.png\\file", "image/png"},
        {"", "*/*"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(HTTPCommunicator::getContentType(c.path), c.type) << c.path;
    }
    EXPECT_STREQ(HTTPCommunicator::getContentType(nullptr), "*/*");
}
