#include "cli/ConsoleOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace ZARN {

void useBinaryConsoleOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool writeWhole(std::FILE* stream, const char* text, std::size_t length) {
    int descriptor = _fileno(stream);
    while (length > 0) {
        unsigned chunk = length > 0x40000000 ? 0x40000000u : static_cast<unsigned>(length);
        int written = _write(descriptor, text, chunk);
        if (written <= 0) {
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace ZARN
