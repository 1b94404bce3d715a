// The Range field: whatever a client writes, the range read from it is well formed, and fitting
// it to a file (the input's first eight bytes give the file's size) gives a range inside the
// file or none. A range read from the field reads back the same from its own text.
#include "FuzzCheck.h"

#include "server/ByteRange.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace ZARN;

namespace {

void checkFit(const RangeAsked& asked, uint64_t size) {
    ByteRange range{7, 7};
    RangeFit fit = fitRange(asked, size, range);
    FUZZ_CHECK((fit == RangeFit::whole) == (asked.kind == RangeAsked::Kind::whole));
    if (fit == RangeFit::part) {
        FUZZ_CHECK(range.first <= range.last && range.last < size);
    } else {
        FUZZ_CHECK(range.first == 7 && range.last == 7);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < sizeof(uint64_t)) {
        return 0;
    }
    uint64_t fileSize;
    std::memcpy(&fileSize, data, sizeof fileSize);
    const char* text = reinterpret_cast<const char*>(data + sizeof fileSize);
    RangeAsked asked = parseRange(text, size - sizeof fileSize);
    if (asked.kind == RangeAsked::Kind::fromTo) {
        FUZZ_CHECK(asked.first <= asked.last);
    }
    checkFit(asked, fileSize);
    checkFit(asked, fileSize % 4096);

    char again[64];
    int n = 0;
    switch (asked.kind) {
    case RangeAsked::Kind::whole:
        return 0;
    case RangeAsked::Kind::fromTo:
        n = std::snprintf(again, sizeof again, "bytes=%" PRIu64 "-%" PRIu64, asked.first,
                          asked.last);
        break;
    case RangeAsked::Kind::from:
        n = std::snprintf(again, sizeof again, "bytes=%" PRIu64 "-", asked.first);
        break;
    case RangeAsked::Kind::suffix:
        n = std::snprintf(again, sizeof again, "bytes=-%" PRIu64, asked.last);
        break;
    }
    RangeAsked read = parseRange(again, static_cast<std::size_t>(n));
    FUZZ_CHECK(read.kind == asked.kind && read.first == asked.first && read.last == asked.last);
    return 0;
}
