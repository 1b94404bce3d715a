#pragma once

namespace ZARN {

// Lets the program hold as many descriptors as the system allows it (every connection, waiting
// or served, holds one): call it at start, before the first socket. Where the limit cannot be
// raised it stays as it was.
void raiseOpenFileLimit();

} // namespace ZARN
