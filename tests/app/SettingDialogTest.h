#pragma once
#include "ServerProgramTest.h"

#include "MessageBoxes.h"
#include "RegistryValues.h"
#include "Wait.h"
#include "WindowSearch.h"

#include <string>
#include <vector>

namespace ZARN::test {

constexpr const char* dialogCaption = "Server Setting";

// Each child of the window as "class id "text"", a line each: what a picker holds, for a failure.
inline std::string describeChildren(HWND window) {
    std::string text;
    for (HWND child : findChildren(window, {})) {
        text += getClassName(child) + " " + std::to_string(GetDlgCtrlID(child)) + " \"" +
                windowText(child) + "\"\n";
    }
    return text;
}

// A visible top-level window of the process other than those named, waited for.
inline HWND waitForOtherWindow(DWORD processId, const std::vector<std::string>& known) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND window : findTopLevelWindows({processId, nullptr, nullptr, true})) {
                const std::string caption = windowText(window);
                bool ours = false;
                for (const std::string& name : known) {
                    ours = ours || caption == name;
                }
                if (!ours) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// The program with its settings dialog, which a test opens, fills in and confirms.
class SettingDialog : public ServerProgramTest {
protected:
    // Opens the dialog and finds its fields and buttons.
    void open() {
        ASSERT_TRUE(postCommand(window, settingCommand));
        ASSERT_NO_FATAL_FAILURE(attach());
    }

    // Waits for the dialog, opened by other means, and finds its fields and buttons.
    void attach() {
        dialog = waitForWindow(dialogCaption);
        ASSERT_NE(dialog, nullptr);
        std::vector<HWND> fields = findChildren(dialog, {0, "Edit"});
        ASSERT_EQ(fields.size(), 3u);
        portField = fields[0];
        rootField = fields[1];
        logField = fields[2];
        ok = GetDlgItem(dialog, IDOK);
        cancel = GetDlgItem(dialog, IDCANCEL);
        ASSERT_EQ(windowText(ok), "OK");
        ASSERT_EQ(windowText(cancel), "Cancel");
        listingBox = findChild(dialog, {0, "Button", "List &folders"});
        ASSERT_NE(listingBox, nullptr);
        localOnlyBox = findChild(dialog, {0, "Button", "This &computer only"});
        ASSERT_NE(localOnlyBox, nullptr);
    }

    bool listingChecked() const { return isChecked(listingBox); }
    bool localOnlyChecked() const { return isChecked(localOnlyBox); }
    static bool isChecked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

    void type(const std::string& portText, const std::string& rootText) {
        ASSERT_TRUE(setWindowText(portField, portText));
        ASSERT_TRUE(setWindowText(rootField, rootText));
    }

    // Clicks OK, finds the error box saying message and dismisses it; the dialog stays open.
    void okIsRefusedWith(const std::string& message) {
        // The box opens inside the click: posted, or the click would not return.
        ASSERT_TRUE(postClick(ok));
        HWND box = waitForMessageBox(program.getProcessId(), "Error", timeoutMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(messageBoxText(box), message);
        ASSERT_TRUE(dismissMessageBox(box));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }

    // The picker a Browse button opened over the dialog, waited for.
    void waitForPicker(HWND& picker) const {
        picker = waitForOtherWindow(program.getProcessId(), {dialogCaption, "ZarnWebServer", ""});
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(GetWindow(picker, GW_OWNER), dialog) << windowText(picker);
    }

    // Checks what the picker's name field offers, types the text into it and presses OK.
    static void answerPicker(HWND picker, const std::wstring& offered, const std::wstring& typed) {
        HWND nameField = nullptr;
        for (HWND edit : findChildren(picker, {0, "Edit"})) {
            if (IsWindowVisible(edit)) {
                nameField = edit;
                break;
            }
        }
        ASSERT_NE(nameField, nullptr) << describeChildren(picker);
        EXPECT_EQ(wideWindowText(nameField), offered);
        ASSERT_TRUE(setWideWindowText(nameField, typed));
        ASSERT_TRUE(postClick(GetDlgItem(picker, IDOK))) << describeChildren(picker);
        EXPECT_TRUE(
            waitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, timeoutMs))
            << describeChildren(picker);
    }

    bool dialogHidden() const {
        return waitForNoTopLevelWindow({program.getProcessId(), nullptr, dialogCaption, true},
                                       timeoutMs);
    }

    // What the registry holds for the port and the root, as one text.
    static std::string stored() {
        DWORD value = 0;
        std::string root;
        std::string portText =
            RegistryValues::readDword(portKey, "port", value) ? std::to_string(value) : "none";
        if (!RegistryValues::readString(rootKey, "root", root)) {
            root = "none";
        }
        return portText + " " + root;
    }

    HWND dialog = nullptr;
    HWND portField = nullptr;
    HWND rootField = nullptr;
    HWND logField = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    HWND listingBox = nullptr;
    HWND localOnlyBox = nullptr;
};

} // namespace ZARN::test
