#pragma once
#include "core/Object.h"
#include "core/String.h"
#include "net/LocalAddresses.h"
#include "server/ServerContext.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ZARN {

class ApplicationView;
class Event;
class HTTPListener;
class LogView;
class ServerSettings;
class TransferTable;

// The main window's server: the settings it runs with, its listener (start, stop, restart, the
// listener's own end) and what the status bar says of it: Running or Stopped, and the port and
// root. As the listener's context it is safe from any thread: records go to the log view,
// transfer notices to the transfers' table; the GUI thread can wait for the listener at any
// time. The rest is for the GUI thread.
class ServerOwner : public Object, public ServerContext {
public:
    // window and log must outlive the owner; window passes it its posted message.
    ServerOwner(ApplicationView& window, LogView& log);
    // No server thread reaches the owner from its first line on; the listener is waited for.
    ~ServerOwner() override;

    uint16_t port() const override;
    String documentRoot() const override;
    String serverName() const override;
    bool listFolders() const override;
    bool localOnly() const override;
    void appendLog(const char* text) override;
    // On the listener's thread: the window is told by a posted message.
    void listenerEnded() override;
    bool wantsTransferNotices() const override { return true; }
    void transferStarted(const TransferStart& start) override;
    void transferProgress(uint64_t id, uint64_t sent) override;
    void transferEnded(uint64_t id, TransferEnd end, uint64_t sent) override;

    // Where the transfer notices go; set before a listener starts.
    void setTransferTable(TransferTable& table) { transfers = &table; }
    // The settings the next listener runs with; while no listener runs.
    void useSettings(const ServerSettings& settings);
    // The first listener, at start-up: Stopped in the status bar when it cannot listen.
    void begin();
    // The restart line in the log, then a new listener; answers whether it listens.
    bool restart();
    // Stops the listener, waits for it and lets it go; false when there was none.
    bool stop();
    // The "Error" box for a listener that could not listen, after its log lines.
    void showListenFailure();
    // For Exit: stops the listener, cuts the running transfers, waits a bounded time for their
    // records, shows them and closes the log file.
    void endServing();
    // Whether a listener runs and listens.
    bool serving() const;
    // The port the listener is bound to; while serving.
    uint16_t boundPort() const;
    // The URLs that reach the running server; empty when it is stopped.
    std::vector<AddressURL> currentURLs() const;

    // The status bar's parts for a window width; the second holds the settings.
    void fitStatus(int width);
    void showState(bool running);
    // Part 1, drawn raised: the port (the bound one while listening) and the root, cut to
    // limit - 1 bytes.
    void showSettingsInStatus(std::size_t limit);

private:
    static constexpr UINT listenerGone = WM_APP + 2;

    // Creates and starts a listener; answers whether it listens.
    bool startListener();
    // Stops the listener and waits for its thread; the listener object stays.
    void haltListener();
    LRESULT showListenerGone(Event& event);
    void setStatusText(WPARAM part, const char* text);

    ApplicationView& window;
    LogView& log;
    TransferTable* transfers = nullptr;
    const String serverNameText;
    int statusParts[2] = {0, -1};
    // Changed on the GUI thread only while no listener runs, read by the listener's thread.
    mutable std::mutex settingsLock;
    String documentRootText;
    uint16_t portNumber = 80;
    bool listing = false;
    bool local = false; // this computer only
    std::unique_ptr<HTTPListener> listener;
};

} // namespace ZARN
