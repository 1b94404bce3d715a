/*
 * Adapts a system control to the view classes. By default the control keeps its own window
 * procedure; subclass swaps in the toolkit's and remembers the old one, to which defaultProc
 * passes what the handlers leave and which the destructor puts back. The sizing methods all end in
 * fitToLabel, which measures a text in the control's font and reshapes the window, so they need a
 * window that exists.
 */
#include "gui/Primitive.h"

#include "gui/Args.h"
#include "gui/DC.h"
#include "gui/Font.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <string>

namespace ZARN {

const char Primitive::useDefaultFontOn[] = "true";

Primitive::Primitive(Composite* parentView, HWND window) : View(parentView) {
    attachWindow(window);
}

Primitive::Primitive(Composite* parentView, const char* name, Args& args)
    : View(parentView, name, addDefaults(args)) {}

Primitive::~Primitive() {
    // The view leaves the view table before its window is destroyed, so from then on
    // viewWindowProc would hand the control's last messages to DefWindowProcW and the control
    // could not free what it holds. Its own procedure gets them instead.
    if (subclassProc != nullptr && IsWindow(hwnd) &&
        GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(subclassProc)) {
        // Reached only while the toolkit's procedure is still the outermost; if other code has
        // hooked the control since, restoring would cut that hook out.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc));
    }
}

Args& Primitive::addDefaults(Args& args) {
    return args.addStyleFlags(primitiveStyleFlags, 4).set(Names::style, WS_CHILD | WS_VISIBLE);
}

LRESULT Primitive::defaultProc(Event& event) {
    if (savedProc != nullptr) {
        // CallWindowProcW is required here: the saved value may be a handle that only it can
        // resolve, not a plain function address.
        return CallWindowProcW(savedProc, hwnd, event.getMessage(), event.getWParam(),
                               event.getLParam());
    }
    return View::defaultProc(event);
}

int Primitive::create(Composite* parentView, const char* name, Args& args) {
    return View::create(parentView, name, addDefaults(args));
}

int Primitive::isInteractive() {
    return 1;
}

const char* Primitive::getDefaultCallbackName() {
    return nullptr;
}

int Primitive::disableOnAction(Action&) {
    disable();
    return 0;
}

void Primitive::subclass() {
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    // A second pass would save viewWindowProc as the control's own procedure, and defaultProc
    // would then call back into the view endlessly.
    if (subclassProc != nullptr) {
        return;
    }
    subclassProc = viewWindowProc;
    // Saved before the switch, so the first message to arrive already finds the procedure to pass
    // on to.
    savedProc = current;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
}

void Primitive::fitToLabel(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    ClientDC dc(this);
    // Without the font selected, the text would be measured in the DC's default one.
    HGDIOBJ previous = dc.select(font);
    SIZE extent{};
    const std::wstring wide = widenUtf8(text);
    GetTextExtentPoint32W(dc.getHdc(), wide.c_str(), static_cast<int>(wide.size()), &extent);
    int x = 0, y = 0;
    getLocation(x, y);
    const int height = dc.getCharHeight();
    // A text 80 wide with a character height of 16 gives 80 + 2 * 16 = 112 by 16 + 10 = 26.
    reshape(x, y, extent.cx + 2 * height, height + 10, TRUE);
    if (previous != nullptr) {
        SelectObject(dc.getHdc(), previous);
    }
}

int Primitive::createLabelled(Composite* parentView, const char* name, Args& args,
                              const char* className) {
    args.set(Names::predefined, 1)
        .set(Names::useDefaultFont, useDefaultFontOn)
        .set(Names::className, className);
    const int result = Primitive::create(parentView, name, args);
    if (result != 0) {
        fitToCreationLabel(name, args);
    }
    return result;
}

void Primitive::fitToCreationLabel(const char* name, const Args& args) {
    intptr_t value = 0;
    // Both are needed: with only a width in args the control is still fitted, and that width is
    // replaced.
    if (args.find(Names::width, value) && args.find(Names::height, value)) {
        return;
    }
    const char* label = name;
    if (args.find(Names::labelString, value)) {
        label = reinterpret_cast<const char*>(value);
    }
    fitToLabel(label);
}

Dimension Primitive::fitToWindowText() {
    wchar_t text[256] = L"";
    // At most 255 characters are read, so a longer text is fitted by its beginning. For an empty
    // one the size stays and is answered as it is.
    GetWindowTextW(hwnd, text, 256);
    fitToLabel(narrowText(text).c_str());
    int width = 0, height = 0;
    getWindowSize(width, height);
    return Dimension(width, height);
}

} // namespace ZARN
