// Names that only Linux lets a folder hold: in a listing they are escaped, or left out when no
// request could reach them; entries that are no plain file or folder are left out too.
#include "ServerFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace ZARN;
using namespace ZARN::test;

TEST_F(ServerFixture, ListingEscapesHostileNamesAndLeavesOutTheUnreachable) {
    constexpr int64_t november1994 = 784111777;
    const std::string kept[] = {"<img src=x onerror=alert(1)>.txt", "quote\".txt"};
    const std::string leftOut[] = {
        "CON.txt", "trailing.", "trailing ", "back\\slash",         "ctl\x01.txt", "del\x7f.txt",
        "co:lon",  ".profile",  "lpt1",      std::string(250, 'n'), // too long below the root
    };
    for (const std::string& name : kept) {
        folder.write(name, "k");
        folder.setModified(name, november1994);
    }
    for (const std::string& name : leftOut) {
        folder.write(name, "x");
    }
    const std::string root = folder.path();
    ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    startServer();
    context->setListing(true);
    std::string response = exchange("GET / HTTP/1.0\r\n\r\n");
    std::size_t start = response.find("<tbody>\n");
    std::size_t end = response.find("</tbody>");
    ASSERT_NE(start, std::string::npos) << response;
    ASSERT_NE(end, std::string::npos) << response;
    const std::string when = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string cells = "</a></td><td class=\"s\" title=\"1 bytes\">1 B</td><td class=\"m\">";
    const std::string icon = "<span class=\"i i-text\" aria-hidden=\"true\"></span>";
    EXPECT_EQ(response.substr(start, end - start),
              "<tbody>\n"
              "<tr><td class=\"n\"><a href=\"%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E.txt\">" +
                  icon + "&lt;img src=x onerror=alert(1)&gt;.txt" + cells + when +
                  "</td></tr>\n"
                  "<tr><td class=\"n\"><a href=\"quote%22.txt\">" +
                  icon + "quote&quot;.txt" + cells + when + "</td></tr>\n");
}
