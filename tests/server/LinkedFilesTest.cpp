// Links in the document root: those that stay inside are served, those that lead out are not,
// whatever the name looks like. The tree is made on the build machine by a fixture step (a
// Windows program cannot make Linux links; under Wine it reaches them through Z:).
#include "ServerFixture.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string notFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found";

std::string linkTree() {
    const char* tree = std::getenv("ZARN_LINK_TREE");
    return tree != nullptr ? tree : "";
}

struct Linked {
    const char* name;
    const char* root; // below the tree
    const char* request;
    const char* body; // null: the 404 answer
};

void PrintTo(const Linked& c, std::ostream* out) {
    *out << c.name;
}

class LinkedFiles : public ServerFixture, public testing::WithParamInterface<Linked> {};

} // namespace

TEST_P(LinkedFiles, InsideIsServedOutsideIsNotFound) {
    const Linked& c = GetParam();
    ASSERT_FALSE(linkTree().empty()) << "run through ctest: a fixture step makes the tree";
    startServer(ServerLimits{}, linkTree() + "/" + c.root);
    std::string response = exchange(std::string("GET ") + c.request + " HTTP/1.0\r\n\r\n");
    if (c.body == nullptr) {
        EXPECT_EQ(response, notFound);
        ASSERT_TRUE(context->waitForLog(2));
        EXPECT_EQ(context->log()[1].rfind("    Failed to open file: ", 0), 0u) << context->log()[1];
    } else {
        EXPECT_EQ(response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << response;
        EXPECT_EQ(bodyOf(response), c.body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, LinkedFiles,
    testing::Values(
        Linked{"AFile", "root", "/page.html", "page\n"},
        Linked{"ALinkToAFileInside", "root", "/link-to-page.html", "page\n"},
        Linked{"AFolderLinkInside", "root", "/link-to-sub/deep.html", "deep\n"},
        Linked{"ALinkToAFileOutside", "root", "/link-outside.html", nullptr},
        Linked{"AnAbsoluteLinkOutside", "root", "/absolute-link-outside.html", nullptr},
        Linked{"AFolderLinkOutside", "root", "/link-outside-folder/hidden.html", nullptr},
        Linked{"ALinkToASiblingWhoseNameExtendsTheRoots", "root", "/link-to-sibling.html", nullptr},
        Linked{"ALinkToASiblingNamedAsTheRootInAnotherCase", "cased", "/link-to-case-variant.txt",
               nullptr},
        Linked{"ALinkToANameThePathCheckRefuses", "root", "/link-to-trail.html", nullptr},
        Linked{"AFifo", "root", "/pipe", nullptr},
        Linked{"ALinkToAFifo", "root", "/link-to-pipe", nullptr},
        Linked{"ARootThatIsALink", "root-link", "/sub/deep.html", "deep\n"},
        Linked{"ALinkOutOfARootThatIsALink", "root-link", "/link-outside.html", nullptr}));

namespace {

struct LinkedFolder {
    const char* name;
    const char* request;
    const char* statusLine; // of the answer
    const char* logged;     // the start of the log's last text
};

void PrintTo(const LinkedFolder& c, std::ostream* out) {
    *out << c.name;
}

class LinkedFolders : public ServerFixture, public testing::WithParamInterface<LinkedFolder> {};

} // namespace

// With listing on, a folder link that stays inside is redirected and listed like a folder; one
// that leads out is neither.
TEST_P(LinkedFolders, InsideIsAnsweredOutsideIsNotFound) {
    const LinkedFolder& c = GetParam();
    ASSERT_FALSE(linkTree().empty()) << "run through ctest: a fixture step makes the tree";
    startServer(ServerLimits{}, linkTree() + "/root");
    context->setListing(true);
    std::string response = exchange(std::string("GET ") + c.request + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(response.substr(0, response.find("\r\n") + 2), c.statusLine) << response;
    ASSERT_TRUE(context->waitForLog(2));
    EXPECT_EQ(context->log()[1].rfind(c.logged, 0), 0u) << context->log()[1];
}

INSTANTIATE_TEST_SUITE_P(
    HTTPCommunicator, LinkedFolders,
    testing::Values(LinkedFolder{"ALinkInsideIsMoved", "/link-to-sub",
                                 "HTTP/1.0 301 Moved Permanently\r\n", "    Moved "},
                    LinkedFolder{"ALinkInsideIsListed", "/link-to-sub/", "HTTP/1.0 200 OK\r\n",
                                 "    Listing sent "},
                    LinkedFolder{"ALinkOutsideIsNotMoved", "/link-outside-folder",
                                 "HTTP/1.0 404 Not Found\r\n", "    Failed to open file: "},
                    LinkedFolder{"ALinkOutsideIsNotListed", "/link-outside-folder/",
                                 "HTTP/1.0 404 Not Found\r\n", "    Failed to open file: "}));

namespace {

// The name and the size cell of every row of a listing page, in its order.
std::vector<std::pair<std::string, std::string>> rowsOf(const std::string& page) {
    static const std::regex row(
        "<tr(?: class=\"dir\")?><td class=\"n\"><a href=\"([^\"]*)\">"
        "<span [^>]*></span>[^<]*</a></td><td class=\"s\"[^>]*>([^<]*)</td>");
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row);
         it != std::sregex_iterator(); ++it) {
        rows.emplace_back((*it)[1].str(), (*it)[2].str());
    }
    return rows;
}

} // namespace

// A listing shows what a request for the entry would serve: links that stay inside, by what
// they lead to; links out of the root (to a file or a folder, relative or absolute, to a
// sibling whose name extends the root's) are left out.
TEST_F(ServerFixture, AListingLeavesOutTheLinksThatLeadOutOfTheRootAndWhatIsNoFile) {
    ASSERT_FALSE(linkTree().empty()) << "run through ctest: a fixture step makes the tree";
    const std::string root = linkTree() + "/root";
    startServer(ServerLimits{}, root);
    context->setListing(true);
    std::string response = exchange("GET / HTTP/1.0\r\n\r\n");
    ASSERT_EQ(response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << response;
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"link-to-sub/", ""}, {"sub/", ""}, {"link-to-page.html", "5 B"}, {"page.html", "5 B"}};
    EXPECT_EQ(rowsOf(bodyOf(response)), shown) << response;
    ASSERT_TRUE(context->waitForLog(2));
    EXPECT_EQ(context->log()[1], "    Listing sent " + root + "/  4 entries\r\n");
}
