#include "server/AcceptCrew.h"

namespace ZARN {

// A crew's wake-ups cost more than the quick system calls of one answer save.
const bool AcceptCrew::callsHelpers = false;

} // namespace ZARN
