/*
 * Wraps one Win32 window in an object and routes the window's messages to it. create registers a
 * window class when needed, creates the window and enters handle and object in
 * Application::viewTable. viewWindowProc looks the handle up there and passes an Event to
 * dispatch, which tries the registered handlers and then defaultProc. An argument list carries new
 * values into setValues and, for getValues, the addresses that take the answers. Geometry, style
 * and text operations work on hwnd, so create or attachWindow has to come first.
 */
#include "gui/View.h"

#include "core/Exception.h"
#include "gui/Application.h"
#include "gui/Args.h"
#include "gui/Composite.h"
#include "gui/Font.h"
#include "gui/Guard.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"
#include "system/win32/WideName.h"

#include <cstring>

namespace ZARN {

namespace {

// Window handles are 32-bit values on 64-bit Windows too (the system keeps them so for 32-bit
// programs), so the table's 32-bit key holds all of one.
uint32_t tableKey(HWND window) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

int32_t intOf(intptr_t value) {
    return static_cast<int32_t>(value);
}

// For a query, the value of an entry is the address to write to, and zero means that no answer is
// wanted. T must match the caller's variable, or the write has the wrong width.
template <class T> void store(const Arg& entry, T value) {
    if (entry.value != 0) {
        *reinterpret_cast<T*>(entry.value) = value;
    }
}

const char defaultClassName[] = "View";

} // namespace

View::View(Composite* parentView, const char* name, Args& args) {
    // A derived create cannot be reached from this constructor, so the call names View's own. A
    // throw here skips ~View, which is harmless because a failed create leaves no window behind.
    if (View::create(parentView, name, args) == 0) {
        throw InvalidWindowException("Failed to create a window", 0);
    }
}

View::~View() {
    // Leave the table before the window goes: the messages DestroyWindow sends now (WM_DESTROY,
    // WM_NCDESTROY, the children's notifications) then find no view and go to DefWindowProcW,
    // instead of reaching handlers and overrides of derived parts that are already destroyed.
    if (Application::viewTable != nullptr) {
        Application::viewTable->remove(tableKey(hwnd));
    }
    // An attached window belongs to others and stays. IsWindow covers a window that is already
    // gone, for instance because its parent window was destroyed first.
    if (hwnd != nullptr && ownsWindow != 0 && IsWindow(hwnd)) {
        DestroyWindow(hwnd);
    }
}

LRESULT View::destroy(Event&) {
    PostQuitMessage(0);
    return 0;
}

LRESULT View::defaultProc(Event& event) {
    return DefWindowProcW(hwnd, event.getMessage(), event.getWParam(), event.getLParam());
}

// The parent keeps the callback under this window's handle, as a control sends its notifications
// to its parent. The handle must exist by then, so create comes first; without a parent the
// callback is dropped.
void View::addCallback(const char* name, CallbackMember member, int data) {
    if (parent != nullptr) {
        parent->registerCallback(name, valueOf(hwnd), std::move(member), data);
    }
}

int View::init(Composite* parentView) {
    parent = parentView;
    font = nullptr;
    ownsWindow = 1;
    preferredSize = Dimension(100, 100);
    return 1;
}

int View::create(Composite* parentView, const char* name, Args& args) {
    parent = parentView;
    font = nullptr;
    ownsWindow = 1;
    // A view holds one window, so a second create is refused with 0.
    if (hwnd != nullptr) {
        return 0;
    }
    // The conversion has to come before x, y, width and height are read for the window below.
    if (args.get(Names::dialogUnit) != 0) {
        args.convertDialogUnits();
    }
    intptr_t className = args.get(Names::className);
    if (className == 0) {
        // The default is written back into the list because registerWindowClass reads the class
        // name from there.
        args.set(Names::className, defaultClassName);
        className = reinterpret_cast<intptr_t>(defaultClassName);
    }
    // System classes such as "Edit" exist already and are marked predefined. The result is not
    // tested: without its class, CreateWindowExW fails and is handled below.
    if (args.get(Names::predefined) == 0) {
        registerWindowClass(args);
    }
    HWND parentWindow = nullptr;
    Font* parentFont = nullptr;
    HFONT fontHandle = nullptr;
    if (parent != nullptr) {
        parentWindow = parent->getHandle();
        parentFont = parent->getFont();
        fontHandle = parentFont != nullptr ? parentFont->getFont() : nullptr;
    }
    const auto classText = reinterpret_cast<const char*>(className);
    const WideName wideClass(classText);
    const std::wstring caption = widenUtf8(name != nullptr ? name : "");
    HWND window = CreateWindowExW(
        static_cast<DWORD>(args.get(Names::exStyle)), wideClass.get(),
        name != nullptr ? caption.c_str() : nullptr, static_cast<DWORD>(args.get(Names::style)),
        intOf(args.get(Names::x)), intOf(args.get(Names::y)), intOf(args.get(Names::width)),
        intOf(args.get(Names::height)), parentWindow, nullptr, Application::instanceHandle,
        reinterpret_cast<LPVOID>(args.get(Names::param)));
    if (window == nullptr) {
        // An atom is no text to show as the caption.
        MessageBoxW(nullptr, L"ZARN++: Failed to CreateWindow",
                    IS_INTRESOURCE(classText) ? L"ZARN++" : wideClass.get(), MB_OK);
        return 0;
    }
    hwnd = window;
    // The entry is made only after CreateWindowExW returns. Messages sent during creation,
    // WM_CREATE among them, therefore find no view in viewWindowProc and go to DefWindowProcW, so
    // a handler cannot see them.
    if (Application::viewTable != nullptr) {
        Application::viewTable->add(tableKey(hwnd), this);
    }
    // The window was created with a null menu argument, so a child gets its identifier only here.
    setId(intOf(args.get(Names::id)));
    // The parent's font is used on request only. The view keeps a pointer to it and never deletes
    // it, so the Font has to outlive its use here.
    if (fontHandle != nullptr && args.get(Names::useDefaultFont) != 0) {
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), TRUE);
        setFont(parentFont);
    }
    // Closing a window without a parent ends the message loop through destroy. Deleting the view
    // does not, as the destructor leaves the table before WM_DESTROY is sent.
    if (parent == nullptr) {
        addEventHandler(WM_DESTROY, this, &View::destroy);
    }
    return 1;
}

void View::disable() {
    ShowWindow(hwnd, SW_HIDE);
    EnableWindow(hwnd, FALSE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
}

// Hidden, enabled and shown again, as disable does, kept on purpose: the view ends visible and
// redrawn in its new state, hidden before or not; callers and the toolkit's tests rely on it.
void View::enable() {
    ShowWindow(hwnd, SW_HIDE);
    EnableWindow(hwnd, TRUE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
}

LRESULT View::dispatch(Event& event) {
    LRESULT result = 0;
    // A handler that takes the event replaces the default processing; one that still wants it
    // calls defaultProc itself, as TextField::filterKey does.
    if (handlers.call(event, result)) {
        return result;
    }
    return defaultProc(event);
}

const CallbackRow* View::getCallbackTable(int& rows) {
    rows = 0;
    return nullptr;
}

// Searches the table of the actual class from the front. For a Text, EN_CHANGE gives
// Names::changeCallback; a code without a row gives activateCallback, as does every code for a
// view with the empty base table.
const char* View::getCallbackName(Event& event) {
    const int code = event.getNotification();
    int rows = 0;
    const CallbackRow* table = getCallbackTable(rows);
    for (int i = 0; i < rows; ++i) {
        if (table[i].code == code) {
            return table[i].name;
        }
    }
    return Names::activateCallback;
}

void View::getValues(Args& args) {
    int x = 0, y = 0, width = 0, height = 0;
    getGeometry(x, y, width, height);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    // Names not handled here are passed over, which lets an override answer its own names from the
    // same list. The caller's variable must have the stored type: int for most names, HINSTANCE
    // for instance, and char* for labelString, whose buffer the caller frees with delete[].
    for (int i = 0; i < args.getCount(); ++i) {
        const Arg& entry = args.getEntry(i);
        if (entry.name == Names::style) {
            store<int>(entry, style);
        } else if (entry.name == Names::exStyle) {
            store<int>(entry, exStyle);
        } else if (entry.name == Names::id) {
            store<int>(entry, id);
        } else if (entry.name == Names::instance) {
            store<HINSTANCE>(entry, instance);
        } else if (entry.name == Names::group) {
            store<int>(entry, (style & WS_GROUP) != 0 ? 1 : 0);
        } else if (entry.name == Names::acceptFiles) {
            store<int>(entry, (exStyle & WS_EX_ACCEPTFILES) != 0 ? 1 : 0);
        } else if (entry.name == Names::labelString) {
            store<char*>(entry, copyWindowText(hwnd));
        } else if (entry.name == Names::x) {
            store<int>(entry, x);
        } else if (entry.name == Names::y) {
            store<int>(entry, y);
        } else if (entry.name == Names::width) {
            store<int>(entry, width);
        } else if (entry.name == Names::height) {
            store<int>(entry, height);
        }
    }
}

void View::setValues(Args& args) {
    int x = 0, y = 0, width = 0, height = 0;
    // The current geometry fills in whatever the list leaves out: x = 10 alone, on a 100 by 30
    // view at (0, 5), gives (10, 5, 100, 30).
    getGeometry(x, y, width, height);
    bool changed = false;
    for (int i = 0; i < args.getCount(); ++i) {
        const Arg& entry = args.getEntry(i);
        int* target = entry.name == Names::x        ? &x
                      : entry.name == Names::y      ? &y
                      : entry.name == Names::width  ? &width
                      : entry.name == Names::height ? &height
                                                    : nullptr;
        if (target != nullptr) {
            *target = intOf(entry.value);
            changed = true;
        }
    }
    // Width and height both CW_USEDEFAULT leave the window as the system placed it. Without any
    // geometry name the height is the measured one, so reshape still runs, with the unchanged
    // rectangle, unless noConfiguration is set.
    if (args.get(Names::noConfiguration) == 0 &&
        ((changed && width != CW_USEDEFAULT) || height != CW_USEDEFAULT)) {
        reshape(x, y, width, height, TRUE);
    }
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    intptr_t value = 0;
    // A name that is present with 0 clears the bit, while an absent one leaves it alone;
    // acceptFiles below follows the same rule.
    if (args.find(Names::group, value)) {
        style = value != 0 ? (style | WS_GROUP) : (style & ~WS_GROUP);
        SetWindowLongW(hwnd, GWL_STYLE, style);
    }
    if (args.find(Names::acceptFiles, value)) {
        exStyle = value != 0 ? (exStyle | WS_EX_ACCEPTFILES) : (exStyle & ~WS_EX_ACCEPTFILES);
        SetWindowLongW(hwnd, GWL_EXSTYLE, exStyle);
    }
    if (args.find(Names::labelString, value)) {
        setWindowText(hwnd, reinterpret_cast<const char*>(value));
    }
    if (args.find(Names::id, value)) {
        setId(intOf(value));
    }
}

void View::setId(int32_t value) {
    id = value;
    // Only a child window has an identifier in Windows. The field keeps the value for every view,
    // and getValues answers from the field.
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0) {
        SetWindowLongPtrW(hwnd, GWLP_ID, value);
    }
}

Dimension View::getSize() {
    return preferredSize;
}

// getSize answers the size stored here, not a measured one, so a later resize does not change it.
void View::setSize(const Dimension& size) {
    resize(size.width, size.height);
    preferredSize = size;
}

void View::attachWindow(HWND window) {
    hwnd = window;
    // Clearing ownership makes the destructor leave the window in existence.
    ownsWindow = 0;
    if (Application::viewTable != nullptr) {
        Application::viewTable->add(tableKey(hwnd), this);
    }
}

char* View::copyWindowText(HWND window) {
    const std::string utf8 = windowText(window);
    // One byte more than the text holds the terminator, so "Save" takes 5 bytes. The caller frees
    // the buffer with delete[].
    char* text = new char[utf8.size() + 1];
    std::memcpy(text, utf8.c_str(), utf8.size() + 1);
    return text;
}

void View::storeAnswer(const Arg& entry, int value) {
    store<int>(entry, value);
}

int View::trackControlScroll(Event&) {
    return 0;
}

void View::layout(int x, int y, int width, int height) {
    reshape(x, y, width, height, TRUE);
}

// The position is relative to the parent's client area, or to the screen without a parent. With
// that area's corner at (200, 100) on the screen, a window at (210, 130) gives (10, 30). Width and
// height include the borders.
void View::getGeometry(int& x, int& y, int& width, int& height) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    POINT origin{rect.left, rect.top};
    if (parent != nullptr) {
        ScreenToClient(parent->getHandle(), &origin);
    }
    x = origin.x;
    y = origin.y;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void View::getWindowSize(int& width, int& height) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void View::getLocation(int& x, int& y) {
    int width = 0, height = 0;
    getGeometry(x, y, width, height);
}

void View::resize(int width, int height) {
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    getGeometry(x, y, oldWidth, oldHeight);
    reshape(x, y, width, height, TRUE);
    // Invalidating and then updating paints the window before resize returns, without waiting for
    // the message loop.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

void View::setFont(Font* value) {
    font = value;
    // A null font only clears the field; the window keeps the font it was last given.
    if (font != nullptr) {
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->getFont()), TRUE);
    }
}

void View::getValue(const char* name, void* location) {
    Args args;
    args.set(name, location);
    // The call is virtual, so names added by derived classes work as well, such as dataType of a
    // TextField. The location must have the type that the name is stored with.
    getValues(args);
}

void View::setStyleFlags(Args& args, const StyleFlag* table, int rows) {
    for (int i = 0; i < rows; ++i) {
        // The style is read again for each row, so every change builds on the one written before
        // it and bits outside the table survive.
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        intptr_t value = 0;
        if (args.find(table[i].name, value)) {
            const LONG bit = static_cast<LONG>(table[i].flag);
            style = value != 0 ? (style | bit) : (style & ~bit);
            SetWindowLongW(hwnd, GWL_STYLE, style);
        }
    }
}

void View::getStyleFlags(Args& args, const StyleFlag* table, int rows) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    for (int i = 0; i < rows; ++i) {
        intptr_t location = 0;
        // The answer is 1 or 0, not the bit itself.
        if (args.find(table[i].name, location) && location != 0) {
            *reinterpret_cast<int*>(location) =
                (static_cast<DWORD>(style) & table[i].flag) != 0 ? 1 : 0;
        }
    }
}

int View::registerWindowClass(Args& args) {
    const WideName className(reinterpret_cast<const char*>(args.get(Names::className)));
    WNDCLASSW existing{};
    // The first registration of a name decides the class: later views with the same name share it,
    // and their class arguments have no effect.
    if (GetClassInfoW(Application::instanceHandle, className.get(), &existing)) {
        return 1;
    }
    if (Application::previousInstance != nullptr) {
        return 0;
    }
    WNDCLASSW windowClass{};
    windowClass.style = Application::defaultClassStyle;
    windowClass.lpfnWndProc = viewWindowProc;
    windowClass.hInstance = Application::instanceHandle;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour in this field is given as its number plus one, so that colour 0 differs from
    // a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className.get();
    // A name that is present overrides, even with the value 0.
    intptr_t value = 0;
    if (args.find(Names::classStyle, value)) {
        windowClass.style = static_cast<UINT>(value);
    }
    if (args.find(Names::clsExtra, value)) {
        windowClass.cbClsExtra = intOf(value);
    }
    if (args.find(Names::wndExtra, value)) {
        windowClass.cbWndExtra = intOf(value);
    }
    // Windows of a class with its own procedure do not pass through viewWindowProc by themselves,
    // and so do not reach dispatch from here.
    if (args.find(Names::wndProc, value)) {
        windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
    }
    if (args.find(Names::background, value)) {
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(value);
    }
    if (args.find(Names::icon, value)) {
        windowClass.hIcon = reinterpret_cast<HICON>(value);
    }
    if (args.find(Names::cursor, value)) {
        windowClass.hCursor = reinterpret_cast<HCURSOR>(value);
    }
    return RegisterClassW(&windowClass);
}

LRESULT CALLBACK View::viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    View* view = findView(window);
    if (view != nullptr && IsWindow(view->hwnd)) {
        return callGuarded("View::viewWindowProc", [&]() -> LRESULT {
            // The Event lives only for this dispatch, so a handler must not keep its address.
            Event event(message, wParam, lParam);
            return view->dispatch(event);
        });
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

View* View::findView(HWND window) {
    // Without a table, every window counts as unknown, and viewWindowProc falls back to
    // DefWindowProcW.
    if (Application::viewTable == nullptr) {
        return nullptr;
    }
    return static_cast<View*>(Application::viewTable->lookup(tableKey(window)));
}

} // namespace ZARN
