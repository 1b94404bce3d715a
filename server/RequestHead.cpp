#include "server/RequestHead.h"

#include "core/StringTokenizer.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace ZARN {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether line starts with the field name (any case) and a colon; answers the value's start.
const char* fieldValue(const char* line, const char* name) {
    std::size_t n = std::strlen(name);
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(line[i]) != name[i]) {
            return nullptr;
        }
    }
    return line[n] == ':' ? line + n + 1 : nullptr;
}

// The value without the blanks and tabs around it and without the line end.
String trimmed(const char* value) {
    while (*value == ' ' || *value == '\t') {
        ++value;
    }
    std::size_t end = std::strlen(value);
    while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t' || value[end - 1] == '\r' ||
                       value[end - 1] == '\n')) {
        --end;
    }
    return String(std::string(value, end).c_str());
}

} // namespace

void RequestHead::take(const char* line, std::size_t length) {
    if (line == nullptr) {
        return;
    }
    const bool holdsNul = std::memchr(line, '\0', length) != nullptr;
    if (!sawRequestLine) {
        sawRequestLine = true;
        nulInRequestLine = holdsNul;
        if (!holdsNul) {
            takeRequestLine(line);
        }
    } else if (!holdsNul) {
        takeField(line);
    }
}

void RequestHead::takeRequestLine(const char* line) {
    if (line[0] == '\0') {
        return;
    }
    // The method is a plain word: a quote groups nothing in it, so it never holds a blank.
    const char* start = line + std::strspn(line, " \t,");
    std::size_t length = std::strcspn(start, " \t,");
    method = String(std::string(start, length).c_str());
    const char* rest = start + length;
    while (*rest == ',' || *rest == ' ' || *rest == '\t') {
        ++rest; // "GET,/x" asks for /x as "GET /x" does
    }
    StringTokenizer targetTokens(rest, " \t");
    targetTokens.nextToken(target);
}

void RequestHead::takeField(const char* line) {
    struct Field {
        const char* name;
        String RequestHead::*value;
    };
    static const Field fields[] = {{"range", &RequestHead::range},
                                   {"if-range", &RequestHead::ifRange},
                                   {"if-modified-since", &RequestHead::ifModifiedSince},
                                   {"user-agent", &RequestHead::userAgent}};
    for (const Field& field : fields) {
        if (const char* value = fieldValue(line, field.name)) {
            this->*field.value = trimmed(value);
            return;
        }
    }
    if (const char* value = fieldValue(line, "content-length")) {
        bodyAnnounced = bodyAnnounced || trimmed(value).equals("0") != 1;
    } else if (fieldValue(line, "transfer-encoding") != nullptr) {
        bodyAnnounced = true;
    }
}

} // namespace ZARN
