#pragma once
#include "FileVersionDialog.h"
#include "gui/ApplicationView.h"

#include <memory>

namespace ZARN {

class AddressesDialog;
class LogView;
class Profile;
class ServerOwner;
class ServerSettingDialog;
class TransfersPane;
class TrayMode;

// The main window: the transfers list and the log view above a two-part status bar, the menu
// commands and the dialogs. The server it runs is its ServerOwner's.
class ZarnWebServer : public ApplicationView {
public:
    ZarnWebServer(Application* application, const char* name, Args& args);
    ~ZarnWebServer() override;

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
    // Posted by the system's thread that tells of a change of the machine's addresses.
    static constexpr UINT addressesChanged = WM_APP + 3;

    LRESULT showChangedAddresses(Event& event);
    // Fills the addresses dialog with what reaches the server now, or says why nothing does.
    void refreshAddresses();
    // The same while the dialog shows.
    void refreshShownAddresses();
    // Asks the system to tell of address changes, once; the dialog stays right without.
    void watchAddresses();
    void stopWatchingAddresses();
    // The program's icon as the window's and the dialogs' (big and small).
    void setIcons();

    // Declared in the order they may go: the server's threads are cut before what they call
    // (the log, the transfers' table) is gone, the tray before the server it asks about.
    FileVersionDialog versionDialog;
    std::unique_ptr<LogView> log;
    std::unique_ptr<TransfersPane> transfersPane;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<ServerSettingDialog> settingDialog;
    std::unique_ptr<AddressesDialog> addressesDialog;
    std::unique_ptr<ServerOwner> server;
    std::unique_ptr<TrayMode> tray;
    // The registration of the address change notification; null before or when it failed.
    HANDLE addressWatch = nullptr;
    bool addressWatchTried = false;
    bool askingToExit = false; // the Exit question is open
};

} // namespace ZARN
