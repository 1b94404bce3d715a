#include "cli/ConsoleOutput.h"

namespace ZARN {

// POSIX streams never translate line ends.
void useBinaryConsoleOutput() {}

} // namespace ZARN
