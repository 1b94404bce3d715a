#pragma once
#include "net/SocketStream.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZARN::test {

// A listening stream on 127.0.0.1 at a port the system picked, and connections to it whose
// server ends are the streams under test.
class LoopbackTest : public ::testing::Test {
protected:
    static constexpr int enough = 5000; // ms: only a fault waits this long

    void SetUp() override;

    // Connects client and accepts the server end within enough; null (and a failure) when
    // that did not work.
    std::unique_ptr<SocketStream> connect(TestClient& client, int clientReceiveBuffer = 0);
    // The next connection waiting on the listener, within milliseconds; null otherwise.
    std::unique_ptr<SocketStream> acceptWithin(int milliseconds, InetAddress* peer = nullptr);

    SocketStream listener;
    uint16_t port = 0;
};

} // namespace ZARN::test
