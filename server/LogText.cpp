#include "server/LogText.h"

#include "core/Exception.h"
#include "core/Memory.h"

namespace ZARN {

namespace {

bool isEscaped(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

// The bytes that need no escape go in runs, as they come.
void addForLog(TextBuilder& record, const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    const char* p = text != nullptr ? text : "";
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (!isEscaped(p[i])) {
            continue;
        }
        auto c = static_cast<unsigned char>(p[i]);
        const char escape[] = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
        record.add(p + run, i - run).add(escape, sizeof escape);
        run = i + 1;
    }
    record.add(p + run, length - run);
}

String escapeForLog(const char* text, std::size_t length) {
    const char* p = text != nullptr ? text : "";
    std::size_t shownLength = length;
    for (std::size_t i = 0; i < length; ++i) {
        if (isEscaped(p[i])) {
            shownLength += 3;
        }
    }
    char* buffer = static_cast<char*>(allocate(shownLength + 1));
    if (buffer == nullptr) {
        throw OutOfMemoryException("Failed to create a string", 0);
    }
    TextBuilder shown(buffer, shownLength + 1);
    addForLog(shown, p, length);
    String result;
    result.adopt(buffer);
    return result;
}

void endCutRecord(char (&text)[recordSize]) {
    text[recordSize - 3] = '\r';
    text[recordSize - 2] = '\n';
}

const char* LogRecord::endLine() {
    builder.add("\r\n");
    if (builder.wasCut()) {
        endCutRecord(text);
    }
    return text;
}

} // namespace ZARN
