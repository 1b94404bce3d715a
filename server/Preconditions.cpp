#include "server/Preconditions.h"

#include "system/Date.h"

namespace ZARN {

namespace {

std::size_t lengthOf(const String& value) {
    return value.getLength() > 0 ? static_cast<std::size_t>(value.getLength()) : 0;
}

// A date after the server's own time validates nothing the server holds: a client's clock, or
// a date made up to get 304 for whatever changes later.
bool isNotModifiedSince(const String& since, int64_t modified, int64_t now) {
    int64_t seconds = 0;
    return parseHTTPDate(since.getContents(), lengthOf(since), seconds) && modified <= seconds &&
           seconds <= now;
}

// Entity tags start with a quote or "W/" and never match; a date must be the file's own.
bool rangeStillHolds(const String& ifRange, int64_t modified) {
    if (lengthOf(ifRange) == 0) {
        return true;
    }
    int64_t seconds = 0;
    return parseHTTPDate(ifRange.getContents(), lengthOf(ifRange), seconds) && seconds == modified;
}

} // namespace

FileAnswer chooseFileAnswer(const RequestHead& request, const FileTime& written, uint64_t size,
                            int64_t now, ByteRange& range) {
    int64_t modified = unixSecondsOf(written);
    if (isNotModifiedSince(request.getIfModifiedSince(), modified, now)) {
        return FileAnswer::notModified;
    }
    const String& field = request.getRange();
    if (lengthOf(field) == 0 || !rangeStillHolds(request.getIfRange(), modified)) {
        return FileAnswer::whole;
    }
    switch (fitRange(parseRange(field.getContents(), lengthOf(field)), size, range)) {
    case RangeFit::part:
        return FileAnswer::part;
    case RangeFit::unsatisfiable:
        return FileAnswer::unsatisfiable;
    case RangeFit::whole:
        break;
    }
    return FileAnswer::whole;
}

} // namespace ZARN
