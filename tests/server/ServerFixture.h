#pragma once
#include "server/HTTPListener.h"
#include "support/LocalNetwork.h"
#include "support/ScratchFolder.h"
#include "support/TestClient.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace ZARN::test {

// A listener on a free loopback port over a scratch document root.
class ServerFixture : public testing::Test {
protected:
    void SetUp() override { startSockets(); }

    void TearDown() override {
        stopServer();
        if (context) {
            // Handlers may still be finishing their connections.
            context->getLink()->waitForHandlersBelow(1, 10000);
            context.reset();
        }
    }

    // Serves folder, or root when it is given, on a port the system picks as the listener
    // binds: a port probed free beforehand could be taken by another test meanwhile, and under
    // Wine two listeners may then share it.
    void startServer(ServerLimits limits = ServerLimits{}, const std::string& root = {}) {
        stopServer(); // a listener still running must never be destroyed under its crew
        context = std::make_unique<TestContext>(0, root.empty() ? folder.path() : root, limits);
        context->setLocalOnly(localOnly);
        listener = std::make_unique<HTTPListener>(*context);
        ASSERT_TRUE(listener->isListening());
        port = listener->getLocalPort();
        context->setPort(port);
        listener->start();
    }

    void stopServer() {
        if (listener) {
            listener->stop();
            ASSERT_TRUE(listener->wait(10000));
            listener.reset();
        }
    }

    // Sends request and answers everything the server sent until it closed.
    std::string exchange(const std::string& request) {
        TestClient client(port);
        EXPECT_TRUE(client.connected());
        EXPECT_TRUE(client.send(request));
        return client.receiveAll();
    }

    // Sends request and checks the answer, byte for byte but the Date, and the whole log.
    void expectExchange(const std::string& request, const std::string& response,
                        const std::vector<std::string>& log);

    // The log with the local-time prefix of request entries and the root made fixed.
    std::vector<std::string> normalisedLog() const {
        static const std::regex prefix("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-9]{2} [A-Z][a-z]{2} [ "
                                       "0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
        std::vector<std::string> texts;
        for (std::string text : context->log()) {
            text = std::regex_replace(text, prefix, "<date> ");
            for (std::size_t at; (at = text.find(folder.path())) != std::string::npos;) {
                text.replace(at, folder.path().size(), "<root>");
            }
            texts.push_back(text);
        }
        return texts;
    }

    ScratchFolder folder;
    bool localOnly = false; // what startServer's listener is told
    uint16_t port = 0;
    std::unique_ptr<TestContext> context;
    std::unique_ptr<HTTPListener> listener;
};

// Waits until exactly count handlers are alive; false after the time-out.
inline bool waitForHandlers(ContextLink& link, int count, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (link.activeHandlers() != count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until exactly count connections wait in the listener for their request head; false
// after the time-out.
inline bool waitForWaiting(const HTTPListener& listener, int count, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (listener.waitingConnections() != count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A client whose request is being answered and who takes its first bytes only: its handler stays
// busy sending until the client goes. The root must hold big.bin of a few MiB or more.
inline std::unique_ptr<TestClient> holdATransfer(uint16_t port, ConnectOptions options = {}) {
    auto client = std::make_unique<TestClient>(port, options.withReceiveBuffer(4096));
    if (!client->send("GET /big.bin HTTP/1.0\r\n\r\n") || client->receive(4096).empty()) {
        ADD_FAILURE() << "the transfer did not begin";
    }
    return client;
}

// Sun, 06 Nov 1994 08:49:37 GMT: the last-write time the exchange tables give their files.
constexpr int64_t november1994 = 784111777;

// One request of a table and what must come of it: the exact answer (Date as withoutDate
// leaves it) and the log (as normalisedLog gives it).
struct Exchange {
    const char* name;
    std::string request;
    std::string response;
    std::vector<std::string> log;
};

inline void PrintTo(const Exchange& e, std::ostream* out) {
    *out << e.name;
}

// What follows the blank line that ends the head of a whole answer; empty without one.
inline std::string bodyOf(const std::string& response) {
    std::size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

// A response with its Date header checked for form and replaced by "Date: <now>".
inline std::string withoutDate(const std::string& response) {
    static const std::regex date(
        "\r\nDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-9]{2} [A-Z][a-z]{2} [0-9]{4} "
        "[0-9]{2}:[0-9]{2}:[0-9]{2} GMT\r\n");
    return std::regex_replace(response, date, "\r\nDate: <now>\r\n");
}

inline void ServerFixture::expectExchange(const std::string& request, const std::string& response,
                                          const std::vector<std::string>& log) {
    EXPECT_EQ(withoutDate(exchange(request)), response);
    EXPECT_EQ(normalisedLog(), log);
}

} // namespace ZARN::test
