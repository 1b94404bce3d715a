/*
 * Appends log texts to one file that is opened on demand, with a lock guarding the handle, both
 * times and the failure flag. append first drops a handle whose path no longer names it, then
 * opens a file if none is held, then writes. A failed step leaves the file closed, so the next
 * attempt begins with an open.
 */
#include "system/LogFile.h"

#include "system/Clock.h"

namespace ZARN {

LogFile::LogFile(const std::string& path, Clock clock)
    : path(path), clock(clock != nullptr ? clock : monotonicMilliseconds) {}

LogFile::~LogFile() {
    std::lock_guard<std::mutex> guard(lock);
    if (handle != closedFile) {
        flushNative(handle);
    }
    closeFile();
}

LogFile::Result LogFile::append(const char* text, std::size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    const uint64_t now = clock();
    if (handle != closedFile && now - lastCheck >= recheckMilliseconds) {
        lastCheck = now;
        if (!isAtPath(handle, path.c_str())) {
            closeFile(); // moved away or removed: the path gets a new file
        }
    }
    if (handle == closedFile) {
        // The pause follows failures only: a file just found moved is reopened within the same
        // call. After a failure at 5000, texts up to 5999 are lost without an attempt.
        if (failing && now - lastFailure < recheckMilliseconds) {
            return Result::failed;
        }
        bool notRegular = false;
        handle = openNative(path.c_str(), notRegular);
        lastCheck = now;
        if (handle == closedFile) {
            lastFailure = now;
            return fail();
        }
    }
    if (!writeNative(handle, text, length)) {
        closeFile();
        lastFailure = now;
        return fail();
    }
    // Only a finished write ends a run of failures. On a full disk, where opening still works,
    // firstFailure is thus reported once.
    failing = false;
    return Result::written;
}

bool LogFile::flush() {
    std::lock_guard<std::mutex> guard(lock);
    return handle != closedFile && flushNative(handle);
}

LogFile::Appendable LogFile::canAppendTo(const char* path) {
    if (path == nullptr || *path == '\0') {
        return Appendable::cannotCreate;
    }
    bool notRegular = false;
    NativeFile file = openNative(path, notRegular);
    if (file == closedFile) {
        return notRegular ? Appendable::notRegular : Appendable::cannotCreate;
    }
    closeNative(file);
    return Appendable::yes;
}

LogFile::Result LogFile::fail() {
    const bool first = !failing;
    failing = true;
    return first ? Result::firstFailure : Result::failed;
}

void LogFile::closeFile() {
    if (handle != closedFile) {
        closeNative(handle);
        handle = closedFile;
    }
}

} // namespace ZARN
