/*
 * Lays out a zip archive of stored files, so that its total length and the place of each record
 * are known from names and sizes alone, and writes the records around the files' data. The
 * constructor fixes the offsets, which the other methods then rely on. A caller walks the archive
 * with first() and next(), or enters it at any byte with pieceAt(), and has write() form each
 * piece but the data, whose bytes it supplies itself. The length methods and the write methods
 * must agree to the byte, or every later offset is wrong.
 */
#include "server/ZipLayout.h"

#include <zlib.h>

#include <cstdio>

namespace ZARN {

namespace {

constexpr uint16_t utf8Names = 0x0800;
constexpr uint16_t sizesAfterData = 0x0008;
constexpr uint16_t zip64Version = 45;
constexpr uint16_t plainVersion = 20;
// Made by a Unix host, so that unzip takes the names as the UTF-8 flag says (it converts the
// names of an MS-DOS host from its code page) and modes from the attributes: rw-r--r-- for
// files, rwxr-xr-x and the MS-DOS folder bit for folders.
constexpr uint16_t madeBy = 3 << 8 | zip64Version;
constexpr uint32_t fileAttributes = 0100644U << 16;
constexpr uint32_t folderAttributes = 040755U << 16 | 0x10;
// Lengths of the records without names and extra fields. They are the sums of what the write
// methods put, so a field added there must be counted here.
constexpr uint64_t localFixed = 30;
constexpr uint64_t centralFixed = 46;
constexpr uint64_t zip64EndLength = 56;
constexpr uint64_t locatorLength = 20;
constexpr uint64_t endLength = 22;

// Low byte first, as zip wants it whatever the host's order: 0x0403 goes out as 03 04. Higher bits
// are dropped, so callers cap the value first where it may not fit.
void put16(std::string& out, uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

void put64(std::string& out, uint64_t value) {
    put32(out, value & 0xFFFFFFFF);
    put32(out, value >> 32);
}

// The largest 32-bit value stands for "see the zip64 field", so a value equal to it counts as too
// large as well.
uint64_t capped32(uint64_t value) {
    return value >= ZipLayout::maxField32 ? ZipLayout::maxField32 : value;
}

} // namespace

uint32_t dosTimeOf(const FileTime& time) {
    SystemTime at;
    if (!fileTimeToSystemTime(time, at) || at.year < 1980) {
        // The format counts years from 1980 in seven bits, so an earlier or unreadable time
        // becomes 1 January 1980, midnight, and a later one the end of 2107.
        return (1U << 5 | 1U) << 16;
    }
    if (at.year > 2107) {
        return (127U << 9 | 12U << 5 | 31U) << 16 | (23U << 11 | 59U << 5 | 29U);
    }
    uint32_t date = static_cast<uint32_t>(at.year - 1980) << 9 | uint32_t{at.month} << 5 | at.day;
    // Seconds are kept in steps of two: 13:45:31 is stored as 13, 45 and 15, which makes 0x6DAF.
    uint32_t clock = uint32_t{at.hour} << 11 | uint32_t{at.minute} << 5 | at.second / 2U;
    return date << 16 | clock;
}

ZipLayout::ZipLayout(std::vector<ZipEntry> entries) : list(std::move(entries)) {
    uint64_t at = 0;
    for (ZipEntry& entry : list) {
        entry.offset = at;
        at += localLength(entry) + entry.size + descriptorLength(entry);
    }
    central = at;
    // Runs after the offsets are set, since a central record grows when its entry's offset needs
    // 64 bits. A lone 10-byte file "a.txt" gives central 30 + 5 + 10 + 16 = 61, centralSize 51 and
    // total 61 + 51 + 22 = 134.
    for (const ZipEntry& entry : list) {
        centralSize += centralLength(entry);
    }
    zip64End = list.size() >= maxEntries16 || central >= maxField32 || centralSize >= maxField32;
    total = central + centralSize + (zip64End ? zip64EndLength + locatorLength : 0) + endLength;
}

uint64_t ZipLayout::localLength(const ZipEntry& entry) const {
    // The 20 bytes are the extra field's id and length, 4 in all, and two 64-bit sizes.
    return localFixed + entry.name.size() + (needsZip64(entry) ? 20 : 0);
}

uint64_t ZipLayout::descriptorLength(const ZipEntry& entry) const {
    if (entry.isFolder()) {
        return 0;
    }
    // Signature and CRC take 8 bytes, then come two sizes of 8 or 4 bytes each.
    return needsZip64(entry) ? 24 : 16;
}

uint64_t ZipLayout::centralLength(const ZipEntry& entry) const {
    // Only values too large for their 32-bit place get a 64-bit field, so an entry that is merely
    // far into the archive has one field and 12 extra bytes.
    uint64_t fields = (needsZip64(entry) ? 2 : 0) + (entry.offset >= maxField32 ? 1 : 0);
    return centralFixed + entry.name.size() + (fields > 0 ? 4 + 8 * fields : 0);
}

ZipLayout::Piece ZipLayout::entryPiece(std::size_t index, Kind kind) const {
    const ZipEntry& entry = list[index];
    Piece piece{kind, index, entry.offset, localLength(entry)};
    if (kind == Kind::data) {
        piece.start += piece.length;
        piece.length = entry.size;
    } else if (kind == Kind::descriptor) {
        piece.start += piece.length + entry.size;
        piece.length = descriptorLength(entry);
    }
    return piece;
}

ZipLayout::Piece ZipLayout::first() const {
    if (list.empty()) {
        return Piece{Kind::end, 0, central, total - central};
    }
    return entryPiece(0, Kind::localHeader);
}

ZipLayout::Piece ZipLayout::next(const Piece& piece) const {
    Piece after = piece;
    switch (piece.kind) {
    case Kind::localHeader:
        after = entryPiece(piece.entry, Kind::data);
        break;
    case Kind::data:
        after = entryPiece(piece.entry, Kind::descriptor);
        break;
    case Kind::descriptor:
        if (piece.entry + 1 < list.size()) {
            return entryPiece(piece.entry + 1, Kind::localHeader);
        }
        after = Piece{Kind::central, 0, central, list.empty() ? 0 : centralLength(list[0])};
        break;
    case Kind::central:
        if (piece.entry + 1 < list.size()) {
            // Central records keep no offsets of their own: each starts where the one before it
            // stops.
            after = Piece{Kind::central, piece.entry + 1, piece.stop(),
                          centralLength(list[piece.entry + 1])};
        } else {
            after = Piece{Kind::end, 0, piece.stop(), total - piece.stop()};
        }
        break;
    case Kind::end:
        return piece;
    }
    // Passes over pieces without bytes, such as an empty file's data or a folder's descriptor.
    // Headers, central records and the end are never empty, so this recursion soon stops.
    return after.length == 0 ? next(after) : after;
}

ZipLayout::Piece ZipLayout::pieceAt(uint64_t offset) const {
    Piece piece = first();
    if (offset >= central) {
        // With no entries central is 0, so each offset comes this way, and the search below has at
        // least one entry.
        if (list.empty()) {
            return piece;
        }
        piece = Piece{Kind::central, 0, central, centralLength(list[0])};
    } else {
        // The last entry that starts at or before offset.
        std::size_t low = 0, high = list.size();
        // Entry low starts at or before offset, and entry high, if there is one, after it. With
        // starts 0, 61 and 120 and offset 70, low moves to 1, then high to 2, and entry 1 is the
        // answer.
        while (high - low > 1) {
            std::size_t middle = low + (high - low) / 2;
            (list[middle].offset <= offset ? low : high) = middle;
        }
        piece = entryPiece(low, Kind::localHeader);
    }
    // stop() is the first byte after a piece, so an offset equal to it belongs to the next one. An
    // offset past the archive yields the end piece.
    while (piece.kind != Kind::end && piece.stop() <= offset) {
        piece = next(piece);
    }
    return piece;
}

void ZipLayout::write(const Piece& piece, std::string& out) const {
    switch (piece.kind) {
    case Kind::localHeader:
        writeLocal(list[piece.entry], out);
        break;
    case Kind::descriptor:
        writeDescriptor(list[piece.entry], out);
        break;
    case Kind::central:
        writeCentral(list[piece.entry], out);
        break;
    case Kind::end:
        writeEnd(out);
        break;
    // Nothing is appended for data: the caller sends the file's own bytes.
    case Kind::data:
        break;
    }
}

void ZipLayout::writeLocal(const ZipEntry& entry, std::string& out) const {
    const bool wide = needsZip64(entry);
    put32(out, 0x04034b50);
    put16(out, wide ? zip64Version : plainVersion);
    // A folder has no descriptor, so it must not carry the flag that announces one.
    put16(out, utf8Names | (entry.isFolder() ? 0 : sizesAfterData));
    put16(out, 0); // stored
    put32(out, dosTimeOf(entry.written));
    put32(out, 0); // the CRC follows the data
    put32(out, capped32(entry.size));
    put32(out, capped32(entry.size));
    put16(out, entry.name.size());
    put16(out, wide ? 20 : 0);
    out += entry.name;
    if (wide) {
        put16(out, 0x0001);
        put16(out, 16);
        put64(out, entry.size);
        put64(out, entry.size);
    }
}

void ZipLayout::writeDescriptor(const ZipEntry& entry, std::string& out) const {
    put32(out, 0x08074b50);
    // The CRC is taken as it stands now, so it must be set before this piece or the central record
    // is written.
    put32(out, entry.crc);
    if (needsZip64(entry)) {
        put64(out, entry.size);
        put64(out, entry.size);
    } else {
        put32(out, entry.size);
        put32(out, entry.size);
    }
}

void ZipLayout::writeCentral(const ZipEntry& entry, std::string& out) const {
    const bool wideSize = needsZip64(entry);
    const bool wideOffset = entry.offset >= maxField32;
    const uint64_t fields = (wideSize ? 2 : 0) + (wideOffset ? 1 : 0);
    put32(out, 0x02014b50);
    put16(out, madeBy);
    put16(out, fields > 0 ? zip64Version : plainVersion);
    put16(out, utf8Names | (entry.isFolder() ? 0 : sizesAfterData));
    put16(out, 0);
    put32(out, dosTimeOf(entry.written));
    put32(out, entry.crc);
    put32(out, capped32(entry.size));
    put32(out, capped32(entry.size));
    put16(out, entry.name.size());
    put16(out, fields > 0 ? 4 + 8 * fields : 0);
    put16(out, 0); // no comment
    put16(out, 0); // disk
    put16(out, 0); // internal attributes
    put32(out, entry.isFolder() ? folderAttributes : fileAttributes);
    put32(out, capped32(entry.offset));
    out += entry.name;
    if (fields > 0) {
        put16(out, 0x0001);
        put16(out, 8 * fields);
        // Readers tell these fields apart only by order and by which 32-bit places are capped, so
        // sizes come before the offset and a field that is not needed is left out.
        if (wideSize) {
            put64(out, entry.size);
            put64(out, entry.size);
        }
        if (wideOffset) {
            put64(out, entry.offset);
        }
    }
}

void ZipLayout::writeEnd(std::string& out) const {
    const uint64_t count = list.size();
    if (zip64End) {
        const uint64_t record = central + centralSize;
        put32(out, 0x06064b50);
        // The record's own length leaves out its signature and this field, 12 bytes, which gives
        // 44.
        put64(out, zip64EndLength - 12);
        put16(out, zip64Version);
        put16(out, zip64Version);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, centralSize);
        put64(out, central);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator points at the zip64 end record, which starts right after the last central
        // record.
        put64(out, record);
        put32(out, 1);
    }
    const uint64_t shortCount = count >= maxEntries16 ? maxEntries16 : count;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, shortCount);
    put16(out, shortCount);
    put32(out, capped32(centralSize));
    put32(out, capped32(central));
    put16(out, 0);
}

// Two checksums of zlib's over every name, size and time: 64 bits, and the length beside them.
std::string ZipLayout::entityTag() const {
    uLong crc = crc32(0L, Z_NULL, 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const ZipEntry& entry : list) {
        // The CRCs are left out, so the tag can be had before any file is read.
        std::string facts = entry.name;
        put64(facts, entry.size);
        put32(facts, entry.written.lowDateTime);
        put32(facts, entry.written.highDateTime);
        facts += '\0';
        const auto* bytes = reinterpret_cast<const Bytef*>(facts.data());
        crc = crc32(crc, bytes, static_cast<uInt>(facts.size()));
        adler = adler32(adler, bytes, static_cast<uInt>(facts.size()));
    }
    char tag[64];
    // The masks keep each checksum to eight digits where uLong has 64 bits. The longest tag takes
    // 40 bytes with its terminator.
    std::snprintf(tag, sizeof tag, "\"zip-%08lx%08lx-%llx\"", crc & 0xFFFFFFFFUL,
                  adler & 0xFFFFFFFFUL, static_cast<unsigned long long>(total));
    return tag;
}

} // namespace ZARN
