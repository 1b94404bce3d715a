#pragma once
#include "core/Format.h"
#include "core/String.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ZARN {

class ContextLink;
class SocketStream;

// Limits on what one client may cost the server.
struct ServerLimits {
    int headTimeoutMilliseconds = 20000; // the whole request head must arrive within this
    int maxHeadLines = 100;
    int stallSeconds = 60;    // a transfer without progress for this long is aborted
    int headSendSeconds = 30; // a head (or a short answer) not sent within this is given up
    int maxHandlers = 256;    // connections answered at once; others wait in the listener
    // Of those, the most that connections from one client address may hold once half of them
    // are busy; a further one from it waits in the listener until one of its own ends, so that
    // one client cannot lock out the others.
    int maxHandlersPerAddress = 32;
    // The most connections that wait in the listener at once (for their head, or for a handler);
    // 0: as many as the system's readiness wait serves well (10000 on Linux, 2000 on Windows).
    int maxWaitingConnections = 0;
    // The most entries one folder listing shows; the page says when there are more. They are
    // held while the page is sent (on Linux about 150 bytes each), the page itself is not.
    int maxListingEntries = 100000;
};

// The Server header's text in both programs' answers.
inline constexpr char serverProductName[] = "ZarnWebServer 1.1";

// What a connection reads of its owner's settings, taken once for the connections of one round
// of accepts, at its first: a change the owner makes applies to the rounds after it.
struct ConnectionSettings {
    String documentRoot;
    String serverName;
    ServerLimits limits;
    bool listFolders = false; // folders without an index.html get a listing
};

// A transfer as it starts: what its owner is told first. The texts live for the call only.
struct TransferStart {
    uint64_t id;         // the transfer's own, never given twice by one owner's link
    const char* client;  // the client's address
    const char* product; // the first word of the client's User-Agent, escaped; "" without one
    const char* path;    // as the transfer's log record names it
    uint64_t size;       // the bytes of the body to send
};

// How a transfer ended. refused: it was not let begin, as the owner was cutting every transfer.
enum class TransferEnd { completed, aborted, refused };

// The owner of a listener and of its connection handlers: the main window, the headless
// program, a test. Everything here may be called from any thread.
class ServerContext {
public:
    ServerContext();
    virtual ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    virtual uint16_t port() const = 0;
    virtual String documentRoot() const = 0;
    virtual String serverName() const = 0;
    // Texts carry their own "\r\n".
    virtual void appendLog(const char* text) = 0;
    virtual ServerLimits limits() const { return ServerLimits{}; }
    // Whether a request for a folder without an index.html gets a listing of it instead of
    // the 404 answer.
    virtual bool listFolders() const { return false; }
    // Whether a listener takes connections from this computer only (on the loopback addresses)
    // instead of from every network the computer is on; read as the listener is made.
    virtual bool localOnly() const { return false; }
    // Called on the listener's thread when its loop ends other than by stop(): the port could
    // not be used or the listening socket broke. The owner may no longer say "Running".
    virtual void listenerEnded() {}

    // Whether the owner is told of transfers, asked once as each begins; without it a transfer
    // costs nothing more than its log records. Then, from the transfer's own thread, in order:
    // transferStarted, transferProgress at most every few hundred milliseconds (the body's bytes
    // sent so far, growing), transferEnded once with the bytes sent, after the transfer's log
    // record.
    virtual bool wantsTransferNotices() const { return false; }
    virtual void transferStarted(const TransferStart& /*start*/) {}
    virtual void transferProgress(uint64_t /*id*/, uint64_t /*sent*/) {}
    virtual void transferEnded(uint64_t /*id*/, TransferEnd /*end*/, uint64_t /*sent*/) {}
    // Cuts the running transfer id: it ends as aborted, as a client that leaves does. False
    // when no transfer of that id runs any more.
    bool cutTransfer(uint64_t id);

    // Formats into 1024 bytes (longer texts are cut to 1023 characters) and appends the text;
    // a cut text still ends with "\r\n" when the format does, so a record stays one line.
    void logFormat(const char* format, ...) ZARN_PRINTF(2, 3);

    // What server threads hold instead of the owner itself, since they may outlive it.
    const std::shared_ptr<ContextLink>& getLink() const { return link; }

protected:
    // The first act of a derived owner's destructor: waits for calls in progress and makes
    // every later call from a server thread a no-op.
    void disconnectServerThreads();

private:
    std::shared_ptr<ContextLink> link;
};

// The server threads' way to their owner. Once the owner has cut it, calls are dropped and
// copies come back empty. It also counts the connection handlers that are alive.
class ContextLink {
public:
    explicit ContextLink(ServerContext& owner) : context(&owner) {}

    void cut();

    void appendLog(const char* text);
    void logFormat(const char* format, ...) ZARN_PRINTF(2, 3);
    // The owner's settings as they are now, asked of it in one go; empty texts, the default
    // limits and no listing once cut.
    ConnectionSettings connectionSettings() const;
    bool localOnly() const; // false once cut
    void listenerEnded();
    // root resolved to its final path (system/FinalPath.h) into resolved, worked out once for
    // each root text and kept until forgetResolvedRoot, so that a request does not walk the
    // root's links again; false when it cannot be resolved.
    bool resolvedRoot(const String& root, String& resolved);
    // A new listener takes the root as it is now: where its links lead may have changed.
    void forgetResolvedRoot();

    // Counts a live handler of a connection from peer (the address's text) on stream, which
    // abortHandlers may shut down until the handler lets go of it.
    void handlerStarted(const char* peer, SocketStream* stream);
    // The handler is about to close stream: abortHandlers no longer reaches it.
    void releaseStream(SocketStream* stream);
    void handlerFinished(const char* peer);
    int activeHandlers() const;
    int handlersFrom(const char* peer) const;
    // Waits at most milliseconds until fewer than count handlers are alive; true if so.
    bool waitForHandlersBelow(int count, int milliseconds) const;
    // Waits without a time limit until fewer than count handlers are alive or cancelled is set;
    // whoever sets it calls wakeHandlerWaiters afterwards. True when fewer are alive.
    bool waitForHandlersBelow(int count, const std::atomic<bool>& cancelled) const;
    // Makes every waitForHandlersBelow look at its condition again.
    void wakeHandlerWaiters() const;
    // Shuts down the connection of every live handler, for an owner that stops and cannot wait
    // any longer: a running transfer ends at once and is logged as aborted; a handler still
    // waiting for its request head ends unanswered when its wait notices (at once on Linux, at
    // its head deadline at the latest under Wine).
    void abortHandlers();
    bool isAborting() const;

    // A transfer is an answer's body being sent (a file's bytes after its head, or a listing),
    // from its first byte until its result is logged. beginTransfer counts one and answers
    // true, or answers false once abortHandlers was called: the transfer is then not to start.
    // Every true is matched by one endTransfer, after the result's log text.
    bool beginTransfer();
    void endTransfer();
    int activeTransfers() const;
    // Waits at most milliseconds until no transfer runs; true if so.
    bool waitForTransfersEnd(int milliseconds) const;

    // The owner's transfer notices (ServerContext); dropped once cut. wantsTransferNotices is
    // false once cut. transferStarted gives the transfer its id, which it answers, and lets
    // cutTransfer shut down stream until transferEnded.
    bool wantsTransferNotices() const;
    uint64_t transferStarted(const char* client, const char* product, const char* path,
                             uint64_t size, SocketStream* stream);
    void transferProgress(uint64_t id, uint64_t sent);
    void transferEnded(uint64_t id, TransferEnd end, uint64_t sent);
    // Shuts down the connection of the transfer id, told of by transferStarted and not yet
    // ended; false when there is none.
    bool cutTransfer(uint64_t id);

private:
    // A call to the owner counted for its life, unless the link is cut: the owner's own locks
    // order its calls, so that a log record waits for the log alone.
    class OwnerCall {
    public:
        explicit OwnerCall(const ContextLink& link);
        ~OwnerCall();
        OwnerCall(const OwnerCall&) = delete;
        OwnerCall& operator=(const OwnerCall&) = delete;
        // The owner, or null once the link is cut.
        ServerContext* owner() const { return context; }

    private:
        const ContextLink& link;
        ServerContext* context = nullptr;
    };

    ServerContext* const context;
    mutable std::atomic<int> callsInProgress{0};
    std::atomic<bool> isCut{false};
    mutable std::mutex cutLock; // with callsEnded, for cut's wait only
    mutable std::condition_variable callsEnded;

    std::mutex rootLock;
    std::string rootText;
    String rootResolved;
    bool rootKnown = false;

    mutable std::mutex handlerLock;
    mutable std::condition_variable handlerGone;
    int handlers = 0;
    std::unordered_map<std::string, int> handlersByPeer;
    std::unordered_set<SocketStream*> liveStreams;
    int transfers = 0;
    bool aborting = false;
    uint64_t lastTransferId = 0;
    std::unordered_map<uint64_t, SocketStream*> toldTransfers; // by id, under handlerLock
};

// One transfer counted in link for the mark's life, unless the link was already aborting.
class TransferMark {
public:
    explicit TransferMark(ContextLink& link) : link(link), counted(link.beginTransfer()) {}
    ~TransferMark() {
        if (counted) {
            link.endTransfer();
        }
    }
    TransferMark(const TransferMark&) = delete;
    TransferMark& operator=(const TransferMark&) = delete;
    // False: the link is aborting, and the transfer must not start.
    bool isCounted() const { return counted; }

private:
    ContextLink& link;
    const bool counted;
};

} // namespace ZARN
