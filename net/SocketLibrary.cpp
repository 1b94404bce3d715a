#include "net/SocketLibrary.h"

#include "core/Exception.h"
#include "system/SocketStartup.h"

namespace ZARN {

// The text names the Windows call: nowhere else can the start fail.
SocketLibrary::SocketLibrary() {
    int error = startSockets();
    if (error != 0) {
        throw InvalidSocketException("WSAStartup failed", error);
    }
}

SocketLibrary::~SocketLibrary() {
    stopSockets();
}

} // namespace ZARN
