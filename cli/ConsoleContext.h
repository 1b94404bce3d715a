#pragma once
#include "core/String.h"
#include "server/LogSink.h"
#include "server/ServerContext.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ZARN {

// The headless program as the server's owner: the log goes to a stream (standard output),
// each text with one write of its own, past the stream's buffer, with control characters that a
// client may have sent shown as \xHH (escapeForConsole) so that no client can drive the user's
// terminal.
class ConsoleContext : public ServerContext, private LogOutput {
public:
    // listing: whether folders without an index.html are listed; localOnly: whether only this
    // computer may connect.
    ConsoleContext(uint16_t port, const char* documentRoot, bool listing, std::FILE* log,
                   bool localOnly = false);
    ~ConsoleContext() override;

    uint16_t port() const override { return portNumber; }
    String documentRoot() const override { return root; }
    String serverName() const override { return String(serverProductName); }
    bool listFolders() const override { return listing; }
    bool localOnly() const override { return local; }
    void appendLog(const char* text) override;
    // Every text written to the stream from now on is also appended to file; null for none
    // (LogSink). Set it before a listener starts.
    void setLogFile(std::unique_ptr<LogFile> file);
    // Whether transfers begun later are told of; the program then keeps how far each running
    // one has got, as a window that shows them would, and shows nothing of it. Off at first.
    void setTransferNotices(bool on) { listening = on; }
    bool wantsTransferNotices() const override { return listening; }
    void transferStarted(const TransferStart& start) override;
    void transferProgress(uint64_t id, uint64_t sent) override;
    void transferEnded(uint64_t id, TransferEnd end, uint64_t sent) override;

private:
    static bool mayNeedEscapes(const char* text);
    void write(const char* text, std::size_t length) override;
    void writeNotice(const std::string& notice) override;

    const uint16_t portNumber;
    const String root;
    const bool listing;
    const bool local;
    std::FILE* const log;
    LogSink sink{*this};
    std::atomic<bool> listening{false};
    std::mutex transfersLock;
    std::unordered_map<uint64_t, uint64_t> running; // bytes sent by transfer id
};

} // namespace ZARN
