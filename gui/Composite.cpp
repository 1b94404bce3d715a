/*
 * Turns the messages of child windows and scroll bars into calls of named callbacks. setUp
 * registers the message handlers; command and notify find the child's View and ask it for a
 * callback name, while scroll first works out the distance moved and passes it on to the callback.
 * For the composite's own bars that callback is the one completeCreation registers, which shifts
 * the content. Size changes go to the layout manager, and a change of resolution renews the fonts
 * before the window is moved. Creation comes before all this, since the set-up works on the window
 * handle.
 */
#include "gui/Composite.h"

#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/LayoutManager.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>

namespace ZARN {

namespace {

// The common control notifications (NM_OUTOFMEMORY to NM_KILLFOCUS), which every control
// sends with the same meaning.
const CallbackRow commonNotifyNames[] = {
    {Names::errorSpaceCallback, -1},  {Names::clickCallback, -2},
    {Names::doubleClickCallback, -3}, {Names::returnCallback, -4},
    {Names::rightClickCallback, -5},  {Names::rightDoubleClickCallback, -6},
    {Names::setFocusCallback, -7},    {Names::killFocusCallback, -8},
};

// Notifications that tell the parent about drawing or the mouse only, which the common controls
// of version 6 send where version 5 sent none: buttons their custom draw on every paint and their
// hot-item changes (BCN_FIRST to BCN_LAST). Taken for an action, they would call the control's
// "activateCallback" (Cancel would close its dialog whenever it is drawn).
bool isPassiveNotification(int code) {
    constexpr int customDraw = -12;    // NM_CUSTOMDRAW
    constexpr int buttonFirst = -1250; // BCN_FIRST
    constexpr int buttonLast = -1350;  // BCN_LAST
    return code == customDraw || (code <= buttonFirst && code >= buttonLast);
}

} // namespace

Composite::Composite(Composite* parentView, const char* name, Args& args)
    : View(parentView, name, args.addStyleFlags(scrollBarStyleFlags, 2)) {
    // During construction a virtual call stays in this class, so the setValues reached from here
    // is Composite's, not that of a derived class.
    completeCreation(args);
}

Composite::~Composite() {
    // setValues stores an icon here only when it extracted it from "iconFile"; a handle passed as
    // "windowIcon" is not stored and so not destroyed.
    if (windowIcon != nullptr) {
        DestroyIcon(windowIcon);
    }
}

// The defaults, the default font and the handlers of the composite's messages. One set up by init
// (a dialog's, whose dialog manager keeps the focus itself) leaves WM_ACTIVATE alone.
void Composite::setUp(bool withActivate) {
    // Read first, because createDefaultFont below sizes the font by it.
    windowDpi = getWindowDpi(hwnd);
    windowIcon = nullptr;
    focusWindow = nullptr;
    pageIncrement = 16;
    lineIncrement = 2;
    thumbTrack = 0;
    layoutManager = nullptr;
    createDefaultFont();
    // A pointer to a virtual member calls the override, so a derived class changes the handling by
    // overriding command, without registering again.
    addEventHandler(WM_COMMAND, this, &Composite::command);
    addEventHandler(WM_NOTIFY, this, &Composite::notify);
    addEventHandler(WM_HSCROLL, this, &Composite::horizScroll);
    addEventHandler(WM_VSCROLL, this, &Composite::vertScroll);
    if (withActivate) {
        addEventHandler(WM_ACTIVATE, this, &Composite::activate);
    }
    addEventHandler(WM_SIZE, this, &Composite::size);
    addEventHandler(WM_DPICHANGED, this, &Composite::dpiChanged);
}

// Unlike create, this applies no argument list and registers no scroll callbacks; a scroll message
// still moves the bar, but the content stays until a callback for it is registered.
int Composite::init(Composite* parentView) {
    const int result = View::init(parentView);
    setUp(false);
    return result;
}

int Composite::create(Composite* parentView, const char* name, Args& args) {
    // The scroll-bar names must have become bits of "style" before View::create reads the list.
    const int result = View::create(parentView, name, args.addStyleFlags(scrollBarStyleFlags, 2));
    completeCreation(args);
    return result;
}

void Composite::completeCreation(Args& args) {
    // Has to precede setValues, which overwrites these defaults: with a "pageIncrement" of 40 in
    // args, the reverse order would put it back to 16.
    setUp(true);
    setValues(args);
    // Keyed by the composite's own window, which scroll names as the source for its own bars. A
    // scroll-bar control is reported under its own handle and does not reach this entry.
    registerCallback(Names::horizScrollCallback, valueOf(hwnd), this,
                     &Composite::scrollHorizontally);
    registerCallback(Names::vertScrollCallback, valueOf(hwnd), this, &Composite::scrollVertically);
}

void Composite::createDefaultFont() {
    LOGFONTW logFont{};
    Font::getSystemMessageFont(logFont, windowDpi);
    defaultFont.createFont(logFont);
    setFont(&defaultFont);
}

void Composite::refont(Font& target, const LOGFONTW& description) {
    HFONT previous = nullptr;
    // When no new font could be made, nothing is handed out and nothing is deleted.
    if (!target.replaceFont(description, previous)) {
        return;
    }
    // Users of a font are recognised by the address of the Font object, which stays the same while
    // the handle inside it changes. Calling setFont again with the same object passes on the new
    // handle.
    if (font == &target) {
        setFont(&target);
    }
    // Visits direct children only, and passes over a window that has no View.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        View* view = findView(child);
        if (view != nullptr && view->getFont() == &target) {
            view->setFont(&target);
        }
    }
    // Deleted last, because until the loop is done some windows still draw with the old handle.
    if (previous != nullptr) {
        DeleteObject(previous);
    }
}

void Composite::rescale(int dpi) {
    LOGFONTW logFont{};
    Font::getSystemMessageFont(logFont, dpi);
    // Covers the default font alone; a child that shows another Font object keeps it unchanged.
    refont(defaultFont, logFont);
}

LRESULT Composite::dpiChanged(Event& event) {
    // Both words of wParam carry the same resolution, for example 144 at a scale of 150 percent.
    windowDpi = HIWORD(event.getWParam());
    // The fonts come before the move: SetWindowPos can send WM_SIZE, and the layout it starts
    // should measure with the new fonts.
    rescale(windowDpi);
    const auto* suggested = reinterpret_cast<const RECT*>(event.getLParam());
    if (suggested != nullptr) {
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

const char* Composite::getCommonNotifyName(Event& event) {
    const int code = event.getNotification();
    for (const CallbackRow& row : commonNotifyNames) {
        if (row.code == code) {
            return row.name;
        }
    }
    return nullptr;
}

LRESULT Composite::command(Event& event) {
    // These commands come from no control, so the command id takes the place of the window as the
    // key.
    if (event.isMenuCommand() || event.isAcceleratorCommand()) {
        callCallback(Names::menuCallback, LOWORD(event.getWParam()), 0, event);
    } else {
        HWND child = event.getChildWindow();
        View* view = findView(child);
        // A control without a View is treated like a button; its handle still serves as the key,
        // so a callback can be registered for it.
        const char* name = view != nullptr ? view->getCallbackName(event) : Names::activateCallback;
        callCallback(name, valueOf(child), 0, event);
    }
    return event.getResult();
}

LRESULT Composite::notify(Event& event) {
    HWND child = event.getChildWindow();
    View* view = findView(child);
    if (view == nullptr) {
        return event.getResult();
    }
    // Only a view that asks for it draws its own: the others answer CDRF_DODEFAULT.
    if (event.getNotification() == notificationCode(NM_CUSTOMDRAW)) {
        callCallback(Names::customDrawCallback, valueOf(child), 0, event);
        return event.getResult();
    }
    // Custom draw counts as passive too, so this test must follow the one above, or no
    // "customDrawCallback" would be called.
    if (isPassiveNotification(event.getNotification())) {
        return event.getResult();
    }
    // The common codes win over the control's own table.
    const char* name = getCommonNotifyName(event);
    if (name == nullptr) {
        name = view->getCallbackName(event);
    }
    // A null name means that neither table knows the code, and the event keeps the result it came
    // with.
    if (name != nullptr) {
        callCallback(name, valueOf(child), 0, event);
    }
    return event.getResult();
}

LRESULT Composite::activate(Event& event) {
    if (event.getWParam() != 0) {
        // Nothing is remembered before the first deactivation, and then the focus is left where it
        // is.
        if (focusWindow != nullptr) {
            SetFocus(focusWindow);
        }
    } else {
        focusWindow = GetFocus();
    }
    return 0;
}

LRESULT Composite::horizScroll(Event& event) {
    return scroll(event, SB_HORZ, Names::horizScrollCallback);
}

LRESULT Composite::vertScroll(Event& event) {
    return scroll(event, SB_VERT, Names::vertScrollCallback);
}

LRESULT Composite::scroll(Event& event, int bar, const char* callbackName) {
    // lParam names the scroll-bar control that sent the message; null for the own scroll bars.
    HWND source = reinterpret_cast<HWND>(event.getLParam());
    int delta = 0;
    if (source != nullptr) {
        View* view = findView(source);
        // A scroll bar keeps its own position, so its View does the tracking; without one the
        // callback is told a distance of 0.
        delta = view != nullptr ? view->trackControlScroll(event) : 0;
    } else {
        source = hwnd;
        delta = trackScroll(event, bar);
    }
    // The distance travels as the action's reason, where scrollHorizontally and scrollVertically
    // read it. The callback runs even for a distance of 0.
    callCallback(callbackName, valueOf(source), delta, event);
    return 0;
}

// Finds the new position from the scroll code, moves the bar and answers old minus new, the sign
// ScrollWindowEx needs. With a range of 0 to 100, a position of 50 and the default increments, a
// line down gives 52 and answers -2, so the content moves up by 2; a page down adds 16 + 2, giving
// 68 and -18.
int Composite::trackScroll(Event& event, int bar) {
    const int old = GetScrollPos(hwnd, bar);
    int minimum = 0, maximum = 0;
    GetScrollRange(hwnd, bar, &minimum, &maximum);
    const int span = maximum - minimum;
    int position = old;
    switch (LOWORD(event.getWParam())) {
    case SB_LINEUP:
        position = std::max(0, old - lineIncrement);
        break;
    case SB_LINEDOWN:
        position = std::min(span, old + lineIncrement);
        break;
    case SB_PAGEUP:
        position = std::max(0, old - pageIncrement - lineIncrement);
        break;
    case SB_PAGEDOWN:
        position = std::min(span, old + pageIncrement + lineIncrement);
        break;
    case SB_THUMBTRACK:
        // Without thumb tracking a drag moves nothing until the thumb is released, which arrives
        // as SB_THUMBPOSITION.
        if (thumbTrack == 0) {
            return 0;
        }
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        // The message itself carries only 16 bits of the thumb position; nTrackPos holds all 32,
        // so ranges beyond 65535 work.
        SCROLLINFO info{};
        info.fMask = SIF_ALL;
        getScrollInfo(bar, &info);
        position = info.nTrackPos;
        break;
    }
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = span;
        break;
    // Other codes, such as SB_ENDSCROLL, keep the old position and so answer 0.
    default:
        break;
    }
    SetScrollPos(hwnd, bar, position, TRUE);
    return old - position;
}

BOOL Composite::getScrollInfo(int bar, SCROLLINFO* info) {
    if (info == nullptr) {
        return 0;
    }
    // Filled in here, so a caller only has to choose fMask.
    info->cbSize = sizeof(SCROLLINFO);
    return GetScrollInfo(hwnd, bar, info);
}

int Composite::scrollHorizontally(Action& action) {
    // SW_SCROLLCHILDREN moves the child windows along with the painted content; the strip that is
    // uncovered is erased and marked for painting.
    ScrollWindowEx(hwnd, action.getReason(), 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    // Paints that strip at once, where WM_PAINT would otherwise wait until the message queue is
    // empty.
    UpdateWindow(hwnd);
    return 0;
}

int Composite::scrollVertically(Action& action) {
    ScrollWindowEx(hwnd, 0, action.getReason(), nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    UpdateWindow(hwnd);
    return 0;
}

void Composite::updateScrollRange() {
    // Twice: a scroll bar that appears or disappears changes the client area.
    for (int pass = 0; pass < 2; ++pass) {
        RECT rect{};
        getClientRect(rect);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        // The maximum is the part that does not fit: content 500 wide in a client area of 300
        // gives 0 to 200. Content that fits gives 0 to 0, at which Windows hides the bar.
        SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, extent.width - width), TRUE);
        SetScrollRange(hwnd, SB_VERT, 0, std::max(0, extent.height - height), TRUE);
    }
}

LRESULT Composite::size(Event& event) {
    const int width = LOWORD(event.getLParam());
    const int height = HIWORD(event.getLParam());
    int x = 0, y = 0;
    getLocation(x, y);
    layout(x, y, width, height);
    return 0;
}

void Composite::layout(int x, int y, int width, int height) {
    // A composite without a parent keeps its own place and only arranges its children.
    if (parent != nullptr) {
        reshape(x, y, width, height, TRUE);
    }
    if (layoutManager != nullptr) {
        // The children are placed in the composite's own client coordinates.
        layoutManager->layout(0, 0, width, height);
    }
}

Dimension Composite::getSize() {
    if (layoutManager == nullptr) {
        return View::getSize();
    }
    int width = 0, height = 0;
    getWindowSize(width, height);
    // The manager is given the current window size and decides from it what the composite would
    // like to have.
    return layoutManager->getPreferredSize(width, height);
}

BOOL Composite::realize() {
    return ShowWindow(hwnd, SW_SHOWNORMAL);
}

int Composite::filterMessage(MSG*) {
    // The base consumes no message, so the loop goes on to dispatch it.
    return 0;
}

void Composite::getValues(Args& args) {
    View::getValues(args);
    getStyleFlags(args, scrollBarStyleFlags, 2);
    int horizMinimum = 0, horizMaximum = 0, vertMinimum = 0, vertMaximum = 0;
    GetScrollRange(hwnd, SB_HORZ, &horizMinimum, &horizMaximum);
    GetScrollRange(hwnd, SB_VERT, &vertMinimum, &vertMaximum);
    // Goes through the entries instead of calling find, which stops at the first: a name that is
    // asked for twice gets both its variables filled.
    for (int i = 0; i < args.getCount(); ++i) {
        const Arg& entry = args.getEntry(i);
        if (entry.name == Names::pageIncrement) {
            storeAnswer(entry, pageIncrement);
        } else if (entry.name == Names::lineIncrement) {
            storeAnswer(entry, lineIncrement);
        } else if (entry.name == Names::horizScrollMinimum) {
            storeAnswer(entry, horizMinimum);
        } else if (entry.name == Names::horizScrollMaximum) {
            storeAnswer(entry, horizMaximum);
        } else if (entry.name == Names::vertScrollMinimum) {
            storeAnswer(entry, vertMinimum);
        } else if (entry.name == Names::vertScrollMaximum) {
            storeAnswer(entry, vertMaximum);
        } else if (entry.name == Names::horizThumbPosition) {
            storeAnswer(entry, GetScrollPos(hwnd, SB_HORZ));
        } else if (entry.name == Names::vertThumbPosition) {
            storeAnswer(entry, GetScrollPos(hwnd, SB_VERT));
        }
    }
}

void Composite::setValues(Args& args) {
    View::setValues(args);
    setStyleFlags(args, scrollBarStyleFlags, 2);
    intptr_t value = 0;
    // A name absent from args leaves its setting alone, so a call may change a single value.
    if (args.find(Names::pageIncrement, value)) {
        pageIncrement = static_cast<int>(value);
    }
    if (args.find(Names::lineIncrement, value)) {
        lineIncrement = static_cast<int>(value);
    }
    if (args.find(Names::enableThumbTrack, value)) {
        thumbTrack = static_cast<int>(value);
    }
    // Each range is read afresh, so that a maximum set first keeps the minimum and the other way
    // round.
    auto setRange = [&](int bar, const char* maximumName, const char* minimumName) {
        int minimum = 0, maximum = 0;
        if (args.find(maximumName, value)) {
            GetScrollRange(hwnd, bar, &minimum, &maximum);
            SetScrollRange(hwnd, bar, minimum, static_cast<int>(value), TRUE);
        }
        if (args.find(minimumName, value)) {
            GetScrollRange(hwnd, bar, &minimum, &maximum);
            SetScrollRange(hwnd, bar, static_cast<int>(value), maximum, TRUE);
        }
    };
    setRange(SB_HORZ, Names::horizScrollMaximum, Names::horizScrollMinimum);
    setRange(SB_VERT, Names::vertScrollMaximum, Names::vertScrollMinimum);
    // Positions follow the ranges because Windows limits a position to the range in force: if the
    // same call raises the maximum from 100 to 300, a position of 150 set earlier would end at
    // 100.
    if (args.find(Names::horizThumbPosition, value)) {
        SetScrollPos(hwnd, SB_HORZ, static_cast<int>(value), TRUE);
    }
    if (args.find(Names::vertThumbPosition, value)) {
        SetScrollPos(hwnd, SB_VERT, static_cast<int>(value), TRUE);
    }
    if (args.find(Names::iconFile, value)) {
        HINSTANCE instance = nullptr;
        getValue(Names::instance, &instance);
        HICON icon =
            ExtractIconW(instance, widenUtf8(reinterpret_cast<const char*>(value)).c_str(), 0);
        // ExtractIconW answers 1 for a file that is no executable or icon file.
        if (icon != nullptr && icon != reinterpret_cast<HICON>(1)) {
            // The icon belongs to the window class, so other windows of that class show it too.
            // The class receives the new icon before the old one is destroyed, so it is not left
            // with a dead handle.
            SetClassLongPtrW(hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
            if (windowIcon != nullptr) {
                DestroyIcon(windowIcon);
            }
            windowIcon = icon;
        }
    }
    // Comes after "iconFile" and so wins when both are given; the handle stays the caller's to
    // destroy.
    if (args.find(Names::windowIcon, value)) {
        SetClassLongPtrW(hwnd, GCLP_HICON, value);
    }
}

} // namespace ZARN
