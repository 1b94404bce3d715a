#pragma once
#include <winsock2.h>

#include <cstdint>

namespace ZARN::EndToEnd {

// Keeps a port of every local IPv4 address from other programs: bound for exclusive use, so
// that their bind fails even with SO_REUSEADDR, and not listening, so that a connection to the
// port is refused as long as nobody else listens there.
class PortHolder {
public:
    explicit PortHolder(uint16_t port);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool isHolding() const { return holder != INVALID_SOCKET; }
    // Lets the port go.
    void release();

private:
    SOCKET holder = INVALID_SOCKET;
    bool started = false;
};

} // namespace ZARN::EndToEnd
