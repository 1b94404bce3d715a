// A connection's records: the request line's record goes out with the next one in one append,
// alone before the connection waits, and never after a later record of its connection.
#include "ServerFixture.h"

#include "server/ConnectionLog.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZARN::test {
namespace {

// An owner that keeps each append as it came, and the hand-on that records when it ran.
class AppendRecorder : public ServerContext {
public:
    // Disconnecting in this body comes before appends is destroyed and while calls still reach the
    // overrides below; by the time a base destructor ran, both would be gone.
    ~AppendRecorder() override { disconnectServerThreads(); }
    uint16_t port() const override { return 0; }
    String documentRoot() const override { return String(""); }
    String serverName() const override { return String(""); }
    // One element per call, neither split nor joined, so the vector tells one append of two
    // records from two appends.
    void appendLog(const char* text) override { appends.emplace_back(text); }
    std::vector<std::string> appends;
};

class MarkingHandOn : public SocketStream::HandOn {
public:
    explicit MarkingHandOn(std::vector<std::string>& into) : into(into) {}
    // The mark goes into the same vector as the appends, so its place shows what went out before
    // it and what after.
    void beforeWait() override { into.emplace_back("<hand-on>"); }
    std::vector<std::string>& into;
};

const std::string requestRecord = "Sat, 26 Dec 2026 10:00:00 [127.0.0.1]  GET / HTTP/1.0\r\n";
const std::string doneRecord = "    Transfer completed /srv/a.txt  5 bytes\r\n";

// Hands over pointer and length of a namespace-scope constant, whose bytes outlast the log of each
// case.
void holdRequest(ConnectionLog& log) {
    log.hold(requestRecord.data(), requestRecord.size());
}

using Appends = std::vector<std::string>;

} // namespace

// Each case acts on a log of its own, and the appends are compared once that log is destroyed, so
// a record still held at the end counts too.
TEST(ConnectionLog, TheRequestLineGoesWithTheNextRecordOrAloneBeforeAWaitOrTheEnd) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and work on the log and the
        // hand-on they are given.
        void (*act)(ConnectionLog&, SocketStream::HandOn&);
        Appends expected;
    };
    const Case cases[] = {
        {"the next record joins it",
         [](ConnectionLog& log, SocketStream::HandOn&) {
             holdRequest(log);
             log.append(doneRecord.c_str());
         },
         {requestRecord + doneRecord}},
        {"a formatted one too",
         [](ConnectionLog& log, SocketStream::HandOn&) {
             holdRequest(log);
             log.format("    Failed to open file: %s\r\n", "/srv/b");
         },
         {requestRecord + "    Failed to open file: /srv/b\r\n"}},
        {"a wait lets it go first, then the hand-on it was given runs, once",
         [](ConnectionLog& log, SocketStream::HandOn& next) {
             // The second beforeWait finds nothing held and must not run the hand-on again: three
             // elements are expected, not four.
             log.passOn(&next);
             holdRequest(log);
             log.beforeWait();
             log.beforeWait();
             log.append(doneRecord.c_str());
         },
         {requestRecord, "<hand-on>", doneRecord}},
        {"a second request line lets the first go",
         [](ConnectionLog& log, SocketStream::HandOn&) {
             // The second hold pushes the first record out and release the second: two appends,
             // not one joined text.
             holdRequest(log);
             holdRequest(log);
             log.release();
         },
         {requestRecord, requestRecord}},
        {"a text too long to join goes after it",
         [](ConnectionLog& log, SocketStream::HandOn&) {
             holdRequest(log);
             // With its line end the text has 6002 characters, and it is expected as one append,
             // uncut.
             log.append((std::string(6000, 'x') + "\r\n").c_str());
         },
         {requestRecord, std::string(6000, 'x') + "\r\n"}},
        {"the end lets it go",
         [](ConnectionLog& log, SocketStream::HandOn&) { holdRequest(log); },
         {requestRecord}},
        {"records without a held one go as they come",
         [](ConnectionLog& log, SocketStream::HandOn&) {
             log.append(doneRecord.c_str());
             // With nothing held, release must add no element, not even an empty one.
             log.release();
             log.append(doneRecord.c_str());
         },
         {doneRecord, doneRecord}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppendRecorder owner;
        MarkingHandOn next(owner.appends);
        {
            // The inner block destroys the log before the comparison, while owner and next still
            // live.
            ConnectionLog log(*owner.getLink());
            c.act(log, next);
        }
        EXPECT_EQ(owner.appends, c.expected);
    }
}

class ConnectionRecords : public ServerFixture {};

// While a transfer waits for its client, the log already shows the request; a small answer's
// records are whole when the client sees the close.
TEST_F(ConnectionRecords, ARequestShowsWhileItsTransferWaitsAndASmallAnswersRecordsBeforeItsClose) {
    // 16 MiB against a receive buffer of 4096 bytes: the transfer cannot finish while the client
    // takes just its first piece.
    ASSERT_TRUE(folder.writeSparse("big.bin", 16u << 20));
    folder.write("small.txt", "a few bytes\n");
    startServer();
    {
        TestClient client(port, ConnectOptions().withReceiveBuffer(4096));
        ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
        ASSERT_FALSE(client.receive(4096).empty());
        ASSERT_TRUE(context->waitForLog(1));
        const std::vector<std::string> during = normalisedLog();
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0], "<date> [127.0.0.1]  GET /big.bin HTTP/1.0\r\n");
        client.reset();
    }
    // The transfer broken off above may still write records. Once no handler is left, before
    // counts them too, and the small answer's two records start at that index.
    ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    const std::size_t before = context->log().size();
    HttpResponse answer;
    ASSERT_TRUE(TestClient(port).get("/small.txt", answer));
    const std::vector<std::string> after = normalisedLog();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(after[before].substr(after[before].find(']')), "]  GET /small.txt HTTP/1.0\r\n");
    EXPECT_EQ(after[before + 1], "    Transfer completed <root>\\small.txt  12 bytes\r\n");
}

} // namespace ZARN::test
