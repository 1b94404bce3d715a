#include "TrayTip.h"

namespace ZARN {

// Only a count of exactly 1 takes the singular: 0 reads "0 transfers". While stopped, port and
// transfers are ignored.
std::string trayTip(bool serving, uint16_t port, int transfers) {
    if (!serving) {
        return "ZarnWebServer - stopped";
    }
    return "ZarnWebServer - port " + std::to_string(port) + ", " + std::to_string(transfers) +
           (transfers == 1 ? " transfer" : " transfers");
}

} // namespace ZARN
