#include "cli/ConsoleContext.h"

#include "cli/ConsoleOutput.h"
#include "system/LogFile.h"

#include <cstring>
#include <string>

namespace ZARN {

ConsoleContext::ConsoleContext(uint16_t port, const char* documentRoot, bool listing,
                               std::FILE* logStream, bool localOnly)
    : portNumber(port), root(documentRoot), listing(listing), local(localOnly), log(logStream) {
    std::fflush(log); // what the stream holds goes before the records, which pass its buffer
}

ConsoleContext::~ConsoleContext() {
    disconnectServerThreads();
}

void ConsoleContext::appendLog(const char* text) {
    const char* shown = text != nullptr ? text : "";
    String escaped;
    if (hasControls(shown)) {
        escaped = escapeControls(shown);
        shown = escaped.getContents();
    }
    std::lock_guard<std::mutex> guard(logLock);
    const std::size_t length = std::strlen(shown);
    writeWhole(log, shown, length);
    // Under the same lock, so that the file holds the texts in the stream's order.
    if (logFile != nullptr && logFile->append(shown, length) == LogFile::Result::firstFailure) {
        const std::string notice = "Log file cannot be written: " + logFile->getPath() + "\r\n";
        writeWhole(log, notice.data(), notice.size());
    }
}

void ConsoleContext::setLogFile(LogFile* file) {
    std::lock_guard<std::mutex> guard(logLock);
    logFile = file;
}

namespace {

bool isControl(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F;
}

} // namespace

bool ConsoleContext::hasControls(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (isControl(*p)) {
            return true;
        }
    }
    return false;
}

String ConsoleContext::escapeControls(const char* text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (!isControl(*p)) {
            shown += *p;
            continue;
        }
        const char escape[] = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
        shown.append(escape, sizeof escape);
    }
    return String(shown.c_str());
}

} // namespace ZARN
