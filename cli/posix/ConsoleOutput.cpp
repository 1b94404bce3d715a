#include "cli/ConsoleOutput.h"

#include <unistd.h>

#include <cerrno>

namespace ZARN {

// POSIX streams never translate line ends.
void useBinaryConsoleOutput() {}

bool writeWhole(std::FILE* stream, const char* text, std::size_t length) {
    int descriptor = fileno(stream);
    while (length > 0) {
        ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace ZARN
