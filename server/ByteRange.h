#pragma once
#include <cstddef>
#include <cstdint>

namespace ZARN {

// The one byte range that a Range field asks for, as written: "bytes=a-b" (fromTo),
// "bytes=a-" (from) or "bytes=-n" (suffix, n in last).
struct RangeAsked {
    enum class Kind { whole, fromTo, from, suffix };
    Kind kind = Kind::whole;
    uint64_t first = 0;
    uint64_t last = 0;
};

// Reads a Range field's value of length bytes (text may be null when length is 0), never
// beyond it. The unit "bytes" in any case, "=", then one range without blanks; a number too
// large for 64 bits stands for the largest one, which no file reaches. whole for anything else:
// no value, another unit, a missing "=", blanks, signs, a last byte before the first, garbage
// behind the range, and several ranges (a comma), which are answered with the whole file.
RangeAsked parseRange(const char* text, std::size_t length);

// The bytes first to last, both included.
struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t length() const { return last - first + 1; }
};

enum class RangeFit { whole, part, unsatisfiable };

// Where asked falls in a file of size bytes: part with range set when some of its bytes are in
// the file (a last byte beyond the end is cut to the end, a suffix longer than the file is the
// whole file); unsatisfiable when none are (a first byte at or beyond the end, a suffix of 0
// bytes, any range of an empty file); whole when the whole file was asked for. range is untouched
// unless part.
RangeFit fitRange(const RangeAsked& asked, uint64_t size, ByteRange& range);

} // namespace ZARN
