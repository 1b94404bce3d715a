#pragma once
#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ZARN {

// A file that keeps a copy of every log text: each text is appended with one write of its own
// (O_APPEND on Linux, FILE_APPEND_DATA on Windows) under a lock, so texts from several threads
// never interleave, and reaches the system at once (nothing is held back in this process). The
// file is opened at the first text. At most once a second it checks that the path still names
// the open file, and reopens the path (creating the file) when the file was moved away or
// removed, so that a user can rotate it. A failed open or write does not throw: the text is
// lost, and the next attempt is made at the first text a second later or more. Safe from any
// thread.
class LogFile {
public:
    enum class Result {
        written,
        failed,      // the text is lost; the failure was already reported
        firstFailure // the text is lost, and this is the first failure since the last success
    };
    // Milliseconds of a clock that only moves forward.
    using Clock = uint64_t (*)();
    // How long after a check or a failure the next check or attempt may come.
    static constexpr uint64_t recheckMilliseconds = 1000;

    // Opens nothing yet; the clock defaults to monotonicMilliseconds (system/Clock.h). The path
    // is UTF-8; the texts are written as they are given.
    explicit LogFile(const std::string& path, Clock clock = nullptr);
    // Flushes and closes the file.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends length bytes of text as one entry.
    Result append(const char* text, std::size_t length);
    // Asks the system to put what was written on the disk; false when the file is not open or
    // the system refuses.
    bool flush();

    const std::string& getPath() const { return path; }

    // What canAppendTo finds at a path.
    enum class Appendable {
        yes,
        notRegular,  // there is something else than a regular file: a folder, a device, a FIFO
        cannotCreate // there is nothing that opens and no file can be made (a missing folder)
    };
    // Whether the path names a regular file (or a link to one) that can be opened for
    // appending, which is created when it is not there (so its folder must exist). Opens and
    // closes it; never waits, not even for a FIFO's reader.
    static Appendable canAppendTo(const char* path);
    // Writes all length bytes of text to file, going on after a short write or an interrupted
    // one; false when the system refuses (a full disk, a closed descriptor).
    static bool writeNative(NativeFile file, const char* text, std::size_t length);

private:
    // The per-OS parts: open for appending (creating, sharing it so that it can be moved while
    // open), the identity check, flush and close. openNative opens regular files only, without
    // waiting; notRegular is set when it refused something else that was there.
    static NativeFile openNative(const char* path, bool& notRegular);
    // Whether the path still names the open file.
    static bool isAtPath(NativeFile file, const char* path);
    static bool flushNative(NativeFile file);
    static void closeNative(NativeFile file);

    Result fail();
    void closeFile();

    const std::string path;
    const Clock clock;
    std::mutex lock;
    NativeFile handle = closedFile;
    uint64_t lastCheck = 0;   // when the path was last checked or opened
    uint64_t lastFailure = 0; // when the last attempt failed
    bool failing = false;
};

} // namespace ZARN
