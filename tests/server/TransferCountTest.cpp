// The transfers a link counts for its owner (what an Exit asks about) and their abort: a
// counted transfer's record is logged before the count lets it go, and none begins after the
// abort.
#include "ServerFixture.h"

#include "support/TestContext.h"

#include <atomic>
#include <ostream>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string sep = std::string(1, '\\'); // the mapped paths' separator

// Waits until the link counts count transfers; false after the time-out.
bool waitForTransfers(const ContextLink& link, int count, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (link.activeTransfers() != count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool logHolds(const TestContext& context, const std::string& text) {
    for (const std::string& entry : context.log()) {
        if (entry == text) {
            return true;
        }
    }
    return false;
}

// A connection held open by a client that reads nothing, and what the link then counts.
struct HeldCase {
    const char* name;
    const char* request;
    int handlers; // a head not yet complete waits in the listener without one
    int transfers;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldConnection : public ServerFixture, public testing::WithParamInterface<HeldCase> {};

} // namespace

TEST_P(HeldConnection, CountsOnlyAnAnswersBodyBeingSent) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer();
    ContextLink& link = *context->getLink();
    {
        TestClient reader(port, ConnectOptions().withReceiveBuffer(4096));
        ASSERT_TRUE(reader.connected());
        ASSERT_TRUE(reader.send(GetParam().request));
        ASSERT_TRUE(waitForHandlers(link, GetParam().handlers, 2000));
        ASSERT_TRUE(waitForWaiting(*listener, 1 - GetParam().handlers, 2000));
        EXPECT_TRUE(waitForTransfers(link, GetParam().transfers, 2000)) << link.activeTransfers();
        if (GetParam().transfers > 0) {
            EXPECT_FALSE(reader.receive(4096).empty()); // the body does come
        }
        EXPECT_EQ(link.activeTransfers(), GetParam().transfers);
        reader.reset();
    }
    EXPECT_TRUE(link.waitForHandlersBelow(1, 5000));
    EXPECT_EQ(link.activeTransfers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HeldConnection,
    testing::Values(HeldCase{"WholeFile", "GET /big.bin HTTP/1.0\r\n\r\n", 1, 1},
                    HeldCase{"PartOfAFile", "GET /big.bin HTTP/1.0\r\nRange: bytes=10-\r\n\r\n", 1,
                             1},
                    HeldCase{"HeadNotComplete", "GET /big.bin HTTP/1.0\r\n", 0, 0}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST_F(ServerFixture, AnAbortedTransferIsLoggedBeforeTheCountLetsItGo) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer();
    ContextLink& link = *context->getLink();
    TestClient reader(port, ConnectOptions().withReceiveBuffer(4096));
    ASSERT_TRUE(reader.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    ASSERT_EQ(reader.receive(4096).size(), 4096u);
    ASSERT_TRUE(waitForTransfers(link, 1, 2000));
    link.abortHandlers();
    ASSERT_TRUE(link.waitForTransfersEnd(2000));
    // No wait for the log here: the record must already be there.
    EXPECT_TRUE(logHolds(*context, "    Transfer aborted " + folder.path() + sep + "big.bin\r\n"));
    EXPECT_TRUE(reader.waitForClose(2000));

    // Once aborting, a transfer does not begin.
    TestClient late(port);
    ASSERT_TRUE(late.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(late.receiveAll(), "");
    EXPECT_EQ(link.activeTransfers(), 0);
}

// The owner aborts while a transfer is about to begin: either the transfer is refused, or it
// is counted and its record is in by the time the wait returns. A leak is a counted transfer
// whose record came after the wait.
TEST(TransferCount, AnAbortRacingABeginningTransferLosesNoRecord) {
    constexpr int tries = 2000;
    int leaks = 0;
    int refused = 0;
    for (int i = 0; i < tries; ++i) {
        TestContext context(0, ".");
        ContextLink& link = *context.getLink();
        std::atomic<bool> go{false};
        std::atomic<bool> counted{false};
        std::thread handler([&] {
            while (!go.load()) {
            }
            TransferMark mark(link);
            if (mark.isCounted()) {
                counted = true;
                link.appendLog("record\r\n");
            }
        });
        go = true;
        link.abortHandlers();
        const bool ended = link.waitForTransfersEnd(2000);
        const bool recorded = !context.log().empty();
        handler.join();
        if (!ended || (counted && !recorded)) {
            ++leaks;
        }
        refused += counted ? 0 : 1;
    }
    EXPECT_EQ(leaks, 0) << "of " << tries << " tries, " << refused << " refused";
}
