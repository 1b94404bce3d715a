#include "cli/ConsoleOutput.h"
#include "system/LogFile.h"

#include <unistd.h>

namespace ZARN {

// POSIX streams never translate line ends.
void useBinaryConsoleOutput() {}

// A standard stream's descriptor is a file descriptor like any other here.
bool writeWhole(std::FILE* stream, const char* text, std::size_t length) {
    return LogFile::writeNative(fileno(stream), text, length);
}

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

// A terminal here takes UTF-8 as it is.
void writeToTerminal(std::FILE* stream, const std::string& text) {
    writeWhole(stream, text.data(), text.size());
}

} // namespace ZARN
