#pragma once
// The socket calls of the test client where POSIX and Winsock differ (posix/ and
// win32/TestSocket.cpp); the calls they share are made in TestClient.cpp itself.
#include "net/NativeTypes.h"

#include <cstddef>

namespace ZARN::test {

int closeSocket(NativeSocket s);
// Every call on s then answers at once; the client waits with waitReadable or waitWritable.
bool makeNonBlocking(NativeSocket s);
// The error of the last socket call of this thread.
int lastSocketError();
// Whether error says that a non-blocking call has not finished yet (a connect in progress, no
// room to send).
bool wouldBlock(int error);
bool isRefused(int error);
// Sends what fits: a count, 0 when there is no room, -1 on failure. A peer that has gone never
// ends the process (no SIGPIPE).
long sendSome(NativeSocket s, const char* data, std::size_t size);
// 1 when s becomes readable within milliseconds, 0 when they pass, -1 on failure.
int waitReadable(NativeSocket s, int milliseconds);
// The same for room to send, or the end of a connect (which may have failed).
int waitWritable(NativeSocket s, int milliseconds);

// Two connected stream sockets, each the other's peer: a local socket pair where the system has
// one, else a loopback TCP connection. receiveBuffer above 0 sets the second end's SO_RCVBUF.
// False (and both invalidSocket) when the system refused.
bool makeSocketPair(NativeSocket& first, NativeSocket& second, int receiveBuffer = 0);

} // namespace ZARN::test
