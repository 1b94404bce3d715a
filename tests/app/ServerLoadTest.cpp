// ZarnWebServer.exe under load: a full log, commands that wait for the listener while many
// clients are served and logged, and Exit while transfers are still running.
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ZARN::test;

namespace {

using ServerLoad = ServerProgramTest;

constexpr std::size_t logLimit = 102400;
// What the log entry of a request line adds before the line: "Sun, 06 Nov 1994 17:49:37 ["
// "127.0.0.1" "]  ".
constexpr std::size_t entryPrefix = 25 + 2 + 9 + 3;

// A request for the missing file /x whose log entries come to exactly size characters: the
// request line, as many head lines containing GET as it takes (each an entry of its own, at
// most 900 characters, since the server reads lines of up to 1023), and the failed open.
std::string requestLogging(std::size_t size, const std::string& root, std::string& lastEntry) {
    const std::string firstLine = "GET /x HTTP/1.0\r\n";
    const std::string failed = "    Failed to open file: " + root + "\\x\r\n";
    const std::size_t base = entryPrefix + firstLine.size() + failed.size();
    EXPECT_GE(size, base + entryPrefix + 10);
    std::size_t rest = size - base;
    const std::size_t lineCost = entryPrefix + 900;
    const std::size_t lines = (rest + lineCost - 1) / lineCost;
    EXPECT_LT(lines, 95u);
    std::string request = firstLine;
    for (std::size_t i = 0; i < lines; ++i) {
        // The rest spread evenly, the first lines taking what does not divide.
        std::size_t cost = rest / lines + (i < rest % lines ? 1 : 0);
        request += "X-GET: " + std::string(cost - entryPrefix - 9, 'g') + "\r\n";
    }
    lastEntry = failed;
    return request + "\r\n";
}

// A GET of one of many clients: one that is refused or unanswered gives up soon.
bool quickGet(uint16_t port, const std::string& path, HttpResponse& response) {
    return TestClient(port, ConnectOptions().within(2000)).get(path, response, 2000);
}

// Clients that ask the server again and again, each on a thread of its own, half of them for a
// file and half for a missing one, until the crowd goes. Failed requests (while the server is
// stopped) are not counted.
class ClientCrowd {
public:
    ClientCrowd(uint16_t port, int count) {
        for (int i = 0; i < count; ++i) {
            clients.emplace_back([this, port, i] {
                const std::string path = i % 2 == 0 ? "/notes.txt" : "/missing" + std::to_string(i);
                while (!done) {
                    HttpResponse response;
                    if (quickGet(port, path, response) && response.status != 0) {
                        ++served;
                    }
                }
            });
        }
    }
    ~ClientCrowd() {
        done = true;
        for (std::thread& client : clients) {
            client.join();
        }
    }
    ClientCrowd(const ClientCrowd&) = delete;
    ClientCrowd& operator=(const ClientCrowd&) = delete;

    std::atomic<int> served{0};

private:
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
};

} // namespace

TEST_F(ServerLoad, TheLogIsEmptiedOnceItHolds102400Characters) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sendCommand(window, clearCommand));
    HttpResponse response;
    std::string lastEntry;

    const std::size_t first = 60000;
    ASSERT_TRUE(
        TestClient(port).exchange(requestLogging(first, documentRoot, lastEntry), response));
    EXPECT_EQ(response.status, 404);
    ASSERT_TRUE(logReaches(first)) << logLength();
    EXPECT_EQ(logLength(), static_cast<long>(first));

    // Up to the limit exactly: nothing is cut, nothing emptied yet.
    ASSERT_TRUE(TestClient(port).exchange(requestLogging(logLimit - first, documentRoot, lastEntry),
                                          response));
    ASSERT_TRUE(logReaches(logLimit)) << logLength();
    const std::string full = logText();
    EXPECT_EQ(full.size(), logLimit);
    EXPECT_EQ(full.substr(full.size() - lastEntry.size()), lastEntry);

    // The next text finds the log full: the log then holds only what came after.
    ASSERT_TRUE(TestClient(port).get("/after.html", response));
    const std::string after = "<time> [127.0.0.1]  GET /after.html HTTP/1.0\r\n"
                              "    Failed to open file: " +
                              documentRoot + "\\after.html\r\n";
    EXPECT_TRUE(waitUntil([&] { return withoutTimes(logText()) == after; }, timeoutMs))
        << logLength();
}

// While the GUI thread waits for the listener's thread, the connection threads keep logging:
// neither Stop, Start, the settings dialog's OK nor Exit may hang on them.
TEST_F(ServerLoad, CommandsThatWaitForTheListenerDoNotHangWhileClientsAreLogged) {
    ASSERT_NO_FATAL_FAILURE(start());
    ClientCrowd crowd(port, 8);
    std::atomic<int>& served = crowd.served;
    const char* unanswered = "the main window did not answer within the time limit";
    auto waitForServed = [&](int count) {
        return waitUntil([&] { return served >= count; }, timeoutMs);
    };

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitForServed(served + 20));
        ASSERT_TRUE(sendCommand(window, stopCommand, timeoutMs)) << unanswered;
        EXPECT_EQ(statusText(0), "Stopped");
        ASSERT_TRUE(sendCommand(window, startCommand, timeoutMs)) << unanswered;
        EXPECT_EQ(statusText(0), "Running");
        ASSERT_TRUE(waitForServed(served + 20));
        // Start while running: the stop and the wait happen inside the one command.
        ASSERT_TRUE(sendCommand(window, startCommand, timeoutMs)) << unanswered;
    }

    // The settings dialog's OK with the same settings stops and restarts the server too.
    ASSERT_TRUE(postCommand(window, settingCommand));
    HWND dialog = waitForWindow("Server Setting");
    ASSERT_NE(dialog, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_TRUE(postCommand(window, settingCommand));
            ASSERT_EQ(waitForWindow("Server Setting"), dialog);
        }
        ASSERT_TRUE(waitForServed(served + 20));
        ASSERT_TRUE(clickButton(GetDlgItem(dialog, IDOK), timeoutMs)) << unanswered;
        EXPECT_TRUE(waitForNoTopLevelWindow(
            {program.getProcessId(), nullptr, "Server Setting", true}, timeoutMs));
        EXPECT_EQ(statusText(0), "Running");
    }

    ASSERT_TRUE(waitForServed(served + 20));
    // The crowd still downloads: Exit may ask first.
    EXPECT_EQ(exitProgramAnsweringYes(), 1u);
}

TEST_F(ServerLoad, StartAfterTheClientsAreGoneLogsOnlyTheRestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    {
        std::vector<std::thread> clients;
        for (int i = 0; i < 4; ++i) {
            clients.emplace_back([&] {
                for (int n = 0; n < 25; ++n) {
                    HttpResponse response;
                    quickGet(port, "/notes.txt", response);
                }
            });
        }
        for (std::thread& client : clients) {
            client.join();
        }
    }
    ASSERT_TRUE(sendCommand(window, startCommand, timeoutMs));
    // What the earlier clients still had to say was written before the log was emptied.
    EXPECT_TRUE(logBecomes(restartedText)) << logText().substr(0, 400);
}

// Exit asks, and Yes cuts every transfer: some stall in a client that stopped reading, others
// are read while the program goes down.
TEST_F(ServerLoad, ExitDuringLargeTransfersEndsCleanlyWithCode1) {
    const std::size_t size = 32u << 20;
    ASSERT_NO_FATAL_FAILURE(writeLargeFile("large.bin", size));
    ASSERT_NO_FATAL_FAILURE(start());

    // A small receive buffer, so that a reader that pauses soon holds up the server's sends.
    const ConnectOptions smallWindow = ConnectOptions().withReceiveBuffer(4096).within(timeoutMs);
    const std::string request = "GET /large.bin HTTP/1.0\r\n\r\n";
    std::vector<std::unique_ptr<TestClient>> stalled;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(std::make_unique<TestClient>(port, smallWindow));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->send(request, timeoutMs));
        ASSERT_EQ(stalled.back()->receive(65536, timeoutMs).size(), 65536u);
    }
    std::atomic<int> drained{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            TestClient reader(port, smallWindow);
            if (reader.send(request, timeoutMs) &&
                reader.receive(65536, timeoutMs).size() == 65536 &&
                reader.waitForClose(timeoutMs)) {
                ++drained;
            }
        });
    }
    ASSERT_TRUE(waitUntil([&] { return logText().find("GET /large.bin") != std::string::npos; },
                          timeoutMs));
    Sleep(100);

    HWND question = askToExit();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(dismissMessageBox(question, IDYES));
    EXPECT_EQ(exitCode(), 1u);
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(drained, 3);
    // The program is gone, its connections with it.
    for (auto& connection : stalled) {
        EXPECT_TRUE(connection->waitForClose(timeoutMs));
        EXPECT_LT(connection->bytesReceived(), size);
    }
}
