// Tool, Addresses of ZarnWebServer.exe: the URLs of the machine's addresses, and Copy.
#include "ServerProgramTest.h"

#include "Wait.h"
#include "WindowSearch.h"
#include "net/LocalAddresses.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZARN::test;

namespace {

constexpr const char* addressesCaption = "Addresses";

class AddressesDialog : public ServerProgramTest {
protected:
    void open() {
        ASSERT_TRUE(postCommand(window, addressesCommand));
        dialog = waitForWindow(addressesCaption);
        ASSERT_NE(dialog, nullptr);
        list = findChild(dialog, {0, "ListBox"});
        ASSERT_NE(list, nullptr);
        copy = findChild(dialog, {0, "Button", "Copy"});
        ASSERT_NE(copy, nullptr);
        close = GetDlgItem(dialog, IDCANCEL);
        ASSERT_EQ(windowText(close), "Close");
    }

    // The list box's items, asked for in UTF-16: Wine hands LB_GETTEXT's text across
    // processes in UTF-16 whichever variant the sender used. The URLs are ASCII.
    std::vector<std::string> items() const {
        std::vector<std::string> texts;
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[512] = L"";
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            std::string narrow;
            for (const wchar_t* c = text; *c != L'\0'; ++c) {
                narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
            }
            texts.push_back(narrow);
        }
        return texts;
    }

    HWND dialog = nullptr;
    HWND list = nullptr;
    HWND copy = nullptr;
    HWND close = nullptr;
};

bool putOnClipboard(const std::string& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory == nullptr) {
        return false;
    }
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!put) {
        GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) {
        return "(clipboard busy)";
    }
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST_F(AddressesDialog, ListsTheURLsOfTheMachinesAddressesOnTheServersPort) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<std::string> expected = ZARN::addressURLs(ZARN::listLocalAddresses(), port);
    EXPECT_EQ(items(), expected);
    char suffixText[16];
    std::snprintf(suffixText, sizeof suffixText, ":%u/", static_cast<unsigned>(port));
    const std::string suffix(suffixText);
    for (const std::string& url : items()) {
        EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - suffix.size()), suffix) << url;
        EXPECT_EQ(url.find("127.0.0.1"), std::string::npos) << url;
    }
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), expected.empty() ? LB_ERR : 0);
    ASSERT_TRUE(clickButton(close));
    EXPECT_TRUE(waitForNoTopLevelWindow({program.getProcessId(), nullptr, addressesCaption, true},
                                        timeoutMs));
}

TEST_F(AddressesDialog, CopyPutsTheSelectedURLOnTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<std::string> urls = items();
    if (urls.empty()) {
        GTEST_SKIP() << "this machine has no address but loopback";
    }
    for (std::size_t i = urls.size(); i-- > 0;) {
        SCOPED_TRACE(urls[i]);
        ASSERT_TRUE(putOnClipboard("before"));
        ASSERT_NE(SendMessageA(list, LB_SETCURSEL, i, 0), LB_ERR);
        ASSERT_TRUE(clickButton(copy));
        EXPECT_TRUE(waitUntil([&] { return clipboardText() == urls[i]; }, timeoutMs))
            << clipboardText();
    }
}
