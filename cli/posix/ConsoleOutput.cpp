#include "cli/ConsoleOutput.h"
#include "system/LogFile.h"

namespace ZARN {

// POSIX streams never translate line ends.
void useBinaryConsoleOutput() {}

// A standard stream's descriptor is a file descriptor like any other here.
bool writeWhole(std::FILE* stream, const char* text, std::size_t length) {
    return LogFile::writeNative(fileno(stream), text, length);
}

} // namespace ZARN
