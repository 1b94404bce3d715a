#pragma once
#include "server/ServerContext.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ZARN::test {

// An owner for listeners under test: it keeps every log record in order. Header only, for the
// suites that link zarn_server.
class TestContext : public ServerContext {
public:
    TestContext(uint16_t port, std::string root, ServerLimits limits = ServerLimits{})
        : portNumber(port), root(std::move(root)), serverLimits(limits) {}
    ~TestContext() override { disconnectServerThreads(); }

    uint16_t port() const override { return portNumber; }
    // The port later listeners take: the one the system picked for the first.
    void setPort(uint16_t port) { portNumber = port; }
    String documentRoot() const override { return String(root.c_str()); }
    String serverName() const override {
        std::lock_guard<std::mutex> guard(lock);
        return String(name.c_str());
    }
    // What later connections name the server in their answers.
    void setServerName(std::string text) {
        std::lock_guard<std::mutex> guard(lock);
        name = std::move(text);
    }
    ServerLimits limits() const override { return serverLimits; }
    bool listFolders() const override { return listing; }
    // What later connections are told: whether folders are listed.
    void setListing(bool on) { listing = on; }
    bool localOnly() const override { return local; }
    // What listeners made later take: this computer's connections only, or everyone's.
    void setLocalOnly(bool on) { local = on; }
    // Kept record by record: a connection's records may come in one append.
    void appendLog(const char* text) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            const std::string all(text);
            for (std::size_t at = 0; at < all.size();) {
                const std::size_t end = all.find("\r\n", at);
                const std::size_t next = end == std::string::npos ? all.size() : end + 2;
                texts.push_back(all.substr(at, next - at));
                at = next;
            }
            if (all.empty()) {
                texts.emplace_back();
            }
        }
        changed.notify_all();
    }

    // One transfer notice as it came.
    struct Notice {
        enum class Kind { started, progress, ended } kind;
        uint64_t id;
        uint64_t bytes; // the size to send, the bytes sent so far, or those sent in all
        TransferEnd end = TransferEnd::completed; // of an ended one
        std::string client, product, path;        // of a started one
        std::chrono::steady_clock::time_point at;
    };
    // Whether transfers begun later are told of; every notice that comes is kept either way.
    void setTransferNotices(bool on) { listening = on; }
    bool wantsTransferNotices() const override { return listening; }
    void transferStarted(const TransferStart& start) override {
        keep({Notice::Kind::started, start.id, start.size, TransferEnd::completed, start.client,
              start.product, start.path, std::chrono::steady_clock::now()});
    }
    void transferProgress(uint64_t id, uint64_t sent) override {
        keep({Notice::Kind::progress,
              id,
              sent,
              TransferEnd::completed,
              {},
              {},
              {},
              std::chrono::steady_clock::now()});
    }
    void transferEnded(uint64_t id, TransferEnd end, uint64_t sent) override {
        keep({Notice::Kind::ended, id, sent, end, {}, {}, {}, std::chrono::steady_clock::now()});
    }
    std::vector<Notice> notices() const {
        std::lock_guard<std::mutex> guard(lock);
        return told;
    }
    // Waits until count notices of kind have come; false after the time-out.
    bool waitForNotices(Notice::Kind kind, std::size_t count, int milliseconds = 10000) const {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] {
            std::size_t seen = 0;
            for (const Notice& notice : told) {
                seen += notice.kind == kind ? 1 : 0;
            }
            return seen >= count;
        });
    }

    void listenerEnded() override { ++endings; }
    // How often a listener said that it ended by itself.
    int listenerEndings() const { return endings; }

    std::vector<std::string> log() const {
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }

    // Waits until the log holds at least count texts; false after the time-out.
    bool waitForLog(std::size_t count, int milliseconds = 10000) const {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [&] { return texts.size() >= count; });
    }

private:
    void keep(Notice notice) {
        {
            std::lock_guard<std::mutex> guard(lock);
            told.push_back(std::move(notice));
        }
        changed.notify_all();
    }

    std::atomic<uint16_t> portNumber;
    const std::string root;
    const ServerLimits serverLimits;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<std::string> texts;
    std::string name = "ZarnWebServer 1.1";
    std::atomic<int> endings{0};
    std::atomic<bool> listing{false};
    std::atomic<bool> local{false};
    std::atomic<bool> listening{false};
    std::vector<Notice> told;
};

} // namespace ZARN::test
