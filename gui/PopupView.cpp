/*
 * Runs a composite as a modeless dialog. Both ways of creating it end in completePopup, which
 * hooks the close box and installs popupDialogProc; from then on messages go through the view's
 * dispatch first, and a zero answer leaves them to the dialog class. Commands from controls are
 * matched to a callback name by window class, through a short-lived wrapper. Showing always goes
 * through placeAndShow, and hiding through dismiss, so the window survives and can be shown again.
 */
#include "gui/PopupView.h"

#include "gui/Args.h"
#include "gui/Button.h"
#include "gui/ComboBox.h"
#include "gui/Guard.h"
#include "gui/LayoutManager.h"
#include "gui/ListBox.h"
#include "gui/ResourceNames.h"
#include "gui/Text.h"

#include <cwchar>
#include <memory>

namespace ZARN {

namespace {

// The atom of the system's dialog class, "#32770".
constexpr intptr_t dialogClassAtom = 32770;

// The wrapper whose callback table names the notifications of a window of this class.
std::unique_ptr<View> wrapperOf(HWND child) {
    wchar_t className[128] = L"";
    if (child == nullptr || GetClassNameW(child, className, 128) == 0) {
        return nullptr;
    }
    // The match is exact, case included. The wrapper gets no parent and does not own the window,
    // so dropping it leaves the control alone.
    if (std::wcscmp(className, L"Button") == 0) {
        return std::make_unique<Button>(nullptr, child);
    }
    if (std::wcscmp(className, L"Edit") == 0) {
        return std::make_unique<Text>(nullptr, child);
    }
    if (std::wcscmp(className, L"ListBox") == 0) {
        return std::make_unique<ListBox>(nullptr, child);
    }
    if (std::wcscmp(className, L"ComboBox") == 0) {
        return std::make_unique<ComboBox>(nullptr, child);
    }
    return nullptr;
}

} // namespace

PopupView::PopupView(Composite* parentView, const char* name, Args& args)
    : Composite(parentView, name, addDefaults(args)) {
    // The constructor does not go through create, so it has to finish the popup itself.
    completePopup();
}

Args& PopupView::addDefaults(Args& args) {
    return args.set(Names::style, WS_POPUP | WS_CAPTION | WS_SYSMENU)
        .set(Names::predefined, 1)
        .set(Names::className, dialogClassAtom);
}

int PopupView::create(Composite* parentView, const char* name, Args& args) {
    const int result = Composite::create(parentView, name, addDefaults(args));
    completePopup();
    return result;
}

void PopupView::completePopup() {
    addEventHandler(WM_CLOSE, this, &PopupView::popdown);
    // Needs the window: after a failed create only the close handler is registered.
    if (hwnd != nullptr) {
        // From now on the dialog class hands every message of the popup to the toolkit first.
        SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&popupDialogProc));
    }
}

LRESULT PopupView::defaultProc(Event&) {
    // Zero from the dialog procedure means "not handled", which makes the dialog class go on with
    // its own processing.
    return 0;
}

void PopupView::setId(int32_t value) {
    id = value;
}

LRESULT PopupView::command(Event& event) {
    HWND child = event.getChildWindow();
    const int childId = event.getChildId();
    HWND byId = nullptr;
    if (childId != 0) {
        // The id goes before the window the event names, because the dialog manager sends IDOK and
        // IDCANCEL for keys too. IsWindow also turns down the null that GetDlgItem gives for an
        // unknown id, and child then stays as it was.
        byId = GetDlgItem(hwnd, childId);
        if (IsWindow(byId)) {
            child = byId;
        }
    }
    const char* name = getChildCallbackName(event, child);
    callCallback(name, valueOf(child), 0, event);
    // Escape in a dialog without a Cancel or Close button closes it as the close box does. Not
    // through WM_CLOSE: the dialog manager answers that with another IDCANCEL.
    if (event.getWParam() == IDCANCEL && !IsWindow(byId)) {
        popdown(event);
    }
    return 0;
}

const char* PopupView::getChildCallbackName(Event& event, HWND child) {
    std::unique_ptr<View> wrapper = wrapperOf(child);
    if (wrapper == nullptr) {
        return Names::activateCallback;
    }
    // The wrapper is destroyed on return, so the name must live in storage that outlasts it, as
    // the static table of ListView does.
    return wrapper->getCallbackName(event);
}

void PopupView::layout(int, int, int width, int height) {
    if (layoutManager != nullptr) {
        // Children are placed in client coordinates, so the origin is 0, 0 wherever the popup
        // stands.
        layoutManager->layout(0, 0, width, height);
    }
}

LRESULT PopupView::popdown(Event& event) {
    Action action(0, &event);
    dismiss(action);
    return 0;
}

int PopupView::placeAndShow(int x, int y, int width, int height) {
    // Enter presses the button with id IDOK, also after Tab has passed other push buttons.
    if (GetDlgItem(hwnd, IDOK) != nullptr) {
        SendMessageW(hwnd, DM_SETDEFID, IDOK, 0);
    }
    // Placed while still hidden, so that it does not appear at its old position and then jump.
    reshape(x, y, width, height, TRUE);
    BringWindowToTop(hwnd);
    return ShowWindow(hwnd, SW_SHOWNORMAL);
}

int PopupView::popup(Action&) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = 0, y = 0;
    if (parent != nullptr) {
        RECT over{};
        GetWindowRect(parent->getHandle(), &over);
        // With a parent from 100 to 900 and a popup 300 wide, x is 100 + (800 - 300) / 2 = 350.
        // Without a parent the popup goes to 0, 0.
        x = over.left + (over.right - over.left - width) / 2;
        y = over.top + (over.bottom - over.top - height) / 2;
    }
    if (x + width > screenWidth) {
        x = screenWidth - width;
    }
    // Checked after the right edge, so the left edge wins when the popup is too wide: 2000 on a
    // screen of 1920 gives -80, then 0. The same order below keeps the caption in view.
    if (x < 0) {
        x = 0;
    }
    if (y + height > screenHeight) {
        y = screenHeight - height;
    }
    if (y < 0) {
        y = 0;
    }
    placeAndShow(x, y, width, height);
    return 0;
}

int PopupView::popupCentered(Action&) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    return placeAndShow((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                        (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
}

int PopupView::dismiss(Action&) {
    return ShowWindow(hwnd, SW_HIDE);
}

void PopupView::relayout() {
    RECT rect{};
    getClientRect(rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // WM_SIZE packs the height in the high word and the width in the low one: 400 by 300 is sent
    // as 0x012C0190. The mask keeps the width out of the height's bits.
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 static_cast<LPARAM>((static_cast<uint32_t>(height) << 16) |
                                     (static_cast<uint32_t>(width) & 0xFFFF)));
}

INT_PTR CALLBACK PopupView::popupDialogProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    View* view = findView(window);
    // A window with no registered view is left to the dialog class.
    if (view == nullptr) {
        return 0;
    }
    return callGuarded("PopupView::popupDialogProc", [&]() -> INT_PTR {
        Event event(message, wParam, lParam);
        return view->dispatch(event);
    });
}

} // namespace ZARN
