// The answer to a folder's "?zip": the folder and every folder below it as one stored zip
// archive, laid out before the first byte and streamed from the files.
#include "server/FolderArchive.h"

#include "core/TextBuilder.h"
#include "core/Trace.h"
#include "server/FileTransfer.h"
#include "server/HTTPCommunicator.h"
#include "server/LogText.h"
#include "server/OpenedFolder.h"
#include "server/TransferReport.h"
#include "server/ZipLayout.h"
#include "server/ZipSource.h"
#include "system/Date.h"
#include "system/File.h"
#include "system/FinalPath.h"
#include "system/FolderEntries.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace ZARN {

namespace {

constexpr char indexName[] = "index.html";

const char* textOf(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "";
}

bool isAttrChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$&+-.^_`|~", c) != nullptr;
}

// The last name of a decoded request path that ends in '/': "" for the root.
std::string lastName(const std::string& requestPath) {
    std::string path = requestPath;
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path.substr(path.find_last_of('/') + 1);
}

// Whether the final path real is parent's (a final path too) and then name: no link led there.
bool liesByItsName(const std::string& real, std::string parent, const std::string& name) {
    if (!parent.empty() && (parent.back() == '/' || parent.back() == '\\')) {
        parent.pop_back();
    }
    const std::size_t at = parent.size();
    return real.size() == at + 1 + name.size() && real.compare(0, at, parent) == 0 &&
           (real[at] == '/' || real[at] == '\\') && real.compare(at + 1, name.size(), name) == 0;
}

// A folder's entries in the order of their names' bytes: the same layout for the same folder.
void sortByName(std::vector<FolderEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

} // namespace

std::string attachmentField(const std::string& folderName) {
    static const char hex[] = "0123456789ABCDEF";
    const std::string name = (folderName.empty() ? std::string("root") : folderName) + ".zip";
    std::string plain;
    std::string encoded;
    for (char byte : name) {
        auto c = static_cast<unsigned char>(byte);
        bool keep = c >= 0x20 && c < 0x7F && std::strchr("\"\\%;", c) == nullptr;
        plain += keep ? byte : '_';
        if (isAttrChar(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    std::string field = "attachment; filename=\"" + plain + "\"";
    if (plain != name) {
        field += "; filename*=UTF-8''" + encoded;
    }
    return field;
}

bool HTTPCommunicator::asksForArchive() const {
    const char* asked = textOf(requestPath);
    std::size_t length = std::strlen(asked);
    return listing && length > 0 && asked[length - 1] == '/' && query.equals("?zip") == 1;
}

bool HTTPCommunicator::answerArchive(const String& path, bool withBody) {
    std::string folderPath(textOf(path));
    if (folderPath.size() < sizeof indexName - 1) {
        return false;
    }
    folderPath.resize(folderPath.size() - (sizeof indexName - 1));
    const std::string fullPath = std::string(textOf(documentRoot)) + folderPath;
    String root;
    String real;
    OpenedFolder folder(openFolderInRoot(folderPath, fullPath, root, &real));
    if (folder.handle == closedFile) {
        return false;
    }
    std::vector<ZipEntry> entries;
    // Walking a folder's tree is no moment's work: what must not wait for it goes now.
    stream->beforeWait();
    if (!collectArchive(folder.handle, root, real, folderPath, entries)) {
        return false;
    }
    ZipLayout layout(std::move(entries));
    const String shown = escapeForLog(fullPath.c_str(), fullPath.size());
    // If-Range holds the range only for the layout's own tag; a date or another tag asks for
    // the whole archive. The archive has no Last-Modified, so If-Modified-Since asks nothing.
    const String& range = request.getRange();
    const String& ifRange = request.getIfRange();
    ByteRange part;
    RangeFit fit = RangeFit::whole;
    if (range.getLength() > 0 &&
        (ifRange.getLength() <= 0 || layout.entityTag() == textOf(ifRange))) {
        fit = fitRange(parseRange(range.getContents(), static_cast<std::size_t>(range.getLength())),
                       layout.length(), part);
    }
    if (fit == RangeFit::unsatisfiable) {
        sendUnsatisfiable(layout.length());
        records.format("    Range not satisfiable %s\r\n", textOf(shown));
        return true;
    }
    sendArchive(layout, folderPath, fit == RangeFit::part ? &part : nullptr, withBody, shown);
    return true;
}

// Folders are walked from a list of those still to read. A folder that lies where its name puts
// it is taken; a link to one in the asked folder is left out (what it leads to is there under its
// own name, or it leads back up); a link to one elsewhere in the root is followed once, by its
// final path, so that no two links lead around in a loop.
bool HTTPCommunicator::collectArchive(NativeFile folder, const String& root,
                                      const String& folderReal, const std::string& folderPath,
                                      std::vector<ZipEntry>& entries) {
    struct Pending {
        std::string mapped; // the folder's mapped path, with its separator at the end
        std::string prefix; // its name in the archive, with '/' at the end ("" for the first)
        std::string real;
    };
    std::vector<Pending> pending{{folderPath, "", textOf(folderReal)}};
    std::set<std::string> seen;
    bool first = true;
    while (!pending.empty()) {
        Pending at = std::move(pending.back());
        pending.pop_back();
        const std::string fullPath = std::string(textOf(documentRoot)) + at.mapped;
        String ownRoot;
        OpenedFolder opened(first ? closedFile : openFolderInRoot(at.mapped, fullPath, ownRoot));
        NativeFile handle = first ? folder : opened.handle;
        if (handle == closedFile) {
            continue; // gone since its folder was read: it stays an empty folder
        }
        std::vector<FolderEntry> found;
        bool more = false;
        if (!collectEntries(handle, root, at.mapped, fullPath, found,
                            std::numeric_limits<std::size_t>::max(), more)) {
            if (first) {
                return false;
            }
            continue;
        }
        first = false;
        sortByName(found);
        std::vector<Pending> below;
        for (FolderEntry& entry : found) {
            ZipEntry zipped;
            zipped.name = at.prefix + entry.name;
            zipped.written = entry.lastWrite;
            if (entry.folder) {
                // Only Linux gives entries without a final path (no links), with '/' between names.
                std::string real = entry.finalPath;
                if (real.empty()) {
                    real = at.real + (at.real.back() == '/' ? "" : "/") + entry.name;
                } else if (!liesByItsName(real, at.real, entry.name) &&
                           (real == textOf(folderReal) ||
                            isBelowFolder(real.c_str(), textOf(folderReal)) ||
                            !seen.insert(real).second)) {
                    continue;
                }
                zipped.name += '/';
                below.push_back({at.mapped + entry.name + '\\', zipped.name, std::move(real)});
            } else {
                zipped.size = entry.size;
            }
            entries.push_back(std::move(zipped));
        }
        std::move(below.rbegin(), below.rend(), std::back_inserter(pending));
    }
    return true;
}

void HTTPCommunicator::sendArchive(ZipLayout& layout, const std::string& folderPath,
                                   const ByteRange* part, bool withBody, const String& shownPath) {
    Date now(1);
    const uint64_t size = layout.length();
    const uint64_t length = part != nullptr ? part->length() : size;
    char numbers[96];
    TextBuilder text(numbers, sizeof numbers);
    text.add("\r\nContent-Length: ").addNumber(length).add("\r\n");
    if (part != nullptr) {
        text.add("Content-Range: bytes ").addNumber(part->first).add('-').addNumber(part->last);
        text.add('/').addNumber(size).add("\r\n");
    }
    std::string head =
        std::string("HTTP/1.0 ") + (part != nullptr ? "206 Partial Content" : "200 OK") +
        "\r\nMIME-Version: 1.0\r\nServer: " + textOf(serverName) + " \r\nDate: " + now.getText() +
        "\r\nContent-Type: application/zip\r\nContent-Disposition: " +
        attachmentField(lastName(textOf(requestPath))) + "\r\nETag: " + layout.entityTag() +
        text.text() + "\r\n";
    if (!withBody) {
        sendHead(head.data(), head.size());
        return;
    }
    TransferReport report(*owner, *stream, peerAddress.getContents(), request.getUserAgent(),
                          shownPath.getContents(), length);
    if (!report.isCounted()) {
        return; // the owner is cutting every transfer: this one does not begin
    }
    ZipSource source(
        layout,
        [this, &folderPath](const ZipEntry& entry, File& file) {
            std::string mapped = folderPath + entry.name;
            std::replace(mapped.begin(), mapped.end(), '/', '\\');
            String full;
            return openRequested(String(mapped.c_str()), file, full) == Opened::file;
        },
        part != nullptr ? part->last + 1 : size);
    FileTransfer transfer(*stream, source, static_cast<uint64_t>(limits.stallSeconds) * 1000);
    transfer.reportTo(report.sink());
    uint64_t sent = transfer.send(head.data(), static_cast<int>(head.size()),
                                  part != nullptr ? part->first : 0, length);
    logTransferEnd(shownPath, sent, length);
    report.finish(sent == length, sent);
}

} // namespace ZARN
