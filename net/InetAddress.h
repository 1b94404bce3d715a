#pragma once
#include "core/Object.h"
#include "core/String.h"

#include "net/NativeTypes.h"

#include <cstdint>

namespace ZARN {

// An IPv4 address and port.
class InetAddress : public Object {
public:
    InetAddress();
    // hostAddress in host byte order; 0 is every local address.
    InetAddress(uint16_t port, uint32_t hostAddress);

    // The dotted-decimal form, kept until the next call.
    const char* getHostAddress();

    sockaddr_in& getAddress() { return address; }
    const sockaddr_in& getAddress() const { return address; }

private:
    sockaddr_in address;
    String text;
};

} // namespace ZARN
