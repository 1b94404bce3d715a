#include "ServerOwner.h"

#include "LogView.h"
#include "TransferTable.h"
#include "core/Trace.h"
#include "gui/ApplicationView.h"
#include "gui/Event.h"
#include "gui/StatusBar.h"
#include "gui/WideText.h"
#include "net/SocketCalls.h"
#include "server/HTTPListener.h"
#include "system/ServerSettings.h"
#include "system/win32/WideName.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ZARN {

namespace {

// The lower-case s is kept on purpose: the log's readers look for this line as it always was.
const char* const restarted = "[ZarnWebserver restarted]\r\n";
const char* const running = "Running";
const char* const stopped = "Stopped";
// How long Exit waits for the transfers it cut to log their end.
constexpr int abortMilliseconds = 5000;
// How long a listener that could not listen takes to say its last words.
constexpr uint32_t listenerEndMilliseconds = 2000;

} // namespace

ServerOwner::ServerOwner(ApplicationView& owner, LogView& logView)
    : window(owner), log(logView), serverNameText(serverProductName) {
    window.addEventHandler(listenerGone, this, &ServerOwner::showListenerGone);
}

ServerOwner::~ServerOwner() {
    disconnectServerThreads();
    haltListener();
}

uint16_t ServerOwner::port() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return portNumber;
}

String ServerOwner::documentRoot() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return documentRootText;
}

bool ServerOwner::listFolders() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return listing;
}

bool ServerOwner::localOnly() const {
    std::lock_guard<std::mutex> guard(settingsLock);
    return local;
}

String ServerOwner::serverName() const {
    return serverNameText;
}

void ServerOwner::appendLog(const char* text) {
    log.append(text);
}

void ServerOwner::listenerEnded() {
    PostMessageW(window.getHandle(), listenerGone, 0, 0);
}

void ServerOwner::transferStarted(const TransferStart& start) {
    transfers->started(start, GetTickCount64());
}

void ServerOwner::transferProgress(uint64_t id, uint64_t sent) {
    transfers->progressed(id, sent, GetTickCount64());
}

void ServerOwner::transferEnded(uint64_t id, TransferEnd end, uint64_t sent) {
    transfers->ended(id, end, sent, GetTickCount64());
}

void ServerOwner::useSettings(const ServerSettings& settings) {
    std::lock_guard<std::mutex> guard(settingsLock);
    portNumber = settings.getPort();
    documentRootText = settings.getDocumentRoot();
    listing = settings.getListing();
    local = settings.getLocalOnly();
}

void ServerOwner::begin() {
    if (!startListener()) {
        showState(false);
    }
    showSettingsInStatus(256);
}

// The log was emptied before, so that what the new listener says about a port it cannot use
// comes after the restart line and stays.
bool ServerOwner::restart() {
    logFormat("%s", restarted);
    const bool listening = startListener();
    showState(listening);
    showSettingsInStatus(260);
    return listening;
}

bool ServerOwner::startListener() {
    listener = std::make_unique<HTTPListener>(*this);
    listener->start();
    return listener->isListening();
}

void ServerOwner::haltListener() {
    if (listener != nullptr) {
        listener->stop();
        // The listener never waits for this thread (its log texts are posted), so a plain wait
        // cannot deadlock.
        listener->wait(Thread::infinite);
    }
}

bool ServerOwner::stop() {
    if (listener == nullptr) {
        return false;
    }
    haltListener();
    listener.reset();
    showState(false);
    log.flushFile();
    return true;
}

// After the listener's own log lines, which its thread writes as it ends at once.
void ServerOwner::showListenFailure() {
    listener->wait(listenerEndMilliseconds);
    log.takePending();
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
    window.showMessage("Error", text, MB_OK);
}

// The cut transfers log their end as a client's going away does; what they logged goes to the
// view and the file before it is closed. A handler still waiting for its request is not
// waited for.
void ServerOwner::endServing() {
    haltListener();
    getLink()->abortHandlers();
    getLink()->waitForTransfersEnd(abortMilliseconds);
    log.takePending();
    log.closeFile();
}

bool ServerOwner::serving() const {
    return listener != nullptr && listener->isListening() && !listener->hasEnded();
}

uint16_t ServerOwner::boundPort() const {
    return listener->getLocalPort();
}

std::vector<AddressURL> ServerOwner::currentURLs() const {
    if (!serving()) {
        return {};
    }
    return reachableURLs(listAdapterAddresses(), listener->getLocalPort(), localOnly());
}

// The message may come from a listener that has since been replaced by one that runs.
LRESULT ServerOwner::showListenerGone(Event&) {
    if (listener == nullptr || listener->hasEnded()) {
        showState(false);
    }
    return 0;
}

void ServerOwner::fitStatus(int width) {
    statusParts[0] = width / 4;
    statusParts[1] = -1;
    if (window.getStatusBar() != nullptr) {
        SendMessageW(window.getStatusBar()->getHandle(), SB_SETPARTS, 2,
                     reinterpret_cast<LPARAM>(statusParts));
    }
}

void ServerOwner::showState(bool isRunning) {
    setStatusText(0, isRunning ? running : stopped);
}

void ServerOwner::showSettingsInStatus(std::size_t limit) {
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

void ServerOwner::setStatusText(WPARAM part, const char* text) {
    if (window.getStatusBar() != nullptr) {
        const std::wstring wide = widenUtf8OrAnsi(text, std::strlen(text));
        SendMessageW(window.getStatusBar()->getHandle(), SB_SETTEXTW, part,
                     reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

} // namespace ZARN
