#pragma once
#include "core/String.h"

namespace ZARN {

// What the handler takes from a request head: the method and the target of the request line,
// and the few header fields it answers to. Fed one head line at a time, as read.
class RequestHead {
public:
    // line is one head line as read (its CR LF included, or cut); the first is the request
    // line. The method ends at a blank, a tab or a comma; the target, which may be quoted,
    // at a blank or a tab, so that a comma belongs to a name.
    void take(const char* line);

    const String& getMethod() const { return method; }
    // The target as the client sent it: encoded, with its query.
    const String& getTarget() const { return target; }
    // The value of a header field (the last one of its name), blanks around it removed;
    // empty when the head had none.
    const String& getRange() const { return range; }
    const String& getIfRange() const { return ifRange; }
    const String& getIfModifiedSince() const { return ifModifiedSince; }

private:
    void takeRequestLine(const char* line);
    void takeField(const char* line);

    bool sawRequestLine = false;
    String method;
    String target;
    String range;
    String ifRange;
    String ifModifiedSince;
};

} // namespace ZARN
