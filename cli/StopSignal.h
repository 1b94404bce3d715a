#pragma once

namespace ZARN {

// The user's request to stop the program (SIGINT or SIGTERM; Ctrl+C or a console close on
// Windows). installStopSignal must run before any other thread starts.
void installStopSignal();
// Waits at most milliseconds (negative: without a limit) for the request; true once it came.
bool waitForStopSignal(int milliseconds);

} // namespace ZARN
