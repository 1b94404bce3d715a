#pragma once
#include "core/Object.h"

namespace ZARN {

// Keeps the socket library started for as long as it lives (system/SocketStartup.h: Winsock
// 2.2 on Windows; nothing to do elsewhere). Programs without the window toolkit make one before
// their first socket; where the toolkit has started the library too, it stays started until
// both have let go of it.
class SocketLibrary : public Object {
public:
    // Throws InvalidSocketException "WSAStartup failed" with the system's error code when the
    // library cannot be started.
    SocketLibrary();
    ~SocketLibrary() override;
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
};

} // namespace ZARN
