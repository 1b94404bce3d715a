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

RangeAsked parseRange(const char* text, std::size_t length) {
    const RangeAsked whole;
    if (text == nullptr) {
        return whole;
    }
    const char* at = text;
    const char* end = text + length;
    if (!readUnit(at, end)) {
        return whole;
    }
    RangeAsked asked;
    if (at != end && *at == '-') {
        ++at;
        asked.kind = RangeAsked::Kind::suffix;
        if (!readNumber(at, end, asked.last)) {
            return whole;
        }
    } else {
        if (!readNumber(at, end, asked.first) || at == end || *at != '-') {
            return whole;
        }
        ++at;
        asked.kind = RangeAsked::Kind::from;
        if (at != end) {
            asked.kind = RangeAsked::Kind::fromTo;
            if (!readNumber(at, end, asked.last) || asked.last < asked.first) {
                return whole;
            }
        }
    }
    return at == end ? asked : whole;
}

RangeFit fitRange(const RangeAsked& asked, uint64_t size, ByteRange& range) {
    switch (asked.kind) {
    case RangeAsked::Kind::whole:
        return RangeFit::whole;
    case RangeAsked::Kind::suffix:
        if (asked.last == 0 || size == 0) {
            return RangeFit::unsatisfiable;
        }
        range.first = asked.last < size ? size - asked.last : 0;
        range.last = size - 1;
        return RangeFit::part;
    case RangeAsked::Kind::from:
    case RangeAsked::Kind::fromTo:
        if (asked.first >= size) {
            return RangeFit::unsatisfiable;
        }
        range.first = asked.first;
        range.last =
            asked.kind == RangeAsked::Kind::from || asked.last >= size ? size - 1 : asked.last;
        return RangeFit::part;
    }
    return RangeFit::whole;
}

} // namespace ZARN
