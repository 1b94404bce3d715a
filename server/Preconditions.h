#pragma once
#include "server/ByteRange.h"
#include "server/RequestHead.h"
#include "system/FileTime.h"

#include <cstdint>

namespace ZARN {

enum class FileAnswer { whole, part, notModified, unsatisfiable };

// Which answer a request's If-Modified-Since, Range and If-Range fields ask for, of a file of
// size bytes last written at written, at the server's time now (whole seconds since 1970 UTC,
// unixSecondsNow). notModified when If-Modified-Since is a date at or after the file's time and
// not after now, compared in whole seconds, whatever Range asks. Otherwise what Range asks
// (fitRange), unless If-Range is there and is not the file's own date to the second: another
// date, an entity tag (we give none) or a text that cannot be read all ask for the whole file.
// A field that cannot be read counts as absent. range is set only for part.
FileAnswer chooseFileAnswer(const RequestHead& request, const FileTime& written, uint64_t size,
                            int64_t now, ByteRange& range);

} // namespace ZARN
