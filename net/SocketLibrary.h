#pragma once
#include "core/Object.h"

namespace ZARN {

// Keeps the socket library started for as long as it lives (Winsock 2.2 on Windows; nothing to
// do elsewhere). Programs without the window toolkit make one before their first socket.
class SocketLibrary : public Object {
public:
    // Throws InvalidSocketException when the library cannot be started.
    SocketLibrary();
    ~SocketLibrary() override;
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
};

} // namespace ZARN
