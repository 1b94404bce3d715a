#include "server/AcceptCrew.h"

namespace ZARN {

// An answer's system calls are slow enough here that answers side by side pay for the wake-ups.
const bool AcceptCrew::callsHelpers = true;

} // namespace ZARN
