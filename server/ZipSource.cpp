/*
 * Serves a byte range of an archive by walking the layout's pieces in order, copying file data
 * from disk and generating the records between. The first read finds the piece that holds the
 * start offset and catches up on the checksums the range needs, so seek must come before it.
 * Finishing a file stores its CRC in the shared layout entry, from which later records are
 * written. A failure sets a flag that makes later reads return false.
 */
#include "server/ZipSource.h"

#include "core/Trace.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <utility>

namespace ZARN {

namespace {

bool sameTime(const FileTime& a, const FileTime& b) {
    return a.lowDateTime == b.lowDateTime && a.highDateTime == b.highDateTime;
}

} // namespace

ZipSource::ZipSource(ZipLayout& layout, Opener opener, uint64_t end)
    : layout(layout), opener(std::move(opener)), end(end) {}

bool ZipSource::seek(uint64_t offset) {
    at = offset;
    return true;
}

bool ZipSource::fail(const char* why) {
    trace("Archive: %s\r\n", why);
    failed = true;
    file.close();
    return false;
}

// The files before the first byte whose CRCs the range sends are read whole, and the one the
// range starts in up to that byte.
bool ZipSource::prepare() {
    using Kind = ZipLayout::Kind;
    prepared = true;
    piece = layout.pieceAt(at);
    const bool reachesCentral = end > layout.centralOffset();
    const auto& entries = layout.entries();
    const bool inEntries = piece.kind != Kind::central && piece.kind != Kind::end;
    // A start in a local header leaves that entry's data to read; a start in its data or
    // descriptor counts the entry itself too. From byte 100 of entry 2's data, before is 3: entry
    // 2 is read for 100 bytes, entries 0 and 1 only if the range reaches the central directory.
    const std::size_t before =
        !inEntries ? entries.size() : piece.entry + (piece.kind == Kind::localHeader ? 0 : 1);
    for (std::size_t i = 0; i < before; ++i) {
        const bool startsInIt = inEntries && piece.entry == i;
        if (entries[i].isFolder() || (!reachesCentral && !startsInIt)) {
            continue;
        }
        const bool midData = startsInIt && piece.kind == Kind::data;
        if (!openData(i) || !readData(nullptr, midData ? at - piece.start : entries[i].size)) {
            return false;
        }
        // After a start inside the data the file stays open, with crc and fileAt at that byte, for
        // read to carry on.
        if (!midData && !finishData(i)) {
            return false;
        }
    }
    return true;
}

bool ZipSource::openData(std::size_t index) {
    const ZipEntry& entry = layout.entries()[index];
    file.close();
    if (!opener(entry, file)) {
        return fail("a file cannot be opened");
    }
    uint64_t size = 0;
    FileTime written;
    file.getFacts(size, written);
    if (size != entry.size || !sameTime(written, entry.written)) {
        return fail("a file changed after the layout was fixed");
    }
    fileAt = 0;
    crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    return true;
}

bool ZipSource::readData(char* buffer, uint64_t count) {
    constexpr uint32_t step = 65536;
    std::unique_ptr<char[]> scratch;
    if (buffer == nullptr && count > 0) {
        scratch.reset(new char[step]);
    }
    for (uint64_t done = 0; done < count;) {
        char* into = buffer != nullptr ? buffer + done : scratch.get();
        const uint64_t left = count - done;
        // Unsent data goes by in steps: 150000 bytes take reads of up to 65536, 65536 and 18928.
        // With a buffer, count is bounded by read's 32-bit count, so the cast loses nothing.
        const uint32_t want = buffer != nullptr || left < step ? static_cast<uint32_t>(left) : step;
        uint32_t got = 0;
        if (!file.read(into, want, &got) || got == 0) {
            return fail("a file ended before its size");
        }
        crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(into), got));
        done += got;
        fileAt += got;
    }
    return true;
}

// The file's data is all there: what the file holds beyond it means it grew.
bool ZipSource::finishData(std::size_t index) {
    char extra = 0;
    uint32_t got = 0;
    // getFacts may report the size found at the open, so growth since then shows in this one-byte
    // probe.
    if (file.read(&extra, 1, &got) && got > 0) {
        return fail("a file grew after the layout was fixed");
    }
    file.close();
    layout.entries()[index].crc = crc;
    return true;
}

bool ZipSource::read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    *bytesRead = 0;
    if (failed || (!prepared && !prepare())) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    uint32_t filled = 0;
    while (filled < count && at < end) {
        while (piece.kind != ZipLayout::Kind::end && piece.stop() <= at) {
            piece = layout.next(piece);
            // An empty made is what tells the code below to generate the piece, so it must be
            // emptied with each move.
            made.clear();
        }
        const uint64_t inPiece = at - piece.start;
        uint64_t take = piece.length - inPiece;
        if (take > count - filled) {
            take = count - filled;
        }
        if (take > end - at) {
            take = end - at;
        }
        if (piece.kind == ZipLayout::Kind::data) {
            if (inPiece == 0 && !openData(piece.entry)) {
                break;
            }
            if (!readData(out + filled, take)) {
                break;
            }
            // Finishing here stores the CRC before the descriptor is generated. On failure the
            // bytes just read stay uncounted, while those filled before them are still delivered.
            if (fileAt == piece.length && !finishData(piece.entry)) {
                break;
            }
        } else {
            if (made.empty()) {
                layout.write(piece, made);
            }
            std::memcpy(out + filled, made.data() + inPiece, static_cast<std::size_t>(take));
        }
        filled += static_cast<uint32_t>(take);
        at += take;
    }
    *bytesRead = filled;
    return filled > 0;
}

} // namespace ZARN
