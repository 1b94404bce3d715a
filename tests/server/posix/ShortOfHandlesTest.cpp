// A file that is there but cannot be opened because the process is out of descriptors is a
// passing failure of the server: 503, not 404.
#include "ServerFixture.h"

#include "system/posix/DescriptorsExhausted.h"

using namespace ZARN;
using namespace ZARN::test;

TEST_F(ServerFixture, AFileThatCannotBeOpenedForLackOfDescriptorsIsAnswered503) {
    folder.write("a.txt", "alpha\n");
    startServer();
    // Once first, so that nothing on the way needs a descriptor for the first time later.
    ASSERT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos);
    for (const char* method : {"GET", "HEAD"}) {
        // The handler counted must be this connection's, not the last one's still ending.
        ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 2000));
        TestClient client(port);
        ASSERT_TRUE(waitForWaiting(*listener, 1, 2000)) << "the connection is accepted";
        std::string response;
        {
            DescriptorsExhausted exhausted;
            ASSERT_TRUE(exhausted.isExhausted());
            ASSERT_TRUE(client.send(std::string(method) + " /a.txt HTTP/1.0\r\n\r\n"));
            response = client.receiveAll();
        }
        std::string expected =
            "HTTP/1.0 503 Service Unavailable\r\nContent-Length: 26\r\nRetry-After: 1\r\n\r\n";
        if (std::string(method) == "GET") {
            expected += "Sorry, Service Unavailable";
        }
        EXPECT_EQ(response, expected);
    }
    EXPECT_NE(exchange("GET /a.txt HTTP/1.0\r\n\r\n").find("alpha"), std::string::npos)
        << "served again once descriptors are free";
}
