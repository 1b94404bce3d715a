#pragma once
#include "core/String.h"
#include "net/SocketStream.h"
#include "server/RequestHead.h"
#include "server/ServerContext.h"
#include "system/Thread.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZARN {

class File;

// Serves one HTTP/1.0 request on the thread that accepted its connection: reads the head, logs
// the lines that contain GET, answers GET and HEAD from the document root and anything else with
// 400, closes the connection and deletes itself. It is counted in its owner's link from
// construction to destruction.
class HTTPCommunicator : public Thread {
public:
    static constexpr int transferChunk = 65536;
    // Where the system sends files from its cache, the most offered to one call.
    static constexpr std::size_t directChunk = 4 << 20;
    // What a client may send during a transfer and have read (and dropped); beyond it, the
    // rest waits unread, so that an upload costs the server no more than this.
    static constexpr std::size_t inputBudget = 65536;

    // Takes ownership of stream once constructed; when construction throws (out of memory),
    // the caller still owns it. Makes no thread: the creator calls run on its own.
    HTTPCommunicator(SocketStream* stream, const std::shared_ptr<ContextLink>& owner);
    ~HTTPCommunicator() override;

    // Answers the request on the calling thread and deletes the handler as its last act.
    void run() override;

    // The answers to GET and HEAD for a mapped request path: 1 when the file was opened, 0 for
    // the 404 answer.
    int sendResponse(const String& path);
    int sendHeader(const String& path);

    static const char* getContentType(const char* path);

private:
    bool readHead();
    void answerRequest(bool withBody);
    void logRequestLine(const char* line);
    // The answer to GET (withBody) or HEAD: 1 when the file was opened, 0 for the 404 answer.
    int answerFile(const String& path, bool withBody);
    enum class Opened { file, notFound, unavailable };
    // Opens the file a mapped path names below the document root, unless the path is refused
    // or the file really lies elsewhere (a link out of the root). unavailable: the server is
    // short of handles or memory for a moment.
    Opened openRequested(const String& path, File& file, String& fullPath);
    // The 404 answer, or the 503 one for a failure of the server itself.
    void sendFailure(Opened why, bool withBody);
    // The 200 head for an open file of length bytes into head; answers the head's length.
    int formatHead(File& file, uint64_t length, const String& path, char* head, int size);
    // Sends head and then length bytes of the file; answers the number of file bytes sent.
    uint64_t transfer(File& file, const char* head, int headLength, uint64_t length);
    // What transfer has taken of the client's input, and whether its end has come.
    struct InputDrain {
        std::size_t taken;
        bool over;
    };
    void drainInput(InputDrain& input);
    bool waitToSend(InputDrain& input, uint64_t deadline);
    // One step of transfer each; false when the transfer ends.
    bool sendDirect(File& file, const char* head, int& pending, uint64_t& total, uint64_t left);
    bool sendBuffered(File& file, char* buffer, int& pending, uint64_t& total, uint64_t left);
    void closeConnection();

    SocketStream* stream;
    std::shared_ptr<ContextLink> owner;
    String peerAddress;
    RequestHead request;
    String query; // of the target, with its "?"; kept for the answers that name the target again
    String documentRoot;
    ServerLimits limits;
};

} // namespace ZARN
