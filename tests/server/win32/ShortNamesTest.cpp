// Windows gives a file or folder whose name is no 8.3 name a short one as well (under Wine a
// hashed one such as TRAI~DS2). A short name is answered as the long name would be: names the
// path check refuses stay refused by it, the others are served.
#include "ServerFixture.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string notFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nSorry, File Not Found";

// The folder of the link tree with the names, with backslashes only.
std::string shortFolder() {
    const char* tree = std::getenv("ZARN_LINK_TREE");
    std::string folder = std::string(tree != nullptr ? tree : "") + "\\short";
    for (char& c : folder) {
        c = c == '/' ? '\\' : c;
    }
    return folder;
}

// The short form of relative (names below folder, backslashes between them), as a request
// path; empty when the system gives none. The "\\?\" form keeps trailing dots and blanks.
std::string shortRequest(const std::string& folder, const std::string& relative) {
    std::string full = "\\\\?\\" + folder + "\\" + relative;
    std::wstring wide(full.begin(), full.end());
    std::vector<wchar_t> buffer(1024);
    DWORD length =
        GetShortPathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    std::string shortPath(buffer.begin(), buffer.begin() + length); // ASCII: short names are
    std::size_t names = 1;
    for (char c : relative) {
        names += c == '\\' ? 1 : 0;
    }
    std::size_t at = shortPath.size();
    for (std::size_t i = 0; i < names && at != std::string::npos; ++i) {
        at = shortPath.rfind('\\', at - 1);
    }
    std::string request = at == std::string::npos ? std::string() : shortPath.substr(at);
    for (char& c : request) {
        c = c == '\\' ? '/' : c;
    }
    return request;
}

struct ShortName {
    const char* name;
    const char* relative; // the long names below the folder
    const char* body;     // null: the 404 answer
};

void PrintTo(const ShortName& c, std::ostream* out) {
    *out << c.name;
}

class ShortNames : public ServerFixture, public testing::WithParamInterface<ShortName> {};

} // namespace

TEST_P(ShortNames, AreAnsweredAsTheLongNames) {
    const ShortName& c = GetParam();
    ASSERT_NE(std::getenv("ZARN_LINK_TREE"), nullptr)
        << "run through ctest: a fixture step makes the tree";
    std::string request = shortRequest(shortFolder(), c.relative);
    ASSERT_FALSE(request.empty()) << "no short name for " << c.relative;
    std::string longRequest = std::string("/") + c.relative;
    for (char& ch : longRequest) {
        ch = ch == '\\' ? '/' : ch;
    }
    ASSERT_NE(request, longRequest) << "the short name is the long one";
    startServer(ServerLimits{}, shortFolder());
    std::string response = exchange("GET " + request + " HTTP/1.0\r\n\r\n");
    if (c.body == nullptr) {
        EXPECT_EQ(response, notFound) << request;
    } else {
        EXPECT_EQ(response.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << request << ": " << response;
        EXPECT_EQ(bodyOf(response), c.body) << request;
    }
}

INSTANTIATE_TEST_SUITE_P(HTTPCommunicator, ShortNames,
                         testing::Values(ShortName{"ATrailingDot", "trail.", nullptr},
                                         ShortName{"ATrailingBlank", "sp ", nullptr},
                                         ShortName{"AFolderWithATrailingDot", "folder.\\inner.html",
                                                   nullptr},
                                         ShortName{"ALongName", "a long name.html", "long\n"},
                                         ShortName{"AHiddenName", ".env", "env\n"}));
