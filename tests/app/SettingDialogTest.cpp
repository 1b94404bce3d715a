// The settings dialog of ZarnWebServer.exe, filled in and confirmed from outside.
#include "SettingDialogTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "Wait.h"
#include "WindowSearch.h"
#include "support/LocalNetwork.h"
#include "support/TestClient.h"

#include <string>
#include <vector>

using namespace ZARN::test;

TEST_F(SettingDialog, ShowsTheCurrentSettings) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    // Compared with port as it stands after start, which may have had to pick another one.
    EXPECT_EQ(windowText(portField), std::to_string(port));
    EXPECT_EQ(windowText(rootField), documentRoot);
    EXPECT_NE(findChild(dialog, {0, "Static", "&Port Number"}), nullptr);
    EXPECT_NE(findChild(dialog, {0, "Static", "Document &Root"}), nullptr);
}

TEST_F(SettingDialog, RejectedEntriesShowAnErrorAndChangeNothing) {
    struct Case {
        const char* portText;
        std::string rootText;
        const char* message;
    };
    // 65536 is one above the largest 16-bit port. The root cases pair a valid port with a missing
    // folder, a file and an empty text, so only the root can be the reason for the refusal.
    const std::vector<Case> cases = {
        {"65536", documentRoot, "Invalid port number."},
        {"99999999", documentRoot, "Invalid port number."},
        {"-1", documentRoot, "Invalid port number."},
        {"8080", documentRoot + "\\no such folder", "Document root path does not exist."},
        {"8080", documentRoot + "\\notes.txt", "Document root path does not exist."}, // a file
        {"8080", "", "Document root path does not exist."},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    // Read after start, because a start that lost its port stores a new one.
    const std::string before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.portText) + " / " + c.rootText);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(type(c.portText, c.rootText));
        ASSERT_NO_FATAL_FAILURE(okIsRefusedWith(c.message));
        EXPECT_EQ(windowText(portField), c.portText); // the entries stay as typed
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(statusText(0), "Running");
        EXPECT_EQ(statusText(1), "PORT: " + std::to_string(port) + "  DOCUMENT: " + documentRoot);
        // A real request shows that the server still serves the old root on the old port, which
        // the status text alone would not prove.
        HttpResponse response;
        EXPECT_TRUE(TestClient(port).get("/notes.txt", response));
        EXPECT_EQ(response.body, notesText);
        ASSERT_TRUE(clickButton(cancel));
        // The next round's open waits for a visible dialog, so this one has to be gone first or
        // open could pick it up before the command takes effect.
        ASSERT_TRUE(dialogHidden());
    }
}

TEST_F(SettingDialog, CancelKeepsTheSettingsAndTheNextOpenShowsThemAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The folder exists and 8123 is a valid port, so OK would have accepted both entries; only
    // Cancel keeps them from being used.
    const std::string other = makeFolder("other");
    const std::string before = stored();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(type("8123", other));
    ASSERT_TRUE(clickButton(cancel));
    EXPECT_TRUE(dialogHidden());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(statusText(1), "PORT: " + std::to_string(port) + "  DOCUMENT: " + documentRoot);

    // The fields must be filled from the settings in use again, not keep what was typed before
    // Cancel.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(windowText(portField), std::to_string(port));
    EXPECT_EQ(windowText(rootField), documentRoot);
}

TEST_F(SettingDialog, OkMovesTheServerToTheNewPortAndRootAndStoresBoth) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string other = makeFolder("other");
    const std::string otherText = "served from the other root";
    {
        // The file lies outside documentRoot, where writeFile does not reach. It is opened without
        // sharing, so it must be closed before the server can read it.
        HANDLE file = CreateFileA((other + "\\other.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, otherText.data(), static_cast<DWORD>(otherText.size()), &written, nullptr);
        CloseHandle(file);
    }
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/", response));
    // The log needs an entry before the restart. Only then does the exact comparison with
    // restartedText further down show that the old entries were dropped.
    ASSERT_TRUE(logReaches(1));

    const uint16_t newPort = freePort();
    ASSERT_NE(newPort, 0);
    // With equal ports, the check that the old one now refuses connections would contradict the
    // check that the new one serves.
    ASSERT_NE(newPort, port);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(type(std::to_string(newPort), other));
    ASSERT_TRUE(clickButton(ok));
    EXPECT_TRUE(dialogHidden());

    EXPECT_EQ(stored(), std::to_string(newPort) + " " + other);
    EXPECT_EQ(statusText(0), "Running");
    EXPECT_EQ(statusText(1), "PORT: " + std::to_string(newPort) + "  DOCUMENT: " + other);
    EXPECT_TRUE(logBecomes(restartedText)) << logText();
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::refused);
    ASSERT_TRUE(TestClient(newPort).get("/other.txt", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, otherText);
    // The client can have the whole response before the program has written the entry to its log,
    // so the text is waited for.
    EXPECT_TRUE(waitUntil(
        [&] {
            return logText().find("    Transfer completed " + other + "\\other.txt  ") !=
                   std::string::npos;
        },
        timeoutMs))
        << logText();

    // What was stored is what the next start uses.
    EXPECT_EQ(exitProgram(), 1u);
    program.terminate();
    // The member port still holds the old number while the registry holds newPort. lostThePort
    // therefore answers false, and start cannot swap the stored port for another one, which would
    // spoil the checks below.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(statusText(1), "PORT: " + std::to_string(newPort) + "  DOCUMENT: " + other);
    ASSERT_TRUE(TestClient(newPort).get("/other.txt", response));
    EXPECT_EQ(response.body, otherText);
}

TEST_F(SettingDialog, OkThatCannotStoreTheSettingsSaysSoAndStillRestartsWithThem) {
    // Only the key of the root is locked, after SetUp has written it. The port lies under another
    // key and can still be stored, so OK succeeds for one half and fails for the other.
    ASSERT_TRUE(RegistryValues::denyWrites(rootKey));
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string other = makeFolder("other");
    const uint16_t newPort = freePort();
    ASSERT_NE(newPort, 0);
    ASSERT_NE(newPort, port);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(type(std::to_string(newPort), other));
    ASSERT_TRUE(postClick(ok));
    HWND box = waitForMessageBox(program.getProcessId(), "Error", timeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), "The settings could not be stored.");

    // While the box is up, the server already runs with the new values.
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(statusText(0), "Running");
    EXPECT_EQ(statusText(1), settingsText(newPort, other));
    EXPECT_TRUE(logBecomes(restartedText)) << logText();
    // Connecting while the box is still open shows that the restart does not wait for the user to
    // answer it.
    EXPECT_EQ(TestClient::tryConnect(newPort), ConnectResult::connected);
    EXPECT_TRUE(dismissMessageBox(box));
    // The port's key took its value; the root's kept the old one.
    EXPECT_EQ(stored(), std::to_string(newPort) + " " + documentRoot);
}

namespace {

// Gives the child's rectangle in the client coordinates of the dialog, so that it can be compared
// with GetClientRect and with other children.
RECT rectIn(HWND dialog, HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    // A null source window means screen coordinates, and the count of 2 converts the rectangle as
    // its two corner points. With the client area starting at (250, 150), a child from (300, 200)
    // to (400, 220) becomes (50, 50) to (150, 70).
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

TEST_F(SettingDialog, TheListFoldersBoxFitsBelowTheFieldsAboveTheButtons) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    RECT client = {};
    ASSERT_TRUE(GetClientRect(dialog, &client));
    // Each box below the fields and the box before it, above the buttons.
    HWND above = rootField;
    for (HWND boxWindow : {listingBox, localOnlyBox}) {
        SCOPED_TRACE(windowText(boxWindow));
        const RECT box = rectIn(dialog, boxWindow);
        EXPECT_GT(box.right - box.left, 0);
        EXPECT_GT(box.bottom - box.top, 0);
        EXPECT_GE(box.left, client.left);
        EXPECT_LE(box.right, client.right);
        for (HWND other : {portField, rootField, above}) {
            // The bottom of a rectangle lies just outside it, so an equal value means the two
            // touch without overlapping.
            EXPECT_GE(box.top, rectIn(dialog, other).bottom);
        }
        for (HWND button : {ok, cancel}) {
            EXPECT_LE(box.bottom, rectIn(dialog, button).top);
        }
        EXPECT_TRUE(IsWindowVisible(boxWindow));
        // In the first round above is still rootField and adds nothing. In the second it is
        // listingBox, so localOnlyBox must lie below that one too.
        above = boxWindow;
    }
}

TEST_F(SettingDialog, OkStoresTheListingAsADwordAndTheServerListsFromThen) {
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    // The folder sub holds page.html only, so a request for the folder itself can succeed only
    // with a listing.
    ASSERT_TRUE(TestClient(port).get("/sub/", response));
    EXPECT_EQ(response.status, 404) << "no index.html there, and listing is off at first";

    // The order matters, because each click flips the box and the setting starts off. The first
    // round goes from unchecked to a stored 1 and status 200, the second from checked to a stored
    // 0 and status 404.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(listingChecked(), !on) << "the box shows the setting in use";
        ASSERT_TRUE(clickButton(listingBox));
        EXPECT_EQ(listingChecked(), on);
        ASSERT_TRUE(clickButton(ok));
        ASSERT_TRUE(dialogHidden());
        // The match is exact, so in the second round the entry for the first round's request must
        // have left the view as well.
        ASSERT_TRUE(logBecomes(restartedText)) << "the server restarted with the new setting";
        // Starts as neither 0 nor 1, so a read that leaves it untouched cannot pass for a stored
        // setting.
        DWORD stored = 7;
        EXPECT_TRUE(RegistryValues::readDword(rootKey, "listing", stored));
        EXPECT_EQ(stored, on ? 1u : 0u);
        ASSERT_TRUE(TestClient(port).get("/sub/", response));
        EXPECT_EQ(response.status, on ? 200 : 404);
        // Compares whether the link was found with on, so the second round also fails if the link
        // still turns up in the body.
        EXPECT_EQ(response.body.find("<a href=\"page.html\"><span class=\"i i-text\" "
                                     "aria-hidden=\"true\"></span>page.html</a>") !=
                      std::string::npos,
                  on)
            << response.body;
    }
}

TEST_F(SettingDialog, AStoredListingIsShownAndUsedAtStart) {
    // Written straight to the registry before the launch, which checks the reading of the setting
    // apart from the dialog that normally stores it.
    ASSERT_TRUE(RegistryValues::writeDword(rootKey, "listing", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    HttpResponse response;
    ASSERT_TRUE(TestClient(port).get("/sub/", response));
    EXPECT_EQ(response.status, 200);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(listingChecked());
}

namespace {} // namespace

TEST_F(SettingDialog, ALogFileInAMissingFolderOrNoRegularFileIsRefusedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string before = stored();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(windowText(logField), "") << "no log file at first";
    EXPECT_NE(findChild(dialog, {0, "Static", "&Log file"}), nullptr);
    struct Case {
        std::string path;
        const char* message;
    };
    // The three paths are a file in a folder that does not exist, a folder that does exist, and
    // the Windows null device, which can be opened but keeps no data.
    const Case cases[] = {
        {scratchFolder + "\\missing\\server.log",
         "The log file cannot be created: its folder must exist."},
        {scratchFolder, "The log file cannot be used: it is not a regular file."},
        {"NUL", "The log file cannot be used: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Port and root stay as the dialog loaded them, both valid, so the log file is all that OK
        // can refuse.
        ASSERT_TRUE(setWindowText(logField, c.path));
        // A refusal leaves the dialog open, so the next round types into the same field without
        // calling open again.
        ASSERT_NO_FATAL_FAILURE(okIsRefusedWith(c.message));
    }
    EXPECT_EQ(stored(), before);
    std::string logFile;
    // stored covers only the port and the root, so the log file is checked separately. No value
    // may exist at all, not even an empty one.
    EXPECT_FALSE(RegistryValues::readString(rootKey, "logFile", logFile)) << logFile;
}

TEST_F(SettingDialog, OkStoresTheLogFileAsATextAndTheFileHoldsWhatTheLogShows) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string path = makeFolder("logs") + "\\server.log";
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(setWindowText(logField, path));
    ASSERT_TRUE(clickButton(ok));
    ASSERT_TRUE(dialogHidden());
    std::string storedPath;
    EXPECT_TRUE(RegistryValues::readString(rootKey, "logFile", storedPath));
    EXPECT_EQ(storedPath, path);
    ASSERT_TRUE(logBecomes(restartedText)) << logText();

    HttpResponse response;
    // The requests cover a file, a path that is not there and the index page, so the comparison of
    // file and view spans different kinds of entries.
    for (const char* target : {"/notes.txt", "/missing.txt", "/"}) {
        ASSERT_TRUE(TestClient(port).get(target, response));
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            // The view is read once per try, so the search and the comparison see the same text.
            // Waiting for the entry of the missing file keeps the check from passing while both
            // hold only the restart line.
            const std::string shown = logText();
            return shown.find("missing.txt") != std::string::npos && fileText(path) == shown;
        },
        timeoutMs))
        << "view:\n"
        << logText() << "\nfile:\n"
        << fileText(path);

    // Stop, then the next start reads the stored path and goes on appending.
    EXPECT_EQ(exitProgram(), 1u);
    program.terminate();
    // Read after the program has ended, so nothing can be added to it before the next start.
    const std::string kept = fileText(path);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(windowText(logField), path);
    ASSERT_TRUE(TestClient(port).get("/notes.txt", response));
    // The view begins anew with each run while the file goes on. If the file held A and the new
    // view shows B, the file must now be A followed by B.
    EXPECT_TRUE(waitUntil([&] { return fileText(path) == kept + logText(); }, timeoutMs))
        << fileText(path);
}
// On, the server takes connections to the loopback addresses only: 127.0.0.2 is another address
// of this computer that it then refuses.
TEST_F(SettingDialog, OkStoresThisComputerOnlyAsADwordAndTheServerListensOnLoopbackOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(TestClient::tryConnect(port, ConnectOptions().to("127.0.0.2").within(timeoutMs)),
              ConnectResult::connected)
        << "everyone on the network at first";
    // The setting starts off and each round flips it, so the loop tests turning it on and then off
    // again through the same dialog.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(localOnlyChecked(), !on) << "the box shows the setting in use";
        ASSERT_TRUE(clickButton(localOnlyBox));
        EXPECT_EQ(localOnlyChecked(), on);
        ASSERT_TRUE(clickButton(ok));
        ASSERT_TRUE(dialogHidden());
        ASSERT_TRUE(logBecomes(restartedText)) << "the server restarted with the new setting";
        DWORD stored = 7;
        EXPECT_TRUE(RegistryValues::readDword(portKey, "localOnly", stored));
        EXPECT_EQ(stored, on ? 1u : 0u);
        HttpResponse response;
        ASSERT_TRUE(TestClient(port).get("/sub/page.html", response)) << "127.0.0.1 is served";
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(TestClient::tryConnect(port, ConnectOptions().to("127.0.0.2").within(timeoutMs)),
                  on ? ConnectResult::refused : ConnectResult::connected);
    }
}

namespace {

// A stored localOnly value and whether it turns the setting on.
struct StoredLocalOnly {
    // Becomes the last part of the test's name, so it must be unique among the values and hold
    // only letters, digits or underscores.
    const char* what;
    bool asText; // stored as the text "1" instead of the number
    // Not used when asText is set, since the text "1" is then written instead.
    DWORD value;
    bool on;
};

// Joins the dialog fixture with the parameter interface, so one test body runs for each stored
// value with the usual SetUp and TearDown.
class StoredThisComputerOnly : public SettingDialog,
                               public testing::WithParamInterface<StoredLocalOnly> {};

} // namespace

// Only a stored 1 is on; a damaged value is off, as an absent one.
TEST_P(StoredThisComputerOnly, IsShownAndUsedAtStart) {
    const StoredLocalOnly& c = GetParam();
    // Must come before start, as the test is about what the program reads when it launches.
    // Writing the "1" as a text checks that a value of the wrong type does not count, though it
    // reads like the right one.
    ASSERT_TRUE(c.asText ? RegistryValues::writeString(portKey, "localOnly", "1")
                         : RegistryValues::writeDword(portKey, "localOnly", c.value));
    ASSERT_NO_FATAL_FAILURE(start());
    // The connection shows the setting the server really uses, and the box further down the one
    // the dialog shows; both have to agree with on.
    EXPECT_EQ(TestClient::tryConnect(port, ConnectOptions().to("127.0.0.2").within(timeoutMs)),
              c.on ? ConnectResult::refused : ConnectResult::connected);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(localOnlyChecked(), c.on);
}

// The value 2 is there because a plain test for non-zero would take it as on. The names come from
// what, so a failure reads as "one", "two" or "text" rather than as an index.
INSTANTIATE_TEST_SUITE_P(Values, StoredThisComputerOnly,
                         testing::Values(StoredLocalOnly{"one", false, 1, true},
                                         StoredLocalOnly{"two", false, 2, false},
                                         StoredLocalOnly{"text", true, 0, false}),
                         [](const testing::TestParamInfo<StoredLocalOnly>& info) {
                             return std::string(info.param.what);
                         });
