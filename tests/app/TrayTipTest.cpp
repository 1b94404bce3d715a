/*
 * Runs trayTip over a table of server states and compares each whole text, so wording, spacing and
 * plural are all fixed.
 */
#include "TrayTip.h"

#include <gtest/gtest.h>

using namespace ZARN;

TEST(TrayTip, SaysThePortAndTheRunningTransfersOrThatTheServerIsStopped) {
    const struct {
        bool serving;
        uint16_t port;
        int transfers;
        // Just the count 1 reads "transfer"; 0 and 256 take the plural. With serving false, port
        // and count drop out, even at 3 transfers.
        const char* tip;
    } cases[] = {
        {true, 8080, 2, "ZarnWebServer - port 8080, 2 transfers"},
        {true, 80, 1, "ZarnWebServer - port 80, 1 transfer"},
        {true, 65535, 0, "ZarnWebServer - port 65535, 0 transfers"},
        {true, 8080, 256, "ZarnWebServer - port 8080, 256 transfers"},
        {false, 8080, 0, "ZarnWebServer - stopped"},
        {false, 8080, 3, "ZarnWebServer - stopped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trayTip(c.serving, c.port, c.transfers), c.tip);
    }
}
