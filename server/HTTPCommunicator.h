#pragma once
#include "core/String.h"
#include "net/SocketStream.h"
#include "server/ByteRange.h"
#include "server/ConnectionLog.h"
#include "server/RequestHead.h"
#include "server/ServerContext.h"
#include "system/FileTime.h"
#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZARN {

class File;
class ZipLayout;
struct FolderEntry;
struct ZipEntry;

// A connection's answer, run once on whatever thread serves it and destroyed by its owner
// right after: reads the head, logs the lines that contain GET, answers GET and HEAD from the
// document root and anything else with 400, and closes the connection. It is counted in its
// owner's link from construction to destruction.
class HTTPCommunicator {
public:
    // acceptedAt: when the connection was taken (on monotonicMilliseconds' clock); settings:
    // the owner's as they were then. Throws only for want of memory, and then closes stream.
    HTTPCommunicator(std::unique_ptr<SocketStream> stream,
                     const std::shared_ptr<ContextLink>& owner, uint64_t acceptedAt,
                     std::shared_ptr<const ConnectionSettings> settings);
    ~HTTPCommunicator();
    HTTPCommunicator(const HTTPCommunicator&) = delete;
    HTTPCommunicator& operator=(const HTTPCommunicator&) = delete;

    // Answers the request on the calling thread; once.
    void run();
    // What is to happen before the handler's first wait, or null.
    void setHandOn(SocketStream::HandOn* handOn) {
        records.passOn(handOn);
        stream->setHandOn(&records);
    }

    static const char* getContentType(const char* path);

private:
    // The connection's course (HTTPCommunicator.cpp).
    void closeConnection();

    // Reading the head (HeadReading.cpp). False when the head broke a limit: the connection
    // is then closed unanswered.
    bool readHead();
    void logRequestLine(const char* line, std::size_t length);

    // Choosing the answer (AnswerChoice.cpp).
    void answerRequest();
    // GET and HEAD of a mapped request path.
    void sendResponse(const String& path);
    void sendHeader(const String& path);
    // GET (withBody) or HEAD of a file, a folder or a folder's zip, as the request's Range,
    // If-Range and If-Modified-Since fields ask.
    void answerFile(const String& path, bool withBody);
    enum class Opened { file, notFound, unavailable };
    // Opens the file a mapped path names below the document root, unless the path is refused
    // or the file really lies elsewhere (a link out of the root). unavailable: the server is
    // short of handles or memory for a moment.
    Opened openRequested(const String& path, File& file, String& fullPath);
    // The 404 answer, or the 503 one for a failure of the server itself.
    void sendFailure(Opened why, bool withBody);
    // A short answer (a head, or a head with a small body), within the head's send limit.
    void sendHead(const char* bytes, std::size_t length);
    void sendHead(const char* text);
    // A head without body: the status, Server and Date, then fields (each with its CR LF).
    void sendBodilessHead(const char* status, const char* fields);
    // The 304 answer for a file last written at written, the 416 one for a file of size bytes.
    void sendNotModified(const FileTime& written);
    void sendUnsatisfiable(uint64_t size);

    // Sending a file (FileSending.cpp).
    struct FileFacts {
        FileTime written;
        uint64_t size;
        bool utf8Text = false; // a text/plain or text/html file that starts as UTF-8
    };
    // The 200 head of the file into head, or the 206 head of part of it; answers its length.
    int formatHead(const FileFacts& facts, const ByteRange* part, const String& path, char* head,
                   int headSize);
    // The head of the file or of part of it and, withBody, its bytes and the transfer's log
    // record, which names the file as shownPath.
    void sendFile(File& file, const FileFacts& facts, const ByteRange* part, const String& path,
                  bool withBody, const String& shownPath);
    // "Transfer completed PATH  N bytes" when all length bytes went, else "Transfer aborted PATH".
    void logTransferEnd(const String& shownPath, uint64_t sent, uint64_t length);

    // Folders (FolderAnswers.cpp). For a mapped path that opened nothing: when the request
    // names a folder in the root, answers it and says true: without its trailing slash with
    // 301 to the target with the slash, with it (the folder has no index.html) with the
    // listing when listing is on. False when the 404 answer is still due.
    bool answerFolder(const String& path, bool withBody);
    // The folder fullPath (the root and mappedPath) names, opened (for closeFolder), when it
    // passes the path check and what was opened really lies in the root or is the root, with
    // root set to the root's final path and, when given, where to the folder's; closedFile
    // otherwise.
    NativeFile openFolderInRoot(const std::string& mappedPath, const std::string& fullPath,
                                String& root, String* where = nullptr);
    void sendMoved(const std::string& fullPath, bool withBody);
    // The listing of the open folder, which fullPath (the root and folderPath) named; root is
    // the root's final path. False when it cannot be read.
    bool sendListing(NativeFile folder, const String& root, const std::string& folderPath,
                     const std::string& fullPath, bool withBody);
    // The entries a listing shows, at most limit; more tells of others.
    bool collectEntries(NativeFile folder, const String& root, const std::string& folderPath,
                        const std::string& fullPath, std::vector<FolderEntry>& entries,
                        std::size_t limit, bool& more);

    // A folder's zip (FolderArchive.cpp). Whether the request asks for one: listing is on, the
    // path ends in '/' and the query is exactly "zip".
    bool asksForArchive() const;
    // The zip of the folder the mapped path names (its index.html), answered as the request's
    // Range and If-Range ask (200, 206 or 416); false, with nothing sent, when the folder is
    // not there to answer.
    bool answerArchive(const String& path, bool withBody);
    // The entries of the open folder (folderPath, the root's final path root) and of every
    // folder below it as the listing would show them, each real folder once (a link back up
    // adds nothing), in the archive's order. False when the folder cannot be read.
    bool collectArchive(NativeFile folder, const String& root, const String& folderReal,
                        const std::string& folderPath, std::vector<ZipEntry>& entries);
    void sendArchive(ZipLayout& layout, const std::string& folderPath, const ByteRange* part,
                     bool withBody, const String& shownPath);

    std::unique_ptr<SocketStream> stream;
    std::shared_ptr<ContextLink> owner;
    ConnectionLog records; // every record of the connection goes through it
    String peerAddress;
    RequestHead request;
    String query; // of the target, with its "?"; kept for the answers that name the target again
    String requestPath; // the target's path, decoded, before it is mapped
    // The owner's settings as they were when the connection was taken, shared with the other
    // connections taken then.
    std::shared_ptr<const ConnectionSettings> settings;
    const String& documentRoot;
    const String& serverName;
    const ServerLimits& limits;
    const bool listing; // whether folders without an index.html are listed
    uint64_t headDeadline = 0;
    bool headEnded = false; // whether the head came whole, to its empty line
};

} // namespace ZARN
