#include "system/SocketStartup.h"

namespace ZARN {

// Sockets need no start here: the start always succeeds, as WSAStartup does when the DLL is
// there, and the stop has nothing to undo.
int startSockets() {
    return 0;
}

void stopSockets() {}

} // namespace ZARN
