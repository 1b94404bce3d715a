#pragma once
#include "core/String.h"
#include "core/TextBuilder.h"

#include <cstdarg>
#include <cstddef>

namespace ZARN {

// A text a client chose (a request head line, a path), made safe for one log record, so that
// no client can end a record early, start a forged one, drive the user's terminal or turn
// what a viewer shows around: every byte below 0x20 and 0x7F is shown as \xHH; so are both
// bytes of a C1 control in UTF-8 (U+0080 - U+009F, C2 80 - C2 9F), a byte 0x80 - 0x9F outside
// valid UTF-8, and each byte of a direction control (isDirectionControl). Every other byte is
// kept, the bytes of valid UTF-8 letters among them. Escapes length bytes of text.
String escapeForLog(const char* text, std::size_t length);
// The same, added to a record being put together (and cut with it, where it does not fit).
void addForLog(TextBuilder& record, const char* text, std::size_t length);
// The same rule for a whole text of records that is about to reach a terminal: tab, CR and LF
// are kept.
String escapeForConsole(const char* text, std::size_t length);

// The most bytes of one record with its NUL, kept on purpose: the log's readers rely on no
// record passing 1023 characters.
constexpr std::size_t recordSize = 1024;
// A record that was cut at recordSize - 1 characters still ends its line: its last two
// characters become "\r\n".
void endCutRecord(char (&text)[recordSize]);
// Formats a record into text as printf does, cut at recordSize - 1 characters; a cut record
// still ends its line when the format does. An unusable format gives an empty record.
void formatRecord(char (&text)[recordSize], const char* format, va_list arguments);

// One record put together from parts, held to 1023 characters as the formatted ones are: a
// record cut there still ends its line.
class LogRecord {
public:
    LogRecord() : builder(text, sizeof text) {}
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    TextBuilder& parts() { return builder; }
    // Adds the line end and answers the whole record.
    const char* endLine();

private:
    char text[recordSize];
    TextBuilder builder;
};

} // namespace ZARN
