// A listed folder swapped for a link to a folder outside the root, as fast as the kernel
// allows, while clients ask for its listing: no listing may show what lies outside.
#include "ServerFixture.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

// Eight clients request the same listing while another thread exchanges the folder and the link.
// Each answer is judged by which marker file name it contains.
TEST_F(ServerFixture, AFolderSwappedForALinkOutsideNeverListsTheOutside) {
    folder.makeFolder("root/box");
    folder.write("root/box/inside.txt", "i");
    folder.makeFolder("outside/secret");
    folder.write("outside/secret/marker-outside.txt", "m");
    const std::string box = folder.path() + "/root/box";
    const std::string swap = folder.path() + "/outside/swap";
    // The target is an absolute path, so the link leads to the same folder from wherever the
    // exchange puts it.
    ASSERT_EQ(symlink((folder.path() + "/outside/secret").c_str(), swap.c_str()), 0);
    startServer(ServerLimits{}, folder.path() + "/root");
    context->setListing(true);

    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!done) {
            // RENAME_EXCHANGE trades the two names in one atomic step, so box exists at every
            // moment, as the folder or as the link. A second exchange puts both back.
            if (renameat2(AT_FDCWD, box.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });
    constexpr int clients = 8;
    constexpr int tries = 2000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::atomic<int> asked{0}, listed{0}, leaked{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            // The count is shared, so the 2000 tries are split among the eight clients. Each
            // client's last, failing check adds one too, so asked can end above tries.
            while (asked++ < tries && std::chrono::steady_clock::now() < deadline) {
                TestClient client(port);
                if (!client.send("GET /box/ HTTP/1.0\r\n\r\n")) {
                    continue;
                }
                std::string answer = client.receiveAll(5000);
                listed += answer.find("inside.txt") != std::string::npos ? 1 : 0;
                leaked += answer.find("marker-outside") != std::string::npos ? 1 : 0;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Swapping stops only after the last client has finished, so it runs alongside all the
    // requests.
    done = true;
    swapper.join();
    EXPECT_GE(asked.load(), tries) << "the deadline came first";
    EXPECT_GT(swaps.load(), 0);
    // Without this, a run that never listed the folder would pass the leak check while proving
    // nothing.
    EXPECT_GT(listed.load(), 0) << "the folder itself was never listed";
    EXPECT_EQ(leaked.load(), 0) << "of " << tries << " listings, with " << swaps << " swaps";
}
