/*
 * Walks one pointer through the text: split hands each position to nextArgument, which stores
 * where the argument starts and overwrites the character that ends it with a NUL. The text is used
 * up by this, so a second split finds only the first argument.
 */
#include "core/CommandLine.h"

namespace ZARN {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char* skipBlanks(char* p) {
    while (isBlank(*p)) {
        ++p;
    }
    return p;
}

} // namespace

CommandLine::CommandLine(const char* commandLine) : text(commandLine) {}

int CommandLine::split(char** vector, int max) {
    char* position = text.getContents();
    if (position == nullptr || *position == '\0' || vector == nullptr || max <= 0) {
        return 0;
    }
    int limit = max < maxArguments ? max : maxArguments;
    int count = 0;
    do {
        position = nextArgument(position, &vector[count]);
        ++count;
    } while (count < limit && position != nullptr && *position != '\0');
    return count;
}

char* CommandLine::nextArgument(char* position, char** entry) {
    position = skipBlanks(position);
    bool quoted = *position == '"';
    if (quoted) {
        ++position;
    }
    *entry = position;
    // Reached for a text of blanks alone, which split therefore counts as one empty argument.
    if (*position == '\0') {
        return nullptr;
    }
    // A quote groups only as an argument's first character: "a b" c gives a b and c, but a"b c"
    // breaks at the blank.
    while (*position != '\0' && (quoted ? *position != '"' : !isBlank(*position))) {
        ++position;
    }
    if (*position != '\0') {
        *position++ = '\0';
    }
    return skipBlanks(position);
}

} // namespace ZARN
