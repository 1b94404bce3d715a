#pragma once
#include "core/Object.h"
#include "core/String.h"

namespace ZARN {

// Cuts a private copy of a command line, in place, into an argument vector. Blanks separate
// arguments, double quotes group them, and there are no escape characters.
class CommandLine : public Object {
public:
    static constexpr int maxArguments = 260;

    explicit CommandLine(const char* text);

    // Stores at most min(max, maxArguments) argument pointers into vector and answers how many.
    // The pointers stay valid as long as this object lives.
    int split(char** vector, int max);
    // Stores the start of the argument at position in entry, ends it with a NUL and answers the
    // start of the next one, or null when nothing was left.
    char* nextArgument(char* position, char** entry);

private:
    String text;
};

} // namespace ZARN
