#include "AddressesDialog.h"

#include "core/QRCode.h"
#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <cstring>

namespace ZARN {

namespace {

// A top-down 32-bit bitmap of the code, pixels squares of a side per module, black on white.
HBITMAP drawCode(const QRCode& code, int pixels) {
    const int side = code.getSize() * pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    auto* pixel = static_cast<uint32_t*>(bits);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            *pixel++ = code.isDark(x / pixels, y / pixels) ? 0x000000u : 0xFFFFFFu;
        }
    }
    GdiFlush();
    return bitmap;
}

} // namespace

AddressesDialog::AddressesDialog(Composite* parent, const char* name, Args& args)
    : PopupView(parent, name, args) {
    dialogFont.readSystemFont(getDpi());
    dialogFont.createFont(dialogFont.messageLogFont);
    Args childArgs;
    urlList.create(this, "", childArgs.clear());
    urlList.setFont(&dialogFont);
    copyButton.create(this, "&Copy", childArgs.clear());
    copyButton.setFont(&dialogFont);
    closeButton.create(this, "C&lose", childArgs.clear().set(Names::id, IDCANCEL));
    closeButton.setFont(&dialogFont);
    // Drawn as it is: SS_CENTERIMAGE keeps the bitmap from being stretched to the control.
    codeView =
        CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, 0, 0,
                        0, 0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);

    copyButton.addCallback(Names::activateCallback, this, &AddressesDialog::copySelected);
    closeButton.addCallback(Names::activateCallback, this, &AddressesDialog::dismiss);
    urlList.addCallback(Names::selChangeCallback, this, &AddressesDialog::selectionChanged);
    relayout();
}

AddressesDialog::~AddressesDialog() {
    if (codeBitmap != nullptr) {
        DeleteObject(codeBitmap);
    }
}

LRESULT AddressesDialog::size(Event& event) {
    int w = LOWORD(event.getLParam());
    int h = HIWORD(event.getLParam());
    const int dpi = getDpi();
    auto px = [dpi](int pixels) { return scaleToDpi(pixels, dpi); };
    // The list across the top, the code below it at the left, the buttons at its right.
    const int area = px(codeArea);
    MoveWindow(urlList.getHandle(), px(4), px(4), w - px(8), h - area - px(12), TRUE);
    if (codeView != nullptr) {
        MoveWindow(codeView, px(4), h - area - px(4), area, area, TRUE);
    }
    MoveWindow(copyButton.getHandle(), w - px(130), h - px(30), px(56), px(24), TRUE);
    MoveWindow(closeButton.getHandle(), w - px(66), h - px(30), px(56), px(24), TRUE);
    return 0;
}

void AddressesDialog::rescale(int dpi) {
    PopupView::rescale(dpi);
    dialogFont.readSystemFont(dpi);
    refont(dialogFont, dialogFont.messageLogFont);
    relayout();
    showCode();
}

void AddressesDialog::setURLs(const std::vector<AddressURL>& urls) {
    const std::string previous = selectedURL();
    entries = urls;
    HWND list = urlList.getHandle();
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    WPARAM selected = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string row = entries[i].url + "  (" + entries[i].adapter + ")";
        SendMessageW(list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(widenUtf8(row.c_str()).c_str()));
        if (entries[i].url == previous) {
            selected = i;
        }
    }
    SendMessageW(list, LB_SETCURSEL, selected, 0);
    EnableWindow(copyButton.getHandle(), !entries.empty());
    showCode();
}

void AddressesDialog::setNotice(const char* notice) {
    entries.clear();
    HWND list = urlList.getHandle();
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widenUtf8(notice).c_str()));
    EnableWindow(copyButton.getHandle(), FALSE);
    showCode();
}

std::string AddressesDialog::selectedURL() const {
    const LRESULT selected = SendMessageW(urlList.getHandle(), LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR || static_cast<std::size_t>(selected) >= entries.size()) {
        return std::string();
    }
    return entries[static_cast<std::size_t>(selected)].url;
}

int AddressesDialog::selectionChanged(Action&) {
    showCode();
    return 0;
}

// As many whole pixels per module as fit the area: 5 at 96 dpi for a URL of an IPv4 address
// (165 pixels), 4 for a long IPv6 one, scaled with the dpi; the control shows the bitmap
// unscaled, so every module is crisp.
void AddressesDialog::showCode() {
    if (codeView == nullptr) {
        return;
    }
    const std::string url = selectedURL();
    const QRCode code = url.empty() ? QRCode() : QRCode::encode(url);
    HBITMAP bitmap = nullptr;
    if (code.getSize() > 0) {
        const int pixels = scaleToDpi(codeArea, getDpi()) / code.getSize();
        bitmap = drawCode(code, pixels > 0 ? pixels : 1);
    }
    SendMessageW(codeView, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    ShowWindow(codeView, bitmap != nullptr ? SW_SHOW : SW_HIDE);
    if (codeBitmap != nullptr) {
        DeleteObject(codeBitmap);
    }
    codeBitmap = bitmap;
    // SS_BITMAP resizes the control to the bitmap: it is put back over its area.
    relayout();
    InvalidateRect(codeView, nullptr, TRUE);
}

int AddressesDialog::copySelected(Action&) {
    const std::wstring url = widenUtf8(selectedURL().c_str());
    if (url.empty()) {
        return 0;
    }
    // The clipboard takes the memory over once SetClipboardData succeeds.
    const SIZE_T bytes = (url.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return 0;
    }
    auto* text = static_cast<wchar_t*>(GlobalLock(memory));
    if (text == nullptr) {
        GlobalFree(memory);
        return 0;
    }
    std::memcpy(text, url.c_str(), bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment (a clipboard manager reading it).
    bool opened = false;
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
        opened = OpenClipboard(hwnd) != 0;
        if (!opened) {
            Sleep(10);
        }
    }
    if (!opened) {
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
