#include "ServerFixture.h"

#include "system/Clock.h"

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string sep = std::string(1, '\\');
constexpr std::size_t bigSize = 64u << 20;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    return bytes;
}

uint64_t elapsedSince(uint64_t start) {
    return monotonicMilliseconds() - start;
}

// Waits until the log has a text equal to expected.
bool waitForLogText(TestContext& context, const std::string& expected, int milliseconds = 20000) {
    uint64_t start = monotonicMilliseconds();
    for (std::size_t seen = 0;; ++seen) {
        if (!context.waitForLog(seen + 1, milliseconds)) {
            return false;
        }
        if (context.log()[seen] == expected) {
            return true;
        }
        if (elapsedSince(start) > static_cast<uint64_t>(milliseconds)) {
            return false;
        }
    }
}

// Stops the listener and checks that it ended within a second; then deletes it. A stop that
// waited for a held connection or a transfer would take its head or stall limit (20 or 60 s);
// a second leaves room for ThreadSanitizer on a loaded machine (312 ms seen against 300).
void expectPromptStop(std::unique_ptr<HTTPListener>& listener) {
    uint64_t start = monotonicMilliseconds();
    listener->stop();
    EXPECT_TRUE(listener->wait(2000));
    EXPECT_LT(elapsedSince(start), 1000u);
    listener.reset();
}

} // namespace

TEST_F(ServerFixture, APortInUseIsLoggedAndEndsTheListener) {
    startServer();
    TestContext second(port, folder.path());
    HTTPListener failing(second);
    EXPECT_FALSE(failing.isListening());
    EXPECT_NE(failing.getSetupError(), 0);
    failing.start();
    ASSERT_TRUE(failing.wait(5000));
    EXPECT_EQ(second.log(),
              (std::vector<std::string>{"Bind failed.\r\n", "HTTPListener terminated.\r\n"}));
    EXPECT_TRUE(failing.hasEnded());
    EXPECT_EQ(second.listenerEndings(), 1) << "the owner hears that no listener runs";
    EXPECT_EQ(failing.getLocalPort(), 0);
}

TEST_F(ServerFixture, AStoppedListenerHasEndedWithoutTellingItsOwner) {
    startServer();
    EXPECT_EQ(listener->getLocalPort(), port);
    EXPECT_FALSE(listener->hasEnded());
    stopServer();
    EXPECT_EQ(context->listenerEndings(), 0);
}

TEST_F(ServerFixture, StopsPromptlyAndTheSamePortServesAgainAtOnce) {
    folder.write("a.txt", "alpha\n");
    startServer();
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos);
    expectPromptStop(listener);

    TestClient refused(port);
    EXPECT_TRUE(!refused.connected() || refused.closedByServer(2000));

    listener = std::make_unique<HTTPListener>(*context);
    ASSERT_TRUE(listener->isListening()) << "the port is bound again at once";
    listener->start();
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos);
}

// A connection whose client sends nothing waits for its request in the listener, without a
// handler: with many such connections a further one is still served, a stop still ends the
// listener at once, and the connections taken before it are each given a handler and still
// answered.
TEST_F(ServerFixture, AConnectionIsServedWhileEveryOtherThreadWaitsForItsClient) {
    folder.write("a.txt", "alpha\n");
    startServer();
    constexpr int held = 70;
    std::vector<std::unique_ptr<TestClient>> silent;
    for (int i = 0; i < held; ++i) {
        silent.push_back(std::make_unique<TestClient>(port));
        ASSERT_TRUE(silent.back()->connected());
    }
    ASSERT_TRUE(waitForWaiting(*listener, held, 5000));
    EXPECT_EQ(context->getLink()->activeHandlers(), 0) << "waiting for a head costs no handler";
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos);

    expectPromptStop(listener);
    EXPECT_TRUE(waitForHandlers(*context->getLink(), held, 2000)) << "the held ones live on";
    for (auto& client : silent) {
        ASSERT_TRUE(client->send("GET /a.txt HTTP/1.0\r\n\r\n"));
        EXPECT_NE(client->receiveAll().find("alpha"), std::string::npos);
    }
}

// A file of many pieces hands the lead on before its transfer; a small one is answered by the
// leader itself, and, while requests keep coming faster than it answers them, by a helper that
// takes connections alongside (about half of them in this test).
TEST_F(ServerFixture, ManyClientsAtOnceEachGetTheirWholeFile) {
    struct Case {
        std::size_t size;
        int rounds; // requests per client, one after the other
    };
    const Case cases[] = {{200000, 1}, {1024, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string body = pattern(c.size);
        folder.write("f.bin", body);
        startServer();
        constexpr int clients = 32;
        std::atomic<int> whole{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&] {
                for (int round = 0; round < c.rounds; ++round) {
                    std::string response = exchange("GET /f.bin HTTP/1.0\r\n\r\n");
                    std::size_t bodyAt = response.find("\r\n\r\n");
                    if (bodyAt != std::string::npos && response.substr(bodyAt + 4) == body) {
                        ++whole;
                    }
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        EXPECT_EQ(whole, clients * c.rounds);
        ASSERT_TRUE(context->waitForLog(static_cast<std::size_t>(2 * clients * c.rounds)));
        // Every entry is whole: a request entry never has another handler's text inside it.
        std::regex entry("<date> \\[127\\.0\\.0\\.1\\]  GET /f\\.bin HTTP/1\\.0\r\n|"
                         "    Transfer completed <root>\\\\f\\.bin  " +
                         std::to_string(c.size) + " bytes\r\n");
        for (const std::string& text : normalisedLog()) {
            EXPECT_TRUE(std::regex_match(text, entry)) << text;
        }
        stopServer();
        ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    }
}

// While many clients keep asking, a helper takes connections alongside the leader; transfers
// that it or the leaders started to clients that read slowly do not hold the stop up.
TEST_F(ServerFixture, AStopIsPromptWhileTransfersStartedByAHelperGoOn) {
    folder.write("a.txt", "alpha\n");
    folder.write("big.bin", pattern(bigSize));
    startServer();
    std::atomic<bool> asking{true};
    std::atomic<int> leftOpen{0}; // neither answered nor closed: taken and then forgotten
    std::vector<std::thread> askers;
    for (int i = 0; i < 16; ++i) {
        askers.emplace_back([&] {
            while (asking) { // until the stop, and a moment after it, when connects fail
                TestClient client(port);
                if (client.send("GET /a.txt HTTP/1.0\r\n\r\n") && client.drain(5000) < 0) {
                    ++leftOpen;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::unique_ptr<TestClient>> slowReaders;
    for (int i = 0; i < 16; ++i) {
        slowReaders.push_back(
            std::make_unique<TestClient>(port, ConnectOptions().withReceiveBuffer(4096)));
        ASSERT_TRUE(slowReaders.back()->send("GET /big.bin HTTP/1.0\r\n\r\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto& reader : slowReaders) {
        EXPECT_NE(reader->receive(100).find("200 OK"), std::string::npos);
    }
    expectPromptStop(listener);
    asking = false;
    for (auto& t : askers) {
        t.join();
    }
    EXPECT_EQ(leftOpen, 0);
}

TEST_F(ServerFixture, StoppingTheListenerLetsARunningTransferFinish) {
    folder.write("big.bin", pattern(bigSize));
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    std::string first = client.receive(65536);
    std::size_t headLength = first.find("\r\n\r\n") + 4;
    ASSERT_GT(headLength, 4u);
    stopServer();
    int64_t rest = client.drain();
    ASSERT_GE(rest, 0);
    EXPECT_EQ(first.size() + static_cast<uint64_t>(rest) - headLength, bigSize);
    EXPECT_TRUE(waitForLogText(*context, "    Transfer completed " + folder.path() + sep +
                                             "big.bin  " + std::to_string(bigSize) + " bytes\r\n"));
}

TEST_F(ServerFixture, AClientThatLeavesDuringTheTransferIsLoggedAsAborted) {
    folder.write("big.bin", pattern(bigSize));
    startServer();
    {
        TestClient client(port);
        ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
        ASSERT_EQ(client.receive(65536).size(), 65536u);
    }
    EXPECT_TRUE(
        waitForLogText(*context, "    Transfer aborted " + folder.path() + sep + "big.bin\r\n"));
}

TEST_F(ServerFixture, BytesSentAfterTheHeadAreDroppedAndTheTransferGoesOn) {
    const std::string body = pattern(3u << 20);
    folder.write("f.bin", body);
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /f.bin HTTP/1.0\r\n\r\n" + std::string(10000, 'z')));
    std::string response = client.receiveAll();
    std::size_t bodyAt = response.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    EXPECT_TRUE(response.substr(bodyAt + 4) == body);
}

TEST_F(ServerFixture, ATransferWithoutProgressIsAborted) {
    folder.write("big.bin", pattern(bigSize));
    ServerLimits limits;
    limits.stallSeconds = 1;
    startServer(limits);
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    // The client reads nothing more: the socket buffers fill and the transfer stalls.
    EXPECT_TRUE(waitForLogText(
        *context, "    Transfer aborted " + folder.path() + sep + "big.bin\r\n", 15000));
}

TEST_F(ServerFixture, AHeadThatIsNotCompleteInTimeIsClosedUnanswered) {
    folder.write("a.txt", "alpha\n");
    ServerLimits limits;
    limits.headTimeoutMilliseconds = 400;
    startServer(limits);
    TestClient silent(port);
    TestClient slow(port);
    ASSERT_TRUE(slow.send("GET /a.txt HTTP/1.0\r\n"));
    // Others are served meanwhile.
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos);
    uint64_t start = monotonicMilliseconds();
    EXPECT_TRUE(silent.closedByServer(5000));
    EXPECT_TRUE(slow.closedByServer(5000));
    EXPECT_LT(elapsedSince(start), 3000u);
}

TEST_F(ServerFixture, AHeadOfMoreThanAHundredLinesIsClosedUnanswered) {
    folder.write("a.txt", "alpha\n");
    startServer();
    std::string headers;
    for (int i = 0; i < 98; ++i) {
        headers += "X-Filler: " + std::to_string(i) + "\r\n";
    }
    // The request line, 98 header lines and the empty line: 100 lines.
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n" + headers + "\r\n").find("alpha"),
              std::string::npos);
    // One more header line: the head is refused.
    EXPECT_EQ(exchange("GET /a.txt HTTP/1.0\r\n" + headers + "X-One-More: 1\r\n\r\n"), "");
}

// The limit counts connections being answered: idle ones hold no handler, and a complete head
// beyond the limit waits, never closed, until a handler ends.
TEST_F(ServerFixture, ConnectionsBeyondTheHandlerLimitWaitForAFreeHandler) {
    folder.write("a.txt", "alpha\n");
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    ServerLimits limits;
    limits.maxHandlers = 2;
    startServer(limits);
    std::vector<std::unique_ptr<TestClient>> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<TestClient>(port));
    }
    ASSERT_TRUE(waitForWaiting(*listener, 5, 2000));
    auto first = holdATransfer(port);
    auto second = holdATransfer(port);
    ASSERT_TRUE(waitForHandlers(*context->getLink(), 2, 2000)) << "silent ones hold none";
    std::vector<std::unique_ptr<TestClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<TestClient>(port));
        ASSERT_TRUE(waiting.back()->send("GET /a.txt HTTP/1.0\r\n\r\n"));
    }
    for (auto& client : waiting) {
        EXPECT_EQ(client->receive(1, 300), "") << "not served while both handlers are busy";
    }
    EXPECT_EQ(context->getLink()->activeHandlers(), 2);
    first->reset(); // its handler ends
    for (auto& client : waiting) {
        EXPECT_EQ(bodyOf(client->receiveAll()), "alpha\n") << "served later, never closed";
    }
    silent[0]->send("GET /a.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(bodyOf(silent[0]->receiveAll()), "alpha\n");
}

TEST_F(ServerFixture, HandlersOutlivingTheirOwnerNoLongerUseIt) {
    folder.write("big.bin", pattern(bigSize));
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    std::string first = client.receive(65536);
    ASSERT_EQ(first.size(), 65536u);
    std::shared_ptr<ContextLink> link = context->getLink();
    stopServer();
    context.reset(); // the owner goes while its handler is still sending
    int64_t rest = client.drain();
    EXPECT_EQ(first.size() + static_cast<uint64_t>(rest) - (first.find("\r\n\r\n") + 4), bigSize);
    EXPECT_TRUE(link->waitForHandlersBelow(1, 10000));
    link->appendLog("dropped\r\n"); // a late call after the owner is gone is a no-op
}

TEST_F(ServerFixture, FilesOf2GiBAndMoreAreSentWhole) {
    const uint64_t size = (2ull << 30) + 1000;
    if (!folder.writeSparse("huge.bin", size)) {
        GTEST_SKIP() << "the file system refuses a sparse file of 2 GiB";
    }
    startServer();
    std::string head = exchange("HEAD /huge.bin HTTP/1.0\r\n\r\n");
    EXPECT_NE(head.find("\r\nContent-Length: 2147484648\r\n"), std::string::npos) << head;

    TestClient client(port);
    ASSERT_TRUE(client.send("GET /huge.bin HTTP/1.0\r\n\r\n"));
    std::string first = client.receive(4096);
    std::size_t headLength = first.find("\r\n\r\n") + 4;
    int64_t rest = client.drain(60000);
    ASSERT_GE(rest, 0);
    EXPECT_EQ(first.size() - headLength + static_cast<uint64_t>(rest), size);
    EXPECT_TRUE(waitForLogText(*context, "    Transfer completed " + folder.path() + sep +
                                             "huge.bin  2147484648 bytes\r\n"));
}
