// The threads that take and serve connections: as many as the clients keep busy, reused from one
// connection to the next, and gone once the listener has stopped and the last answer is out.
#include "ServerFixture.h"

#include "system/posix/ThreadBodies.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

bool waitForThreadBodies(int count, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (activeThreadBodies() > count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST_F(ServerFixture, TheThreadsStayAsFewAsTheClientsNeedAndEndWithTheListener) {
    folder.write("a.txt", "alpha\n");
    const int before = activeThreadBodies();
    startServer();
    constexpr int clients = 4;
    constexpr int requests = 100;
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < requests; ++n) {
                TestClient client(port);
                if (client.send("GET /a.txt HTTP/1.0\r\n\r\n") &&
                    client.receiveAll().find("alpha") != std::string::npos) {
                    ++served;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(served, clients * requests);
    // The listener's own, the one that waits for the next connection, and per client the one
    // that serves it and one that may still be finishing its previous connection.
    EXPECT_LE(activeThreadBodies() - before, 2 + 2 * clients);

    stopServer();
    EXPECT_TRUE(context->getLink()->waitForHandlersBelow(1, 5000));
    EXPECT_TRUE(waitForThreadBodies(before, 2000)) << activeThreadBodies() - before << " left";
}
