#include "ZarnWebServer.h"

#include "AddressesDialog.h"
#include "ServerSettingDialog.h"
#include "TransfersPane.h"
#include "TrayMode.h"
#include "core/Exception.h"
#include "core/Trace.h"
#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/Font.h"
#include "gui/LayoutManager.h"
#include "gui/ResourceNames.h"
#include "gui/RichText.h"
#include "gui/StatusBar.h"
#include "gui/WideText.h"
#include "net/LocalAddresses.h"
#include "net/SocketCalls.h"
#include "resource.h"
#include "server/HTTPListener.h"
#include "system/LogFile.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"
#include "system/win32/WideName.h"

#include "system/win32/WideName.h"

// winsock2.h before windows.h's own socket declarations; iphlpapi.h for the change notification.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <shellapi.h>

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ZARN {

namespace {

// The lower-case s is kept on purpose: the log's readers look for this line as it always was.
const char* const restarted = "[ZarnWebserver restarted]\r\n";
const char* const running = "Running";
const char* const stopped = "Stopped";
const char* const notStoredMessage = "The settings could not be stored.";
// How long Exit waits for the transfers it cut to log their end.
constexpr int abortMilliseconds = 5000;
// How long a listener that could not listen takes to say its last words.
constexpr uint32_t listenerEndMilliseconds = 2000;
const char* const stoppedNotice = "The server is stopped. Start it with File > Start.";
const char* const noAddressNotice =
    "No network address: only this computer can connect (File > Open in browser).";
const char* const browserCaption = "Open in browser";
const char* const browserStoppedMessage = "The server is stopped. Start it with File > Start.";
const char* const browserFailedMessage = "The browser could not be started.";
const char* const firstStartNotice =
    "Only this computer can connect. To share with others, open Tool > Server Setting and clear "
    "\"This computer only\".\r\n";

// The characters of the view as its positions count them (a line end is one).
LRESULT characterCount(HWND view) {
    GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return SendMessageW(view, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0);
}

// A setting's text in its field: UTF-8, or, when it is none, in the ANSI code page.
void showInField(View& field, const char* text) {
    SetWindowTextW(field.getHandle(), widenUtf8OrAnsi(text, std::strlen(text)).c_str());
}

// The field's text in UTF-8, at most size - 1 characters of it (as GetWindowText cuts it).
std::string fieldText(View& field, int size) {
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    const int copied = GetWindowTextW(field.getHandle(), text.data(), size);
    return narrowText(text.c_str(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

} // namespace

ZarnWebServer::ZarnWebServer(Application* application, const char* name, Args& args)
    : ApplicationView(application, name, args), guiThread(GetCurrentThreadId()) {
    try {
        serverNameText = serverProductName;
        versionDialog.init(this);

        Args fontArgs;
        fontArgs.set(Names::height, logFontHeight(getDpi()));
        textFont = new Font(fontArgs);

        Args none;
        logView = new ScrolledRichText(this, "", none);
        logView->setFont(textFont);
        SendMessageW(logView->getHandle(), EM_EXLIMITTEXT, 0, logLimit);
        // Read-only, but white as an editable view: some rich edits grey a read-only one.
        SendMessageW(logView->getHandle(), EM_SETREADONLY, TRUE, 0);
        SendMessageW(logView->getHandle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
        getDefaultLayout()->add(logView);
        transfersPane = new TransfersPane(*this, *this);

        registerCallback(Names::menuCallback, ID_FILE_START, this, &ZarnWebServer::startServer);
        registerCallback(Names::menuCallback, ID_FILE_STOP, this, &ZarnWebServer::stopServer);
        registerCallback(Names::menuCallback, ID_FILE_OPEN_BROWSER, this,
                         &ZarnWebServer::openInBrowser);
        registerCallback(Names::menuCallback, ID_FILE_CLEAR, this, &ZarnWebServer::clearLog);
        registerCallback(Names::menuCallback, ID_FILE_EXIT, this, &ZarnWebServer::exitApplication);
        registerCallback(Names::menuCallback, ID_TOOL_SERVER_SETTING, this,
                         &ZarnWebServer::showServerSetting);
        registerCallback(Names::menuCallback, ID_HELP_VERSION, this, &ZarnWebServer::showVersion);
        registerCallback(Names::menuCallback, ID_TOOL_ADDRESSES, this,
                         &ZarnWebServer::showAddresses);
        addEventHandler(WM_CLOSE, this, &ZarnWebServer::closeWindow);
        addEventHandler(logArrived, this, &ZarnWebServer::flushLog);
        addEventHandler(listenerGone, this, &ZarnWebServer::showListenerGone);
        addEventHandler(WM_TIMER, this, &ZarnWebServer::timer);
        addEventHandler(WM_DROPFILES, this, &ZarnWebServer::dropFiles);
        DragAcceptFiles(hwnd, TRUE);
        addEventHandler(addressesChanged, this, &ZarnWebServer::showChangedAddresses);

        restoreGeometry();
        loadSettings();

        // 300 x 200 at 96 dpi, at the main window's resolution.
        const int dpi = getDpi();
        Args dialogArgs;
        // 240 high at 96 dpi: room for the log file's row; 360 wide: room for the Browse
        // buttons beside the root and the log file.
        dialogArgs.set(Names::width, scaleToDpi(360, dpi))
            .set(Names::height, scaleToDpi(240, dpi))
            .set(Names::style, WS_THICKFRAME);
        settingDialog = new ServerSettingDialog(this, "Server Setting", dialogArgs);
        settingDialog->okButton.addCallback(Names::activateCallback, this,
                                            &ZarnWebServer::applySettings);
        Args addressesArgs;
        // Room for the list and, below it, the QR code's square beside the buttons.
        addressesArgs.set(Names::width, scaleToDpi(400, dpi))
            .set(Names::height, scaleToDpi(300, dpi))
            .set(Names::style, WS_THICKFRAME);
        addressesDialog = new AddressesDialog(this, "Addresses", addressesArgs);
        setIcons();
        tray = new TrayMode(*this, *profile, [this] {
            const bool listening = serving();
            return TrayServerState{listening, listening ? listener->getLocalPort() : port(),
                                   getLink()->activeTransfers()};
        });
        if (!startListener()) {
            setStatusText(0, stopped);
        }
        showSettingsInStatus(256);
    } catch (...) {
        disconnectServerThreads();
        deleteListener();
        delete tray;
        delete addressesDialog;
        delete settingDialog;
        delete transfersPane;
        delete logView;
        delete textFont;
        delete profile;
        throw;
    }
}

ZarnWebServer::~ZarnWebServer() {
    // First of all: no server thread may reach this object from now on, nor the system's
    // address notifications.
    disconnectServerThreads();
    stopWatchingAddresses();
    delete tray;
    delete profile;
    deleteListener();
    delete transfersPane;
    delete logView;
    delete addressesDialog;
    delete settingDialog;
    delete textFont;
}

uint16_t ZarnWebServer::port() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return portNumber;
}

String ZarnWebServer::documentRoot() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return documentRootText;
}

bool ZarnWebServer::listFolders() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return listing;
}

bool ZarnWebServer::localOnly() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return local;
}

String ZarnWebServer::serverName() const {
    return serverNameText;
}

void ZarnWebServer::loadSettings() {
    profile = new Profile();
    ServerSettings settings(*profile);
    settings.load();
    // Nothing configured yet: the folder is not offered to the network until the user says so.
    // Only localOnly is stored, so that port and root still follow the defaults.
    const bool firstStart = settings.isFirstStart();
    if (firstStart) {
        settings.changeLocalOnly(true);
        profile->setIntValue(ServerSettings::portSection, ServerSettings::localOnlyValue, 1);
    }
    {
        std::lock_guard<std::mutex> guard(settingsLock);
        portNumber = settings.getPort();
        documentRootText = settings.getDocumentRoot();
        listing = settings.getListing();
        local = settings.getLocalOnly();
    }
    logFilePath = settings.getLogFile();
    if (!logFilePath.empty()) {
        std::lock_guard<std::mutex> guard(logLock);
        logFile = std::make_unique<LogFile>(logFilePath);
    }
    if (firstStart) {
        logFormat("%s", firstStartNotice);
    }
    trace("Port %d\r\n", portNumber);
    trace("Root %s\r\n", documentRootText.getContents());
    RECT client;
    GetClientRect(hwnd, &client);
    setStatusParts(client.right - client.left);
    setStatusText(0, running);
    // 256 here and 260 after a restart (startServer), kept on purpose: a long root is cut in the
    // status bar as it always has been, at start-up and after a restart.
    showSettingsInStatus(256);
}

void ZarnWebServer::setStatusParts(int width) {
    statusParts[0] = width / 4;
    statusParts[1] = -1;
    if (getStatusBar() != nullptr) {
        SendMessageW(getStatusBar()->getHandle(), SB_SETPARTS, 2,
                     reinterpret_cast<LPARAM>(statusParts));
    }
}

void ZarnWebServer::setStatusText(WPARAM part, const char* text) {
    if (getStatusBar() != nullptr) {
        const std::wstring wide = widenUtf8OrAnsi(text, std::strlen(text));
        SendMessageW(getStatusBar()->getHandle(), SB_SETTEXTW, part,
                     reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

// Part 1 of the status bar, drawn raised, with the settings the server runs with; limit is the
// size of the buffer the text is cut to.
void ZarnWebServer::showSettingsInStatus(std::size_t limit) {
    const int shownPort = listener != nullptr && listener->isListening()
                              ? static_cast<int>(listener->getLocalPort())
                              : static_cast<int>(portNumber);
    const std::string whole =
        "PORT: " + std::to_string(shownPort) + "  DOCUMENT: " + documentRootText.getContents();
    char text[260];
    std::snprintf(text, limit < sizeof text ? limit : sizeof text, "%s", whole.c_str());
    dropCutLetter(text, whole.c_str());
    setStatusText(0x0201, text);
}

bool ZarnWebServer::startListener() {
    listener = new HTTPListener(*this);
    listener->start();
    return listener->isListening();
}

void ZarnWebServer::haltListener() {
    if (listener != nullptr) {
        listener->stop();
        // The listener never waits for this thread (its log texts are posted), so a plain wait
        // cannot deadlock.
        listener->wait(Thread::infinite);
    }
}

void ZarnWebServer::deleteListener() {
    haltListener();
    delete listener;
    listener = nullptr;
}

// The log is emptied before the new listener starts, so that what it says about a port it
// cannot use comes after the restart line and stays.
int ZarnWebServer::startServer(Action& action) {
    stopServer(action);
    clearLog(action);
    logFormat("%s", restarted);
    const bool listening = startListener();
    setStatusText(0, listening ? running : stopped);
    showSettingsInStatus(260);
    if (IsWindowVisible(addressesDialog->getHandle())) {
        refreshAddresses();
    }
    if (!listening) {
        showListenFailure();
    }
    return 0;
}

// After the listener's own log lines, which its thread writes as it ends at once.
void ZarnWebServer::showListenFailure() {
    listener->wait(listenerEndMilliseconds);
    takePendingLog();
    char text[512];
    const int error = listener->getSetupError();
    if (isAddressInUse(error)) {
        std::snprintf(text, sizeof text, "Port %d is in use by another program.", portNumber);
    } else {
        char reason[256];
        describeSocketError(error, reason, sizeof reason);
        std::snprintf(text, sizeof text,
                      "The server cannot listen on port %d (%s). Choose another port in Tool > "
                      "Server Setting.",
                      portNumber, reason);
    }
    showMessage("Error", text, MB_OK);
}

int ZarnWebServer::stopServer(Action&) {
    if (listener == nullptr) {
        return 0;
    }
    deleteListener();
    setStatusText(0, stopped);
    flushLogFile();
    if (IsWindowVisible(addressesDialog->getHandle())) {
        refreshAddresses();
    }
    return 0;
}

int ZarnWebServer::clearLog(Action&) {
    takePendingLog(); // what the stopped server still said belongs before the clear
    emptyLogView();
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
    const int transfers = getLink()->activeTransfers();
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
    endServing();
    saveGeometry();
    return defaultProc(event);
}

// The cut transfers log their end as a client's going away does; what they logged goes to the
// view and the file before it is closed. A handler still waiting for its request is not
// waited for.
void ZarnWebServer::endServing() {
    haltListener();
    getLink()->abortHandlers();
    getLink()->waitForTransfersEnd(abortMilliseconds);
    takePendingLog();
    std::lock_guard<std::mutex> guard(logLock);
    logFile.reset(); // flushed and closed
}

int ZarnWebServer::showServerSetting(Action& action) {
    settingDialog->portField.setInteger(port());
    showInField(settingDialog->rootField, documentRoot().getContents());
    showInField(settingDialog->logField, logFilePath.c_str());
    settingDialog->listingBox.setChecked(listFolders());
    settingDialog->localOnlyBox.setChecked(localOnly());
    return settingDialog->popup(action);
}

LRESULT ZarnWebServer::dropFiles(Event& event) {
    HDROP drop = reinterpret_cast<HDROP>(event.getWParam());
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = length == 0 ? 0 : DragQueryFileW(drop, 0, path.data(), length + 1);
    DragFinish(drop);
    if (copied == 0) {
        return 0;
    }
    path.resize(copied);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const std::size_t separator = path.find_last_of(L"\\/");
        if (separator == std::wstring::npos) {
            return 0;
        }
        // A file in the root of a drive stands for that root ("C:\\").
        path.resize(separator > 0 && path[separator - 1] == L':' ? separator + 1 : separator);
    }
    Action action(0, &event);
    // An open dialog keeps what was typed in its other fields.
    if (IsWindowVisible(settingDialog->getHandle()) == FALSE) {
        showServerSetting(action);
    }
    ServerSettingDialog::setFieldText(settingDialog->rootField, narrowText(path.c_str()).c_str());
    SetForegroundWindow(settingDialog->getHandle());
    return 0;
}

int ZarnWebServer::showVersion(Action& action) {
    return versionDialog.popupCentered(action);
}

int ZarnWebServer::showAddresses(Action& action) {
    watchAddresses();
    refreshAddresses();
    return addressesDialog->popup(action);
}

bool ZarnWebServer::serving() const {
    return listener != nullptr && listener->isListening() && !listener->hasEnded();
}

std::vector<AddressURL> ZarnWebServer::currentURLs() const {
    if (!serving()) {
        return {};
    }
    return reachableURLs(listAdapterAddresses(), listener->getLocalPort(), localOnly());
}

void ZarnWebServer::refreshAddresses() {
    if (!serving()) {
        addressesDialog->setNotice(stoppedNotice);
        return;
    }
    const std::vector<AddressURL> urls = currentURLs();
    if (urls.empty()) {
        addressesDialog->setNotice(noAddressNotice);
    } else {
        addressesDialog->setURLs(urls);
    }
}

LRESULT ZarnWebServer::showChangedAddresses(Event&) {
    if (IsWindowVisible(addressesDialog->getHandle())) {
        refreshAddresses();
    }
    return 0;
}

namespace {

// On a thread of the system's: only posts, never touches a window of the GUI thread.
VOID NETIOAPI_API_ addressChange(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    try {
        PostMessageW(static_cast<HWND>(context), WM_APP + 3, 0, 0);
    } catch (...) {
    }
}

} // namespace

void ZarnWebServer::watchAddresses() {
    static_assert(addressesChanged == WM_APP + 3, "addressChange posts this message");
    if (addressWatchTried) {
        return;
    }
    addressWatchTried = true;
    HANDLE handle = nullptr;
    const DWORD result = NotifyIpInterfaceChange(AF_UNSPEC, addressChange, hwnd, FALSE, &handle);
    if (result == NO_ERROR) {
        addressWatch = handle;
    }
    trace("NotifyIpInterfaceChange %lu\r\n", static_cast<unsigned long>(result));
}

void ZarnWebServer::stopWatchingAddresses() {
    if (addressWatch != nullptr) {
        CancelMibChangeNotify2(addressWatch);
        addressWatch = nullptr;
    }
}

int ZarnWebServer::openInBrowser(Action&) {
    const std::vector<AddressURL> urls = currentURLs();
    if (!serving()) {
        showMessage(browserCaption, browserStoppedMessage, MB_OK);
        return 0;
    }
    char loopback[40];
    std::snprintf(loopback, sizeof loopback, "http://127.0.0.1:%u/",
                  static_cast<unsigned>(listener->getLocalPort()));
    const std::string url = urls.empty() ? std::string(loopback) : urls.front().url;
    const HINSTANCE result = ShellExecuteW(hwnd, L"open", widenUtf8(url.c_str()).c_str(), nullptr,
                                           nullptr, SW_SHOWNORMAL);
    // ShellExecuteW answers a value above 32 when it started something.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        showMessage(browserCaption, browserFailedMessage, MB_OK);
    }
    return 0;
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

int ZarnWebServer::applySettings(Action& action) {
    const std::string portText = fieldText(settingDialog->portField, 80);
    const std::string rootText = fieldText(settingDialog->rootField, 259);
    const std::string logText =
        fieldText(settingDialog->logField, static_cast<int>(ServerSettings::rootSize) - 1);
    ServerSettings settings(*profile);
    const char* failure = settings.change(portText.c_str(), rootText.c_str());
    if (failure == nullptr) {
        failure = settings.changeLogFile(logText.c_str());
    }
    if (failure != nullptr) {
        showMessage("Error", failure, MB_OK);
        return 0;
    }
    settings.changeListing(settingDialog->listingBox.isChecked());
    settings.changeLocalOnly(settingDialog->localOnlyBox.isChecked());
    stopServer(action);
    {
        std::lock_guard<std::mutex> guard(settingsLock);
        portNumber = settings.getPort();
        documentRootText = settings.getDocumentRoot();
        listing = settings.getListing();
        local = settings.getLocalOnly();
    }
    logFilePath = settings.getLogFile();
    {
        std::lock_guard<std::mutex> guard(logLock);
        logFile.reset(); // flushed and closed
        if (!logFilePath.empty()) {
            logFile = std::make_unique<LogFile>(logFilePath);
        }
    }
    const bool stored = settings.save();
    trace("PORT: %d  DOCUMENT: %s\r\n", portNumber, documentRootText.getContents());
    settingDialog->dismiss(action);
    startServer(action);
    // Only now: the box waits for the user, and the server runs with the new values meanwhile.
    if (!stored) {
        showMessage("Error", notStoredMessage, MB_OK);
    }
    return 0;
}

LRESULT ZarnWebServer::size(Event& event) {
    ApplicationView::size(event);
    int width = LOWORD(event.getLParam());
    int height = HIWORD(event.getLParam());
    setStatusParts(width);
    int statusHeight = 0;
    RECT bar;
    if (getStatusBar() != nullptr && GetWindowRect(getStatusBar()->getHandle(), &bar)) {
        statusHeight = bar.bottom - bar.top;
    }
    const int top = transfersPane->place(width, height - statusHeight);
    logView->reshape(0, top, width, height - statusHeight - top, TRUE);
    if (tray != nullptr) {
        tray->sized(event.getWParam());
    }
    return 0;
}

LONG ZarnWebServer::logFontHeight(int dpi) {
    return -scaleToDpi(12, dpi);
}

void ZarnWebServer::rescale(int dpi) {
    ApplicationView::rescale(dpi);
    LOGFONTW description = textFont->getLogFont();
    description.lfHeight = logFontHeight(dpi);
    refont(*textFont, description);
    transfersPane->rescale(dpi);
}

void ZarnWebServer::appendLog(const char* text) {
    if (text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    if (GetCurrentThreadId() == guiThread) {
        // The file takes the text under the same lock as the queue is emptied, so that it holds
        // the texts in the order the view shows them.
        std::string batch;
        std::string notice;
        {
            std::lock_guard<std::mutex> guard(logLock);
            batch = collectPendingLog();
            notice = keepInLogFile(text, length);
        }
        showPendingLog(batch);
        appendToView(text, length);
        if (!notice.empty()) {
            appendToView(notice.c_str(), notice.size());
        }
        return;
    }
    std::lock_guard<std::mutex> guard(logLock);
    pendingLog.emplace_back(text);
    pendingLength += pendingLog.back().size();
    std::string notice = keepInLogFile(text, length);
    if (!notice.empty()) {
        pendingLength += notice.size();
        pendingLog.push_back(std::move(notice));
    }
    // More than the view holds would only be emptied away again: the oldest texts go first, so
    // the queue stays bounded however fast the clients come, and no worker ever waits.
    while (pendingLength > static_cast<std::size_t>(logLimit) && pendingLog.size() > 1) {
        pendingLength -= pendingLog.front().size();
        pendingLog.pop_front();
    }
    if (!flushPosted) {
        flushPosted = PostMessageW(hwnd, logArrived, 0, 0) != 0;
    }
}

// The log never takes more than about half of the GUI thread's time: after an append that cost
// t milliseconds the next one waits until t milliseconds have passed, so that menu commands,
// input and painting still come through while clients flood the server. Until then the texts
// stay queued and no further message is posted.
LRESULT ZarnWebServer::flushLog(Event&) {
    const DWORD rested = GetTickCount() - lastFlushEnd;
    if (rested < lastFlushCost && SetTimer(hwnd, logTimer, lastFlushCost - rested, nullptr) != 0) {
        return 0;
    }
    takePendingLog();
    return 0;
}

void ZarnWebServer::transferStarted(const TransferStart& start) {
    transfersPane->getTable().started(start, GetTickCount64());
}

void ZarnWebServer::transferProgress(uint64_t id, uint64_t sent) {
    transfersPane->getTable().progressed(id, sent, GetTickCount64());
}

void ZarnWebServer::transferEnded(uint64_t id, TransferEnd end, uint64_t sent) {
    transfersPane->getTable().ended(id, end, sent, GetTickCount64());
}

void ZarnWebServer::listenerEnded() {
    PostMessageW(hwnd, listenerGone, 0, 0);
}

// The message may come from a listener that has since been replaced by one that runs.
LRESULT ZarnWebServer::showListenerGone(Event&) {
    if (listener == nullptr || listener->hasEnded()) {
        setStatusText(0, stopped);
    }
    return 0;
}

LRESULT ZarnWebServer::timer(Event& event) {
    if (event.getWParam() != logTimer) {
        return defaultProc(event);
    }
    KillTimer(hwnd, logTimer);
    takePendingLog();
    return 0;
}

// Appends what the server threads have queued, in order and in one piece: an append costs the
// rich edit about the same for one line as for many.
void ZarnWebServer::takePendingLog() {
    std::string batch;
    {
        std::lock_guard<std::mutex> guard(logLock);
        batch = collectPendingLog();
    }
    showPendingLog(batch);
}

std::string ZarnWebServer::collectPendingLog() {
    std::string batch;
    batch.reserve(pendingLength);
    for (const std::string& text : pendingLog) {
        batch += text;
    }
    pendingLog.clear();
    pendingLength = 0;
    flushPosted = false;
    return batch;
}

std::string ZarnWebServer::keepInLogFile(const char* text, std::size_t length) {
    if (logFile == nullptr || logFile->append(text, length) != LogFile::Result::firstFailure) {
        return std::string();
    }
    return "Log file cannot be written: " + logFile->getPath() + "\r\n";
}

void ZarnWebServer::flushLogFile() {
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile != nullptr) {
        logFile->flush();
    }
}

void ZarnWebServer::showPendingLog(const std::string& batch) {
    if (!batch.empty()) {
        const DWORD start = GetTickCount();
        appendToView(batch.c_str(), batch.size());
        lastFlushEnd = GetTickCount();
        lastFlushCost = lastFlushEnd - start;
    }
}

// The view is emptied, not trimmed, when it is full: also before a text that would no longer
// fit, which the control would otherwise cut. Of a text longer than the view holds, only the
// lines at its end that fit are shown.
void ZarnWebServer::appendToView(const char* text, std::size_t length) {
    if (length > static_cast<std::size_t>(logLimit)) {
        const char* tail = text + (length - logLimit);
        const char* lineStart = std::strchr(tail, '\n');
        text = lineStart != nullptr && lineStart[1] != '\0' ? lineStart + 1 : tail;
        length = std::strlen(text);
    }
    HWND view = logView->getHandle();
    LRESULT current = SendMessageW(view, WM_GETTEXTLENGTH, 0, 0);
    if (current >= logLimit || current + static_cast<LRESULT>(length) > logLimit) {
        emptyLogView();
    }
    logView->appendText(text);
    SendMessageW(view, EM_SCROLLCARET, 0, 0);
}

// Empties the log view from its end, a piece at a time. The same as setting the empty text, but
// some rich edit controls (Wine's among them) take time that grows with the square of the text
// to delete it in one piece, several seconds for a full log; from the end each piece is cheap.
void ZarnWebServer::emptyLogView() {
    constexpr LRESULT piece = 16384;
    HWND view = logView->getHandle();
    LRESULT length = characterCount(view);
    while (length > 0) {
        const LRESULT from = length > piece ? length - piece : 0;
        SendMessageW(view, EM_SETSEL, static_cast<WPARAM>(from), length);
        SendMessageW(view, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        const LRESULT left = characterCount(view);
        if (left >= length) {
            break; // the control deleted nothing: let it empty itself
        }
        length = left;
    }
    if (length > 0) {
        SetWindowTextW(view, L"");
    }
}

} // namespace ZARN
