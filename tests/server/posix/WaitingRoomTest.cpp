// Connections whose head has not come wait without a handler or a thread: a flood of idle ones
// from several addresses keeps nobody else waiting.
#include "ServerFixture.h"

#include "server/WaitingRoom.h"
#include "system/Clock.h"

#include <sys/resource.h>

#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Both ends of every connection live in this process.
bool raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < wanted) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

TEST_F(ServerFixture, AFreshClientIsAnsweredWhileAThousandIdleConnectionsWait) {
    constexpr int idleCount = 1200;
    if (!raiseDescriptorLimit(2 * idleCount + 200)) {
        GTEST_SKIP() << "too few descriptors for both ends of the idle connections";
    }
    folder.write("a.txt", "alpha\n");
    startServer();
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < idleCount; ++i) {
        std::string from = "127.0.0." + std::to_string(2 + i % 6);
        idle.push_back(std::make_unique<TestClient>(port, ConnectOptions().from(from)));
        ASSERT_TRUE(idle.back()->connected()) << "connection " << i;
        if (i % 3 == 0) {
            ASSERT_TRUE(idle.back()->send("GET /a.txt HTTP/1.0\r\n")); // a head begun, never ended
        }
    }
    uint64_t start = monotonicMilliseconds();
    EXPECT_EQ(bodyOf(exchange("GET /a.txt HTTP/1.0\r\n\r\n")), "alpha\n");
    EXPECT_LT(monotonicMilliseconds() - start, 2000u) << "answered while the idle ones wait";
    // The fresh client's handler may still be ending after its close.
    EXPECT_TRUE(waitForHandlers(*context->getLink(), 0, 2000)) << "waiting costs no handler";
    EXPECT_TRUE(waitForWaiting(*listener, idleCount, 2000));
    // One that completes its head late is answered too.
    ASSERT_TRUE(idle[3]->send("\r\n"));
    EXPECT_EQ(bodyOf(idle[3]->receiveAll()), "alpha\n");
}

TEST(WaitingRoom, SeesWhereARequestHeadEnds) {
    struct Case {
        std::string bytes;
        int maxLines;
        bool complete;
    } cases[] = {
        {"GET / HTTP/1.0\r\n\r\n", 100, true},
        {"GET / HTTP/1.0\r\n", 100, false},
        {"GET / HTTP/1.0\r\nHost: a\r\n", 100, false},
        {"GET / HTTP/1.0\n\n", 100, false},          // a bare LF ends no line
        {"GET / HTTP/1.0\r\na\rb\n\r\n", 100, true}, // a\rb\n is one line
        {"a\r\nb\r\nc\r\n", 3, true},                // the line limit: its handler refuses it
        {"a\r\nb\r\n", 3, false},
        {std::string(1023, 'x') + "\r\n", 100, true}, // cut at 1023: CR LF is a line then
        {std::string(1022, 'x') + "\r\n", 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            WaitingRoom::headComplete(c.bytes.data(), static_cast<int>(c.bytes.size()), c.maxLines),
            c.complete)
            << c.bytes.substr(0, 40);
    }
}
