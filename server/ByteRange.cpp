#include "server/ByteRange.h"

#include <cstdint>

namespace ZARN {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at *at (at least one digit), moving at past it; saturates at the largest
// 64-bit value. False when no digit is there.
bool readNumber(const char*& at, const char* end, uint64_t& value) {
    if (at == end || !isDigit(*at)) {
        return false;
    }
    uint64_t v = 0;
    for (; at != end && isDigit(*at); ++at) {
        auto digit = static_cast<uint64_t>(*at - '0');
        v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
    }
    value = v;
    return true;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text at *at is the unit "bytes" in any case and "=", moving at past them.
bool readUnit(const char*& at, const char* end) {
    for (const char* u = "bytes"; *u != '\0'; ++u, ++at) {
        if (at == end || lower(*at) != *u) {
            return false;
        }
    }
    if (at == end || *at != '=') {
        return false;
    }
    ++at;
    return true;
}

} // namespace

RangeSpec parseRange(const char* text, std::size_t length) {
    const RangeSpec whole;
    if (text == nullptr) {
        return whole;
    }
    const char* at = text;
    const char* end = text + length;
    if (!readUnit(at, end)) {
        return whole;
    }
    RangeSpec spec;
    if (at != end && *at == '-') {
        ++at;
        spec.kind = RangeSpec::Kind::suffix;
        if (!readNumber(at, end, spec.last)) {
            return whole;
        }
    } else {
        if (!readNumber(at, end, spec.first) || at == end || *at != '-') {
            return whole;
        }
        ++at;
        spec.kind = RangeSpec::Kind::from;
        if (at != end) {
            spec.kind = RangeSpec::Kind::fromTo;
            if (!readNumber(at, end, spec.last) || spec.last < spec.first) {
                return whole;
            }
        }
    }
    return at == end ? spec : whole;
}

RangeFit fitRange(const RangeSpec& spec, uint64_t size, ByteRange& range) {
    switch (spec.kind) {
    case RangeSpec::Kind::whole:
        return RangeFit::whole;
    case RangeSpec::Kind::suffix:
        if (spec.last == 0 || size == 0) {
            return RangeFit::unsatisfiable;
        }
        range.first = spec.last < size ? size - spec.last : 0;
        range.last = size - 1;
        return RangeFit::part;
    case RangeSpec::Kind::from:
    case RangeSpec::Kind::fromTo:
        if (spec.first >= size) {
            return RangeFit::unsatisfiable;
        }
        range.first = spec.first;
        range.last = spec.kind == RangeSpec::Kind::from || spec.last >= size ? size - 1 : spec.last;
        return RangeFit::part;
    }
    return RangeFit::whole;
}

} // namespace ZARN
