#include "cli/MemoryUse.h"

namespace ZARN {

// The process heap is one heap for every thread already.
void shareAllocatorArenas() {}

} // namespace ZARN
