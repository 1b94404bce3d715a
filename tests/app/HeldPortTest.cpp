// ZarnWebServer.exe asked to listen on a port that another program holds: at the first start,
// by Start and by the settings dialog's OK. The log keeps what the listener said, Start and OK
// show an "Error" box that names the port, the status says "Stopped", and once the port is
// free, Start brings the server back.
#include "SettingDialogTest.h"

#include "Wait.h"
#include "WindowSearch.h"
#include "support/LocalNetwork.h"
#include "support/PortHolder.h"
#include "support/TestClient.h"

#include <memory>
#include <ostream>
#include <string>

using namespace ZARN::test;

namespace {

enum class Route { firstStart, startCommand, settingsOk };

struct HeldPortCase {
    const char* name;
    Route route;
};

void PrintTo(const HeldPortCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldPort : public SettingDialog, public testing::WithParamInterface<HeldPortCase> {
protected:
    // Brings the program onto a port that the test holds, by the case's route, and gives what
    // the log must then hold. heldPort is the port, holder holds it.
    void startOnAHeldPort(std::string& expectedLog) {
        expectedLog = std::string(restartedText) + bindFailedText;
        switch (GetParam().route) {
        case Route::firstStart:
            ASSERT_NO_FATAL_FAILURE(hold(port));
            ASSERT_NO_FATAL_FAILURE(start("Stopped"));
            expectedLog = bindFailedText;
            break;
        case Route::startCommand:
            ASSERT_NO_FATAL_FAILURE(start());
            ASSERT_TRUE(sendCommand(window, stopCommand));
            ASSERT_NO_FATAL_FAILURE(hold(port));
            ASSERT_NO_FATAL_FAILURE(startShowsThePortBox(expectedLog));
            break;
        case Route::settingsOk:
            ASSERT_NO_FATAL_FAILURE(start());
            ASSERT_NO_FATAL_FAILURE(hold(freePort()));
            ASSERT_NE(heldPort, port);
            ASSERT_NO_FATAL_FAILURE(open());
            ASSERT_NO_FATAL_FAILURE(type(std::to_string(heldPort), documentRoot));
            // The box opens inside the click: posted, or the click would not return.
            ASSERT_TRUE(postClick(ok));
            ASSERT_NO_FATAL_FAILURE(thePortBoxFollows(expectedLog));
            EXPECT_TRUE(dialogHidden());
            // Stored all the same: the port is the user's choice, only taken for the moment.
            EXPECT_EQ(stored(), std::to_string(heldPort) + " " + documentRoot);
            break;
        }
    }

    void startShowsThePortBox(const std::string& expectedLog) {
        ASSERT_TRUE(postCommand(window, startCommand));
        ASSERT_NO_FATAL_FAILURE(thePortBoxFollows(expectedLog));
    }

    // The box says which port, and the listener's log lines are in the view while it is open.
    void thePortBoxFollows(const std::string& expectedLog) {
        HWND box = waitForMessageBox(program.getProcessId(), "Error", timeoutMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(messageBoxText(box),
                  "Port " + std::to_string(heldPort) + " is in use by another program.");
        EXPECT_EQ(logText(), expectedLog);
        ASSERT_TRUE(dismissMessageBox(box));
    }

    void hold(uint16_t held) {
        heldPort = held;
        holder = std::make_unique<PortHolder>(held);
        ASSERT_TRUE(holder->isHolding()) << held;
    }

    uint16_t heldPort = 0;
    std::unique_ptr<PortHolder> holder;
};

} // namespace

TEST_P(HeldPort, SaysStoppedKeepsTheListenersWordsAndServesOnceThePortIsFree) {
    std::string expectedLog;
    ASSERT_NO_FATAL_FAILURE(startOnAHeldPort(expectedLog));
    const std::string settings = settingsText(heldPort, documentRoot);
    EXPECT_TRUE(logBecomes(expectedLog)) << logText();
    EXPECT_EQ(statusText(0), "Stopped");
    EXPECT_EQ(statusText(1), settings);
    EXPECT_EQ(TestClient::tryConnect(heldPort), ConnectResult::refused);

    // Start while the port is still held: the same once more, in a fresh log.
    ASSERT_NO_FATAL_FAILURE(startShowsThePortBox(std::string(restartedText) + bindFailedText));
    EXPECT_TRUE(logBecomes(std::string(restartedText) + bindFailedText)) << logText();
    EXPECT_EQ(statusText(0), "Stopped");

    holder->release();
    ASSERT_TRUE(sendCommand(window, startCommand));
    EXPECT_EQ(statusText(0), "Running");
    EXPECT_EQ(statusText(1), settings);
    EXPECT_TRUE(logBecomes(restartedText)) << logText();
    HttpResponse response;
    ASSERT_TRUE(TestClient(heldPort).get("/notes.txt", response));
    EXPECT_EQ(response.body, notesText);
    // Nothing that the failed listeners left behind turns the running server "Stopped".
    EXPECT_TRUE(waitUntil([&] { return logText().find("Transfer completed") != std::string::npos; },
                          timeoutMs))
        << logText();
    EXPECT_EQ(statusText(0), "Running");
}

INSTANTIATE_TEST_SUITE_P(Routes, HeldPort,
                         testing::Values(HeldPortCase{"FirstStart", Route::firstStart},
                                         HeldPortCase{"StartCommand", Route::startCommand},
                                         HeldPortCase{"SettingsOk", Route::settingsOk}),
                         [](const testing::TestParamInfo<HeldPortCase>& info) {
                             return std::string(info.param.name);
                         });
