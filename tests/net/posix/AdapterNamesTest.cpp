// The adapter names of the listed addresses are the interfaces' names, as ip(8) shows them.
#include "net/LocalAddresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ZARN;

namespace {

// "ip -o addr show up": one line per address, "N: NAME FAMILY ADDRESS/PREFIX ...".
std::vector<AdapterAddress> addressesOfIp() {
    std::vector<AdapterAddress> found;
    // The pointer's deleter is pclose, so the command is waited for on every return. Where ip is
    // not installed, the shell's complaint is dropped and the output is empty, which makes the
    // test skip instead of fail.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("ip -o addr show up 2>/dev/null", "r"),
                                               pclose);
    if (pipe == nullptr) {
        return found;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string index, name, family, address;
        fields >> index >> name >> family >> address;
        if (family != "inet" && family != "inet6") {
            continue;
        }
        address = address.substr(0, address.find('/'));
        if (name == "lo" || address.rfind("127.", 0) == 0 || address == "::1") {
            continue;
        }
        // A linked interface is shown with its peer, as in "eth0@if5"; the name ends before the
        // "@".
        found.push_back({address, name.substr(0, name.find('@'))});
    }
    return found;
}

} // namespace

TEST(AdapterNames, AreTheInterfacesNames) {
    const std::vector<AdapterAddress> expected = addressesOfIp();
    if (expected.empty()) {
        GTEST_SKIP() << "ip lists no address but loopback here";
    }
    const std::vector<AdapterAddress> listed = listAdapterAddresses();
    // Compared in one direction: an address that ip shows must be listed, but further listed ones
    // are no failure.
    for (const AdapterAddress& want : expected) {
        SCOPED_TRACE(want.address + " on " + want.adapter);
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&want](const AdapterAddress& got) {
            return got.address == want.address && got.adapter == want.adapter;
        }));
    }
}
