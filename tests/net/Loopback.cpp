#include "Loopback.h"

namespace ZARN::test {

void LoopbackTest::SetUp() {
    ASSERT_EQ(listener.bind(InetAddress(0, 0x7F000001)), 0);
    ASSERT_EQ(listener.listen(8), 0);
    port = listener.getLocalPort();
    ASSERT_NE(port, 0);
}

std::unique_ptr<SocketStream> LoopbackTest::connect(TestClient& client, int clientReceiveBuffer) {
    if (client.connect(port, ConnectOptions().withReceiveBuffer(clientReceiveBuffer)) !=
        ConnectResult::connected) {
        // The ASSERT macros return without a value and so cannot be used here; callers must check
        // for null themselves.
        ADD_FAILURE() << "the client could not connect to port " << port;
        return nullptr;
    }
    auto server = acceptWithin(enough);
    if (server == nullptr) {
        ADD_FAILURE() << "no connection to accept";
    }
    return server;
}

std::unique_ptr<SocketStream> LoopbackTest::acceptWithin(int milliseconds, InetAddress* peer) {
    // The wait is given in microseconds, and the long long factor keeps large values from
    // overflowing int.
    if (!listener.waitReadable(listener.getSocket(), milliseconds * 1000LL)) {
        return nullptr;
    }
    InetAddress ignored;
    return std::unique_ptr<SocketStream>(listener.accept(peer != nullptr ? *peer : ignored));
}

} // namespace ZARN::test
