// The head as it arrives: the input is what a client sent before it closed, read through a
// socket pair line by line with the handler's buffer and line limit, each line given to the
// request head. Every byte comes out once and in order; a line ends at the first LF after a
// CR, at the buffer's size or at the end of the input.
#include "FuzzCheck.h"

#include "net/SocketStream.h"
#include "server/RequestHead.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZARN;

namespace {

constexpr int lineSize = 1024; // the handler's line buffer
constexpr int maxLines = 100;  // and its limit of head lines

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return 0;
    }
    // The input fits the socket's buffer (max_len is far below it): write it all, then close.
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(pair[1], data + sent, size - sent);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    close(pair[1]);
    FUZZ_CHECK(sent == size);

    SocketStream stream(pair[0]); // closes pair[0]
    RequestHead head;
    std::string received;
    char line[lineSize];
    for (int lines = 0; lines < maxLines; ++lines) {
        std::memset(line, 'X', sizeof line);
        int length = stream.readLine(line, sizeof line, 1000);
        FUZZ_CHECK(length >= 0 && length < lineSize);
        FUZZ_CHECK(line[length] == '\0');
        if (length == 0) {
            FUZZ_CHECK(received.size() == size); // nothing is left behind
            break;
        }
        std::string got(line, static_cast<std::size_t>(length));
        // The line ends at the first LF that follows a CR, and nowhere before it.
        std::size_t cr = got.find('\r');
        std::size_t lf = cr == std::string::npos ? std::string::npos : got.find('\n', cr);
        if (lf != std::string::npos) {
            FUZZ_CHECK(lf == got.size() - 1);
        } else {
            FUZZ_CHECK(length == lineSize - 1 || received.size() + got.size() == size);
        }
        received += got;
        FUZZ_CHECK(received.size() <= size);
        FUZZ_CHECK(std::memcmp(received.data(), data, received.size()) == 0);
        head.take(line, static_cast<std::size_t>(length));
        if (length == 2) {
            break; // the empty line ends the head
        }
    }
    const std::string method = fuzz::textOf(head.getMethod());
    FUZZ_CHECK(method.find_first_of(" \t,") == std::string::npos);
    FUZZ_CHECK(!head.requestLineHoldsNul() ||
               (method.empty() && head.getTarget().getLength() == 0));
    return 0;
}
