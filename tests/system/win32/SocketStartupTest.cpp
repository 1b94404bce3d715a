#include "system/SocketStartup.h"

#include <gtest/gtest.h>

#include <winsock2.h>

using namespace ZARN;

namespace {

// 0 when this process can make a socket now, else the error the attempt failed with
// (WSANOTINITIALISED once the library is stopped).
int socketError() {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return WSAGetLastError();
    }
    closesocket(s);
    return 0;
}

} // namespace

// The window toolkit and a headless start share one library: the first of them to stop must
// not take the sockets away from the other.
TEST(SocketStartupWin32, SocketsStayUsableUntilTheLastOfTwoStartsIsStopped) {
    ASSERT_EQ(socketError(), WSANOTINITIALISED) << "nothing else of this test starts sockets";
    ASSERT_EQ(startSockets(), 0);
    ASSERT_EQ(startSockets(), 0);
    stopSockets();
    EXPECT_EQ(socketError(), 0) << "one start is still in force";
    stopSockets();
    EXPECT_EQ(socketError(), WSANOTINITIALISED);
}

TEST(SocketStartupWin32, AStartAfterTheLastStopStartsTheLibraryAgain) {
    ASSERT_EQ(startSockets(), 0);
    stopSockets();
    ASSERT_EQ(startSockets(), 0);
    EXPECT_EQ(socketError(), 0);
    stopSockets();
    EXPECT_EQ(socketError(), WSANOTINITIALISED);
}
