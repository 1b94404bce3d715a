/*
 * Log texts are escaped where needed and handed to the sink, which holds this object as its output
 * and reaches the stream through write and writeNotice. Transfer notices take a separate path:
 * they update a map from id to bytes sent, under a mutex of its own.
 */
#include "cli/ConsoleContext.h"

#include "cli/ConsoleOutput.h"
#include "server/LogText.h"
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
    // Runs before the members are destroyed, so the server's threads are cut off while the sink,
    // the map and its mutex still exist.
    disconnectServerThreads();
}

void ConsoleContext::appendLog(const char* text) {
    const char* shown = text != nullptr ? text : "";
    std::size_t length = std::strlen(shown);
    String escaped;
    if (mayNeedEscapes(shown)) {
        escaped = escapeForConsole(shown, length);
        // This points into escaped, which is declared outside the block so that the bytes live
        // until the append.
        shown = escaped.getContents();
        length = std::strlen(shown);
    }
    sink.append(shown, length);
}

void ConsoleContext::write(const char* text, std::size_t length) {
    writeWhole(log, text, length);
}

void ConsoleContext::writeNotice(const std::string& notice) {
    writeWhole(log, notice.data(), notice.size());
}

void ConsoleContext::setLogFile(std::unique_ptr<LogFile> file) {
    sink.setFile(std::move(file));
}

void ConsoleContext::transferStarted(const TransferStart& start) {
    std::lock_guard<std::mutex> guard(transfersLock);
    running[start.id] = 0;
}

void ConsoleContext::transferProgress(uint64_t id, uint64_t sent) {
    std::lock_guard<std::mutex> guard(transfersLock);
    running[id] = sent;
}

void ConsoleContext::transferEnded(uint64_t id, TransferEnd /*end*/, uint64_t /*sent*/) {
    std::lock_guard<std::mutex> guard(transfersLock);
    running.erase(id);
}

// The records come escaped already; only a text with a control or a byte beyond ASCII is looked
// at again.
bool ConsoleContext::mayNeedEscapes(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        // "a\tb\r\n" passes as it is, while 0x1B, 0x7F or the bytes 0xC3 0xA9 of an accented
        // letter send the text to escapeForConsole.
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte >= 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace ZARN
