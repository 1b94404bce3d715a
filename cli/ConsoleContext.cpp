#include "cli/ConsoleContext.h"

#include "cli/ConsoleOutput.h"
#include "core/StringBuffer.h"
#include "system/LogFile.h"

#include <initializer_list>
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
    String shown = escapeControls(text);
    std::lock_guard<std::mutex> guard(logLock);
    const auto length = static_cast<std::size_t>(shown.getLength());
    writeWhole(log, shown.getContents(), length);
    // Under the same lock, so that the file holds the texts in the stream's order.
    if (logFile != nullptr &&
        logFile->append(shown.getContents(), length) == LogFile::Result::firstFailure) {
        const std::string notice = "Log file cannot be written: " + logFile->getPath() + "\r\n";
        writeWhole(log, notice.data(), notice.size());
    }
}

void ConsoleContext::setLogFile(LogFile* file) {
    std::lock_guard<std::mutex> guard(logLock);
    logFile = file;
}

String ConsoleContext::escapeControls(const char* text) {
    StringBuffer shown;
    static const char hex[] = "0123456789ABCDEF";
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        bool control = (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
        if (!control) {
            shown.append(*p);
            continue;
        }
        for (char e : {'\\', 'x', hex[c >> 4], hex[c & 0xF]}) {
            shown.append(e);
        }
    }
    return String(shown.getBuffer());
}

} // namespace ZARN
