#pragma once
// Windows only (win32/PortHolder.cpp): SO_EXCLUSIVEADDRUSE has no POSIX counterpart.
#include "net/NativeTypes.h"

#include <cstdint>

namespace ZARN::test {

// Keeps a port of every local IPv4 address from other programs: bound for exclusive use, so
// that their bind fails even with SO_REUSEADDR, and not listening, so that a connection to the
// port is refused as long as nobody else listens there.
class PortHolder {
public:
    explicit PortHolder(uint16_t port);
    ~PortHolder() { release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool isHolding() const { return holder != invalidSocket; }
    // Lets the port go.
    void release();

private:
    NativeSocket holder = invalidSocket;
};

} // namespace ZARN::test
