// The keyboard in the dialogs of ZarnWebServer.exe, the pickers behind Browse, and a folder
// dropped on the main window, driven from outside.
#include "SettingDialogTest.h"

#include "DroppedFiles.h"
#include "ListViewReader.h"
#include "RegistryValues.h"
#include "Wait.h"
#include "WindowSearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

// The window of the program's GUI thread that has the keyboard focus; null when none has.
HWND focusIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Whether the focus is (or comes) on the window.
bool focusComesTo(HWND window) {
    return waitUntil([window] { return focusIn(window) == window; }, timeoutMs);
}

// A key as the program's loop gets it from the keyboard, posted to where its focus is (the
// dialog itself when no control has it).
bool typeKey(HWND dialog, UINT message, WPARAM key) {
    // A person types once the dialog shows with the focus in it: a dialog shown again comes
    // to the front a moment after it is visible, sooner or later on a busy machine.
    // Another program's window on the display may have taken the keyboard meanwhile: the
    // dialog is brought back to the front, as a person would click it.
    HWND target = nullptr;
    auto focused = [&] {
        target = focusIn(dialog);
        return target != nullptr && GetAncestor(target, GA_ROOT) == dialog;
    };
    if (!waitUntil(focused, timeoutMs / 4)) {
        SetForegroundWindow(dialog);
        waitUntil(focused, timeoutMs);
    }
    if (target == nullptr || GetAncestor(target, GA_ROOT) != dialog) {
        target = dialog;
    }
    const LPARAM altDown = message == WM_SYSCHAR ? LPARAM(1) << 29 : 0;
    return PostMessageA(target, message, key, 1 | altDown) != FALSE;
}

// Alt and a letter.
bool typeAlt(HWND dialog, char letter) {
    return typeKey(dialog, WM_SYSCHAR, static_cast<WPARAM>(letter));
}

std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // the scratch paths are ASCII
}

} // namespace

TEST_F(SettingDialog, EachMnemonicMovesToItsFieldOrTogglesItsBox) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        char letter;
        HWND focus;   // where the focus goes
        HWND toggled; // the box that changes, or null
    };
    const Case cases[] = {
        {'r', rootField, nullptr},     {'p', portField, nullptr},         {'l', logField, nullptr},
        {'f', listingBox, listingBox}, {'c', localOnlyBox, localOnlyBox}, {'R', rootField, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Alt+") + c.letter);
        const bool before = c.toggled != nullptr && isChecked(c.toggled);
        ASSERT_TRUE(typeAlt(dialog, c.letter));
        EXPECT_TRUE(focusComesTo(c.focus))
            << "focus on " << getClassName(focusIn(dialog)) << " " << windowText(focusIn(dialog));
        if (c.toggled != nullptr) {
            EXPECT_TRUE(waitUntil([&] { return isChecked(c.toggled) != before; }, timeoutMs));
        }
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
}

TEST_F(SettingDialog, TabWalksTheControlsTopToBottomLeftToRight) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const HWND order[] = {portField,
                          rootField,
                          findChild(dialog, {0, "Button", "&Browse..."}),
                          logField,
                          findChild(dialog, {0, "Button", "Bro&wse..."}),
                          listingBox,
                          localOnlyBox,
                          ok,
                          cancel};
    constexpr int count = sizeof order / sizeof order[0];
    ASSERT_TRUE(typeAlt(dialog, 'p'));
    ASSERT_TRUE(focusComesTo(portField));
    for (int step = 1; step <= count; ++step) {
        // Another program's window on the shared display may take the keyboard for a moment;
        // the dialog given it back puts the focus on its first control. The order is the
        // dialog's own, the same every time: a step is tried again from its start.
        bool came = false;
        for (int attempt = 0; attempt < 3 && !came; ++attempt) {
            PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(order[step - 1]), TRUE);
            ASSERT_TRUE(focusComesTo(order[step - 1]));
            ASSERT_TRUE(typeKey(dialog, WM_KEYDOWN, VK_TAB));
            came = focusComesTo(order[step % count]);
        }
        EXPECT_TRUE(came) << "Tab number " << step << " went to " << windowText(focusIn(dialog));
    }
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(SettingDialog, EnterInAFieldOrOnACheckBoxAppliesTheSettings) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* where;
        char letter; // the mnemonic that puts the focus there
    };
    const Case cases[] = {
        {"in the port field", 'p'}, {"in the root field", 'r'}, {"on the list folders box", 'f'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const uint16_t newPort = freePort();
        ASSERT_NE(newPort, 0);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(setWindowText(portField, std::to_string(newPort)));
        const bool listing = listingChecked();
        ASSERT_TRUE(typeAlt(dialog, c.letter));
        HWND target = c.letter == 'p' ? portField : c.letter == 'r' ? rootField : listingBox;
        ASSERT_TRUE(focusComesTo(target));
        if (target == listingBox) {
            ASSERT_TRUE(waitUntil([&] { return listingChecked() != listing; }, timeoutMs));
        }
        const bool listingNow = listingChecked();
        ASSERT_TRUE(typeKey(dialog, WM_KEYDOWN, VK_RETURN));
        EXPECT_TRUE(dialogHidden());
        EXPECT_TRUE(waitUntil(
            [&] { return stored() == std::to_string(newPort) + " " + documentRoot; }, timeoutMs))
            << stored();
        DWORD storedListing = 2;
        EXPECT_TRUE(RegistryValues::readDword(rootKey, "listing", storedListing));
        EXPECT_EQ(storedListing, listingNow ? 1u : 0u);
        EXPECT_EQ(listingNow != listing, c.letter == 'f');
        EXPECT_EQ(statusText(1), settingsText(newPort, documentRoot));
        port = newPort;
    }
}

TEST_F(SettingDialog, EscapeCancelsAndStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string other = makeFolder("other");
    const std::string before = stored();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(type("8123", other));
    ASSERT_TRUE(typeAlt(dialog, 'r'));
    ASSERT_TRUE(focusComesTo(rootField));
    ASSERT_TRUE(typeKey(dialog, WM_KEYDOWN, VK_ESCAPE));
    EXPECT_TRUE(dialogHidden());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(statusText(1), settingsText(port, documentRoot));
}

TEST_F(SettingDialog, EscapeAndEnterCloseTheVersionDialog) {
    ASSERT_NO_FATAL_FAILURE(start());
    const char* caption = "ZarnWebServer.exe - FileVersion";
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key == VK_ESCAPE ? "Escape" : "Enter");
        ASSERT_TRUE(postCommand(window, versionCommand));
        HWND version = waitForWindow(caption);
        ASSERT_NE(version, nullptr);
        ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == version; }, timeoutMs));
        ASSERT_TRUE(typeKey(version, WM_KEYDOWN, key));
        EXPECT_TRUE(
            waitForNoTopLevelWindow({program.getProcessId(), nullptr, caption, true}, timeoutMs));
    }
}

// Escape and Alt+L close it; Alt+C copies and leaves it open (its two buttons' letters differ).
TEST_F(SettingDialog, EscapeAndItsMnemonicCloseTheAddressesDialog) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
    };
    const Case cases[] = {{"Escape", WM_KEYDOWN, VK_ESCAPE}, {"Alt+L", WM_SYSCHAR, 'l'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(postCommand(window, addressesCommand));
        HWND addresses = waitForWindow("Addresses");
        ASSERT_NE(addresses, nullptr);
        ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == addresses; }, timeoutMs));
        if (c.message == WM_SYSCHAR) {
            ASSERT_TRUE(typeAlt(addresses, 'c'));
            Sleep(300);
            EXPECT_TRUE(IsWindowVisible(addresses)) << "Alt+C copies, it does not close";
        }
        ASSERT_TRUE(typeKey(addresses, c.message, c.key));
        EXPECT_TRUE(waitForNoTopLevelWindow({program.getProcessId(), nullptr, "Addresses", true},
                                            timeoutMs));
    }
}

namespace {

bool putOnClipboard(const std::wstring& text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return false;
    }
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) {
        GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

// The clipboard's text as UTF-16; "(clipboard busy)" while another program has it open.
std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        return L"(clipboard busy)";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The URL of the list's row (a row is "URL  (adapter)"), asked for in UTF-16.
std::wstring urlInRow(HWND list, WPARAM row) {
    wchar_t text[512] = L"";
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    const std::wstring whole = text;
    return whole.substr(0, whole.find(L"  ("));
}

} // namespace

// Enter on the focused Copy copies the selected URL and leaves the dialog open; on Close it
// closes the dialog.
TEST_F(SettingDialog, EnterPressesTheFocusedButtonOfTheAddressesDialog) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* button;
        bool closes;
    };
    const Case cases[] = {{"&Copy", false}, {"C&lose", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(postCommand(window, addressesCommand));
        HWND addresses = waitForWindow("Addresses");
        ASSERT_NE(addresses, nullptr);
        HWND list = findChild(addresses, {0, "ListBox"});
        HWND button = findChild(addresses, {0, "Button", c.button});
        ASSERT_NE(list, nullptr);
        ASSERT_NE(button, nullptr);
        // The last row, so that what is copied is the selection and not the first URL; Copy
        // reads the list's selection when pressed.
        const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
        ASSERT_GT(rows, 0);
        const WPARAM row = static_cast<WPARAM>(rows - 1);
        ASSERT_NE(SendMessageW(list, LB_SETCURSEL, row, 0), LB_ERR);
        const std::wstring url = urlInRow(list, row);
        ASSERT_FALSE(url.empty());
        // The clipboard and the keyboard are the display's, shared with the other suites'
        // programs: a copy overwritten by one of them, or an Enter that reached no button while
        // another window had the keyboard, is tried again; a fault fails every try.
        bool copied = false;
        for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
            ASSERT_TRUE(putOnClipboard(L"before"));
            ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == addresses; }, timeoutMs));
            PostMessageW(addresses, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
            ASSERT_TRUE(focusComesTo(button));
            ASSERT_TRUE(typeKey(addresses, WM_KEYDOWN, VK_RETURN));
            if (c.closes) {
                break;
            }
            waitUntil([&] { return clipboardText() != L"before"; }, timeoutMs);
            const std::wstring found = clipboardText();
            copied = found == url;
        }
        if (c.closes) {
            EXPECT_TRUE(waitForNoTopLevelWindow(
                {program.getProcessId(), nullptr, "Addresses", true}, timeoutMs));
        } else {
            EXPECT_EQ(clipboardText(), url);
            // The key has been handled once the program answers a message sent after it.
            EXPECT_TRUE(SendMessageTimeoutW(addresses, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs,
                                            nullptr) != 0);
            EXPECT_TRUE(IsWindowVisible(addresses)) << "Copy leaves the dialog open";
        }
    }
}

TEST_F(SettingDialog, AFolderDroppedOnTheWindowOpensTheDialogWithIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string other = makeFolder("dropped");
    writeFile("notes.txt", notesText);
    struct Case {
        const char* what;
        std::string dropped;
        std::string root; // what the field then holds
    };
    const Case cases[] = {
        {"a folder", other, other},
        {"a file, for its folder", documentRoot + "\\notes.txt", documentRoot},
    };
    const std::string before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dropFile(window, widen(c.dropped)));
        ASSERT_NO_FATAL_FAILURE(attach());
        EXPECT_TRUE(waitUntil([&] { return windowText(rootField) == c.root; }, timeoutMs))
            << windowText(rootField);
        EXPECT_EQ(windowText(portField), std::to_string(port));
        EXPECT_EQ(stored(), before) << "nothing is stored before OK";
        ASSERT_TRUE(clickButton(cancel));
        ASSERT_TRUE(dialogHidden());
    }
    // A drop on an open dialog changes its root alone: what was typed in the others stays.
    ASSERT_TRUE(dropFile(window, widen(documentRoot)));
    ASSERT_NO_FATAL_FAILURE(attach());
    ASSERT_TRUE(waitUntil([&] { return windowText(rootField) == documentRoot; }, timeoutMs));
    ASSERT_TRUE(setWindowText(portField, "8123"));
    ASSERT_TRUE(dropFile(window, widen(other)));
    EXPECT_TRUE(waitUntil([&] { return windowText(rootField) == other; }, timeoutMs))
        << windowText(rootField);
    EXPECT_EQ(windowText(portField), "8123");
    ASSERT_TRUE(clickButton(cancel));
    ASSERT_TRUE(dialogHidden());
    // OK stores the dropped folder.
    ASSERT_TRUE(dropFile(window, widen(other)));
    ASSERT_NO_FATAL_FAILURE(attach());
    ASSERT_TRUE(waitUntil([&] { return windowText(rootField) == other; }, timeoutMs));
    ASSERT_TRUE(clickButton(ok));
    EXPECT_TRUE(dialogHidden());
    EXPECT_EQ(stored(), std::to_string(port) + " " + other);
}

namespace {

// A Browse button of the settings dialog and how its picker is answered.
struct BrowseCase {
    const char* button;
    char letter;         // its mnemonic
    std::string offered; // the picker's name field at first
    std::string typed;   // into it
    std::string result;  // what the dialog's field then holds
    bool root;           // the root's field, else the log file's
};

std::vector<BrowseCase> browseCases(const std::string& picked) {
    return {
        {"&Browse...", 'b', "", picked, picked, true},
        {"Bro&wse...", 'w', "ZarnWebServer.log", picked + "\\server.log", picked + "\\server.log",
         false},
    };
}

} // namespace

// Each Browse button, clicked or pressed with its mnemonic, opens its picker.
TEST_F(SettingDialog, BrowseFillsTheFieldWithWhatThePickerChose) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<BrowseCase> cases = browseCases(makeFolder("picked"));
    for (bool mnemonic : {false, true}) {
        for (const BrowseCase& c : cases) {
            SCOPED_TRACE(mnemonic ? std::string("Alt+") + c.letter : std::string(c.button));
            ASSERT_NO_FATAL_FAILURE(open());
            if (mnemonic) {
                ASSERT_TRUE(typeAlt(dialog, c.letter));
            } else {
                HWND browse = findChild(dialog, {0, "Button", c.button});
                ASSERT_NE(browse, nullptr);
                ASSERT_TRUE(postClick(browse));
            }
            HWND picker = nullptr;
            ASSERT_NO_FATAL_FAILURE(waitForPicker(picker));
            ASSERT_NO_FATAL_FAILURE(answerPicker(picker, widen(c.offered), widen(c.typed)));
            HWND field = c.root ? rootField : logField;
            EXPECT_TRUE(waitUntil([&] { return windowText(field) == c.result; }, timeoutMs))
                << windowText(field);
            ASSERT_TRUE(clickButton(cancel));
            ASSERT_TRUE(dialogHidden());
        }
    }
}

// The picker shows no path: it is known by what it lists, the folders (not the files) of the
// folder it is in.
TEST_F(SettingDialog, TheFolderPickerStartsInTheStoredRoot) {
    const std::string marker = "the picker starts here";
    ASSERT_TRUE(CreateDirectoryA((documentRoot + "\\" + marker).c_str(), nullptr));
    const std::vector<std::string> expected = {"sub", marker};
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(windowText(rootField), documentRoot);
    HWND browse = findChild(dialog, {0, "Button", "&Browse..."});
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(postClick(browse));
    HWND picker = nullptr;
    ASSERT_NO_FATAL_FAILURE(waitForPicker(picker));
    HWND folders = findChild(picker, {0, "SysListView32"});
    ASSERT_NE(folders, nullptr) << describeChildren(picker);
    std::vector<std::string> listed;
    waitUntil(
        [&] {
            std::vector<std::vector<std::string>> rows;
            listed.clear();
            if (!ListViewReader(folders).getRows(1, rows)) {
                return false;
            }
            for (const std::vector<std::string>& row : rows) {
                listed.push_back(row[0]);
            }
            std::sort(listed.begin(), listed.end());
            return listed == expected;
        },
        timeoutMs);
    EXPECT_EQ(listed, expected);
    ASSERT_TRUE(postClick(GetDlgItem(picker, IDCANCEL)));
    EXPECT_TRUE(
        waitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, timeoutMs));
    EXPECT_EQ(windowText(rootField), documentRoot) << "a cancelled picker changes nothing";
    ASSERT_TRUE(clickButton(cancel));
    ASSERT_TRUE(dialogHidden());
}
