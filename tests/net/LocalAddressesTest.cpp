// The addresses to give out: the URL list made from the machine's addresses, and the list the
// system gives.
#include "net/LocalAddresses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

using namespace ZARN;

namespace {

// One row of the table: the arguments of addressURLs and the list it must answer. The text in what
// also becomes the test's name, so two rows must still differ once their punctuation and spaces
// are replaced, because gtest refuses duplicate names.
struct URLCase {
    const char* what;
    std::vector<std::string> addresses;
    uint16_t port;
    std::vector<std::string> urls;
};

// Without this gtest would show a failing row as a dump of the struct's bytes.
void PrintTo(const URLCase& c, std::ostream* out) {
    *out << c.what;
}

class AddressURLs : public testing::TestWithParam<URLCase> {};

} // namespace

// Whole vectors are compared, so a wrong order or an extra entry fails just as a wrong text does.
TEST_P(AddressURLs, AreMadeFromTheAddressesAndThePort) {
    const URLCase& c = GetParam();
    EXPECT_EQ(addressURLs(c.addresses, c.port), c.urls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressURLs,
    testing::Values(URLCase{"none", {}, 8080, {}},
                    URLCase{"IPv4", {"10.0.0.5"}, 8080, {"http://10.0.0.5:8080/"}},
                    URLCase{"IPv6 in brackets", {"fd00::2"}, 80, {"http://[fd00::2]:80/"}},
                    URLCase{"IPv4 before IPv6, each in order",
                            {"fd00::2", "192.0.2.2", "2001:db8::7", "10.1.2.3"},
                            65535,
                            {"http://192.0.2.2:65535/", "http://10.1.2.3:65535/",
                             "http://[fd00::2]:65535/", "http://[2001:db8::7]:65535/"}},
                    URLCase{"loopback skipped",
                            {"127.0.0.1", "127.1.2.3", "::1", "10.0.0.5"},
                            8080,
                            {"http://10.0.0.5:8080/"}},
                    URLCase{"only loopback", {"127.0.0.1", "::1"}, 8080, {}},
                    URLCase{"link-local skipped beside others",
                            {"fe80::1", "FE80::2", "febf::3", "192.0.2.2", "fe9a::4"},
                            8080,
                            {"http://192.0.2.2:8080/"}},
                    URLCase{"link-local alone is given",
                            {"fe80::fc:ff:fe00:1", "::1"},
                            8080,
                            {"http://[fe80::fc:ff:fe00:1]:8080/"}},
                    URLCase{"not link-local: fec0 and fe8 short groups",
                            {"fec0::1", "fe8::1"},
                            8080,
                            {"http://[fec0::1]:8080/", "http://[fe8::1]:8080/"}},
                    URLCase{"duplicates once",
                            {"10.0.0.5", "10.0.0.5", "fd00::2", "fd00::2"},
                            0,
                            {"http://10.0.0.5:0/", "http://[fd00::2]:0/"}},
                    URLCase{
                        "empty texts ignored", {"", "10.0.0.5"}, 8080, {"http://10.0.0.5:8080/"}}),
    [](const testing::TestParamInfo<URLCase>& info) {
        // gtest accepts only letters, digits and underscores in these names, so "IPv6 in brackets"
        // becomes "IPv6_in_brackets".
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

namespace ZARN {

// Found by argument-dependent lookup, as gtest needs them.
void PrintTo(const AddressURL& url, std::ostream* out) {
    *out << url.url << " (" << url.adapter << ")";
}

// The vector comparison in EXPECT_EQ calls this for each pair. Both fields count, so a right URL
// under the wrong adapter fails.
bool operator==(const AddressURL& a, const AddressURL& b) {
    return a.url == b.url && a.adapter == b.adapter;
}

} // namespace ZARN

namespace {

// Like URLCase, but each address carries its adapter, and localOnly chooses between the network's
// URLs and those of this machine. The port is no field: the test passes 8080 for every row.
struct ReachableCase {
    const char* what;
    std::vector<AdapterAddress> addresses;
    bool localOnly;
    std::vector<AddressURL> urls;
};

void PrintTo(const ReachableCase& c, std::ostream* out) {
    *out << c.what;
}

class ReachableURLs : public testing::TestWithParam<ReachableCase> {};

// The order is deliberately not that of the answer: IPv6 stands first and a loopback address last,
// so the row using it for the network shows both the reordering and the dropping. Ethernet has an
// address of each family, which the answer separates.
const std::vector<AdapterAddress> twoAdapters = {
    {"fd00::2", "Ethernet"}, {"192.0.2.2", "Ethernet"}, {"10.1.2.3", "Wi-Fi"}, {"::1", "Loopback"}};

} // namespace

// The adapter has to travel with its address when the list is reordered, which is why URL and name
// are compared together.
TEST_P(ReachableURLs, AreNamedAfterTheirAdapterOrThisComputer) {
    const ReachableCase& c = GetParam();
    EXPECT_EQ(reachableURLs(c.addresses, 8080, c.localOnly), c.urls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachableURLs,
    testing::Values(ReachableCase{"network",
                                  twoAdapters,
                                  false,
                                  {{"http://192.0.2.2:8080/", "Ethernet"},
                                   {"http://10.1.2.3:8080/", "Wi-Fi"},
                                   {"http://[fd00::2]:8080/", "Ethernet"}}},
                    ReachableCase{"this computer only",
                                  twoAdapters,
                                  true,
                                  {{"http://127.0.0.1:8080/", "This computer"},
                                   {"http://[::1]:8080/", "This computer"}}},
                    ReachableCase{"this computer only without addresses",
                                  {},
                                  true,
                                  {{"http://127.0.0.1:8080/", "This computer"},
                                   {"http://[::1]:8080/", "This computer"}}},
                    ReachableCase{"an address on two adapters keeps the first",
                                  {{"10.0.0.5", "Wi-Fi"}, {"10.0.0.5", "VPN"}},
                                  false,
                                  {{"http://10.0.0.5:8080/", "Wi-Fi"}}},
                    ReachableCase{"link-local alone, with its adapter",
                                  {{"fe80::1", "Ethernet 2"}, {"127.0.0.1", "Loopback"}},
                                  false,
                                  {{"http://[fe80::1]:8080/", "Ethernet 2"}}},
                    ReachableCase{"an adapter name in UTF-8",
                                  {{"10.0.0.5", "R\xc3\xa9seau"}},
                                  false,
                                  {{"http://10.0.0.5:8080/", "R\xc3\xa9seau"}}}),
    [](const testing::TestParamInfo<ReachableCase>& info) {
        // Same replacement as for the cases above; names have to be unique within this suite only.
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

// Which interfaces the machine has differs; what never differs is that no loopback address is
// listed and that every address is a numeric text without a zone. The listing of a real extra
// interface is tested with the headless program in a network namespace of its own.
TEST(LocalAddresses, NeverListLoopbackAndAreNumericWithoutAZone) {
    // An empty list passes, so a machine with no network does not fail here.
    for (const std::string& address : listLocalAddresses()) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(address.empty());
        EXPECT_NE(address.rfind("127.", 0), 0u);
        EXPECT_NE(address, "::1");
        // A zone is the suffix in a text such as fe80::1%eth0. The character check below would
        // refuse it too, but this one names the cause.
        EXPECT_EQ(address.find('%'), std::string::npos);
        EXPECT_EQ(address.find_first_not_of("0123456789abcdefABCDEF.:"), std::string::npos);
    }
}

// Every address comes with the name of its adapter, and the same addresses in the same order
// as listLocalAddresses gives.
TEST(LocalAddresses, NameTheirAdapter) {
    const std::vector<AdapterAddress> named = listAdapterAddresses();
    std::vector<std::string> addresses;
    for (const AdapterAddress& entry : named) {
        SCOPED_TRACE(entry.address);
        EXPECT_FALSE(entry.adapter.empty());
        addresses.push_back(entry.address);
    }
    // Comparing the collected addresses as a whole covers their number and order as well as their
    // texts.
    EXPECT_EQ(addresses, listLocalAddresses());
}
