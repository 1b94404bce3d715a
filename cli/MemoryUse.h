#pragma once

namespace ZARN {

// Keeps the program's memory small while many threads serve: call it before the first thread
// starts. Where the C library gives every thread that allocates an arena of its own, the
// threads share two (a thread's arena keeps pages the others could reuse).
void shareAllocatorArenas();

} // namespace ZARN
