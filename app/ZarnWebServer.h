#pragma once
#include "FileVersionDialog.h"
#include "core/String.h"
#include "gui/ApplicationView.h"
#include "net/LocalAddresses.h"
#include "server/ServerContext.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZARN {

class AddressesDialog;
class Font;
class HTTPListener;
class LogFile;
class Profile;
class ScrolledRichText;
class ServerSettingDialog;
class TransfersPane;
class TrayMode;

// The main window: the log view above a two-part status bar, the menu commands, and the owner
// of the server. Every log text the view is given is also appended, in the same order, to the
// log file when one is set (the texts that the view drops when it cannot keep up included). As the
// server's context it is safe from any thread: log texts from the listener and the connection
// threads are queued and posted to the window, so that no worker ever waits for the GUI thread, and
// the GUI thread can wait for the listener at any time.
class ZarnWebServer : public ApplicationView, public ServerContext {
public:
    static constexpr int logLimit = 102400;

    ZarnWebServer(Application* application, const char* name, Args& args);
    ~ZarnWebServer() override;

    uint16_t port() const override;
    String documentRoot() const override;
    String serverName() const override;
    bool listFolders() const override;
    bool localOnly() const override;
    void appendLog(const char* text) override;
    // Called on the listener's thread: the window is told by a posted message.
    void listenerEnded() override;
    // The transfers view's rows, kept from the server's notices (on its threads).
    bool wantsTransferNotices() const override { return true; }
    void transferStarted(const TransferStart& start) override;
    void transferProgress(uint64_t id, uint64_t sent) override;
    void transferEnded(uint64_t id, TransferEnd end, uint64_t sent) override;

    int startServer(Action& action);
    int stopServer(Action& action);
    int clearLog(Action& action);
    int exitApplication(Action& action);
    int showServerSetting(Action& action);
    int showVersion(Action& action);
    // Tool, Addresses: the URLs that reach the running server, asked for now.
    int showAddresses(Action& action);
    // File, Open in browser: the first of those URLs in the user's browser.
    int openInBrowser(Action& action);
    // The settings dialog's OK.
    int applySettings(Action& action);
    // A folder dropped on the window (the first item; a file stands for its folder): the
    // settings dialog opens with it as the document root, stored only on OK.
    LRESULT dropFiles(Event& event);
    LRESULT closeWindow(Event& event);
    LRESULT size(Event& event) override;
    // The log's font made again for dpi.
    void rescale(int dpi) override;
    void loadSettings();

private:
    static constexpr UINT logArrived = WM_APP + 1;
    static constexpr UINT listenerGone = WM_APP + 2;
    // Posted by the system's thread that tells of a change of the machine's addresses.
    static constexpr UINT addressesChanged = WM_APP + 3;
    static constexpr UINT_PTR logTimer = 1;

    // Creates and starts a listener; answers whether it listens.
    bool startListener();
    // The "Error" box for a listener that could not listen, after its log lines.
    void showListenFailure();
    // For Exit: stops the listener, cuts the running transfers, waits a bounded time for their
    // records, shows them and closes the log file.
    void endServing();
    // Stops the listener and waits for its thread; the listener object stays.
    void haltListener();
    void deleteListener();
    LRESULT flushLog(Event& event);
    LRESULT showListenerGone(Event& event);
    LRESULT timer(Event& event);
    LRESULT showChangedAddresses(Event& event);
    // Whether a listener runs and listens.
    bool serving() const;
    // The URLs that reach the running server; empty when it is stopped.
    std::vector<AddressURL> currentURLs() const;
    // Fills the addresses dialog with what reaches the server now, or says why nothing does.
    void refreshAddresses();
    // Asks the system to tell of address changes, once; the dialog stays right without.
    void watchAddresses();
    void stopWatchingAddresses();
    // The program's icon as the window's and the dialogs' (big and small).
    void setIcons();
    void takePendingLog();
    void appendToView(const char* text, std::size_t length);
    void emptyLogView();
    void setStatusParts(int width);
    void setStatusText(WPARAM part, const char* text);
    void showSettingsInStatus(std::size_t limit);
    // The log font: 12 pixels high at 96 dpi.
    static LONG logFontHeight(int dpi);
    // With logLock held: appends the text to the log file; answers the text to show when this
    // is the file's first failure since it last took a text, else the empty text.
    std::string keepInLogFile(const char* text, std::size_t length);
    // With logLock held: what the server threads have queued, as one text; the queue is emptied.
    std::string collectPendingLog();
    void showPendingLog(const std::string& batch);
    // Puts what was written on the disk (Stop, Exit).
    void flushLogFile();

    String serverNameText;
    Font* textFont = nullptr;
    HTTPListener* listener = nullptr;
    int statusParts[2] = {0, -1};
    ScrolledRichText* logView = nullptr;
    TransfersPane* transfersPane = nullptr;
    Profile* profile = nullptr;
    ServerSettingDialog* settingDialog = nullptr;
    FileVersionDialog versionDialog;
    AddressesDialog* addressesDialog = nullptr;
    TrayMode* tray = nullptr;
    // The registration of the address change notification; null before or when it failed.
    HANDLE addressWatch = nullptr;
    bool addressWatchTried = false;

    // The settings the server runs with; changed on the GUI thread only while no listener
    // runs, read by the listener's thread.
    mutable std::mutex settingsLock;
    String documentRootText;
    uint16_t portNumber = 80;
    bool listing = false;
    bool local = false;        // this computer only
    bool askingToExit = false; // the Exit question is open (GUI thread)

    DWORD guiThread;
    std::mutex logLock;
    std::deque<std::string> pendingLog;
    std::size_t pendingLength = 0;
    bool flushPosted = false;
    // Changed on the GUI thread while no listener runs; used under logLock, since connection
    // handlers may still log after their listener has gone.
    std::unique_ptr<LogFile> logFile;
    std::string logFilePath;
    // When the last append to the view ended and what it cost, in milliseconds (GUI thread).
    DWORD lastFlushEnd = 0;
    DWORD lastFlushCost = 0;
};

} // namespace ZARN
