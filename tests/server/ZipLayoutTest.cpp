// The zip layout from sizes alone: lengths and offsets, where ZIP64 begins (a file, an offset
// or the central directory at 4 GiB, 65535 entries), the fields of the records at those
// thresholds, DOS times, the pieces an offset falls in, and the download's file name.
#include "server/ZipLayout.h"
#include "server/FolderArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ZARN;

namespace {

constexpr uint64_t fourGiB = 0xFFFFFFFF; // the first size and offset that needs ZIP64

uint64_t le(const std::string& bytes, std::size_t at, int width) {
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

std::vector<ZipEntry> entriesOf(const std::vector<std::pair<std::string, uint64_t>>& list) {
    std::vector<ZipEntry> entries;
    for (const auto& [name, size] : list) {
        ZipEntry entry;
        entry.name = name;
        entry.size = size;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<ZipEntry> emptyFolders(std::size_t count) {
    std::vector<ZipEntry> entries(count);
    for (ZipEntry& entry : entries) {
        entry.name = "x/";
    }
    return entries;
}

struct LayoutCase {
    const char* name;
    std::vector<ZipEntry> entries;
    uint64_t centralOffset;
    uint64_t length;
    bool zip64End;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class Layouts : public testing::TestWithParam<LayoutCase> {};

} // namespace

// A file: local header 30 + name (+ 20 with ZIP64), data, descriptor 16 (24); a folder: its
// local header alone. Central entries 46 + name (+ 4 + 8 per wide field); the end record 22, and
// 56 + 20 more with the ZIP64 end record and locator.
TEST_P(Layouts, LengthsAndOffsets) {
    const LayoutCase& c = GetParam();
    ZipLayout layout(c.entries);
    EXPECT_EQ(layout.centralOffset(), c.centralOffset);
    EXPECT_EQ(layout.length(), c.length);
    EXPECT_EQ(layout.hasZip64End(), c.zip64End);
}

INSTANTIATE_TEST_SUITE_P(
    ZipLayout, Layouts,
    testing::Values(LayoutCase{"Empty", {}, 0, 22, false},
                    LayoutCase{"OneFile", entriesOf({{"a", 5}}), 52, 121, false},
                    LayoutCase{"AFolderAndAnEmptyFile", entriesOf({{"d/", 0}, {"d/f", 0}}), 81, 200,
                               false},
                    LayoutCase{"AFileJustBelowFourGiB", entriesOf({{"b", fourGiB - 1}}), 4294967341,
                               4294967341 + 47 + 76 + 22, true},
                    LayoutCase{"AFileOfFourGiB", entriesOf({{"b", fourGiB}}), 51 + fourGiB + 24,
                               51 + fourGiB + 24 + 67 + 76 + 22, true},
                    LayoutCase{"AnOffsetPastFourGiB", entriesOf({{"a", fourGiB - 15}, {"c", 1}}),
                               4294967375, 4294967375 + 47 + 59 + 76 + 22, true},
                    LayoutCase{"EntriesBelowTheLimit", emptyFolders(65534), 65534 * 32,
                               65534 * (32 + 48) + 22, false},
                    LayoutCase{"EntriesAtTheLimit", emptyFolders(65535), 65535 * 32,
                               65535 * (32 + 48) + 76 + 22, true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The records' size and offset fields at the thresholds: the real value below, 0xFFFFFFFF and
// the value in the ZIP64 extra field (tag 1) from it on.
TEST(ZipLayout, WideFieldsGoIntoTheZip64ExtraField) {
    ZipLayout layout(entriesOf({{"big", fourGiB}, {"small", fourGiB - 1}, {"after", 3}}));
    const auto& entries = layout.entries();
    std::string local;
    layout.write(layout.pieceAt(0), local);
    ASSERT_EQ(local.size(), 30U + 3 + 20);
    EXPECT_EQ(le(local, 4, 2), 45U);     // version needed
    EXPECT_EQ(le(local, 6, 2), 0x0808U); // UTF-8 names, sizes after the data
    EXPECT_EQ(le(local, 18, 4), fourGiB);
    EXPECT_EQ(le(local, 22, 4), fourGiB);
    EXPECT_EQ(le(local, 30 + 3, 2), 1U);
    EXPECT_EQ(le(local, 35, 2), 16U);
    EXPECT_EQ(le(local, 37, 8), fourGiB);
    EXPECT_EQ(le(local, 45, 8), fourGiB);

    std::string descriptor;
    ZipLayout::Piece data = layout.next(layout.pieceAt(0));
    ASSERT_EQ(data.kind, ZipLayout::Kind::data);
    layout.write(layout.next(data), descriptor);
    ASSERT_EQ(descriptor.size(), 24U);
    EXPECT_EQ(le(descriptor, 8, 8), fourGiB);

    std::string small;
    layout.write(layout.pieceAt(entries[1].offset), small);
    EXPECT_EQ(small.size(), 30U + 5); // no extra field below 4 GiB
    EXPECT_EQ(le(small, 22, 4), fourGiB - 1);

    std::vector<std::string> central(3);
    ZipLayout::Piece piece = layout.pieceAt(layout.centralOffset());
    for (std::string& record : central) {
        ASSERT_EQ(piece.kind, ZipLayout::Kind::central);
        layout.write(piece, record);
        piece = layout.next(piece);
    }
    // Sizes of the 4 GiB file; the small one's offset; both for the last one's offset.
    EXPECT_EQ(le(central[0], 30, 2), 20U);
    EXPECT_EQ(le(central[0], 46 + 3 + 4, 8), fourGiB);
    EXPECT_EQ(le(central[0], 42, 4), 0U);
    EXPECT_EQ(le(central[1], 24, 4), fourGiB - 1);
    EXPECT_EQ(le(central[1], 30, 2), 12U);
    EXPECT_EQ(le(central[1], 42, 4), fourGiB);
    EXPECT_EQ(le(central[1], 46 + 5 + 4, 8), entries[1].offset);
    EXPECT_EQ(le(central[2], 42, 4), fourGiB);
    EXPECT_EQ(le(central[2], 46 + 5 + 4, 8), entries[2].offset);
    EXPECT_EQ(le(central[2], 38, 4), 0100644U << 16);
}

// The end records: the count of 65535 entries and more, and a central directory past 4 GiB,
// are told by the ZIP64 end record, which the locator points at.
TEST(ZipLayout, EndRecordsAtTheThresholds) {
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        uint64_t shortCount;
        uint64_t shortOffset;
    };
    const std::vector<Case> cases = {
        {"BelowTheCountLimit", emptyFolders(65534), 65534, 65534 * 32},
        {"AtTheCountLimit", emptyFolders(65535), 0xFFFF, 65535 * 32},
        {"CentralPastFourGiB", entriesOf({{"b", fourGiB}}), 1, fourGiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipLayout layout(c.entries);
        std::string end;
        layout.write(layout.pieceAt(layout.length() - 1), end);
        ASSERT_EQ(end.size(), layout.hasZip64End() ? 98U : 22U);
        const std::size_t record = end.size() - 22;
        EXPECT_EQ(le(end, record, 4), 0x06054b50U);
        EXPECT_EQ(le(end, record + 8, 2), c.shortCount);
        EXPECT_EQ(le(end, record + 10, 2), c.shortCount);
        EXPECT_EQ(le(end, record + 16, 4), c.shortOffset);
        if (layout.hasZip64End()) {
            EXPECT_EQ(le(end, 0, 4), 0x06064b50U);
            EXPECT_EQ(le(end, 4, 8), 44U);
            EXPECT_EQ(le(end, 32, 8), c.entries.size());
            EXPECT_EQ(le(end, 48, 8), layout.centralOffset());
            EXPECT_EQ(le(end, 56, 4), 0x07064b50U);
            EXPECT_EQ(le(end, 64, 8), layout.length() - 98);
        }
    }
}

// Every offset falls in the piece that covers it, and the pieces follow each other without a
// gap up to the end; a folder's empty data is no piece.
TEST(ZipLayout, PiecesCoverTheArchive) {
    ZipLayout layout(entriesOf({{"d/", 0}, {"d/a", 3}, {"e", 0}, {"f", 7}}));
    std::vector<ZipLayout::Kind> kinds;
    uint64_t at = 0;
    for (ZipLayout::Piece piece = layout.first();; piece = layout.next(piece)) {
        EXPECT_EQ(piece.start, at);
        EXPECT_GT(piece.length, 0U);
        for (uint64_t offset = piece.start; offset < piece.stop(); ++offset) {
            ZipLayout::Piece found = layout.pieceAt(offset);
            EXPECT_EQ(found.start, piece.start) << offset;
            EXPECT_EQ(found.kind, piece.kind) << offset;
        }
        kinds.push_back(piece.kind);
        at = piece.stop();
        if (piece.kind == ZipLayout::Kind::end) {
            break;
        }
    }
    EXPECT_EQ(at, layout.length());
    using K = ZipLayout::Kind;
    EXPECT_EQ(kinds,
              (std::vector<K>{K::localHeader, K::localHeader, K::data, K::descriptor,
                              K::localHeader, K::descriptor, K::localHeader, K::data, K::descriptor,
                              K::central, K::central, K::central, K::central, K::end}));
}

// Another name, size or time is another tag; the same entries give the same one.
TEST(ZipLayout, TheEntityTagFollowsNamesSizesAndTimes) {
    auto tagOf = [](std::vector<ZipEntry> entries) { return ZipLayout(entries).entityTag(); };
    const std::vector<ZipEntry> base = entriesOf({{"a", 1}, {"b/", 0}});
    std::vector<ZipEntry> renamed = base, resized = base, touched = base;
    renamed[0].name = "c";
    resized[0].size = 2;
    touched[0].written.lowDateTime = 1;
    EXPECT_EQ(tagOf(base), tagOf(base));
    for (const auto& other : {renamed, resized, touched}) {
        EXPECT_NE(tagOf(other), tagOf(base));
    }
    EXPECT_EQ(tagOf(base).front(), '"');
    EXPECT_EQ(tagOf(base).back(), '"');
}

TEST(ZipLayout, DosTimes) {
    struct Case {
        int64_t unixSeconds;
        uint32_t dos;
    };
    // 1994-11-06 08:49:37 (seconds rounded down to even), 1980-01-01 00:00:00, before 1980,
    // and the last time DOS can tell (2107-12-31 23:59:58) for one after it.
    const Case cases[] = {{784111777, 0x1D664632},
                          {315532800, 0x00210000},
                          {0, 0x00210000},
                          {4354819199, 0xFF9FBF7D},
                          {4354819200 + 86400 * 400LL, 0xFF9FBF7D}};
    for (const Case& c : cases) {
        uint64_t ticks = static_cast<uint64_t>(c.unixSeconds + 11644473600LL) * 10000000;
        FileTime time{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
        EXPECT_EQ(dosTimeOf(time), c.dos) << c.unixSeconds;
    }
}

TEST(FolderArchive, AttachmentFieldKeepsTheHeadWhole) {
    struct Case {
        std::string folder;
        std::string field;
    };
    const Case cases[] = {
        {"", "attachment; filename=\"root.zip\""},
        {"photos", "attachment; filename=\"photos.zip\""},
        {"my files #2", "attachment; filename=\"my files #2.zip\""},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "attachment; filename=\"______.zip\"; "
                                     "filename*=UTF-8''%E6%97%A5%E6%9C%AC.zip"},
        {"100%", "attachment; filename=\"100_.zip\"; filename*=UTF-8''100%25.zip"},
        {"a\"b\\c;d", "attachment; filename=\"a_b_c_d.zip\"; filename*=UTF-8''a%22b%5Cc%3Bd.zip"},
        {"x\r\nSet-Cookie: y", "attachment; filename=\"x__Set-Cookie: y.zip\"; "
                               "filename*=UTF-8''x%0D%0ASet-Cookie%3A%20y.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attachmentField(c.folder), c.field);
    }
}
