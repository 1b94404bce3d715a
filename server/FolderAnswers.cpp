// A folder's answers: the redirect that adds the missing slash, and the listing of a folder
// without an index.html.
#include "server/HTTPCommunicator.h"

#include "core/Trace.h"
#include "server/FolderListing.h"
#include "server/LogText.h"
#include "server/OpenedFolder.h"
#include "server/RequestPath.h"
#include "server/TransferReport.h"
#include "system/Date.h"
#include "system/FinalPath.h"
#include "system/FolderEntries.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ZARN {

namespace {

constexpr char indexName[] = "index.html";
// How much of a listing's page is formed before it is sent.
constexpr std::size_t listingPiece = 65536;

const char* textOf(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "";
}

// A header value made of what a client sent: blanks, control bytes and bytes beyond ASCII as
// %XX, so that the value stays one line of the head and means the same.
std::string headerSafe(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F) {
            safe += '%';
            safe += hex[c >> 4];
            safe += hex[c & 0xF];
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

// The path of a location on this server, from a target that names a folder: two separators at
// its start would name another host to a browser ("//evil.com/", "/\evil.com/"), so the
// leading slashes and backslashes become one slash, which names the same folder.
std::string ownPath(const char* target, std::size_t length) {
    std::size_t separators = 0;
    while (separators < length && (target[separators] == '/' || target[separators] == '\\')) {
        ++separators;
    }
    std::string rest = headerSafe(target + separators, length - separators);
    return separators > 0 ? "/" + rest : rest;
}

String shownForLog(const std::string& text) {
    return escapeForLog(text.c_str(), text.size());
}

} // namespace

bool HTTPCommunicator::answerFolder(const String& path, bool withBody) {
    const char* asked = textOf(requestPath);
    std::size_t length = std::strlen(asked);
    if (length == 0) {
        return false;
    }
    String root;
    if (asked[length - 1] != '/') {
        std::string fullPath = std::string(textOf(documentRoot)) + textOf(path);
        OpenedFolder folder(openFolderInRoot(textOf(path), fullPath, root));
        if (folder.handle == closedFile) {
            return false;
        }
        sendMoved(fullPath, withBody);
        return true;
    }
    // The mapped path names the folder's index.html, which is not there.
    std::string folderPath(textOf(path));
    if (!listing || folderPath.size() < sizeof indexName - 1) {
        return false;
    }
    folderPath.resize(folderPath.size() - (sizeof indexName - 1));
    std::string fullPath = std::string(textOf(documentRoot)) + folderPath;
    OpenedFolder folder(openFolderInRoot(folderPath, fullPath, root));
    if (folder.handle == closedFile) {
        return false;
    }
    return sendListing(folder.handle, root, folderPath, fullPath, withBody);
}

// A folder link that leads out of the root is not followed, as a file link is not. The folder
// is placed by what was opened, and then answered from that, so that a link swapped in for it
// meanwhile cannot lead out.
NativeFile HTTPCommunicator::openFolderInRoot(const std::string& mappedPath,
                                              const std::string& fullPath, String& root,
                                              String* where) {
    if (isRefusedPath(mappedPath.c_str(), static_cast<int>(fullPath.size()))) {
        return closedFile;
    }
    NativeFile folder =
        openFolder(fullPath.c_str(), static_cast<std::size_t>(documentRoot.getLength()));
    if (folder == closedFile) {
        return closedFile;
    }
    String real;
    if (!owner->resolvedRoot(documentRoot, root)) {
        closeFolder(folder);
        return closedFile;
    }
    if (!liesInFolder(folder, root.getContents(), true, real) ||
        hasRefusedName(pathBelowFolder(textOf(real), textOf(root)))) {
        trace("HTTPCommunicator: %s lies outside the document root\r\n", fullPath.c_str());
        closeFolder(folder);
        return closedFile;
    }
    if (where != nullptr) {
        *where = real;
    }
    return folder;
}

// The target as the client sent it with a slash before its query.
void HTTPCommunicator::sendMoved(const std::string& fullPath, bool withBody) {
    const char* target = textOf(request.getTarget());
    std::string location = ownPath(target, std::strcspn(target, "?#")) + "/" +
                           headerSafe(textOf(query), static_cast<std::size_t>(query.getLength()));
    std::string shown = escapeHtml(location.data(), location.size());
    std::string body = "<html><body><a href=\"" + shown + "\">" + shown + "</a></body></html>";
    std::string answer =
        "HTTP/1.0 301 Moved Permanently\r\nLocation: " + location +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    if (withBody) {
        answer += body;
    }
    sendHead(answer.data(), answer.size());
    records.format("    Moved %s to %s\r\n", textOf(shownForLog(fullPath)),
                   textOf(shownForLog(location)));
}

// Left out: hidden entries, names that no request could reach (a separator in them, or what
// the path check refuses, a name too long for the root among them), and links whose target's
// own name the path check refuses.
bool HTTPCommunicator::collectEntries(NativeFile folder, const String& root,
                                      const std::string& folderPath, const std::string& fullPath,
                                      std::vector<FolderEntry>& entries, std::size_t limit,
                                      bool& more) {
    more = false;
    return readFolder(folder, root.getContents(), [&](FolderEntry& entry) {
        std::string mapped = folderPath + entry.name;
        if (entry.hidden || entry.name.find_first_of("/\\") != std::string::npos ||
            isRefusedPath(mapped.c_str(), static_cast<int>(fullPath.size() + entry.name.size())) ||
            (!entry.finalPath.empty() &&
             hasRefusedName(pathBelowFolder(entry.finalPath.c_str(), textOf(root))))) {
            return true;
        }
        if (entries.size() == limit) {
            more = true;
            return false;
        }
        entries.push_back(std::move(entry));
        return true;
    });
}

// The page goes out as it is formed, behind a Content-Length that a first pass of forming it
// found: the whole page is never held, and an HTTP/1.0 client can still tell a cut page from a
// whole one.
bool HTTPCommunicator::sendListing(NativeFile folder, const String& root,
                                   const std::string& folderPath, const std::string& fullPath,
                                   bool withBody) {
    std::vector<FolderEntry> entries;
    bool more = false;
    // Reading a large folder is no moment's work: what must not wait for it goes now.
    stream->beforeWait();
    const auto limit = static_cast<std::size_t>(limits.maxListingEntries);
    if (!collectEntries(folder, root, folderPath, fullPath, entries, limit, more)) {
        return false;
    }
    ListingOrder order =
        readListingOrder(textOf(query), static_cast<std::size_t>(query.getLength()));
    sortForListing(entries, order);
    const std::string title = textOf(requestPath);
    ListingPage page(title, title != "/", entries, more ? entries.size() : 0, order);
    const uint64_t pageLength = page.length();
    Date now(1);
    std::string head = std::string("HTTP/1.0 200 OK\r\nMIME-Version: 1.0\r\nServer: ") +
                       textOf(serverName) + " \r\nDate: " + now.getText() +
                       "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(pageLength) + "\r\n\r\n";
    if (!withBody) {
        sendHead(head.data(), head.size());
        return true;
    }
    String shown = shownForLog(fullPath);
    TransferReport report(*owner, *stream, peerAddress.getContents(), request.getUserAgent(),
                          textOf(shown), pageLength);
    if (!report.isCounted()) {
        return true; // the owner is cutting every transfer: this one does not begin
    }
    ProgressPace pace(report.sink());
    uint64_t pageSent = 0;
    bool whole = page.write(
        [&](const std::string& piece) {
            // The head goes out with the first piece.
            const std::string& bytes = head.empty() ? piece : head.append(piece);
            int sent =
                stream->send(bytes.data(), static_cast<int>(bytes.size()), 0, limits.stallSeconds);
            bool all = sent == static_cast<int>(bytes.size());
            if (all) {
                pageSent += piece.size();
                pace.offer(pageSent);
            }
            head.clear();
            return all;
        },
        listingPiece);
    if (whole) {
        records.format("    Listing sent %s  %d entries\r\n", textOf(shown),
                       static_cast<int>(entries.size()));
    } else {
        records.format("    Listing aborted %s\r\n", textOf(shown));
    }
    report.finish(whole, whole ? pageLength : pageSent);
    return true;
}

} // namespace ZARN
