// What an owner that listens is told of transfers (their start, progress and end), its cut of
// one transfer, and that an owner that does not listen is told nothing and sees the same wire
// and log.
#include "ServerFixture.h"

#include "server/TransferReport.h"
#include "support/TestContext.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

using Notice = TestContext::Notice;
using Kind = Notice::Kind;

// 16 MiB, or 16777216 bytes: large enough that a reader who stops or goes slowly leaves the server
// in the middle of the body, which the aborted, cut and progress cases rely on.
constexpr uint64_t bigSize = 16u << 20;

std::vector<Notice> ofKind(const std::vector<Notice>& notices, Kind kind) {
    std::vector<Notice> found;
    for (const Notice& notice : notices) {
        if (notice.kind == kind) {
            found.push_back(notice);
        }
    }
    return found;
}

// The Content-Length of an answer's head; 0 without one.
uint64_t contentLength(const std::string& head) {
    // The leading line break ties the match to the start of a header line. The match is
    // case-sensitive, so another spelling of the field reads as 0.
    const std::string field = "\r\nContent-Length: ";
    std::size_t at = head.find(field);
    // The substring runs on to the end of the head; stoull stops at the first character that is no
    // digit.
    return at == std::string::npos ? 0 : std::stoull(head.substr(at + field.size()));
}

// Reads the whole answer a piece at a time with a pause after each, as a slow client does;
// answers the head (what came up to its blank line) and counts the rest into body.
std::string readSlowly(TestClient& client, uint64_t& body) {
    std::string head;
    body = 0;
    // The pauses make the transfer last: in pieces of at most 65536 bytes, 16 MiB takes at least
    // 256 reads, so the pauses alone add up to 2.56 s, time for several progress notices. The
    // deadline bounds a body that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string piece = client.receive(65536, 10000);
        // An empty piece ends the loop without telling why, so the caller compares body with the
        // Content-Length to see whether the answer was whole.
        if (piece.empty()) {
            break;
        }
        // The search covers the whole head gathered so far, since the blank line may be split
        // between two pieces. Once the head is cut to end with it, the search succeeds at once and
        // later pieces count as body.
        if (head.find("\r\n\r\n") == std::string::npos) {
            head += piece;
            std::size_t end = head.find("\r\n\r\n");
            if (end != std::string::npos) {
                // With 200 bytes gathered and the blank line at 150, the head keeps 154 bytes and
                // 46 count as body.
                body += head.size() - (end + 4);
                head.resize(end + 4);
            }
        } else {
            body += piece.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return head;
}

// The one log record that starts with prefix; "" when there is none or more than one.
std::string recordStarting(const TestContext& context, const std::string& prefix) {
    std::string found;
    int count = 0;
    for (const std::string& entry : context.log()) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            found = entry;
            ++count;
        }
    }
    // A doubled record gives "" just as a missing one does, so a caller's comparison with the
    // expected text fails for both.
    return count == 1 ? found : std::string();
}

class TransferNotices : public ServerFixture {
protected:
    // Serves big.bin, zipped/big.bin and a small page, listing folders, with notices on or off.
    void serve(bool listening) {
        ASSERT_TRUE(folder.writeSparse("big.bin", bigSize));
        folder.makeFolder("zipped");
        ASSERT_TRUE(folder.writeSparse("zipped/big.bin", bigSize));
        folder.write("small.txt", "a few bytes\n");
        folder.makeFolder("listed");
        folder.write("listed/one.txt", "1");
        startServer();
        // These settings go into the context after startServer; a test that starts the server a
        // second time sets them again.
        context->setListing(true);
        context->setTransferNotices(listening);
    }

    // Waits for the first started notice and answers it.
    Notice firstStarted() {
        // The check is an EXPECT because an ASSERT cannot return from a function that has a
        // result. After a time-out an empty Notice is answered instead of reading the front of an
        // empty list.
        EXPECT_TRUE(context->waitForNotices(Kind::started, 1));
        std::vector<Notice> started = ofKind(context->notices(), Kind::started);
        return started.empty() ? Notice{} : started.front();
    }
};

// A body sent in many pieces to a slow reader, and what its head says it holds.
struct SlowCase {
    const char* name;
    const char* request;
    const char* loggedPath; // as the log names it, the root replaced
};

void PrintTo(const SlowCase& c, std::ostream* out) {
    *out << c.name;
}

class SlowReader : public TransferNotices, public testing::WithParamInterface<SlowCase> {};

} // namespace

// The small receive buffer and the slow reading hold the server back while it sends, so that
// progress falls due between start and end. The list of notices is copied only after the end has
// come, and is then checked from both ends inwards.
TEST_P(SlowReader, IsToldOfStartPacedProgressAndCompletion) {
    serve(true);
    TestClient client(port, ConnectOptions().withReceiveBuffer(4096));
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(GetParam().request));
    uint64_t body = 0;
    const std::string head = readSlowly(client, body);
    const uint64_t length = contentLength(head);
    // Without this check an answer with no Content-Length and no body would pass the next one as 0
    // == 0.
    ASSERT_GT(length, 1u << 20) << head;
    EXPECT_EQ(body, length);
    ASSERT_TRUE(context->waitForNotices(Kind::ended, 1));

    const std::vector<Notice> notices = context->notices();
    ASSERT_GE(notices.size(), 2u);
    const Notice& started = notices.front();
    const Notice& ended = notices.back();
    EXPECT_EQ(started.kind, Kind::started);
    EXPECT_EQ(started.client, "127.0.0.1");
    EXPECT_EQ(started.product, "");
    EXPECT_EQ(started.bytes, length);
    std::string path = started.path;
    // Replaces as many characters as the root has, without checking that they are the root; a path
    // from elsewhere then fails the comparison below.
    path.replace(0, folder.path().size(), "<root>");
    EXPECT_EQ(path, GetParam().loggedPath);
    EXPECT_EQ(ended.kind, Kind::ended);
    EXPECT_EQ(ended.id, started.id);
    EXPECT_EQ(ended.end, TransferEnd::completed);
    EXPECT_EQ(ended.bytes, length);
    // The log must name the same path and size as the notices did.
    EXPECT_EQ(recordStarting(*context, "    Transfer completed "),
              "    Transfer completed " + started.path + "  " + std::to_string(length) +
                  " bytes\r\n");

    // Between them only progress, growing up to the size, and no oftener than four times a
    // second (one more for where the intervals fall).
    const std::vector<Notice> progress = ofKind(notices, Kind::progress);
    // As the first notice is a start and the last an end, this proves there is exactly one of
    // each. The subtraction cannot wrap, because at least two notices were asserted above.
    EXPECT_EQ(progress.size(), notices.size() - 2);
    EXPECT_GE(progress.size(), 2u);
    // Starting from 0 and comparing strictly, the loop rejects a progress notice of no bytes and
    // one that repeats the count before it.
    uint64_t before = 0;
    for (const Notice& notice : progress) {
        EXPECT_EQ(notice.id, started.id);
        EXPECT_GT(notice.bytes, before);
        EXPECT_LE(notice.bytes, length);
        before = notice.bytes;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(ended.at - started.at).count();
    // For example, 2600 ms allow 2600 / 250 + 1 = 11 progress notices.
    EXPECT_LE(static_cast<long long>(progress.size()), elapsed / 250 + 1) << elapsed << " ms";
}

// The range from byte 1000 leaves 16777216 - 1000 = 16776216 bytes, so its notices must tell the
// size of the part and not of the file. The zip is logged under its folder's path, with the
// separator at the end.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SlowReader,
    testing::Values(SlowCase{"WholeFile", "GET /big.bin HTTP/1.0\r\n\r\n", "<root>\\big.bin"},
                    SlowCase{"PartOfAFile", "GET /big.bin HTTP/1.0\r\nRange: bytes=1000-\r\n\r\n",
                             "<root>\\big.bin"},
                    SlowCase{"FolderZip", "GET /zipped/?zip HTTP/1.0\r\n\r\n", "<root>\\zipped\\"}),
    [](const testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

namespace {

// A body that goes out at once, and who asked for it.
struct QuickCase {
    const char* name;
    const char* request;
    const char* product;
};

void PrintTo(const QuickCase& c, std::ostream* out) {
    *out << c.name;
}

class QuickAnswer : public TransferNotices, public testing::WithParamInterface<QuickCase> {};

} // namespace

// Exactly two notices are expected, so a body that goes out at once brings no progress. Both sizes
// are compared with the body the client really received, which also covers the generated listing.
TEST_P(QuickAnswer, IsToldOfStartAndCompletionWithTheClientsProduct) {
    serve(true);
    TestClient client(port);
    ASSERT_TRUE(client.send(GetParam().request));
    const std::string answer = client.receiveAll();
    ASSERT_TRUE(context->waitForNotices(Kind::ended, 1));
    const std::vector<Notice> notices = context->notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, Kind::started);
    EXPECT_EQ(notices[0].product, GetParam().product);
    EXPECT_EQ(notices[0].bytes, bodyOf(answer).size());
    EXPECT_EQ(notices[1].kind, Kind::ended);
    EXPECT_EQ(notices[1].end, TransferEnd::completed);
    EXPECT_EQ(notices[1].bytes, bodyOf(answer).size());
}

// The browser's case has the field name in lower case and two spaces before the value. In the last
// case the one escape byte becomes the four visible characters \x1B, while the printable rest
// stays as sent.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuickAnswer,
    testing::Values(
        QuickCase{"SmallFileFromCurl", "GET /small.txt HTTP/1.0\r\nUser-Agent: curl/8.5.0\r\n\r\n",
                  "curl/8.5.0"},
        QuickCase{"SmallFileFromABrowser",
                  "GET /small.txt HTTP/1.0\r\nuser-agent:  Mozilla/5.0 (X11; Linux x86_64) "
                  "Firefox/128.0\r\n\r\n",
                  "Mozilla/5.0"},
        QuickCase{"ListingWithoutAgent", "GET /listed/ HTTP/1.0\r\n\r\n", ""},
        QuickCase{"ControlBytesEscaped", "GET /listed/ HTTP/1.0\r\nUser-Agent: a\x1b[2Jb\r\n\r\n",
                  "a\\x1B[2Jb"}),
    [](const testing::TestParamInfo<QuickCase>& info) { return std::string(info.param.name); });

// Of 100 letters the first 64 stay. The 18 bytes of the second value begin with a tab, which is
// skipped, and the word ends at the space before the bracket.
TEST(UserAgentProduct, IsTheFirstWordCutAtItsLimit) {
    const std::string longWord(100, 'x');
    EXPECT_EQ(userAgentProduct(longWord.data(), longWord.size()), longWord.substr(0, 64));
    EXPECT_EQ(userAgentProduct("\twget/1.21 (linux)", 18), "wget/1.21");
    EXPECT_EQ(userAgentProduct("", 0), "");
}

TEST_F(TransferNotices, AClientThatLeavesEndsItAborted) {
    serve(true);
    auto client = holdATransfer(port);
    // The start is fetched before the client leaves, so that its id is at hand to match with the
    // end.
    const Notice started = firstStarted();
    client->reset();
    ASSERT_TRUE(context->waitForNotices(Kind::ended, 1));
    const Notice ended = ofKind(context->notices(), Kind::ended).front();
    EXPECT_EQ(ended.id, started.id);
    EXPECT_EQ(ended.end, TransferEnd::aborted);
    EXPECT_LT(ended.bytes, bigSize);
    EXPECT_EQ(recordStarting(*context, "    Transfer aborted "),
              "    Transfer aborted " + started.path + "\r\n");
    EXPECT_FALSE(context->cutTransfer(started.id)); // it is over
}

namespace {

struct CutCase {
    const char* name;
    const char* request;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class CutByOwner : public TransferNotices, public testing::WithParamInterface<CutCase> {};

} // namespace

// The client reads one piece and then stops, so the cut meets a transfer that has begun and still
// has most of its body to send.
TEST_P(CutByOwner, EndsThatTransferAsAbortedAndTheServerGoesOn) {
    serve(true);
    TestClient client(port, ConnectOptions().withReceiveBuffer(4096));
    ASSERT_TRUE(client.send(GetParam().request));
    ASSERT_FALSE(client.receive(4096).empty());
    const Notice started = firstStarted();
    // Asking for an unknown id must also leave the running transfer alone: the cut on the next
    // line still finds it.
    EXPECT_FALSE(context->cutTransfer(started.id + 1)); // no such transfer
    ASSERT_TRUE(context->cutTransfer(started.id));

    EXPECT_GE(client.drain(10000), 0); // the client sees its end
    // The limit is the announced size and not bigSize, because the zip has a length of its own.
    EXPECT_LT(client.bytesReceived(), started.bytes);
    ASSERT_TRUE(context->waitForNotices(Kind::ended, 1));
    const Notice ended = ofKind(context->notices(), Kind::ended).front();
    EXPECT_EQ(ended.id, started.id);
    EXPECT_EQ(ended.end, TransferEnd::aborted);
    EXPECT_EQ(recordStarting(*context, "    Transfer aborted "),
              "    Transfer aborted " + started.path + "\r\n");
    EXPECT_FALSE(context->cutTransfer(started.id));

    // A new connection is served in full, so the cut ended one transfer and did not stop the link
    // as abortHandlers does.
    HttpResponse next;
    ASSERT_TRUE(TestClient(port).get("/small.txt", next));
    EXPECT_EQ(next.body, "a few bytes\n");
}

INSTANTIATE_TEST_SUITE_P(Transfers, CutByOwner,
                         testing::Values(CutCase{"File", "GET /big.bin HTTP/1.0\r\n\r\n"},
                                         CutCase{"FolderZip", "GET /zipped/?zip HTTP/1.0\r\n\r\n"}),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Requests whose answers and log must not depend on whether the owner listens.
const char* const sameEitherWay[] = {
    "GET /small.txt HTTP/1.0\r\nUser-Agent: curl/8.5.0\r\n\r\n",
    "GET /small.txt HTTP/1.0\r\nRange: bytes=2-4\r\n\r\n",
    "HEAD /small.txt HTTP/1.0\r\n\r\n",
    "GET /listed/ HTTP/1.0\r\n\r\n",
    "GET /listed/?zip HTTP/1.0\r\n\r\n",
    "GET /listed HTTP/1.0\r\n\r\n",
    "GET /missing.txt HTTP/1.0\r\n\r\n",
};

} // namespace

// Round 0 does not listen and round 1 does; each starts the server anew and sends the same
// requests in the same order, so answers and logs can be compared entry by entry.
TEST_F(TransferNotices, ListeningChangesNeitherTheAnswersNorTheLog) {
    std::vector<std::string> answers[2];
    std::vector<std::string> logs[2];
    serve(false);
    for (int listening = 0; listening < 2; ++listening) {
        startServer();
        context->setListing(true);
        context->setTransferNotices(listening == 1);
        for (const char* request : sameEitherWay) {
            // The date is taken out because the two rounds run at different times.
            answers[listening].push_back(withoutDate(exchange(request)));
            // The transfer's record may follow the close the client saw.
            EXPECT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
        }
        logs[listening] = normalisedLog();
        if (listening == 0) {
            EXPECT_TRUE(context->notices().empty());
        }
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(logs[0], logs[1]);
    // Shows that round 1 really listened; otherwise the two rounds would agree without proving
    // anything.
    EXPECT_FALSE(context->notices().empty());
}

// Covers a large body read to its end, a listing and a transfer the client breaks off, as each
// could give a notice in its own way.
TEST_F(TransferNotices, AnOwnerThatDoesNotListenIsToldNothing) {
    serve(false);
    uint64_t body = 0;
    {
        TestClient client(port);
        ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
        EXPECT_GE(client.drain(30000), static_cast<int64_t>(bigSize));
    }
    {
        TestClient client(port);
        ASSERT_TRUE(client.send("GET /listed/ HTTP/1.0\r\n\r\n"));
        readSlowly(client, body);
    }
    auto held = holdATransfer(port);
    held->reset();
    // Waits for the handlers to finish, so that a notice given late would already be in the list
    // when it is checked.
    ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    EXPECT_TRUE(context->notices().empty());
    EXPECT_FALSE(context->cutTransfer(1));
}

namespace {

// An owner that cuts every transfer it is told of, from a thread of its own, as soon as it can:
// the cut meets transfers early, late and already ended.
class CuttingContext : public TestContext {
public:
    using TestContext::TestContext;
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program, so it is joined before the members go.
    ~CuttingContext() override { stopCutting(); }

    void startCutting() {
        cutter = std::thread([this] {
            std::unique_lock<std::mutex> guard(queueLock);
            for (;;) {
                queueChanged.wait(guard, [&] { return stopping || !pending.empty(); });
                // Waking with nothing pending means stopping was set. Ids still queued at that
                // moment are cut first, so the thread leaves only when the queue is empty.
                if (pending.empty()) {
                    return;
                }
                // The newest id goes first: of 3, 4 and 5 it cuts 5, then 4, then 3. Older ids
                // wait longer and may be cut only after their transfer has ended.
                uint64_t id = pending.back();
                pending.pop_back();
                // The lock is released during the cut, since transferStarted needs it too and
                // would otherwise hold up a starting transfer until the cut is done.
                guard.unlock();
                cutTransfer(id);
                guard.lock();
            }
        });
    }
    void stopCutting() {
        {
            std::lock_guard<std::mutex> guard(queueLock);
            // Set under the lock, so the change cannot fall between the thread's test of its
            // condition and its sleep, where the wake-up would be lost.
            stopping = true;
        }
        queueChanged.notify_all();
        // False when the thread never started or was joined before, which lets the destructor call
        // this again after the test has.
        if (cutter.joinable()) {
            cutter.join();
        }
    }
    void transferStarted(const TransferStart& start) override {
        // The base class handles the start before the id is queued, so the cutter cannot know of a
        // transfer whose start is not yet dealt with.
        TestContext::transferStarted(start);
        {
            std::lock_guard<std::mutex> guard(queueLock);
            pending.push_back(start.id);
        }
        queueChanged.notify_all();
    }

private:
    // Guards pending and stopping, which the cutting thread shares with the threads that report
    // starts.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::vector<uint64_t> pending;
    bool stopping = false;
    std::thread cutter;
};

} // namespace

// A leak: a transfer told of without exactly one end after its start, or one still counted.
TEST_F(TransferNotices, CutsRacingTheTransfersEndsLeaveNoneBehind) {
    folder.write("quarter.bin", std::string(256u << 10, 'q'));
    // The fixture's context is replaced by the cutting one, so the listener is built here by hand.
    // Notices are turned on before it starts, so that no transfer begins untold.
    context = std::make_unique<CuttingContext>(0, folder.path());
    auto& cutting = static_cast<CuttingContext&>(*context);
    cutting.setTransferNotices(true);
    listener = std::make_unique<HTTPListener>(*context);
    ASSERT_TRUE(listener->isListening());
    port = listener->getLocalPort();
    listener->start();
    cutting.startCutting();

    constexpr int clients = 4;
    constexpr int triesEach = 500;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < triesEach; ++i) {
                TestClient client(port);
                if (client.send("GET /quarter.bin HTTP/1.0\r\n\r\n")) {
                    // The result is ignored, because a cut may end the answer at any point.
                    client.drain(10000);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The handlers finish first and the cutter second; after that no thread is left to add a
    // notice or make a cut while the list is judged.
    ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    cutting.stopCutting();

    std::unordered_map<uint64_t, int> state; // 1 started, 2 ended, anything else a fault
    int leaks = 0;
    for (const Notice& notice : context->notices()) {
        // An id seen for the first time gets 0. Start, progress and end take it from 0 to 1 and 2
        // without a leak; a second end finds 2 instead of 1 and counts as one.
        int& at = state[notice.id];
        if (notice.kind == Kind::started) {
            leaks += at != 0 ? 1 : 0;
            at = 1;
        } else if (notice.kind == Kind::ended) {
            leaks += at != 1 ? 1 : 0;
            at = 2;
        } else {
            leaks += at != 1 ? 1 : 0;
        }
    }
    // Finds the transfers whose end never came: they are still at 1.
    for (const auto& entry : state) {
        leaks += entry.second != 2 ? 1 : 0;
    }
    leaks += context->getLink()->activeTransfers();
    // 4 clients with 500 tries each make 2000 ids. Without this check a run in which nothing was
    // told would show no leaks and pass.
    EXPECT_EQ(state.size(), static_cast<std::size_t>(clients * triesEach));
    EXPECT_EQ(leaks, 0);
}

namespace {

// An owner that cuts every transfer as it is first asked whether it listens: the transfer
// being asked about then does not begin.
class StoppingContext : public TestContext {
public:
    using TestContext::TestContext;
    bool wantsTransferNotices() const override {
        // exchange answers the old value, so just the first call aborts, even if several threads
        // ask at once. The answer is true all the same, so that the refused transfer is still told
        // of.
        if (!stopped.exchange(true)) {
            getLink()->abortHandlers();
        }
        return true;
    }

private:
    mutable std::atomic<bool> stopped{false};
};

} // namespace

// The abort comes while the link asks about the first transfer: its start is told with the full 12
// bytes of the file, then its end as refused with 0 bytes, and the client gets not even a head.
TEST_F(TransferNotices, ATransferThatMayNotBeginIsToldOfAsRefused) {
    folder.write("small.txt", "a few bytes\n");
    context = std::make_unique<StoppingContext>(0, folder.path());
    listener = std::make_unique<HTTPListener>(*context);
    ASSERT_TRUE(listener->isListening());
    port = listener->getLocalPort();
    listener->start();

    EXPECT_EQ(exchange("GET /small.txt HTTP/1.0\r\n\r\n"), ""); // closed unanswered
    ASSERT_TRUE(context->waitForNotices(Kind::ended, 1));
    const std::vector<Notice> notices = context->notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, Kind::started);
    EXPECT_EQ(notices[0].bytes, 12u);
    EXPECT_EQ(notices[1].id, notices[0].id);
    EXPECT_EQ(notices[1].end, TransferEnd::refused);
    EXPECT_EQ(notices[1].bytes, 0u);
    ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    // A refused transfer leaves neither a completed nor an aborted record.
    EXPECT_EQ(context->log().size(), 1u); // the request line only
    EXPECT_EQ(context->getLink()->activeTransfers(), 0);
}
