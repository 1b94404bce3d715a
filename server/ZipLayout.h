#pragma once
#include "system/FileTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN {

// One entry of a stored (uncompressed) zip archive as the layout places it.
struct ZipEntry {
    std::string name;    // the path in the archive, '/' between names; a folder's ends in '/'
    uint64_t size = 0;   // 0 for folders
    FileTime written{};  // the last write, kept to tell a changed file
    uint32_t crc = 0;    // CRC-32 of the data, set once its bytes went by
    uint64_t offset = 0; // of its local header, set by the layout
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

// The bytes of a stored zip archive of entries whose sizes are known before any data is read:
// every length and offset follows from the names and sizes alone, the CRCs only fill fields of
// fixed size (a file's data descriptor after its data, and the central directory). A file of
// 0xFFFFFFFF bytes or more carries its sizes in a ZIP64 extra field (local header, data
// descriptor and central directory); an offset of 0xFFFFFFFF or more, in its central entry's;
// 0xFFFF entries or more, or a central directory that starts or is 0xFFFFFFFF bytes or more on,
// add the ZIP64 end record and its locator. Names are flagged UTF-8 (bit 11); files have a data
// descriptor (bit 3) and also their real sizes in the local header; folders neither. Times are
// DOS times of the UTC time. Memory: the entries and nothing per byte.
class ZipLayout {
public:
    static constexpr uint64_t maxField32 = 0xFFFFFFFF;
    static constexpr uint64_t maxEntries16 = 0xFFFF;

    // Places the entries in their order (offsets set).
    explicit ZipLayout(std::vector<ZipEntry> list);

    enum class Kind { localHeader, data, descriptor, central, end };
    // A stretch of the archive: part of one entry (its index), or the end records.
    struct Piece {
        Kind kind = Kind::end;
        std::size_t entry = 0;
        uint64_t start = 0;
        uint64_t length = 0;
        uint64_t stop() const { return start + length; }
    };
    // The first piece of the archive, the one after piece (the end records are the last), and
    // the piece that holds byte offset (the end records for an offset at or beyond the end).
    // Pieces of no bytes (a folder's data) are skipped.
    Piece first() const;
    Piece next(const Piece& piece) const;
    Piece pieceAt(uint64_t offset) const;
    // Appends the bytes of a piece that is not data, with the CRCs the entries hold now.
    void write(const Piece& piece, std::string& out) const;

    uint64_t length() const { return total; }
    uint64_t centralOffset() const { return central; }
    bool hasZip64End() const { return zip64End; }
    static bool needsZip64(const ZipEntry& entry) { return entry.size >= maxField32; }

    std::vector<ZipEntry>& entries() { return list; }
    const std::vector<ZipEntry>& entries() const { return list; }

    // A validator of the layout: changes when a name, a size or a time changes.
    std::string entityTag() const;

private:
    uint64_t localLength(const ZipEntry& entry) const;
    uint64_t descriptorLength(const ZipEntry& entry) const;
    uint64_t centralLength(const ZipEntry& entry) const;
    Piece entryPiece(std::size_t index, Kind kind) const;
    void writeLocal(const ZipEntry& entry, std::string& out) const;
    void writeDescriptor(const ZipEntry& entry, std::string& out) const;
    void writeCentral(const ZipEntry& entry, std::string& out) const;
    void writeEnd(std::string& out) const;

    std::vector<ZipEntry> list;
    uint64_t central = 0;
    uint64_t centralSize = 0;
    uint64_t total = 0;
    bool zip64End = false;
};

// The DOS date (high 16 bits) and time (low 16) of a time in UTC, in whole seconds rounded
// down to even ones; times before 1980 are 1980-01-01 00:00:00, times after 2107 the last of it.
uint32_t dosTimeOf(const FileTime& time);

} // namespace ZARN
