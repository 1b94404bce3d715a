/*
 * Checks how SocketStream moves bytes: send and sendFormat with their counts, receive with its
 * read-ahead, and the waits for input and for room. Where the peer must read during a long send,
 * it does so in a thread of its own, since the send would otherwise stall once the socket buffers
 * were full. StalledTransfer makes those buffers small to test when send gives up. Its limit, the
 * last argument, is in seconds and runs only while no byte gets through.
 */
#include "net/SocketStream.h"

#include "Loopback.h"
#include "support/CpuTime.h"
#include "system/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Makes text in which lost, repeated or swapped blocks show up. Each step adds 31, which is 5
// modulo 26, giving a, f, k and so on, and every 997 bytes the sequence shifts by one letter, so
// it does not simply repeat every 26 bytes. It holds no NUL and can therefore also be passed as a
// C string.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 31 + i / 997) % 26);
    }
    return bytes;
}

using SocketStreamTransfer = LoopbackTest;

} // namespace

TEST_F(SocketStreamTransfer, SendDeliversEveryByteInOrder) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    std::string data = pattern(3 * 1024 * 1024 + 7);
    std::string received;
    // The reader has to run beside the send, as 3 MiB will not generally fit in the socket
    // buffers. Its result may be looked at only after the join.
    std::thread reader([&] { received = client.receive(data.size(), 20000); });
    EXPECT_EQ(server->send(data.data(), static_cast<int>(data.size()), 0, 10),
              static_cast<int>(data.size()));
    reader.join();
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of text.
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

TEST_F(SocketStreamTransfer, SendOfNothingAnswersZero) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->send("x", 0, 0, 1), 0);
    EXPECT_EQ(server->send("x", -3, 0, 1), 0);
    server->close();
    // After the close an empty answer proves that neither call sent a byte, not even for the
    // negative size.
    EXPECT_EQ(client.receive(1, enough), "");
}

namespace {

// A connection whose bytes go nowhere fast: small buffers at both ends.
class StalledTransfer : public LoopbackTest {
protected:
    static constexpr int smallBuffer = 16 * 1024;

    // The base must run first, since connect needs its listener and port. The client's buffer is
    // set while connecting, the server's on the accepted stream.
    void SetUp() override {
        LoopbackTest::SetUp();
        server = connect(client, smallBuffer);
        ASSERT_NE(server, nullptr);
        int size = smallBuffer;
        server->setOption(SO_SNDBUF, &size, sizeof size);
    }

    TestClient client;
    std::unique_ptr<SocketStream> server;
};

} // namespace

TEST_F(StalledTransfer, SendToAPeerThatDoesNotReadGivesUpWithTheShortCount) {
    // 32 MiB is far beyond what the two small buffers can take, so the send cannot finish without
    // a reader.
    std::string data = pattern(32 * 1024 * 1024);
    uint64_t cpuBefore = processCpuMilliseconds();
    uint64_t before = monotonicMilliseconds();
    int sent = server->send(data.data(), static_cast<int>(data.size()), 0, 1);
    uint64_t wall = monotonicMilliseconds() - before;
    uint64_t cpu = processCpuMilliseconds() - cpuBefore;
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int>(data.size()));
    // The limit is one second; 900 ms leaves some slack for the clocks.
    EXPECT_GE(wall, 900u) << "gave up before a second without progress";
    EXPECT_LT(wall, 15000u);
    // Loose, not a benchmark: waiting for room must not spin.
    EXPECT_LT(cpu * 5, wall) << cpu << " ms of processor time in " << wall << " ms";
    // What was sent is what the peer gets, in order.
    std::string start = client.receive(static_cast<std::size_t>(sent), enough);
    // The short count has to be exact, because a caller can only resume from it: a byte counted
    // but never sent would be missing here.
    EXPECT_TRUE(start == data.substr(0, static_cast<std::size_t>(sent)));
}

// The limit is on time without progress: a slow reader that keeps taking bytes gets them all,
// however long the whole transfer takes.
TEST_F(StalledTransfer, TheLimitCountsTimeWithoutProgressNotTheWholeSend) {
    std::string data = pattern(512 * 1024);
    std::string received;
    // The reader asks for 24 KiB and then sleeps 100 ms, so 512 KiB takes about 22 rounds and some
    // two seconds. That is longer than the one-second limit, while each single pause stays far
    // below it. The deadline ends the loop if the bytes stop coming.
    std::thread reader([&] {
        uint64_t deadline = monotonicMilliseconds() + 30000;
        while (received.size() < data.size() && monotonicMilliseconds() < deadline) {
            received += client.receive(24 * 1024, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    uint64_t before = monotonicMilliseconds();
    EXPECT_EQ(server->send(data.data(), static_cast<int>(data.size()), 0, 1),
              static_cast<int>(data.size()));
    uint64_t wall = monotonicMilliseconds() - before;
    reader.join();
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
    EXPECT_GT(wall, 1000u) << "the reader was faster than planned: the test proved nothing";
}

// A write to a connection the peer reset must end the send, not the process (SIGPIPE).
TEST_F(SocketStreamTransfer, SendToAPeerThatIsGoneEndsShortWithoutWaitingForTheLimit) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    client.reset();
    // Waits until the reset has arrived, which also makes the socket readable, so that the sends
    // meet a connection already broken.
    ASSERT_TRUE(server->waitReadable(server->getSocket(), enough * 1000LL));
    std::string data = pattern(8 * 1024 * 1024);
    uint64_t before = monotonicMilliseconds();
    // Repeated because on POSIX the first failure may report the reset, while a later write to the
    // same socket is what raises SIGPIPE.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_LT(server->send(data.data(), static_cast<int>(data.size()), 0, 10),
                  static_cast<int>(data.size()));
    }
    // Less than the limit of 10 seconds for one send, so a single attempt that waited it out would
    // fail the test.
    EXPECT_LT(monotonicMilliseconds() - before, 9000u);
}

TEST_F(SocketStreamTransfer, SendFormatCutsTheTextAt8191Characters) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->sendFormat("HTTP/1.0 %d %s\r\n", 404, "Not Found"), 24);
    EXPECT_EQ(client.receive(24, enough), "HTTP/1.0 404 Not Found\r\n");

    std::string longText = pattern(10000);
    // The full text has 10002 characters. The cut at 8191 keeps the opening bracket and 8190
    // letters and loses the closing bracket.
    EXPECT_EQ(server->sendFormat("<%s>", longText.c_str()), 8191);
    // The close lets the client, which asks for far more than was sent, stop at the end of the
    // stream, so anything beyond the cut would show up.
    server->close();
    std::string got = client.receive(20000, enough);
    std::string expected(1, '<');
    expected.append(longText, 0, 8190);
    EXPECT_EQ(got, expected);
}

TEST_F(SocketStreamTransfer, ReceiveTellsNothingYetFromConnectionGone) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    char buffer[16];
    EXPECT_EQ(server->receive(buffer, sizeof buffer), -1) << "nothing there yet";
    // Zero is also the answer for a size of 0, so it means a lost connection only when there was
    // room for a byte.
    EXPECT_EQ(server->receive(buffer, 0), 0);
    ASSERT_TRUE(client.send("abc"));
    ASSERT_TRUE(server->waitReadable(server->getSocket(), enough * 1000LL));
    ASSERT_EQ(server->receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    client.close();
    // Without this wait the close might not have arrived yet, and receive would answer -1 as
    // above.
    ASSERT_TRUE(server->waitReadable(server->getSocket(), enough * 1000LL));
    EXPECT_EQ(server->receive(buffer, sizeof buffer), 0) << "the connection is gone";
}

TEST_F(SocketStreamTransfer, ReceiveTakesTheBytesReadAheadFirst) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(client.send("line\r\nbuffered"));
    char line[64];
    // readLine takes the 6 bytes of the line, but the 8 of "buffered" have been read from the
    // socket with them and wait in the stream.
    ASSERT_EQ(server->readLine(line, sizeof line, enough), 6);
    ASSERT_TRUE(server->hasBufferedInput()) << "one small send arrives as one piece";
    char buffer[16];
    ASSERT_EQ(server->receive(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "buf");
    // Sent while "fered" is still held, to show that receive does not top up a partly filled
    // answer from the socket.
    ASSERT_TRUE(client.send("more"));
    ASSERT_EQ(server->receive(buffer, sizeof buffer), 5) << "the buffered bytes alone";
    EXPECT_EQ(std::string(buffer, 5), "fered");
    EXPECT_FALSE(server->hasBufferedInput());
    ASSERT_TRUE(server->waitReadable(server->getSocket(), enough * 1000LL));
    ASSERT_EQ(server->receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "more");
}

// A connected socket can nearly always be written: waiting for input must not end because of
// that, and waiting for room must not wait for input.
TEST_F(SocketStreamTransfer, EachWaitLooksOnlyForWhatItWasAskedFor) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    NativeSocket s = server->getSocket();
    uint64_t before = monotonicMilliseconds();
    EXPECT_TRUE(server->waitWritable(s, enough * 1000LL));
    EXPECT_LT(monotonicMilliseconds() - before, 1000u);

    before = monotonicMilliseconds();
    // Nothing has been sent, so the whole 300 ms must pass.
    EXPECT_FALSE(server->waitReadable(s, 300000));
    EXPECT_GE(monotonicMilliseconds() - before, 250u) << "a writable socket ended the wait";

    ASSERT_TRUE(client.send("x"));
    EXPECT_TRUE(server->waitReadable(s, enough * 1000LL));
    // A time-out of 0 only looks at the present state. It also shows that the wait before consumed
    // nothing.
    EXPECT_TRUE(server->waitReadable(s, 0)) << "the byte is still there";
}

TEST_F(SocketStreamTransfer, AListenerIsReadableWhenAConnectionWaits) {
    NativeSocket s = listener.getSocket();
    EXPECT_FALSE(listener.waitReadable(s, 50000));
    TestClient client;
    // Connecting succeeds without an accept, as the system completes it and queues the connection.
    // acceptWithin relies on that queue making the listener readable.
    ASSERT_EQ(client.connect(port), ConnectResult::connected);
    EXPECT_TRUE(listener.waitReadable(s, enough * 1000LL));
}
