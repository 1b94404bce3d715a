#include "server/LogText.h"

#include "core/Exception.h"
#include "core/Memory.h"
#include "core/Utf8.h"

#include <cstdio>
#include <cstring>

namespace ZARN {

namespace {

// One piece of a text as the log shows it: a byte, or a character beyond ASCII of valid UTF-8,
// and whether each of its bytes is shown as \xHH.
struct Piece {
    std::size_t length;
    bool escaped;
};

// Escaped: the C0 controls and DEL; the C1 controls, which a UTF-8 terminal obeys as U+0080 -
// U+009F and an 8-bit one as the bytes 0x80 - 0x9F that no valid UTF-8 sequence holds; and the
// characters that reorder what a viewer shows around them. Continuation bytes of 0x80 - 0x9F in
// the letters of valid UTF-8 are no controls.
Piece pieceAt(const char* text, std::size_t left, bool keepLineEnds) {
    auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
        bool lineEnd = byte == '\t' || byte == '\r' || byte == '\n';
        return {1, (byte < 0x20 && !(keepLineEnds && lineEnd)) || byte == 0x7F};
    }
    uint32_t codePoint = 0;
    std::size_t length = utf8Sequence(text, left, codePoint);
    if (length == 0) {
        return {1, byte <= 0x9F};
    }
    return {length, codePoint <= 0x9F || isDirectionControl(codePoint)};
}

// How many bytes from text on are printable ASCII, which is shown as it stands.
std::size_t printableRun(const char* text, std::size_t left) {
    std::size_t i = 0;
    for (; i < left; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7F) {
            break;
        }
    }
    return i;
}

// The bytes that need no escape go in runs, as they come.
void addShown(TextBuilder& record, const char* text, std::size_t length, bool keepLineEnds) {
    static const char hex[] = "0123456789ABCDEF";
    const char* p = text != nullptr ? text : "";
    std::size_t run = 0;
    for (std::size_t i = 0; i < length;) {
        i += printableRun(p + i, length - i);
        if (i == length) {
            break;
        }
        Piece piece = pieceAt(p + i, length - i, keepLineEnds);
        if (!piece.escaped) {
            i += piece.length;
            continue;
        }
        record.add(p + run, i - run);
        for (std::size_t end = i + piece.length; i < end; ++i) {
            auto c = static_cast<unsigned char>(p[i]);
            const char escape[] = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
            record.add(escape, sizeof escape);
        }
        run = i;
    }
    record.add(p + run, length - run);
}

String shownText(const char* text, std::size_t length, bool keepLineEnds) {
    const char* p = text != nullptr ? text : "";
    std::size_t shownLength = length;
    for (std::size_t i = printableRun(p, length); i < length;
         i += printableRun(p + i, length - i)) {
        Piece piece = pieceAt(p + i, length - i, keepLineEnds);
        if (piece.escaped) {
            shownLength += 3 * piece.length;
        }
        i += piece.length;
    }
    char* buffer = static_cast<char*>(allocate(shownLength + 1));
    if (buffer == nullptr) {
        throw OutOfMemoryException("Failed to create a string", 0);
    }
    TextBuilder shown(buffer, shownLength + 1);
    addShown(shown, p, length, keepLineEnds);
    String result;
    result.adopt(buffer);
    return result;
}

} // namespace

void addForLog(TextBuilder& record, const char* text, std::size_t length) {
    addShown(record, text, length, false);
}

String escapeForLog(const char* text, std::size_t length) {
    return shownText(text, length, false);
}

String escapeForConsole(const char* text, std::size_t length) {
    return shownText(text, length, true);
}

void endCutRecord(char (&text)[recordSize]) {
    text[recordSize - 3] = '\r';
    text[recordSize - 2] = '\n';
}

void formatRecord(char (&text)[recordSize], const char* format, va_list arguments) {
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) {
        text[0] = '\0';
    } else if (length >= static_cast<int>(sizeof text)) {
        std::size_t formatLength = std::strlen(format);
        if (formatLength >= 2 && std::strcmp(format + formatLength - 2, "\r\n") == 0) {
            endCutRecord(text);
        }
    }
}

const char* LogRecord::endLine() {
    builder.add("\r\n");
    if (builder.wasCut()) {
        endCutRecord(text);
    }
    return text;
}

} // namespace ZARN
