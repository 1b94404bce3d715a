#pragma once
#include "server/FileTransfer.h"
#include "server/ZipLayout.h"
#include "system/File.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZARN {

// The bytes of a laid-out archive from a chosen offset up to a chosen end, as a transfer reads
// them: generated records, and the files' data read from disk, their CRC-32 (zlib's) taken as
// it goes by and kept in the layout's entries for the records that follow. A range that starts
// past a file's data whose CRC it still sends (in the descriptor it starts in, or in the central
// directory when it reaches it) reads that data first, unsent. The source fails, and so ends
// the transfer short, where a file cannot be opened, is not of the size and time the layout
// holds, ends early or has grown. One transfer, on one thread; the layout is not owned.
class ZipSource : public ByteSource {
public:
    // Opens the file of an entry (a file, not a folder) into file; false when it cannot.
    using Opener = std::function<bool(const ZipEntry& entry, File& file)>;

    // end: the offset after the last byte a transfer will ask for.
    ZipSource(ZipLayout& layout, Opener opener, uint64_t end);

    bool seek(uint64_t offset) override;
    bool read(void* buffer, uint32_t count, uint32_t* bytesRead) override;

private:
    bool prepare();
    bool openData(std::size_t index);
    // Reads count bytes of the open file into buffer (scratch when null), with the CRC.
    bool readData(char* buffer, uint64_t count);
    // Closes the file once all its data is read, and keeps its CRC in the entry.
    bool finishData(std::size_t index);
    bool fail(const char* why);

    ZipLayout& layout;
    Opener opener;
    const uint64_t end;
    uint64_t at = 0;
    bool prepared = false;
    bool failed = false;
    ZipLayout::Piece piece;
    std::string made; // the bytes of the generated piece in hand
    File file;
    uint64_t fileAt = 0; // the bytes of the open file read so far
    uint32_t crc = 0;
};

} // namespace ZARN
