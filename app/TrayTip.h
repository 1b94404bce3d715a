#pragma once
#include <cstdint>
#include <string>

namespace ZARN {

// The notification-area icon's tip: "ZarnWebServer - port 8080, 2 transfers" ("1 transfer")
// while the server listens on port, "ZarnWebServer - stopped" while it does not.
std::string trayTip(bool serving, uint16_t port, int transfers);

} // namespace ZARN
