#include "server/ConnectionLog.h"

#include "server/ServerContext.h"

#include <cstdarg>
#include <cstring>

namespace ZARN {

ConnectionLog::~ConnectionLog() {
    releaseQuietly();
}

void ConnectionLog::hold(const char* record, std::size_t length) {
    release();
    if (length >= heldSize) {
        link.appendLog(record);
        return;
    }
    std::memcpy(held, record, length);
    held[length] = '\0';
    heldLength = length;
}

void ConnectionLog::append(const char* text) {
    if (heldLength == 0) {
        link.appendLog(text);
        return;
    }
    const std::size_t length = std::strlen(text);
    if (length >= sizeof held - heldLength) {
        release();
        link.appendLog(text);
        return;
    }
    std::memcpy(held + heldLength, text, length + 1);
    heldLength = 0;
    link.appendLog(held);
}

void ConnectionLog::format(const char* format, ...) {
    char text[recordSize];
    va_list arguments;
    va_start(arguments, format);
    formatRecord(text, format, arguments);
    va_end(arguments);
    append(text);
}

void ConnectionLog::release() {
    if (heldLength != 0) {
        heldLength = 0;
        link.appendLog(held);
    }
}

void ConnectionLog::releaseQuietly() noexcept {
    try {
        release();
    } catch (...) {
    }
}

void ConnectionLog::beforeWait() {
    release();
    if (afterRelease != nullptr) {
        SocketStream::HandOn* next = afterRelease;
        afterRelease = nullptr;
        next->beforeWait();
    }
}

} // namespace ZARN
