// The main window: its parts and their order of going, the File menu's server commands, the
// layout and the close.
#include "ZarnWebServer.h"

#include "AddressesDialog.h"
#include "LogView.h"
#include "ServerOwner.h"
#include "ServerSettingDialog.h"
#include "TransfersPane.h"
#include "TrayMode.h"
#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/LayoutManager.h"
#include "gui/ResourceNames.h"
#include "gui/StatusBar.h"
#include "resource.h"
#include "system/Profile.h"

#include <shellapi.h>

#include <cstdio>

namespace ZARN {

ZarnWebServer::ZarnWebServer(Application* application, const char* name, Args& args)
    : ApplicationView(application, name, args) {
    versionDialog.init(this);
    log = std::make_unique<LogView>(*this);
    getDefaultLayout()->add(&log->getView());
    server = std::make_unique<ServerOwner>(*this, *log);
    transfersPane = std::make_unique<TransfersPane>(*this, *server);
    server->setTransferTable(transfersPane->getTable());

    registerCallback(Names::menuCallback, ID_FILE_START, this, &ZarnWebServer::startServer);
    registerCallback(Names::menuCallback, ID_FILE_STOP, this, &ZarnWebServer::stopServer);
    registerCallback(Names::menuCallback, ID_FILE_OPEN_BROWSER, this,
                     &ZarnWebServer::openInBrowser);
    registerCallback(Names::menuCallback, ID_FILE_CLEAR, this, &ZarnWebServer::clearLog);
    registerCallback(Names::menuCallback, ID_FILE_EXIT, this, &ZarnWebServer::exitApplication);
    registerCallback(Names::menuCallback, ID_TOOL_SERVER_SETTING, this,
                     &ZarnWebServer::showServerSetting);
    registerCallback(Names::menuCallback, ID_HELP_VERSION, this, &ZarnWebServer::showVersion);
    registerCallback(Names::menuCallback, ID_TOOL_ADDRESSES, this, &ZarnWebServer::showAddresses);
    addEventHandler(WM_CLOSE, this, &ZarnWebServer::closeWindow);
    addEventHandler(WM_DROPFILES, this, &ZarnWebServer::dropFiles);
    DragAcceptFiles(hwnd, TRUE);
    addEventHandler(addressesChanged, this, &ZarnWebServer::showChangedAddresses);

    restoreGeometry();
    loadSettings();

    // 300 x 200 at 96 dpi, at the main window's resolution.
    const int dpi = getDpi();
    Args dialogArgs;
    // 240 high at 96 dpi: room for the log file's row; 360 wide: room for the Browse buttons
    // beside the root and the log file.
    dialogArgs.set(Names::width, scaleToDpi(360, dpi))
        .set(Names::height, scaleToDpi(240, dpi))
        .set(Names::style, WS_THICKFRAME);
    settingDialog = std::make_unique<ServerSettingDialog>(this, "Server Setting", dialogArgs);
    settingDialog->okButton.addCallback(Names::activateCallback, this,
                                        &ZarnWebServer::applySettings);
    Args addressesArgs;
    // Room for the list and, below it, the QR code's square beside the buttons.
    addressesArgs.set(Names::width, scaleToDpi(400, dpi))
        .set(Names::height, scaleToDpi(300, dpi))
        .set(Names::style, WS_THICKFRAME);
    addressesDialog = std::make_unique<AddressesDialog>(this, "Addresses", addressesArgs);
    setIcons();
    tray = std::make_unique<TrayMode>(*this, *profile, [this] {
        const bool listening = server->serving();
        return TrayServerState{listening, listening ? server->boundPort() : server->port(),
                               server->getLink()->activeTransfers()};
    });
    server->begin();
}

// The address notifications first: they post to this window.
ZarnWebServer::~ZarnWebServer() {
    stopWatchingAddresses();
}

// The log is emptied before the new listener starts, so that what it says about a port it
// cannot use comes after the restart line and stays.
int ZarnWebServer::startServer(Action& action) {
    stopServer(action);
    clearLog(action);
    const bool listening = server->restart();
    refreshShownAddresses();
    if (!listening) {
        server->showListenFailure();
    }
    return 0;
}

int ZarnWebServer::stopServer(Action&) {
    if (server->stop()) {
        refreshShownAddresses();
    }
    return 0;
}

int ZarnWebServer::clearLog(Action&) {
    log->clear();
    return 0;
}

int ZarnWebServer::exitApplication(Action&) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

// Every way to close the window comes here. A close that comes while the question is open
// (posted, or from the taskbar) is the same close and is dropped.
LRESULT ZarnWebServer::closeWindow(Event& event) {
    if (askingToExit) {
        return 0;
    }
    const int transfers = server->getLink()->activeTransfers();
    if (transfers > 0) {
        char question[80];
        std::snprintf(question, sizeof question, "%d transfers are running. Exit anyway?",
                      transfers);
        askingToExit = true;
        // A question, not an error: the box is titled as the window.
        const int answer = showMessage("ZarnWebServer", question, MB_YESNO | MB_ICONWARNING);
        askingToExit = false;
        if (answer != IDYES) {
            return 0;
        }
    }
    server->endServing();
    saveGeometry();
    return defaultProc(event);
}

int ZarnWebServer::showVersion(Action& action) {
    return versionDialog.popupCentered(action);
}

void ZarnWebServer::setIcons() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [instance](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(
            instance, MAKEINTRESOURCEW(IDI_ZARNWEBSERVER), IMAGE_ICON, GetSystemMetrics(metricX),
            GetSystemMetrics(metricY), LR_DEFAULTCOLOR | LR_SHARED));
    };
    HICON big = load(SM_CXICON, SM_CYICON);
    HICON small = load(SM_CXSMICON, SM_CYSMICON);
    if (big == nullptr) {
        return; // a build without the icon: the system's stays
    }
    SetClassLongPtrW(hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(big));
    if (small != nullptr) {
        SetClassLongPtrW(hwnd, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(small));
    }
    for (HWND window : {hwnd, settingDialog->getHandle(), versionDialog.getHandle(),
                        addressesDialog->getHandle()}) {
        if (window != nullptr) {
            SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
            SendMessageW(window, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(small != nullptr ? small : big));
        }
    }
}

LRESULT ZarnWebServer::size(Event& event) {
    ApplicationView::size(event);
    int width = LOWORD(event.getLParam());
    int height = HIWORD(event.getLParam());
    server->fitStatus(width);
    int statusHeight = 0;
    RECT bar;
    if (getStatusBar() != nullptr && GetWindowRect(getStatusBar()->getHandle(), &bar)) {
        statusHeight = bar.bottom - bar.top;
    }
    const int top = transfersPane->place(width, height - statusHeight);
    log->getView().reshape(0, top, width, height - statusHeight - top, TRUE);
    if (tray != nullptr) {
        tray->sized(event.getWParam());
    }
    return 0;
}

void ZarnWebServer::rescale(int dpi) {
    ApplicationView::rescale(dpi);
    log->rescale(dpi);
    transfersPane->rescale(dpi);
}

} // namespace ZARN
