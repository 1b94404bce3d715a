#pragma once

namespace ZARN {

// How many Thread objects' lives are under way on OS threads of the pool: waiting for start,
// or running, and not yet let go. Its threads outlive them, so this is how a test learns
// that what a thread does after run is over.
int activeThreadBodies();

} // namespace ZARN
