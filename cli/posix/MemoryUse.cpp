#include "cli/MemoryUse.h"

#include <malloc.h>

namespace ZARN {

// Most of what a request allocates comes from the per-thread caches, which stay: what goes to
// an arena (a stream's read-ahead, a handler) does not contend for two.
void shareAllocatorArenas() {
    mallopt(M_ARENA_MAX, 2);
}

} // namespace ZARN
