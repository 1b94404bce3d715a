// A small answer over TCP waits in the socket for the close, so that it leaves with the FIN in
// one segment: the client is woken once for both, not once for the bytes and again for the end.
#include "server/FileTransfer.h"

#include "net/SocketStream.h"
#include "support/ScratchFolder.h"
#include "system/File.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// A loopback TCP connection: accepted end first. False when the system refused.
bool connectLoopback(int& accepted, int& client) {
    int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool made = listening >= 0 &&
                ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listening, 1) == 0 &&
                ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    client = made ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    made = made && client >= 0 &&
           ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    accepted = made ? ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (listening >= 0) {
        ::close(listening);
    }
    return accepted >= 0;
}

// Everything until the end, each wait bounded.
std::string receiveToEnd(int s) {
    std::string received;
    char buffer[4096];
    pollfd entry = {s, POLLIN, 0};
    while (::poll(&entry, 1, 20000) == 1) {
        ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

TEST(HeldAnswer, ASmallAnswerWaitsForTheCloseAndLeavesWithIt) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 16\r\n\r\n";
    const std::string contents = "abcdefghijklmnop";
    ScratchFolder folder;
    folder.write("f.txt", contents);
    const std::string path = folder.path() + "/f.txt";
    struct Case {
        const char* name;
        bool startKnown; // sent from the start read beforehand, else read from the file
    } cases[] = {{"from the start known", true}, {"read from the file", false}};
    for (const Case& c : cases) {
        File file;
        ASSERT_EQ(file.open(path.c_str(), File::shareRead), 1);
        int accepted = -1;
        int client = -1;
        ASSERT_TRUE(connectLoopback(accepted, client)) << c.name;
        SocketStream stream(accepted);
        {
            FileTransfer transfer(stream, file, 30000);
            if (c.startKnown) {
                transfer.knowStart(contents.data(), static_cast<uint32_t>(contents.size()));
            }
            EXPECT_EQ(transfer.send(head.data(), static_cast<int>(head.size()), 0, contents.size()),
                      contents.size())
                << c.name;
        }
        int unsent = -1;
        ASSERT_EQ(::ioctl(accepted, SIOCOUTQNSD, &unsent), 0);
        EXPECT_EQ(unsent, static_cast<int>(head.size() + contents.size()))
            << c.name << ": the answer left before the close";
        stream.close();
        EXPECT_EQ(receiveToEnd(client), head + contents) << c.name;
        ::close(client);
    }
}

} // namespace
