// Sending a file to a socket: the head and the file's bytes from an offset arrive in order,
// whether the answer is small enough to be copied or goes through sendfile; a file that ends
// early gives what it has; and a peer that has gone makes the call fail by its result, never by
// a signal that ends the process (sendfile has no flag to hold SIGPIPE back).
#include "net/SocketCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A temporary file of size bytes, each byte its offset's low 8 bits.
std::FILE* patternFile(std::size_t size) {
    std::FILE* file = std::tmpfile();
    for (std::size_t i = 0; i < size; ++i) {
        std::fputc(static_cast<int>(i & 0xFF), file);
    }
    std::fflush(file);
    return file;
}

std::string pattern(std::size_t from, std::size_t count) {
    std::string bytes;
    for (std::size_t i = from; i < from + count; ++i) {
        bytes += static_cast<char>(i & 0xFF);
    }
    return bytes;
}

TEST(SendFileBytes, SendsTheHeadAndTheBytesFromTheOffset) {
    struct Case {
        std::size_t fileSize;
        uint64_t offset;
        std::size_t length;
        std::size_t expected; // file bytes taken
    } cases[] = {
        {1024, 0, 1024, 1024},       // a small file, copied
        {1024, 1000, 100, 24},       // past the file's end: what is there
        {200000, 7, 150000, 150000}, // sent from the file cache
        {20000, 19990, 100, 10},     // a last piece, copied
    };
    for (const Case& c : cases) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        int room = 1 << 20;
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        std::FILE* file = patternFile(c.fileSize);
        const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
        long sent = ZARN::sendFileBytes(pair[0], head.data(), head.size(), fileno(file), c.offset,
                                        c.length);
        EXPECT_EQ(sent, static_cast<long>(head.size() + c.expected)) << c.fileSize;
        ::shutdown(pair[0], SHUT_WR);
        std::string received;
        char buffer[65536];
        for (ssize_t n; (n = ::read(pair[1], buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_TRUE(received == head + pattern(c.offset, c.expected)) << c.fileSize;
        EXPECT_EQ(ZARN::sendFileBytes(pair[1], nullptr, 0, fileno(file), c.fileSize, 10), 0)
            << "at the file's end";
        std::fclose(file);
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

TEST(SendFileSignal, AFileSentToAClosedConnectionFailsWithoutASignal) {
    for (std::size_t size : {20, 100000}) { // copied, and through sendfile
        EXPECT_EXIT(
            {
                std::signal(SIGPIPE, SIG_DFL);
                int pair[2];
                if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
                    std::_Exit(3);
                }
                std::FILE* file = patternFile(size);
                ::shutdown(pair[0], SHUT_WR); // every further write is a broken pipe
                long sent = ZARN::sendFileBytes(pair[0], "head", 4, fileno(file), 0, size);
                long again = ZARN::sendFileBytes(pair[0], nullptr, 0, fileno(file), 0, size);
                std::_Exit(sent < 0 && again < 0 ? 0 : 4);
            },
            testing::ExitedWithCode(0), "")
            << size;
    }
}

} // namespace
