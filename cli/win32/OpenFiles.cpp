#include "cli/OpenFiles.h"

namespace ZARN {

// Sockets are handles, bounded by memory alone: there is no limit to raise.
void raiseOpenFileLimit() {}

} // namespace ZARN
