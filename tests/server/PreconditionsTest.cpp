// Which answer the conditional fields ask for, at a server time the test chooses.
#include "server/Preconditions.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

constexpr int64_t written = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
constexpr int64_t aDay = 86400;

// FileTime counts ticks of 100 ns from 1601 and the argument counts seconds from 1970, 11644473600
// s later. For written this gives 12428585377 s, or 124285853770000000 ticks, split into the low
// and the high 32 bits.
FileTime fileTimeOf(int64_t unixSeconds) {
    const uint64_t ticks = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000u;
    return FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// Turns an answer into a word, so that a failed comparison prints names. A value outside the four
// falls through to "?", which equals none of them.
const char* nameOf(FileAnswer answer) {
    switch (answer) {
    case FileAnswer::whole:
        return "whole";
    case FileAnswer::part:
        return "part";
    case FileAnswer::notModified:
        return "notModified";
    case FileAnswer::unsatisfiable:
        return "unsatisfiable";
    }
    return "?";
}

} // namespace

// The limit is the server's time itself: with now one day after written, a since equal to now
// still gives notModified, and one second later it is ignored. Ignoring it leaves the range in
// force, so that row gives part or unsatisfiable.
TEST(Preconditions, ADateAfterTheServersTimeIsNoValidator) {
    struct Case {
        const char* since;
        const char* range;
        int64_t now;
        FileAnswer answer;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", "", written + aDay, FileAnswer::notModified},
        {"Mon, 07 Nov 1994 08:49:37 GMT", "", written + aDay, FileAnswer::notModified},
        {"Mon, 07 Nov 1994 08:49:38 GMT", "", written + aDay, FileAnswer::whole},
        {"Mon, 07 Nov 1994 08:49:38 GMT", "bytes=2-5", written + aDay, FileAnswer::part},
        {"Thu, 01 Jan 2099 00:00:00 GMT", "", written + aDay, FileAnswer::whole},
        {"Fri, 31 Dec 9999 23:59:59 GMT", "", written + aDay, FileAnswer::whole},
        {"Fri, 31 Dec 9999 23:59:59 GMT", "bytes=20-", written + aDay, FileAnswer::unsatisfiable},
        {"Sun, 06 Nov 1994 08:49:36 GMT", "", written + aDay, FileAnswer::whole},
        // A file written after the server's time: its own date is in the future too.
        {"Sun, 06 Nov 1994 08:49:37 GMT", "", written - 10, FileAnswer::whole},
        {"Sun, 06 Nov 1994 08:49:37 GMT", "", written, FileAnswer::notModified},
    };
    for (const Case& c : cases) {
        // A fresh head for each row, so that no field of an earlier row stays in it.
        RequestHead request;
        const std::string lines[] = {"GET /digits.txt HTTP/1.0\r\n",
                                     std::string("If-Modified-Since: ") + c.since + "\r\n",
                                     std::string("Range: ") + c.range + "\r\n"};
        // The head is fed line by line, each with its CR LF. An empty range still sends a Range
        // field, which must count as none.
        for (const std::string& line : lines) {
            request.take(line.c_str(), line.size());
        }
        // Filled in by the call if at all; only the answer is checked here.
        ByteRange range{0, 0};
        EXPECT_STREQ(nameOf(chooseFileAnswer(request, fileTimeOf(written), 10, c.now, range)),
                     nameOf(c.answer))
            << c.since << " at " << c.now << ", range " << c.range;
    }
}
