#include "server/ServerContext.h"

#include "net/SocketStream.h"
#include "server/LogText.h"
#include "system/FinalPath.h"

#include <chrono>
#include <cstdarg>

namespace ZARN {

namespace {

// Both owners' logFormat, as ServerContext.h says it.
template <class Owner> void appendFormatted(Owner& owner, const char* format, va_list arguments) {
    char text[recordSize];
    formatRecord(text, format, arguments);
    owner.appendLog(text);
}

} // namespace

ServerContext::ServerContext() : link(std::make_shared<ContextLink>(*this)) {}

ServerContext::~ServerContext() {
    link->cut();
}

void ServerContext::disconnectServerThreads() {
    link->cut();
}

bool ServerContext::cutTransfer(uint64_t id) {
    return link->cutTransfer(id);
}

void ServerContext::logFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(*this, format, arguments);
    va_end(arguments);
}

// Seen from both sides in one order (sequentially consistent): a call counts itself before it
// looks at isCut, and cut sets isCut before it looks at the count, so either the call sees the
// cut and backs off, or cut sees the call and waits for it.
ContextLink::OwnerCall::OwnerCall(const ContextLink& link) : link(link) {
    link.callsInProgress.fetch_add(1);
    if (!link.isCut.load()) {
        context = link.context;
    }
}

ContextLink::OwnerCall::~OwnerCall() {
    if (link.callsInProgress.fetch_sub(1) == 1 && link.isCut.load()) {
        // Under cutLock, so that the notice cannot fall between cut's look and its wait.
        { std::lock_guard<std::mutex> guard(link.cutLock); }
        link.callsEnded.notify_all();
    }
}

void ContextLink::cut() {
    isCut.store(true);
    std::unique_lock<std::mutex> guard(cutLock);
    callsEnded.wait(guard, [&] { return callsInProgress.load() == 0; });
}

void ContextLink::appendLog(const char* text) {
    OwnerCall call(*this);
    if (call.owner() != nullptr) {
        call.owner()->appendLog(text);
    }
}

void ContextLink::logFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    appendFormatted(*this, format, arguments);
    va_end(arguments);
}

ConnectionSettings ContextLink::connectionSettings() const {
    OwnerCall call(*this);
    ConnectionSettings settings;
    if (call.owner() != nullptr) {
        settings.documentRoot = call.owner()->documentRoot();
        settings.serverName = call.owner()->serverName();
        settings.limits = call.owner()->limits();
        settings.listFolders = call.owner()->listFolders();
    }
    return settings;
}

bool ContextLink::resolvedRoot(const String& root, String& resolved) {
    const char* text = root.getContents() != nullptr ? root.getContents() : "";
    std::lock_guard<std::mutex> guard(rootLock);
    if (!rootKnown || rootText != text) {
        String fresh;
        if (!resolveFolder(text, fresh)) {
            rootKnown = false;
            return false;
        }
        rootText = text;
        rootResolved = fresh;
        rootKnown = true;
    }
    resolved = rootResolved;
    return true;
}

void ContextLink::forgetResolvedRoot() {
    std::lock_guard<std::mutex> guard(rootLock);
    rootKnown = false;
}

bool ContextLink::localOnly() const {
    OwnerCall call(*this);
    return call.owner() != nullptr && call.owner()->localOnly();
}

void ContextLink::listenerEnded() {
    OwnerCall call(*this);
    if (call.owner() != nullptr) {
        call.owner()->listenerEnded();
    }
}

// Under handlerLock a registered stream is open: its handler lets go of it before closing.
void ContextLink::abortHandlers() {
    std::lock_guard<std::mutex> guard(handlerLock);
    aborting = true;
    for (SocketStream* stream : liveStreams) {
        stream->shutdown(Socket::shutdownBoth);
    }
}

bool ContextLink::isAborting() const {
    std::lock_guard<std::mutex> guard(handlerLock);
    return aborting;
}

bool ContextLink::beginTransfer() {
    std::lock_guard<std::mutex> guard(handlerLock);
    if (aborting) {
        return false;
    }
    ++transfers;
    return true;
}

void ContextLink::endTransfer() {
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        --transfers;
    }
    handlerGone.notify_all();
}

int ContextLink::activeTransfers() const {
    std::lock_guard<std::mutex> guard(handlerLock);
    return transfers;
}

bool ContextLink::waitForTransfersEnd(int milliseconds) const {
    std::unique_lock<std::mutex> guard(handlerLock);
    return handlerGone.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [&] { return transfers == 0; });
}

bool ContextLink::wantsTransferNotices() const {
    OwnerCall call(*this);
    return call.owner() != nullptr && call.owner()->wantsTransferNotices();
}

uint64_t ContextLink::transferStarted(const char* client, const char* product, const char* path,
                                      uint64_t size, SocketStream* stream) {
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        id = ++lastTransferId;
        toldTransfers.emplace(id, stream);
    }
    try {
        OwnerCall call(*this);
        if (call.owner() != nullptr) {
            call.owner()->transferStarted(TransferStart{id, client, product, path, size});
        }
    } catch (...) {
        // The transfer does not go on, and its stream is not to be cut after it is closed.
        std::lock_guard<std::mutex> guard(handlerLock);
        toldTransfers.erase(id);
        throw;
    }
    return id;
}

void ContextLink::transferProgress(uint64_t id, uint64_t sent) {
    OwnerCall call(*this);
    if (call.owner() != nullptr) {
        call.owner()->transferProgress(id, sent);
    }
}

// The stream is let go of first, so that a cut asked for after the end notice finds nothing.
void ContextLink::transferEnded(uint64_t id, TransferEnd end, uint64_t sent) {
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        toldTransfers.erase(id);
    }
    OwnerCall call(*this);
    if (call.owner() != nullptr) {
        call.owner()->transferEnded(id, end, sent);
    }
}

// Under handlerLock a told transfer's stream is open: it is let go of before its handler
// closes it.
bool ContextLink::cutTransfer(uint64_t id) {
    std::lock_guard<std::mutex> guard(handlerLock);
    auto entry = toldTransfers.find(id);
    if (entry == toldTransfers.end()) {
        return false;
    }
    entry->second->shutdown(Socket::shutdownBoth);
    return true;
}

void ContextLink::handlerStarted(const char* peer, SocketStream* stream) {
    std::lock_guard<std::mutex> guard(handlerLock);
    ++handlers;
    ++handlersByPeer[peer];
    liveStreams.insert(stream);
}

void ContextLink::releaseStream(SocketStream* stream) {
    std::lock_guard<std::mutex> guard(handlerLock);
    liveStreams.erase(stream);
}

void ContextLink::handlerFinished(const char* peer) {
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        --handlers;
        auto entry = handlersByPeer.find(peer);
        if (entry != handlersByPeer.end() && --entry->second <= 0) {
            handlersByPeer.erase(entry);
        }
    }
    handlerGone.notify_all();
}

int ContextLink::handlersFrom(const char* peer) const {
    std::lock_guard<std::mutex> guard(handlerLock);
    auto entry = handlersByPeer.find(peer);
    return entry != handlersByPeer.end() ? entry->second : 0;
}

int ContextLink::activeHandlers() const {
    std::lock_guard<std::mutex> guard(handlerLock);
    return handlers;
}

bool ContextLink::waitForHandlersBelow(int count, int milliseconds) const {
    std::unique_lock<std::mutex> guard(handlerLock);
    return handlerGone.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [&] { return handlers < count; });
}

bool ContextLink::waitForHandlersBelow(int count, const std::atomic<bool>& cancelled) const {
    std::unique_lock<std::mutex> guard(handlerLock);
    handlerGone.wait(guard, [&] { return handlers < count || cancelled.load(); });
    return handlers < count;
}

// Taking the lock orders this after a waiter's look at the condition: it is either not yet
// waiting and sees the change, or waiting and is woken.
void ContextLink::wakeHandlerWaiters() const {
    { std::lock_guard<std::mutex> guard(handlerLock); }
    handlerGone.notify_all();
}

} // namespace ZARN
