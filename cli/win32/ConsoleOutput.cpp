#include "cli/ConsoleOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace ZARN {

void useBinaryConsoleOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace ZARN
