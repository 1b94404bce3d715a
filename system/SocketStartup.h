#pragma once
// The system's socket library: Windows Sockets 2.2 on Windows, which a process must start
// before its first socket and stop after its last; elsewhere there is nothing to start. It is
// started here and nowhere else: by the window toolkit at its start-up (gui/Application) and,
// in programs without the toolkit, by net's SocketLibrary.

namespace ZARN {

// Starts the socket library for one more user; any thread may call it. Answers 0 when sockets
// may be used, and then exactly one stopSockets must follow; otherwise the system's error code
// (WSAStartup's), and there is nothing to stop. The library stays started until every user
// that started it has stopped it, in whatever order they stop.
int startSockets();
// Ends one successful startSockets; the last of them stops the library.
void stopSockets();

} // namespace ZARN
