// The content type of an answer, from the file's name.
#include "server/HTTPCommunicator.h"

#include <cstring>

namespace ZARN {

namespace {

struct ContentType {
    const char* extension;
    const char* type;
};

// The first rule, and the one that peers have always seen: the first of these found anywhere
// in the name gives its type, so "x.html.bak" is text/html.
const ContentType originalTypes[] = {
    {".html", "text/html"},      {".txt", "text/plain"},      {".jpg", "image/jpeg"},
    {".gif", "image/gif"},       {".png", "image/png"},       {".bmp", "image/bmp"},
    {".zip", "application/zip"}, {".tar", "application/tar"},
};

// The types of the web by the name's last extension, any case. The extensions of the first
// rule keep their types exactly; text of the others is UTF-8.
const ContentType webTypes[] = {
    {"html", "text/html"},
    {"htm", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"map", "application/json; charset=utf-8"},
    {"txt", "text/plain"},
    {"csv", "text/csv; charset=utf-8"},
    {"xml", "application/xml; charset=utf-8"},
    {"md", "text/markdown; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},
    {"flac", "audio/flac"},
    {"pdf", "application/pdf"},
    {"wasm", "application/wasm"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"tar", "application/tar"},
    {"7z", "application/x-7z-compressed"},
};

bool sameLetters(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char c = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (c != *b) {
            return false;
        }
    }
    return *a == *b;
}

// The extension of the path's last segment, without its dot; null when it has none.
const char* lastExtension(const char* path) {
    const char* dot = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '.') {
            dot = p;
        } else if (*p == '/' || *p == '\\') {
            dot = nullptr;
        }
    }
    return dot != nullptr ? dot + 1 : nullptr;
}

} // namespace

const char* HTTPCommunicator::getContentType(const char* path) {
    if (path == nullptr) {
        return "*/*";
    }
    if (const char* extension = lastExtension(path)) {
        for (const ContentType& row : webTypes) {
            if (sameLetters(extension, row.extension)) {
                return row.type;
            }
        }
    }
    // The original substring rule, case-sensitive, stays for names the table does not know:
    // peers rely on the types such names have always had.
    for (const ContentType& row : originalTypes) {
        if (std::strstr(path, row.extension) != nullptr) {
            return row.type;
        }
    }
    return "*/*";
}

} // namespace ZARN
