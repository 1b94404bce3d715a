#pragma once

namespace ZARN {

// How many Thread objects' lives are under way on OS threads of the pool: waiting for start,
// or running, and not yet let go. Its threads outlive them, so this is how a test learns
// that what a thread does after run is over.
int activeThreadBodies();

// The pool's side of that count, from any thread: a Thread's life begins when the pool takes
// it, and ends when its OS thread has let go of it (or the pool could not give it a thread).
void threadBodyBegins();
void threadBodyEnds();

} // namespace ZARN
