// ZarnWebServer.exe closed while a client downloads a large file slowly: every way to close
// asks first; No goes on serving and the download completes, Yes cuts it, logs the cut in the
// view's log file and ends the program.
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/TestClient.h"

#include <ostream>
#include <string>

using namespace ZARN::test;

namespace {

enum class Way { menu, closeBox, closeMessage };

struct ExitCase {
    const char* name;
    Way way;
    int answer; // IDYES or IDNO
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitDuringTransfer : public ServerProgramTest, public testing::WithParamInterface<ExitCase> {
protected:
    // Asks to close as the case says; answers the question box.
    HWND askToClose() {
        switch (GetParam().way) {
        case Way::menu:
            return askToExit();
        case Way::closeBox: // the close box and Alt+F4
            PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Way::closeMessage:
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        }
        return waitForMessageBox(program.getProcessId(), "ZarnWebServer", timeoutMs);
    }
};

constexpr std::size_t largeSize = 16u << 20;

} // namespace

TEST_P(ExitDuringTransfer, AsksAndKeepsServingOrCutsAndLogsTheAbort) {
    ASSERT_NO_FATAL_FAILURE(writeLargeFile("large.bin", largeSize));
    const std::string logPath = scratchFolder + "\\server.log";
    ASSERT_TRUE(RegistryValues::writeString(rootKey, "logFile", logPath));
    ASSERT_NO_FATAL_FAILURE(start());

    // A slow reader: its small window soon holds up the server's sends.
    TestClient reader(port, ConnectOptions().withReceiveBuffer(4096).within(timeoutMs));
    ASSERT_TRUE(reader.connected());
    ASSERT_TRUE(reader.send("GET /large.bin HTTP/1.0\r\n\r\n", timeoutMs));
    ASSERT_EQ(reader.receive(65536, timeoutMs).size(), 65536u);

    HWND question = askToClose();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageBoxText(question), "1 transfers are running. Exit anyway?");
    ASSERT_TRUE(dismissMessageBox(question, GetParam().answer));

    const std::string aborted = "    Transfer aborted " + documentRoot + "\\large.bin\r\n";
    if (GetParam().answer == IDNO) {
        EXPECT_GE(reader.drain(30000), 0) << "the download goes on to its end";
        EXPECT_GT(reader.bytesReceived(), largeSize);
        const std::string completed =
            "    Transfer completed " + documentRoot + "\\large.bin  " + std::to_string(largeSize);
        EXPECT_TRUE(
            waitUntil([&] { return logText().find(completed) != std::string::npos; }, timeoutMs))
            << logText();
        EXPECT_TRUE(program.isRunning());
        EXPECT_EQ(statusText(0), "Running");
        EXPECT_EQ(exitProgram(), 1u) << "nothing runs: no question";
        EXPECT_EQ(fileText(logPath).find(aborted), std::string::npos) << fileText(logPath);
        return;
    }
    EXPECT_EQ(exitCode(), 1u);
    EXPECT_GE(reader.drain(timeoutMs), 0);
    EXPECT_LT(reader.bytesReceived(), largeSize) << "the download was cut";
    const std::string written = fileText(logPath);
    ASSERT_GE(written.size(), aborted.size()) << written;
    EXPECT_EQ(written.substr(written.size() - aborted.size()), aborted) << written;
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitDuringTransfer,
                         testing::Values(ExitCase{"MenuNo", Way::menu, IDNO},
                                         ExitCase{"MenuYes", Way::menu, IDYES},
                                         ExitCase{"CloseBoxYes", Way::closeBox, IDYES},
                                         ExitCase{"CloseMessageNo", Way::closeMessage, IDNO}),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.name);
                         });
