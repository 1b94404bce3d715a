/*
 * Checks how readLine cuts a stream of bytes into lines: where a line ends, what a full buffer, a
 * close or a time-out gives back, and what is kept for the next call. Most rules are rows of
 * lineCases, played one by one over a fresh connection while a second thread sends the chunks. The
 * remaining tests cover sizes too small for any byte and peers that stop sending, where elapsed
 * and processor time are measured too.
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
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// The size includes the terminator, so one call yields at most size - 1 bytes.
struct LineCase {
    const char* name;
    std::vector<std::string> chunks; // sent one after another with a pause between
    bool closeAfter;                 // else the client stays connected and silent
    int size;
    std::vector<std::string> lines; // what readLine answers, call by call
    std::string rest;               // what receive then finds
};

// Every line is 11 bytes long, as %04d pads the number to four digits; this holds up to a count of
// 10000.
std::string numberedLines(int count) {
    std::string all;
    char line[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "line %04d\r\n", i);
        all += line;
    }
    return all;
}

// Each piece keeps its CR LF, as readLine does. Text after the last CR LF is left out, which is
// why the table adds its "end" separately.
std::vector<std::string> splitAfterCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end + 2 - start));
    }
    return lines;
}

// The rule behind the rows: an LF ends the line once the same call has read a CR, even if other
// bytes lie between, so "a\rb\n" is one line while the LF in "GET\n" is plain data.
std::vector<LineCase> lineCases() {
    // 2000 bytes in all, so a size of 1024 gives pieces of 1023 and 977 bytes.
    std::string longLine = std::string(1998, 'x') + "\r\n";
    std::string beyondReadAhead = std::string(5000, 'y') + "\r\n";
    std::string many = numberedLines(600); // 6600 bytes: lines across read-ahead refills
    // With size 3 a call has room for two bytes: "x\r" fills it, the next call starts at the LF
    // without having seen a CR and returns "\ny", and the last gets "\r\n". For the same reason
    // the row of size 6 closes the connection: the LF left over ends no line, and only the close
    // lets that call return before its time-out. The NUL row gives its length of 5 because a
    // string made from the bare literal would stop at the NUL.
    return {
        {"a CR b LF is one line", {"a\rb\n"}, false, 1024, {"a\rb\n"}, ""},
        {"a lone LF is an ordinary byte",
         {"GET\n", "/ HTTP/1.0\r\n"},
         false,
         1024,
         {"GET\n/ HTTP/1.0\r\n"},
         ""},
        {"a close returns the bytes so far", {"GET\nabc"}, true, 1024, {"GET\nabc"}, ""},
        {"a long line comes in pieces of size - 1",
         {longLine},
         false,
         1024,
         {longLine.substr(0, 1023), longLine.substr(1023)},
         ""},
        {"an empty line is CR LF", {"\r\n", "next\r\n"}, false, 1024, {"\r\n", "next\r\n"}, ""},
        {"bytes after the line stay for the next call and receive",
         {"one\r\ntwo\r\nrest"},
         false,
         1024,
         {"one\r\n", "two\r\n"},
         "rest"},
        {"CR and LF may come in separate segments", {"abc\r", "\n"}, false, 1024, {"abc\r\n"}, ""},
        {"a CR alone does not end the line", {"a\r", "b\r\n"}, false, 1024, {"a\rb\r\n"}, ""},
        {"an LF before any CR does not end the line", {"\n\r\n"}, false, 1024, {"\n\r\n"}, ""},
        {"the CR of an earlier call does not arm the LF",
         {"x\r\ny\r\n"},
         false,
         3,
         {"x\r", "\ny", "\r\n"},
         ""},
        {"a line of exactly size - 1 bytes", {"abcd\r\n"}, false, 7, {"abcd\r\n"}, ""},
        {"a full buffer stops before the LF", {"abcd\r\n"}, true, 6, {"abcd\r", "\n"}, ""},
        {"a NUL byte is an ordinary byte",
         {std::string("a\0b\r\n", 5)},
         false,
         1024,
         {std::string("a\0b\r\n", 5)},
         ""},
        {"a line longer than the read-ahead",
         {beyondReadAhead, "tail\r\n"},
         false,
         8192,
         {beyondReadAhead, "tail\r\n"},
         ""},
        {"many lines in one send", {many + "end"}, false, 64, splitAfterCrLf(many), "end"},
        {"a close with nothing sent", {}, true, 1024, {}, ""},
    };
}

class SocketStreamReadLine : public LoopbackTest {
protected:
    // Reads until count bytes came through receive, waiting in between; what came.
    static std::string receiveUpTo(SocketStream& stream, std::size_t count) {
        std::string got;
        char buffer[256];
        uint64_t deadline = monotonicMilliseconds() + enough;
        // A count of 0 reads nothing at all. Otherwise a receive may bring more than count, and
        // the surplus is returned too, so that the caller's comparison fails on unexpected bytes.
        while (got.size() < count && monotonicMilliseconds() < deadline) {
            int n = stream.receive(buffer, static_cast<int>(sizeof buffer));
            if (n > 0) {
                // A negative answer means nothing has come yet and leads to a wait of up to 100
                // ms; 0 means the connection is closed and ends the loop.
                got.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || !stream.waitReadable(stream.getSocket(), 100000)) {
                break;
            }
        }
        return got;
    }
};

} // namespace

TEST_F(SocketStreamReadLine, ReturnsTheLinesOfTheTable) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.name);
        TestClient client;
        auto server = connect(client);
        ASSERT_NE(server, nullptr);
        std::thread sender([&] {
            for (const std::string& chunk : c.chunks) {
                client.send(chunk);
                // The pause makes it likely that chunks arrive apart, so that readLine has to wait
                // in the middle of a line.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (c.closeAfter) {
                client.close();
            }
        });
        // The filler makes a missing terminator visible, which a zeroed buffer would hide.
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 1, '#');
        for (const std::string& line : c.lines) {
            int n = server->readLine(buffer.data(), c.size, enough);
            // Built from the count and not up to the first NUL, since a line may contain one.
            std::string got(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_EQ(got, line);
            EXPECT_EQ(buffer[got.size()], '\0');
            if (got != line) {
                break; // the calls after a wrong one tell nothing more
            }
        }
        // Every path from the thread's start has to reach this join: destroying a thread that is
        // still joinable ends the process. That is why the loop above uses EXPECT and break, not
        // ASSERT. It also ensures the close has been made before the next check.
        sender.join();
        if (c.closeAfter) {
            EXPECT_EQ(server->readLine(buffer.data(), c.size, enough), 0);
            EXPECT_EQ(buffer[0], '\0');
        }
        EXPECT_EQ(receiveUpTo(*server, c.rest.size()), c.rest);
        // For rows with an empty rest receiveUpTo does not read, so this is the check that no byte
        // was left behind.
        EXPECT_FALSE(server->hasBufferedInput());
    }
}

TEST_F(SocketStreamReadLine, ASizeOfOneOrLessReadsNothing) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(client.send("GET / HTTP/1.0\r\n"));
    // The line has to be there already; otherwise the zeros below could merely mean that nothing
    // had arrived.
    ASSERT_TRUE(server->waitReadable(server->getSocket(), enough * 1000LL));
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(server->readLine(buffer, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    // A size of 1 has room for the terminator alone, so the byte after it must stay untouched.
    EXPECT_EQ(buffer[1], '#');
    buffer[0] = '#';
    EXPECT_EQ(server->readLine(buffer, 0), 0);
    EXPECT_EQ(server->readLine(buffer, -5), 0);
    EXPECT_EQ(buffer[0], '#') << "a size of 0 leaves no room even for the terminator";
    // All 16 bytes still come, so the calls before consumed none of them.
    EXPECT_EQ(server->readLine(buffer, sizeof buffer, enough), 16);
    EXPECT_STREQ(buffer, "GET / HTTP/1.0\r\n");
}

TEST_F(SocketStreamReadLine, ATimeOutReturnsWhatCameAndTheLineGoesOnAfterwards) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(client.send("GET\n/partial"));
    char buffer[64];
    uint64_t before = monotonicMilliseconds();
    // The 12 bytes are handed out although no line ended, and they are not repeated: the next call
    // returns only the 11 bytes sent later.
    EXPECT_EQ(server->readLine(buffer, sizeof buffer, 300), 12);
    EXPECT_STREQ(buffer, "GET\n/partial");
    EXPECT_GE(monotonicMilliseconds() - before, 250u) << "returned before its time-out";
    ASSERT_TRUE(client.send(" HTTP/1.0\r\n"));
    EXPECT_EQ(server->readLine(buffer, sizeof buffer, enough), 11);
    EXPECT_STREQ(buffer, " HTTP/1.0\r\n");
}

// Loose, not a benchmark: a wait that spins would use about all of the wall time.
TEST_F(SocketStreamReadLine, ASilentPeerMakesItReturnZeroAfterTheTimeOutWithoutSpinning) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    char buffer[64];
    uint64_t cpuBefore = processCpuMilliseconds();
    uint64_t before = monotonicMilliseconds();
    EXPECT_EQ(server->readLine(buffer, sizeof buffer, 600), 0);
    uint64_t wall = monotonicMilliseconds() - before;
    uint64_t cpu = processCpuMilliseconds() - cpuBefore;
    EXPECT_STREQ(buffer, "");
    EXPECT_GE(wall, 550u);
    EXPECT_LT(wall, static_cast<uint64_t>(enough));
    // A wait of 600 ms may thus use less than 120 ms of processor time.
    EXPECT_LT(cpu * 5, wall) << cpu << " ms of processor time in " << wall << " ms";
}
