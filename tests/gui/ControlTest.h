#pragma once
#include "GuiTest.h"
#include "system/win32/WideName.h"

#include <memory>
#include <string>
#include <vector>

namespace ZARN::test {

// A hidden top-level composite that parents the controls of a test.
struct ControlFrame {
    ControlFrame() {
        Args args;
        frameArgs(args);
        view = std::make_unique<Composite>(nullptr, "frame", args);
    }
    Composite* get() const { return view.get(); }
    HWND handle() const { return view->getHandle(); }
    std::unique_ptr<Composite> view;
};

// Records the text an Enter callback is handed, which lives only during the call.
class TextRecorder : public Object {
public:
    int record(Action& action) {
        texts.emplace_back(reinterpret_cast<const char*>(action.getData()));
        return 0;
    }
    std::vector<std::string> texts;
};

// The window's text as the wide API gives it.
inline std::wstring wideText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

// The same in UTF-8, the toolkit's texts.
inline std::string windowText(HWND window) {
    return narrowText(wideText(window).c_str());
}

inline SIZE windowSize(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The size fitToLabel gives a text in a font: its width plus twice the height of "A", and
// that height plus 10.
inline SIZE labelSize(const char* text, HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{}, letter{};
    const std::wstring wide = widenUtf8(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    GetTextExtentPoint32W(dc, L"A", 1, &letter);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{extent.cx + 2 * letter.cy, letter.cy + 10};
}

} // namespace ZARN::test
