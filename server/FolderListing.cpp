#include "server/FolderListing.h"

#include "core/Utf8.h"
#include "system/Date.h"

#include <algorithm>
#include <cstring>

namespace ZARN {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void appendRow(std::string& page, const FolderEntry& entry) {
    std::string shown = escapeHtml(entry.name.data(), entry.name.size());
    std::string link = encodeForUrl(entry.name.data(), entry.name.size());
    const char* slash = entry.folder ? "/" : "";
    page += "<tr><td><a href=\"" + link + slash + "\">" + shown + slash + "</a></td><td>";
    if (!entry.folder) {
        page += std::to_string(entry.size);
    }
    page += "</td><td>";
    page += Date(entry.lastWrite, 1).getText();
    page += "</td></tr>\n";
}

} // namespace

// A direction control is shown by its code point: left in, it would reorder what the page shows
// around it, and "rtl<U+202E>txt.exe" would pass for a text file.
std::string escapeHtml(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        uint32_t codePoint = 0;
        std::size_t sequence = utf8Sequence(text + i, length - i, codePoint);
        if (sequence != 0 && isDirectionControl(codePoint)) {
            escaped += "[U+";
            for (int shift = 12; shift >= 0; shift -= 4) {
                escaped += hex[(codePoint >> shift) & 0xF];
            }
            escaped += ']';
            i += sequence - 1;
            continue;
        }
        switch (text[i]) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += text[i];
        }
    }
    return escaped;
}

std::string encodeForUrl(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (isUnreserved(c) || c == '/') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

void sortForListing(std::vector<FolderEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        return a.name < b.name; // std::string compares its chars as unsigned: byte order
    });
}

std::string formatListing(const std::string& title, bool withParent,
                          const std::vector<FolderEntry>& entries, std::size_t cutAt) {
    std::string shownTitle = escapeHtml(title.data(), title.size());
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + shownTitle +
                       "</title></head>\n<body><h1>" + shownTitle + "</h1>\n<table>\n";
    if (withParent) {
        page += "<tr><td><a href=\"../\">../</a></td><td></td><td></td></tr>\n";
    }
    for (const FolderEntry& entry : entries) {
        appendRow(page, entry);
    }
    page += "</table>\n";
    if (cutAt != 0) {
        page +=
            "<p>Only " + std::to_string(cutAt) + " entries are shown: the folder holds more.</p>\n";
    }
    page += "</body></html>\n";
    return page;
}

} // namespace ZARN
