// The Range field: whatever a client writes, the spec read from it is well formed, and fitting
// it to a file (the input's first eight bytes give the file's size) gives a range inside the
// file or none. A spec read from the field reads back the same from its own text.
#include "FuzzCheck.h"

#include "server/ByteRange.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace ZARN;

namespace {

void checkFit(const RangeSpec& spec, uint64_t size) {
    ByteRange range{7, 7};
    RangeFit fit = fitRange(spec, size, range);
    FUZZ_CHECK((fit == RangeFit::whole) == (spec.kind == RangeSpec::Kind::whole));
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
    RangeSpec spec = parseRange(text, size - sizeof fileSize);
    if (spec.kind == RangeSpec::Kind::fromTo) {
        FUZZ_CHECK(spec.first <= spec.last);
    }
    checkFit(spec, fileSize);
    checkFit(spec, fileSize % 4096);

    char again[64];
    int n = 0;
    switch (spec.kind) {
    case RangeSpec::Kind::whole:
        return 0;
    case RangeSpec::Kind::fromTo:
        n = std::snprintf(again, sizeof again, "bytes=%" PRIu64 "-%" PRIu64, spec.first, spec.last);
        break;
    case RangeSpec::Kind::from:
        n = std::snprintf(again, sizeof again, "bytes=%" PRIu64 "-", spec.first);
        break;
    case RangeSpec::Kind::suffix:
        n = std::snprintf(again, sizeof again, "bytes=-%" PRIu64, spec.last);
        break;
    }
    RangeSpec read = parseRange(again, static_cast<std::size_t>(n));
    FUZZ_CHECK(read.kind == spec.kind && read.first == spec.first && read.last == spec.last);
    return 0;
}
