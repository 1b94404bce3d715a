#include "server/HTTPListener.h"

namespace ZARN {

// One socket takes both families, as Windows servers commonly listen.
const bool HTTPListener::prefersDualStack = true;

} // namespace ZARN
