// Sending a file to a socket whose peer has gone must fail by its result, never by a signal
// that ends the process: sendfile has no flag to hold SIGPIPE back.
#include "net/SocketCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(SendFileSignal, AFileSentToAClosedConnectionFailsWithoutASignal) {
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
                std::_Exit(3);
            }
            std::FILE* file = std::tmpfile();
            std::fputs("some bytes of a file", file);
            std::fflush(file);
            ::shutdown(pair[0], SHUT_WR); // every further write is a broken pipe
            long sent = ZARN::sendFileBytes(pair[0], "head", 4, fileno(file), 0, 10);
            long again = ZARN::sendFileBytes(pair[0], nullptr, 0, fileno(file), 0, 10);
            std::_Exit(sent < 0 && again < 0 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
