/*
 * Checks the set of streams that SocketSelector watches and what its select reports. The first
 * tests look only at how entries are numbered, refused and cleared, without any connection; the
 * others use real loopback connections. There select answers how many entries are ready, and
 * isReadable and isWritable then tell which. Entries stay in the set from one select to the next
 * until clear removes them.
 */
#include "net/SocketSelector.h"

#include "Loopback.h"
#include "system/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

TEST(SocketSelector, AddReadAnswersTheIndexAndKeepsOneEntryPerDescriptor) {
    SocketStream a, b;
    SocketSelector selector(0, 100);
    // Null answers 0, the same as the first index, so the answer alone does not show that
    // something was added. That a then gets 0 as well proves null took no place.
    EXPECT_EQ(selector.addRead(nullptr), 0);
    EXPECT_EQ(selector.addRead(&a), 0);
    EXPECT_EQ(selector.addRead(&a), 0);
    EXPECT_EQ(selector.addRead(&b), 1);
    EXPECT_EQ(selector.addRead(&a), 0);
    selector.addWrite(nullptr);
    EXPECT_FALSE(selector.isReadable(nullptr));
    EXPECT_FALSE(selector.isWritable(nullptr));
    selector.clear();
    EXPECT_EQ(selector.addRead(&b), 0);
}

TEST(SocketSelector, ASetHoldsSixtyFourDescriptors) {
    std::vector<std::unique_ptr<SocketStream>> streams;
    // The loop runs to capacity inclusive and so makes 65 streams, one more than fits.
    for (int i = 0; i <= SocketSelector::capacity; ++i) {
        streams.push_back(std::make_unique<SocketStream>());
    }
    SocketSelector selector(0, 100);
    for (int i = 0; i < SocketSelector::capacity; ++i) {
        ASSERT_EQ(selector.addRead(streams[static_cast<std::size_t>(i)].get()), i);
        selector.addWrite(streams[static_cast<std::size_t>(i)].get());
    }
    // The answer for a full set is its capacity, one past the last valid index of 63.
    EXPECT_EQ(selector.addRead(streams.back().get()), 64) << "a full set takes no more";
    EXPECT_EQ(selector.addRead(streams.back().get()), 64);
    EXPECT_EQ(selector.addRead(streams[63].get()), 63) << "those in the set are still found";
    selector.addWrite(streams.back().get()); // ignored, not written past the end
    selector.clear();
    EXPECT_EQ(selector.addRead(streams.back().get()), 0);
}

namespace {

using SocketSelectorLoopback = LoopbackTest;

} // namespace

TEST_F(SocketSelectorLoopback, SelectReportsWhichStreamsAreReady) {
    TestClient clientA, clientB;
    auto a = connect(clientA);
    auto b = connect(clientB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // The time-out is in seconds and microseconds, here 200 ms; the check below asks for only 150
    // to allow for coarse clocks and timers.
    SocketSelector selector(0, 200000);
    selector.addRead(a.get());
    selector.addRead(b.get());
    selector.addRead(&listener);
    uint64_t before = monotonicMilliseconds();
    EXPECT_EQ(selector.select(), 0);
    EXPECT_GE(monotonicMilliseconds() - before, 150u) << "returned before its time-out";
    EXPECT_FALSE(selector.isReadable(a.get()));
    EXPECT_FALSE(selector.isReadable(b.get()));
    EXPECT_FALSE(selector.isReadable(&listener));

    ASSERT_TRUE(clientA.send("x"));
    // Five seconds is only an upper limit, as the byte just sent ends the wait.
    selector.setTimeout(enough / 1000, 0);
    EXPECT_EQ(selector.select(), 1);
    EXPECT_TRUE(selector.isReadable(a.get()));
    EXPECT_FALSE(selector.isReadable(b.get()));
    EXPECT_FALSE(selector.isWritable(a.get())) << "a was not asked about writing";

    selector.addWrite(b.get());
    // Nobody has received the byte sent to a, so a is still readable and counts beside b, which is
    // ready for writing: 2.
    EXPECT_EQ(selector.select(), 2);
    EXPECT_TRUE(selector.isReadable(a.get()));
    EXPECT_TRUE(selector.isWritable(b.get()));
    EXPECT_FALSE(selector.isReadable(b.get()));

    TestClient clientC;
    ASSERT_EQ(clientC.connect(port), ConnectResult::connected);
    selector.clear();
    selector.addRead(&listener);
    selector.addRead(b.get());
    // The unread byte of a would make this 2 if clear had left a in the set.
    EXPECT_EQ(selector.select(), 1);
    EXPECT_TRUE(selector.isReadable(&listener));
    EXPECT_FALSE(selector.isReadable(a.get())) << "a is no longer in the set";
}

TEST_F(SocketSelectorLoopback, APeerThatClosedMakesItsStreamReadable) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    client.close();
    SocketSelector selector(enough / 1000, 0);
    selector.addRead(server.get());
    EXPECT_EQ(selector.select(), 1);
    EXPECT_TRUE(selector.isReadable(server.get()));
    char byte;
    // A close counts as readable since receive can answer at once; its 0 is what tells a close
    // from data.
    EXPECT_EQ(server->receive(&byte, 1), 0);
}
