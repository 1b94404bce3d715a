#include "system/SocketStartup.h"

#include <winsock2.h>

namespace ZARN {

// Winsock counts the starts itself: only the WSACleanup that matches the last WSAStartup still
// in force stops it, so every user may start and stop it on its own.
int startSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
}

void stopSockets() {
    WSACleanup();
}

} // namespace ZARN
