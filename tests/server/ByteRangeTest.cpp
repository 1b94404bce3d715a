// Reading a Range field and fitting the range it asks for into a file.
#include "server/ByteRange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ZARN;

namespace {

using Kind = RangeAsked::Kind;
constexpr uint64_t most = UINT64_MAX;

// Read from a block of exactly the text's size, so that a read past its end is a read outside
// the block, which the sanitizers report.
RangeAsked parse(const std::string& text) {
    // An empty text still gets a block of one byte, because reading a null pointer is tested
    // separately.
    std::unique_ptr<char[]> copy(new char[text.size() > 0 ? text.size() : 1]);
    // Copied by size and without a terminator, so zero bytes inside the text survive and the
    // parser has nothing but the length to stop it.
    std::memcpy(copy.get(), text.data(), text.size());
    return parseRange(copy.get(), text.size());
}

// What the two numbers mean depends on the kind. For fromTo they are the first and last offset,
// both included; for from, last is 0 and unused; for suffix, last is the number of bytes wanted
// from the file's end, so "bytes=-20" reads as 0 and 20.
struct Reading {
    std::string text;
    Kind kind;
    uint64_t first;
    uint64_t last;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reading.
// It makes a failure show the field's text instead of the raw bytes of the struct.
void PrintTo(const Reading& r, std::ostream* out) {
    *out << '"' << r.text << '"';
}

class RangeReading : public testing::TestWithParam<Reading> {};

} // namespace

TEST_P(RangeReading, TakesOneRangeOrNone) {
    const Reading& r = GetParam();
    RangeAsked asked = parse(r.text);
    EXPECT_EQ(asked.kind, r.kind);
    // With kind whole there is no range, so the numbers are left unchecked.
    if (r.kind != Kind::whole) {
        EXPECT_EQ(asked.first, r.first);
        EXPECT_EQ(asked.last, r.last);
    }
}

// Leading zeros do not make a number octal: "007-010" is 7 to 10. The large values reach the limit
// in different ways: 18446744073709551616 is one above the largest number, while
// 184467440737095516150 is ten times it. Limiting comes before the two ends are compared, so two
// equal oversized numbers still form a range. A last offset below the first, as in "5-3", makes
// the field unreadable rather than unsatisfiable. The texts with a zero byte pass their length,
// since the literal alone would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeReading,
    testing::Values(
        Reading{"bytes=0-99", Kind::fromTo, 0, 99}, Reading{"bytes=5-5", Kind::fromTo, 5, 5},
        Reading{"bytes=100-", Kind::from, 100, 0}, Reading{"bytes=-20", Kind::suffix, 0, 20},
        Reading{"bytes=-0", Kind::suffix, 0, 0}, Reading{"bytes=0-", Kind::from, 0, 0},
        Reading{"bytes=007-010", Kind::fromTo, 7, 10},
        Reading{"BYTES=1-2", Kind::fromTo, 1, 2}, // the unit in any case
        Reading{"Bytes=-3", Kind::suffix, 0, 3},
        // Numbers beyond 64 bits stand for the largest one.
        Reading{"bytes=18446744073709551615-", Kind::from, most, 0},
        Reading{"bytes=18446744073709551616-", Kind::from, most, 0},
        Reading{"bytes=0-99999999999999999999999999", Kind::fromTo, 0, most},
        Reading{"bytes=-99999999999999999999999999", Kind::suffix, 0, most},
        Reading{"bytes=184467440737095516150-", Kind::from, most, 0},
        Reading{"bytes=1" + std::string(1000, '0') + "-", Kind::from, most, 0},
        Reading{"bytes=99999999999999999999-99999999999999999999", Kind::fromTo, most, most},
        // What cannot be read, and several ranges, ask for the whole file.
        Reading{"", Kind::whole, 0, 0}, Reading{"bytes", Kind::whole, 0, 0},
        Reading{"bytes=", Kind::whole, 0, 0}, Reading{"bytes=-", Kind::whole, 0, 0},
        Reading{"bytes=--5", Kind::whole, 0, 0}, Reading{"bytes=-5-", Kind::whole, 0, 0},
        Reading{"bytes=-5-10", Kind::whole, 0, 0}, Reading{"bytes=5", Kind::whole, 0, 0},
        Reading{"bytes=5-3", Kind::whole, 0, 0}, Reading{"bytes=5--3", Kind::whole, 0, 0},
        Reading{"bytes=+5-6", Kind::whole, 0, 0}, Reading{"bytes=5-+6", Kind::whole, 0, 0},
        Reading{"bytes=0x10-0x20", Kind::whole, 0, 0}, Reading{"bytes=1.5-2", Kind::whole, 0, 0},
        Reading{"bytes=0-1,5-6", Kind::whole, 0, 0}, Reading{"bytes=0-1, 5-6", Kind::whole, 0, 0},
        Reading{"bytes=0-1,", Kind::whole, 0, 0}, Reading{"bytes=,0-1", Kind::whole, 0, 0},
        Reading{"bytes 0-1", Kind::whole, 0, 0}, Reading{"bytes0-1", Kind::whole, 0, 0},
        Reading{"bytes:0-1", Kind::whole, 0, 0}, Reading{"bytes = 0-1", Kind::whole, 0, 0},
        Reading{"bytes= 0-1", Kind::whole, 0, 0}, Reading{"bytes=0 -1", Kind::whole, 0, 0},
        Reading{"bytes=0- 1", Kind::whole, 0, 0}, Reading{"bytes=0-1 ", Kind::whole, 0, 0},
        Reading{"bytes=\t0-1", Kind::whole, 0, 0}, Reading{"items=0-1", Kind::whole, 0, 0},
        Reading{"bits=0-1", Kind::whole, 0, 0}, Reading{"byte=0-1", Kind::whole, 0, 0},
        Reading{"bytesx=0-1", Kind::whole, 0, 0}, Reading{"=0-1", Kind::whole, 0, 0},
        Reading{"0-1", Kind::whole, 0, 0}, Reading{"bytes=0-1x", Kind::whole, 0, 0},
        Reading{"bytes=0-1\r\n", Kind::whole, 0, 0},
        Reading{std::string("bytes=0-1\0", 10), Kind::whole, 0, 0},
        Reading{std::string("bytes=0\0-1", 10), Kind::whole, 0, 0},
        Reading{"bytes=" + std::string(1000, '-'), Kind::whole, 0, 0},
        Reading{"bytes=" + std::string(1000, '7'), Kind::whole, 0, 0},
        Reading{std::string(1000, 'x'), Kind::whole, 0, 0},
        Reading{"bytes=0-1" + std::string(1000, ' '), Kind::whole, 0, 0}));

// Cut anywhere by its length, a range is read from what the length holds and no further.
TEST(RangeReadingLength, ReadsNothingBeyondTheLength) {
    const std::string text = "bytes=12-345";
    for (std::size_t length = 0; length < text.size(); ++length) {
        // Length 9 leaves "bytes=12-", an open range, and length 11 leaves "bytes=12-34". At
        // length 10 the text is "bytes=12-3", whose last offset is below its first, so it asks for
        // the whole file.
        Kind expected = length == 9 ? Kind::from : length == 11 ? Kind::fromTo : Kind::whole;
        // The same length is read twice: from a block that ends there, and from the full text,
        // where the next character is present but must not count. A parser that ran on would give
        // 345 instead of 34.
        for (RangeAsked asked : {parse(text.substr(0, length)), parseRange(text.c_str(), length)}) {
            EXPECT_EQ(asked.kind, expected) << text.substr(0, length);
            if (expected != Kind::whole) {
                EXPECT_EQ(asked.first, 12u);
            }
            if (expected == Kind::fromTo) {
                EXPECT_EQ(asked.last, 34u) << "not 345";
            }
        }
    }
    // A null pointer means no field, whatever length comes with it, and must not be read.
    EXPECT_EQ(parseRange(nullptr, 0).kind, Kind::whole);
    EXPECT_EQ(parseRange(nullptr, 5).kind, Kind::whole);
}

namespace {

// The fields asked and size go into fitRange, and the rest is what should come out. The values of
// first and last count for a part alone; other rows hold 0 there, which the test does not compare.
struct Fitting {
    const char* name;
    RangeAsked asked;
    uint64_t size;
    RangeFit fit;
    uint64_t first;
    uint64_t last;
};

void PrintTo(const Fitting& f, std::ostream* out) {
    *out << f.name;
}

class RangeFitting : public testing::TestWithParam<Fitting> {};

} // namespace

TEST_P(RangeFitting, CutsTheRangeToTheFile) {
    const Fitting& f = GetParam();
    // Start values that no row expects as a result, so that a write to range shows even when the
    // fit is not a part.
    ByteRange range{77, 88};
    EXPECT_EQ(fitRange(f.asked, f.size, range), f.fit);
    if (f.fit == RangeFit::part) {
        EXPECT_EQ(range.first, f.first);
        EXPECT_EQ(range.last, f.last);
        // Both ends belong to the range, hence the 1: bytes 2 to 5 are 4 bytes.
        EXPECT_EQ(range.length(), f.last - f.first + 1);
    } else {
        EXPECT_EQ(range.first, 77u) << "untouched";
        EXPECT_EQ(range.last, 88u);
    }
}

// A suffix is turned into offsets from the size: 3 of 10 bytes is 7 to 9. One longer than the file
// starts at 0, where a bare 10 - 11 would wrap round to a huge offset. The last valid offset is
// size - 1, so starting at 10 in a file of 10 is unsatisfiable, as is a suffix of 0 bytes. An
// empty file has no byte to give, so the ranges asked of it fail, yet asking for the whole of it
// still works. The file of 5 << 30 bytes has offsets that 32 bits cannot hold: its last 10 bytes
// are 5368709110 to 5368709119.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeFitting,
    testing::Values(
        Fitting{"Inside", {Kind::fromTo, 2, 5}, 10, RangeFit::part, 2, 5},
        Fitting{"FirstByte", {Kind::fromTo, 0, 0}, 10, RangeFit::part, 0, 0},
        Fitting{"LastByte", {Kind::fromTo, 9, 9}, 10, RangeFit::part, 9, 9},
        Fitting{"LastCutToTheEnd", {Kind::fromTo, 8, 100}, 10, RangeFit::part, 8, 9},
        Fitting{"LastAtMost", {Kind::fromTo, 0, most}, 10, RangeFit::part, 0, 9},
        Fitting{"From", {Kind::from, 7, 0}, 10, RangeFit::part, 7, 9},
        Fitting{"FromStart", {Kind::from, 0, 0}, 1, RangeFit::part, 0, 0},
        Fitting{"Suffix", {Kind::suffix, 0, 3}, 10, RangeFit::part, 7, 9},
        Fitting{"SuffixOfAll", {Kind::suffix, 0, 10}, 10, RangeFit::part, 0, 9},
        Fitting{"SuffixLongerThanTheFile", {Kind::suffix, 0, 11}, 10, RangeFit::part, 0, 9},
        Fitting{"SuffixAtMost", {Kind::suffix, 0, most}, 10, RangeFit::part, 0, 9},
        Fitting{"BeyondFourGibibytes",
                {Kind::suffix, 0, 10},
                uint64_t{5} << 30,
                RangeFit::part,
                (uint64_t{5} << 30) - 10,
                (uint64_t{5} << 30) - 1},
        Fitting{"FirstAtTheEnd", {Kind::from, 10, 0}, 10, RangeFit::unsatisfiable, 0, 0},
        Fitting{"FirstBeyondTheEnd", {Kind::fromTo, 11, 20}, 10, RangeFit::unsatisfiable, 0, 0},
        Fitting{"FirstAtMost", {Kind::from, most, 0}, 10, RangeFit::unsatisfiable, 0, 0},
        Fitting{"SuffixOfNothing", {Kind::suffix, 0, 0}, 10, RangeFit::unsatisfiable, 0, 0},
        Fitting{"EmptyFileFrom", {Kind::from, 0, 0}, 0, RangeFit::unsatisfiable, 0, 0},
        Fitting{"EmptyFileFromTo", {Kind::fromTo, 0, 5}, 0, RangeFit::unsatisfiable, 0, 0},
        Fitting{"EmptyFileSuffix", {Kind::suffix, 0, 1}, 0, RangeFit::unsatisfiable, 0, 0},
        Fitting{"Whole", {Kind::whole, 0, 0}, 10, RangeFit::whole, 0, 0},
        Fitting{"WholeOfEmpty", {Kind::whole, 0, 0}, 0, RangeFit::whole, 0, 0}));
