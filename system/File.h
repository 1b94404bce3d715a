#pragma once
#include "core/Object.h"
#include "core/String.h"
#include "system/FileTime.h"

#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

// One file opened for reading. Paths may use backslashes as separators on every platform.
class File : public Object {
public:
    // Share modes of open: FILE_SHARE_READ lets others only read while the file is open.
    static constexpr uint32_t shareRead = 0x00000001;

    File() = default;
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // 1 when the path names a regular file that could be opened, 0 otherwise. Throws
    // AlreadyOpenedException "FileAlreadyOpened" when this File is already open.
    int open(const char* path, uint32_t shareMode);
    // As open, for a path whose bytes from nameStart on are a name in UTF-8, as a client asked
    // for it. The Windows build opens every path, root and name, by its Unicode characters (so
    // that names outside the ANSI code page work too), and a path that is not valid UTF-8 names
    // no file; on Linux the bytes are the name.
    int openName(const char* path, std::size_t nameStart, uint32_t shareMode);
    // Whether the last call of open failed because the process or the system ran short of
    // handles or memory: a passing failure of ours, not a fault of the path. A missing file, a
    // folder, a refused access or a sharing violation are not that. False before the first
    // open, after one that succeeded and after one with a null path; close keeps the answer.
    bool openFailedForLackOfResources() const { return lackedResources; }
    virtual void close();
    virtual bool flush();

    // The handle; throws InvalidHandleException when the file is closed.
    NativeFile getHandle() const;
    uint64_t getSize() const;
    void getFileTime(FileTime& lastWrite) const;
    // The size and the last-write time together, at the cost of one question to the system at
    // most: on Linux as the open found them (it asks anyway), elsewhere as they are now.
    // Throws InvalidHandleException when the file is closed.
    void getFacts(uint64_t& size, FileTime& lastWrite) const;
    // False or *bytesRead == 0 at the end of the file or on a read error.
    bool read(void* buffer, uint32_t count, uint32_t* bytesRead);
    // Reads up to count bytes from offset on into buffer without moving where the next read
    // starts; *bytesRead is 0 at or beyond the end. False on a read error. Throws
    // InvalidHandleException when the file is closed.
    bool readAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* bytesRead) const;
    // Moves where the next read starts to offset bytes from the file's start; false when the
    // system refuses. Throws InvalidHandleException when the file is closed.
    bool seek(uint64_t offset);

    const String& getName() const { return name; }

    // Where the open file really is: its final path (system/FinalPath.h), asked of the handle
    // and not of the name it was opened by, so that a link changed after the open cannot change
    // the answer. True and path set; false and path unchanged when the system cannot tell, and
    // on Linux when the file has been removed. Throws InvalidHandleException when closed.
    bool getFinalPath(String& path) const;
    // Whether the last open reached the file through no link at all (no symbolic link in the
    // path, from where it starts): the file is then where the path's own names put it. False
    // where the system cannot tell (Windows), after a failed open and once closed.
    bool wasReachedWithoutLinks() const { return handle != closedFile && openFacts.withoutLinks; }

private:
    // What an open may learn of the file on the way.
    struct OpenFacts {
        uint64_t size = 0;
        FileTime written{};
        bool known = false;
        bool withoutLinks = false;
    };
    // The per-OS open for reading; closedFile when it fails, with lackedResources telling why.
    // facts are filled where the open learns them.
    static NativeFile openNative(const char* path, std::size_t nameStart, uint32_t shareMode,
                                 bool& lackedResources, OpenFacts& facts);
    static void closeNative(NativeFile file);

    NativeFile handle = closedFile;
    String name;
    bool lackedResources = false;
    OpenFacts openFacts;
};

} // namespace ZARN
