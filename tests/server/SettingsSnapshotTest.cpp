// A connection answers by the owner's settings as they were when it was accepted, and the owner's
// log, however slow, holds up no other connection.
#include "ServerFixture.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <ostream>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string oldServerLine = "\r\nServer: ZarnWebServer 1.1 \r\n";
const std::string newServerLine = "\r\nServer: Renamed 2.0 \r\n";

struct SnapshotCase {
    const char* name;
    std::string request;
    int statusThen;   // for the connection accepted before the change
    int statusAfter;  // for one accepted after it
    bool namesServer; // whether the answer has a Server line
};

void PrintTo(const SnapshotCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsSnapshot : public ServerFixture, public testing::WithParamInterface<SnapshotCase> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        folder.write("a.txt", "alpha\n");
        folder.setModified("a.txt", november1994);
        folder.makeFolder("sub");
        folder.write("sub/b.txt", "b");
        startServer();
    }

    // The owner changes its mind: another name, and listings on.
    void changeSettings() {
        context->setServerName("Renamed 2.0");
        context->setListing(true);
    }
};

TEST_P(SettingsSnapshot, AChangeAppliesToConnectionsAcceptedAfterIt) {
    const SnapshotCase& c = GetParam();
    TestClient early(port);
    ASSERT_TRUE(early.connected());
    // Taken, it waits for its head without a handler.
    ASSERT_TRUE(waitForWaiting(*listener, 1, 5000)) << "the connection was not taken";
    changeSettings();

    ASSERT_TRUE(early.send(c.request));
    HttpResponse then = splitResponse(early.receiveAll());
    EXPECT_EQ(then.status, c.statusThen) << then.head;
    if (c.namesServer) {
        EXPECT_NE(then.head.find(oldServerLine), std::string::npos) << then.head;
    }

    HttpResponse after = splitResponse(exchange(c.request));
    EXPECT_EQ(after.status, c.statusAfter) << after.head;
    if (c.namesServer) {
        EXPECT_NE(after.head.find(newServerLine), std::string::npos) << after.head;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsSnapshot,
    testing::Values(
        SnapshotCase{"File", "GET /a.txt HTTP/1.0\r\n\r\n", 200, 200, true},
        SnapshotCase{"FileHead", "HEAD /a.txt HTTP/1.0\r\n\r\n", 200, 200, true},
        SnapshotCase{"NotModified",
                     "GET /a.txt HTTP/1.0\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 "
                     "GMT\r\n\r\n",
                     304, 304, true},
        SnapshotCase{"Unsatisfiable", "GET /a.txt HTTP/1.0\r\nRange: bytes=100-\r\n\r\n", 416, 416,
                     true},
        // Listing was off when the first connection came: its folder is not listed.
        SnapshotCase{"Folder", "GET /sub/ HTTP/1.0\r\n\r\n", 404, 200, false}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

// An owner whose log takes a request line's record only when the test lets it, as a terminal
// that its user has paused or a log on a disk that hangs.
class HeldLogContext : public TestContext {
public:
    using TestContext::TestContext;

    void appendLog(const char* text) override {
        if (std::string(text).find("/held") != std::string::npos) {
            std::unique_lock<std::mutex> guard(gateLock);
            holding = true;
            gateChanged.notify_all();
            gateChanged.wait_for(guard, std::chrono::seconds(20), [&] { return released; });
        }
        TestContext::appendLog(text);
    }

    bool waitUntilHolding() {
        std::unique_lock<std::mutex> guard(gateLock);
        return gateChanged.wait_for(guard, std::chrono::seconds(10), [&] { return holding; });
    }

    void release() {
        {
            std::lock_guard<std::mutex> guard(gateLock);
            released = true;
        }
        gateChanged.notify_all();
    }

private:
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool holding = false;
    bool released = false;
};

// The link to the owner orders no call: the log's own lock does that for its records.
TEST(ContextLinkCalls, SettingsAndOtherRecordsDoNotWaitForAHeldLogRecord) {
    HeldLogContext owner(0, "/srv");
    ContextLink& link = *owner.getLink();
    std::future<void> held =
        std::async(std::launch::async, [&] { link.appendLog("GET /held\r\n"); });
    ASSERT_TRUE(owner.waitUntilHolding());

    std::future<ConnectionSettings> settings =
        std::async(std::launch::async, [&] { return link.connectionSettings(); });
    std::future<void> other =
        std::async(std::launch::async, [&] { link.appendLog("    other\r\n"); });
    const bool settingsCame =
        settings.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const bool otherCame = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    owner.release();
    held.wait();
    EXPECT_TRUE(settingsCame) << "a new connection waited for another's log record";
    EXPECT_TRUE(otherCame) << "a record waited for another outside the log";
    if (settingsCame) {
        EXPECT_STREQ(settings.get().documentRoot.getContents(), "/srv");
    }
    other.wait();
    EXPECT_EQ(owner.log(), (std::vector<std::string>{"    other\r\n", "GET /held\r\n"}));
}

// Once cut, the link waits for the calls in progress and drops every later one.
TEST(ContextLinkCalls, ACutWaitsForTheCallInProgressAndDropsTheRest) {
    auto owner = std::make_unique<HeldLogContext>(0, "/srv");
    std::shared_ptr<ContextLink> link = owner->getLink();
    std::future<void> held =
        std::async(std::launch::async, [&] { link->appendLog("GET /held\r\n"); });
    ASSERT_TRUE(owner->waitUntilHolding());
    std::future<void> cut = std::async(std::launch::async, [&] { link->cut(); });
    EXPECT_EQ(cut.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the cut did not wait for the call in progress";
    owner->release();
    ASSERT_EQ(cut.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    held.wait();
    EXPECT_EQ(owner->log().size(), 1u);
    link->appendLog("    late\r\n");
    EXPECT_EQ(owner->log().size(), 1u);
    EXPECT_EQ(link->connectionSettings().documentRoot.getLength(), 0);
    owner.reset();
}

} // namespace
