#include "core/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace ZARN {

namespace {

CriticalSection& theTraceLock() {
    // Deliberately never destroyed: detached threads may trace while the process exits.
    static CriticalSection* lock = new CriticalSection;
    return *lock;
}

std::atomic<TraceSink> traceSink{nullptr};

} // namespace

CriticalSection& traceLock = theTraceLock();

void setTraceSink(TraceSink sink) {
    traceSink.store(sink);
}

void trace(const char* format, ...) {
    if (traceSink.load() == nullptr && !mayHaveTraceViewer()) {
        return; // nobody would read it: the servers' threads trace on every request
    }
    CriticalSection& lock = theTraceLock();
    lock.enter();
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    if (format == nullptr || std::vsnprintf(text, sizeof text, format, arguments) < 0) {
        text[0] = '\0';
    }
    va_end(arguments);
    if (TraceSink sink = traceSink.load()) {
        sink(text);
    }
    writeTraceOutput(text);
    lock.leave();
}

} // namespace ZARN
