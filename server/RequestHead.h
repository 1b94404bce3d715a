#pragma once
#include "core/String.h"

#include <cstddef>

namespace ZARN {

// What the handler takes from a request head: the method and the target of the request line,
// and the few header fields it answers to. Fed one head line at a time, as read.
class RequestHead {
public:
    // line is one head line as read, length bytes (its CR LF included, or cut) and a NUL after
    // them; the first is the request line. The method ends at a blank, a tab or a comma; the
    // target, which may be quoted, at a blank or a tab, so that a comma belongs to a name. A
    // request line that holds a NUL gives no method and no target (requestLineHoldsNul); any
    // other line that holds one is ignored.
    void take(const char* line, std::size_t length);

    const String& getMethod() const { return method; }
    // The target as the client sent it: encoded, with its query.
    const String& getTarget() const { return target; }
    // The value of a header field (the last one of its name), blanks around it removed;
    // empty when the head had none.
    const String& getRange() const { return range; }
    const String& getIfRange() const { return ifRange; }
    const String& getIfModifiedSince() const { return ifModifiedSince; }
    const String& getUserAgent() const { return userAgent; }
    // Whether the request line held a NUL, which would cut what a C text reads of it.
    bool requestLineHoldsNul() const { return nulInRequestLine; }
    // Whether a body follows the head: a Content-Length other than 0, or a Transfer-Encoding.
    bool announcesBody() const { return bodyAnnounced; }

private:
    void takeRequestLine(const char* line);
    void takeField(const char* line);

    bool sawRequestLine = false;
    bool nulInRequestLine = false;
    bool bodyAnnounced = false;
    String method;
    String target;
    String range;
    String ifRange;
    String ifModifiedSince;
    String userAgent;
};

} // namespace ZARN
