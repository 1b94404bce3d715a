#pragma once
#include "core/String.h"
#include "server/ServerContext.h"

#include <cstdio>
#include <mutex>

namespace ZARN {
class LogFile;
}

namespace ZARN {

// The headless program as the server's owner: the log goes to a stream (standard output),
// each text with one write of its own, past the stream's buffer, with control characters that a
// client may have sent shown as \xHH (escapeForConsole) so that no client can drive the user's
// terminal.
class ConsoleContext : public ServerContext {
public:
    // listing: whether folders without an index.html are listed; localOnly: whether only this
    // computer may connect.
    ConsoleContext(uint16_t port, const char* documentRoot, bool listing, std::FILE* log,
                   bool localOnly = false);
    ~ConsoleContext() override;

    uint16_t port() const override { return portNumber; }
    String documentRoot() const override { return root; }
    String serverName() const override { return String("ZarnWebServer 1.1"); }
    bool listFolders() const override { return listing; }
    bool localOnly() const override { return local; }
    void appendLog(const char* text) override;
    // Every text written to the stream from now on is also appended to file (not owned, which
    // must outlive this object); null for none. Set it before a listener starts. The first
    // text the file fails to take after a success adds "Log file cannot be written: <path>\r\n"
    // to the stream.
    void setLogFile(LogFile* file);

private:
    static bool mayNeedEscapes(const char* text);

    const uint16_t portNumber;
    const String root;
    const bool listing;
    const bool local;
    std::FILE* const log;
    std::mutex logLock;
    LogFile* logFile = nullptr;
};

} // namespace ZARN
