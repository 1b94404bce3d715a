#include "AddressesDialog.h"

#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <cstring>

namespace ZARN {

AddressesDialog::AddressesDialog(Composite* parent, const char* name, Args& args)
    : PopupView(parent, name, args) {
    dialogFont.readSystemFont(getDpi());
    dialogFont.createFont(dialogFont.messageLogFont);
    Args childArgs;
    urlList.create(this, "", childArgs.clear());
    urlList.setFont(&dialogFont);
    copyButton.create(this, "Copy", childArgs.clear());
    copyButton.setFont(&dialogFont);
    closeButton.create(this, "Close", childArgs.clear().set(Names::id, IDCANCEL));
    closeButton.setFont(&dialogFont);

    copyButton.addCallback(Names::activateCallback, this, &AddressesDialog::copySelected);
    closeButton.addCallback(Names::activateCallback, this, &AddressesDialog::dismiss);
    relayout();
}

AddressesDialog::~AddressesDialog() = default;

LRESULT AddressesDialog::size(Event& event) {
    int w = LOWORD(event.getLParam());
    int h = HIWORD(event.getLParam());
    const int dpi = getDpi();
    auto px = [dpi](int pixels) { return scaleToDpi(pixels, dpi); };
    MoveWindow(urlList.getHandle(), px(4), px(4), w - px(8), h - px(44), TRUE);
    MoveWindow(copyButton.getHandle(), w - px(130), h - px(30), px(56), px(24), TRUE);
    MoveWindow(closeButton.getHandle(), w - px(66), h - px(30), px(56), px(24), TRUE);
    return 0;
}

void AddressesDialog::rescale(int dpi) {
    PopupView::rescale(dpi);
    dialogFont.readSystemFont(dpi);
    refont(dialogFont, dialogFont.messageLogFont);
    relayout();
}

void AddressesDialog::setURLs(const std::vector<std::string>& urls) {
    HWND list = urlList.getHandle();
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& url : urls) {
        const std::wstring wide = widenUtf8(url.c_str());
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
}

int AddressesDialog::copySelected(Action&) {
    HWND list = urlList.getHandle();
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) {
        return 0;
    }
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length == LB_ERR) {
        return 0;
    }
    // The clipboard takes the memory over once SetClipboardData succeeds.
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
    if (memory == nullptr) {
        return 0;
    }
    auto* text = static_cast<wchar_t*>(GlobalLock(memory));
    if (text == nullptr) {
        GlobalFree(memory);
        return 0;
    }
    text[0] = L'\0';
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    text[length] = L'\0';
    GlobalUnlock(memory);
    if (!OpenClipboard(hwnd)) {
        GlobalFree(memory);
        return 0;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        GlobalFree(memory);
    }
    CloseClipboard();
    return 0;
}

} // namespace ZARN
