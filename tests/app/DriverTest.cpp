// The driver against its fixture program: each test starts the fixture in this prefix and
// drives it from outside, as the end-to-end tests drive the real program.
#include "DriverFixture.h"

#include "DrivenProcess.h"
#include "ListViewReader.h"
#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "RemoteMemory.h"
#include "StatusBarReader.h"
#include "Wait.h"
#include "WindowSearch.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

using namespace ZARN::test;
namespace Fixture = ZARN::test::DriverFixture;

namespace {

// Checks the helpers that drive another program, using a small fixture process whose windows, log
// text, registry values and exit code are all known beforehand. The Driver tests give the fixture
// its input first, then call start(), which finds the handles that the rest of the test uses.
// Commands go out either sent, so their effect can be read at once, or posted, in which case the
// test has to wait for a window or a log text. The last three tests need no fixture process and
// check the memory and registry helpers on their own.
constexpr DWORD windowTimeoutMs = 10000;

// Keeps one fixture process and one registry key per test. GoogleTest builds a new Driver for
// every test, so no handle or stored value carries over from one to the next.
class Driver : public testing::Test {
protected:
    // A key that does not exist counts as deleted, so the first run on a fresh prefix passes here
    // too.
    void SetUp() override { ASSERT_TRUE(RegistryValues::deleteTree(Fixture::registryKey)); }
    void TearDown() override {
        // The process ends before its key is deleted; in the other order a fixture still running
        // could write values after the cleanup. This also runs when the test failed before or
        // during start().
        program.terminate();
        RegistryValues::deleteTree(Fixture::registryKey);
    }

    // Starts the fixture and finds its main window and the main window's children.
    void start(const std::string& arguments = "") {
        // A failed ASSERT leaves only start(), not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop before they use null handles.
        ASSERT_TRUE(program.start(programFolder() + "driver_fixture.exe", arguments));
        window = waitForTopLevelWindow(
            {program.getProcessId(), Fixture::mainClass, Fixture::mainCaption, true},
            windowTimeoutMs);
        ASSERT_NE(window, nullptr);
        // Class names compare as the system compares them: Wine registers "RICHEDIT".
        log = findChild(window, {0, "RichEdit"});
        status = findChild(window, {0, STATUSCLASSNAMEA});
        ASSERT_NE(log, nullptr);
        ASSERT_NE(status, nullptr);
    }

    // Polls until the whole log equals the text, since a posted command may not have been carried
    // out yet. An extra or missing line makes it run into the timeout and return false.
    bool logIs(const std::string& text) {
        return waitUntil([&] { return windowText(log) == text; }, windowTimeoutMs);
    }

    // A visible top-level window of the fixture with the caption.
    HWND waitForWindow(const char* caption) {
        return waitForTopLevelWindow({program.getProcessId(), nullptr, caption, true},
                                     windowTimeoutMs);
    }

    DrivenProcess program;
    // These three handles are null until start() has succeeded.
    HWND window = nullptr;
    HWND log = nullptr;
    HWND status = nullptr;
};

} // namespace

TEST_F(Driver, StatusBarShowsTheRegistryAndCommandLineTheTestGave) {
    // Written before start(), so the value is already there when the fixture launches.
    ASSERT_TRUE(RegistryValues::writeString(Fixture::registryKey, "greeting", "hello, fixture"));
    ASSERT_NO_FATAL_FAILURE(start("one \"two three\""));

    StatusBarReader bar(status);
    std::vector<int> edges;
    ASSERT_TRUE(bar.getParts(edges));
    RECT client;
    GetClientRect(window, &client);
    // A part is given by its right edge, and -1 means it reaches to the end of the bar. With a
    // client area 600 wide, the expected edges are 150 and -1.
    EXPECT_EQ(edges, (std::vector<int>{client.right / 4, -1}));
    EXPECT_EQ(bar.text(0), "hello, fixture");
    EXPECT_EQ(bar.text(1), "ARGS: one \"two three\"");
    EXPECT_EQ(bar.text(2), ""); // no such part
}

TEST_F(Driver, CommandsChangeTheLogThatAnotherProcessReads) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(logIs("started\r\n"));
    ASSERT_TRUE(sendCommand(window, Fixture::appendLine));
    ASSERT_TRUE(sendCommand(window, Fixture::appendLine));
    // A sent command has been carried out when sendCommand returns.
    EXPECT_EQ(windowText(log), "started\r\nline 1\r\nline 2\r\n");
    ASSERT_TRUE(sendCommand(window, Fixture::clearLog));
    EXPECT_EQ(windowText(log), "");

    ASSERT_TRUE(sendCommand(window, Fixture::appendLarge));
    std::string text;
    ASSERT_TRUE(getWindowText(log, text));
    // Each large line is 98 characters plus "\r\n", 100 in all. The log was cleared just before,
    // so the total has to match exactly.
    ASSERT_EQ(text.size(), Fixture::largeLineCount * 100u);
    EXPECT_EQ(text.substr(text.size() - 100), std::string(98, 'x') + "\r\n");
}

TEST_F(Driver, DialogTakesTextAndOkAndCancel) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, Fixture::showDialog));
    HWND dialog = waitForWindow(Fixture::dialogCaption);
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, Fixture::editId);
    HWND ok = findChild(dialog, {0, "Button", "OK"});
    HWND cancel = findChild(dialog, {0, "Button", "Cancel"});
    ASSERT_NE(edit, nullptr);
    // Finding a button by class and caption must give the same window as looking it up by its
    // control id.
    EXPECT_EQ(ok, GetDlgItem(dialog, IDOK));
    EXPECT_EQ(cancel, GetDlgItem(dialog, IDCANCEL));

    // Cancel: hidden, nothing stored.
    ASSERT_TRUE(setWindowText(edit, "not kept"));
    ASSERT_TRUE(clickButton(cancel));
    EXPECT_TRUE(waitForNoTopLevelWindow({program.getProcessId(), nullptr, Fixture::dialogCaption},
                                        windowTimeoutMs));
    std::string answer;
    EXPECT_FALSE(RegistryValues::readString(Fixture::registryKey, "answer", answer));

    ASSERT_TRUE(postCommand(window, Fixture::showDialog));
    // The dialog is hidden and shown again, not created anew, which is why the edit and ok handles
    // from the first showing still serve below.
    ASSERT_EQ(waitForWindow(Fixture::dialogCaption), dialog);
    ASSERT_TRUE(setWindowText(edit, "kept"));
    EXPECT_EQ(windowText(edit), "kept");
    ASSERT_TRUE(clickButton(ok));
    EXPECT_TRUE(waitForNoTopLevelWindow({program.getProcessId(), nullptr, Fixture::dialogCaption},
                                        windowTimeoutMs));
    EXPECT_TRUE(RegistryValues::readString(Fixture::registryKey, "answer", answer));
    EXPECT_EQ(answer, "kept");
    // Comparing the whole log also shows that the cancelled round added no line.
    EXPECT_TRUE(logIs("started\r\nanswer: kept\r\n"));
}

TEST_F(Driver, AnErrorBoxFromAButtonIsReadAndDismissed) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, Fixture::showDialog));
    HWND dialog = waitForWindow(Fixture::dialogCaption);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(setWindowText(GetDlgItem(dialog, Fixture::editId), ""));
    // The click opens a modal box: posted, since a sent click would not return until it closes.
    ASSERT_TRUE(postClick(GetDlgItem(dialog, IDOK)));
    HWND box = waitForMessageBox(program.getProcessId(), "Error", windowTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), Fixture::emptyAnswerText);
    EXPECT_TRUE(dismissMessageBox(box));
    // The rejected input leaves the dialog open.
    EXPECT_TRUE(IsWindowVisible(dialog));
    // This wait is expected to run out, so it is kept short: a passing test spends the full 200 ms
    // here.
    EXPECT_EQ(waitForMessageBox(program.getProcessId(), "Error", 200), nullptr);
}

TEST_F(Driver, AnErrorBoxFromACommandReturnsToTheCommand) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, Fixture::showError));
    HWND box = waitForMessageBox(program.getProcessId(), "Error", windowTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), Fixture::errorText);
    EXPECT_TRUE(dismissMessageBox(box));
    // The second line appears only once the box has closed and the command has continued.
    EXPECT_TRUE(logIs("started\r\nerror dismissed\r\n"));
}

TEST_F(Driver, ListViewRowsAndColumnsOfAnotherProcess) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(postCommand(window, Fixture::showList));
    HWND list = findChild(waitForWindow(Fixture::listCaption), {0, WC_LISTVIEWA});
    ASSERT_NE(list, nullptr);
    ListViewReader reader(list);
    EXPECT_EQ(reader.getRowCount(), 3);
    EXPECT_EQ(reader.getColumnCount(), 2);
    EXPECT_EQ(reader.getColumnWidth(1), 190);
    std::string title;
    ASSERT_TRUE(reader.getColumnTitle(1, title));
    EXPECT_EQ(title, "Value");

    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(reader.getRows(2, rows));
    const std::vector<std::vector<std::string>> expected = {
        {"Alpha", "1"}, {"Beta", ""}, {"Long", std::string(Fixture::longCellLength, 'v')}};
    EXPECT_EQ(rows, expected);
    std::string cell;
    // Rows count from 0, so with three rows index 3 is the first one past the end.
    EXPECT_FALSE(reader.getCellText(3, 0, cell));
}

TEST_F(Driver, ExitCodeAndWhatTheProgramWroteToTheRegistry) {
    ASSERT_NO_FATAL_FAILURE(start());
    DWORD code = 0;
    EXPECT_FALSE(program.waitForExit(100, code)); // still running: the wait ends all the same
    ASSERT_TRUE(sendCommand(window, Fixture::exitProgram));
    ASSERT_TRUE(program.waitForExit(windowTimeoutMs, code));
    EXPECT_EQ(code, static_cast<DWORD>(Fixture::exitCode));
    EXPECT_FALSE(program.isRunning());
    DWORD closed = 0;
    EXPECT_TRUE(RegistryValues::readDword(Fixture::registryKey, "closed", closed));
    EXPECT_EQ(closed, 1u);
    std::string wrongType;
    // The value exists but holds a number, so reading it as a string must fail.
    EXPECT_FALSE(RegistryValues::readString(Fixture::registryKey, "closed", wrongType));
}

TEST_F(Driver, WaitsForWhatNeverComesEnd) {
    ASSERT_NO_FATAL_FAILURE(start());
    const DWORD begin = GetTickCount();
    EXPECT_EQ(waitForTopLevelWindow({program.getProcessId(), nullptr, "No such window"}, 300),
              nullptr);
    EXPECT_EQ(waitForMessageBox(program.getProcessId(), "Error", 300), nullptr);
    // The two waits add up to about 600 ms, and the limit leaves room for a slow machine. Unsigned
    // subtraction stays right even if the tick count wraps between the two readings.
    EXPECT_LT(GetTickCount() - begin, 5000u);
    // Another process's windows are not the fixture's.
    EXPECT_EQ(waitForTopLevelWindow({GetCurrentProcessId(), Fixture::mainClass}, 100), nullptr);
}

TEST(RemoteMemoryTest, CopiesStayInsideTheBlock) {
    HWND own =
        CreateWindowExA(0, "Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    RemoteMemory memory(own, 16);
    ASSERT_TRUE(memory.isValid());
    // Fifteen characters and the terminating null fill the 16-byte block exactly.
    const char text[16] = "fifteen chars..";
    char back[16] = {};
    EXPECT_TRUE(memory.write(0, text, sizeof text));
    EXPECT_TRUE(memory.read(0, back, sizeof back));
    EXPECT_STREQ(back, text);
    // Offset 8 plus 9 bytes ends at 17, one past the block.
    EXPECT_FALSE(memory.write(8, text, 9));
    // Even a read of no bytes is refused when its offset lies beyond the end.
    EXPECT_FALSE(memory.read(17, back, 0));
    DestroyWindow(own);
}

TEST(RegistryValuesTest, WritesReadBackAndTreesGo) {
    const char* key = "Software\\Tolvirra\\DriverTest\\Inner";
    ASSERT_TRUE(RegistryValues::writeString(key, "text", "value"));
    // 65536 needs more than 16 bits; cut to a 16-bit word it would read back as 0.
    ASSERT_TRUE(RegistryValues::writeDword(key, "number", 65536));
    std::string text;
    DWORD number = 0;
    EXPECT_TRUE(RegistryValues::readString(key, "text", text));
    EXPECT_TRUE(RegistryValues::readDword(key, "number", number));
    EXPECT_EQ(text, "value");
    EXPECT_EQ(number, 65536u);
    EXPECT_FALSE(RegistryValues::readDword(key, "text", number));
    EXPECT_FALSE(RegistryValues::readString(key, "missing", text));

    // Deletes the parent, so the Inner key has to go along with it.
    EXPECT_TRUE(RegistryValues::deleteTree("Software\\Tolvirra\\DriverTest"));
    EXPECT_FALSE(RegistryValues::keyExists(key));
    // Deleting a tree that is already gone still succeeds, which SetUp of the Driver tests relies
    // on.
    EXPECT_TRUE(RegistryValues::deleteTree("Software\\Tolvirra\\DriverTest"));
}

TEST(RegistryValuesTest, AKeyThatDeniesWritesIsStillReadAndDeleted) {
    const char* key = "Software\\Tolvirra\\DriverTest\\Locked";
    ASSERT_TRUE(RegistryValues::writeString(key, "text", "before"));
    ASSERT_TRUE(RegistryValues::denyWrites(key));
    EXPECT_FALSE(RegistryValues::writeString(key, "text", "after"));
    EXPECT_FALSE(RegistryValues::writeDword(key, "number", 1));
    std::string text;
    EXPECT_TRUE(RegistryValues::readString(key, "text", text));
    EXPECT_EQ(text, "before");

    // Deletion has to get past the denied writes, otherwise the locked key would remain and the
    // first write of the next run would fail.
    EXPECT_TRUE(RegistryValues::deleteTree("Software\\Tolvirra\\DriverTest"));
    EXPECT_FALSE(RegistryValues::keyExists(key));
}
