/*
 * Builds an application's main frame and keeps its bars, child layout and saved placement in step
 * with the window. Construction creates the window through Composite, registers the frame with
 * Application and then adds the menu, accelerators and optional bars. From then on the message
 * loop passes messages through filterMessage, and size gives the children whatever height the bars
 * leave. The bar pointers stay null when a bar was not asked for, so code that uses them tests
 * them first.
 */
#include "gui/ApplicationView.h"

#include "gui/Accelerator.h"
#include "gui/Application.h"
#include "gui/Args.h"
#include "gui/LayoutManager.h"
#include "gui/Menu.h"
#include "gui/ResourceNames.h"
#include "gui/StatusBar.h"
#include "gui/ToolBar.h"
#include "system/win32/WideName.h"

#include <algorithm>

namespace ZARN {

namespace {

int outerHeight(HWND window) {
    RECT rect;
    return GetWindowRect(window, &rect) ? rect.bottom - rect.top : 0;
}

// An entry that is present wins even when its value is null; the fallback serves only a missing
// one.
const char* resourceName(const Args& args, const char* name, const char* fallback) {
    intptr_t value = 0;
    return args.find(name, value) ? reinterpret_cast<const char*>(value) : fallback;
}

// The rectangle moved, and shrunk where it is larger, into the work area of the monitor nearest
// to it: a placement saved on another monitor, or at another resolution, stays within reach.
RECT keptOnScreen(RECT rect) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        return rect;
    }
    const RECT& work = info.rcWork;
    // The size is cut down first, so the upper bounds given to clamp below cannot fall under the
    // lower ones. With a work area from 0 to 1920, a window from 1800 to 2200 keeps its width of
    // 400 and moves to left 1520.
    const LONG width = std::min(rect.right - rect.left, work.right - work.left);
    const LONG height = std::min(rect.bottom - rect.top, work.bottom - work.top);
    const LONG left = std::clamp(rect.left, work.left, work.right - width);
    const LONG top = std::clamp(rect.top, work.top, work.bottom - height);
    return RECT{left, top, left + width, top + height};
}

} // namespace

// Runs before the base class creates the window. Lookups take the first entry of a name, so a
// position or size the caller has already set outranks these defaults, while the style bits are
// added to the caller's.
Args& ApplicationView::addDefaults(Args& args) {
    return args.set(Names::x, CW_USEDEFAULT)
        .set(Names::y, CW_USEDEFAULT)
        .set(Names::width, CW_USEDEFAULT)
        .set(Names::height, CW_USEDEFAULT)
        .set(Names::style, static_cast<intptr_t>(WS_OVERLAPPEDWINDOW))
        .set(Names::className, "ApplicationView");
}

ApplicationView::ApplicationView(Application* app, const char* name, Args& args)
    : Composite(nullptr, name, addDefaults(args)), application(app) {
    // A constructor that throws never reaches its own destructor, so the parts built so far must
    // be freed here.
    try {
        defaultLayout = new DefaultLayout;
        setLayoutManager(defaultLayout);
        Application::applicationView = this;
        menuBar = new MenuBar(this, resourceName(args, Names::menuName, name));
        accelerator = new Accelerator(resourceName(args, Names::acceleratorName, name));
        buildBars(args, name);
    } catch (...) {
        destroyParts();
        throw;
    }
}

void ApplicationView::buildBars(Args& args, const char*) {
    Args local;
    if (args.get(Names::defaultToolBar) != 0) {
        local.set(Names::toolBarBitmapID, args.get(Names::toolBarBitmapID));
        toolBar = new ToolBar(this, "", local);
    }
    if (args.get(Names::defaultStatusBar) != 0) {
        // Emptied so that the tool bar's entries don't reach the status bar.
        local.clear();
        statusBar = new StatusBar(this, "", local);
    }
}

ApplicationView::~ApplicationView() {
    destroyParts();
}

// Also works on a half-built frame, since the pointers start as null and deleting null does
// nothing. The layout manager is detached first so that the base doesn't keep a pointer to a
// deleted object.
void ApplicationView::destroyParts() {
    setLayoutManager(nullptr);
    delete defaultLayout;
    delete accelerator;
    delete menuBar;
    delete toolBar;
    delete statusBar;
    defaultLayout = nullptr;
    accelerator = nullptr;
    menuBar = nullptr;
    toolBar = nullptr;
    statusBar = nullptr;
}

void ApplicationView::getClientRect(RECT& rect) {
    GetClientRect(hwnd, &rect);
    if (toolBar != nullptr) {
        RECT bar;
        toolBar->getClientRect(bar);
        // The client area starts at 0, so the bar's height is the new top: with 600 rows, a tool
        // bar of 28 and a status bar of 20, the result runs from 28 to 580.
        rect.top = bar.bottom - bar.top;
    }
    if (statusBar != nullptr) {
        RECT bar;
        statusBar->getClientRect(bar);
        rect.bottom -= bar.bottom - bar.top;
    }
}

LRESULT ApplicationView::size(Event& event) {
    int width = LOWORD(event.getLParam());
    int height = HIWORD(event.getLParam());
    int toolHeight = 0;
    int statusHeight = 0;
    if (toolBar != nullptr) {
        // The bars get the size message first because their heights are read right afterwards and
        // must be the new ones.
        SendMessageW(toolBar->getHandle(), event.getMessage(), event.getWParam(),
                     event.getLParam());
        toolHeight = toolBar->getHeight();
    }
    if (statusBar != nullptr) {
        SendMessageW(statusBar->getHandle(), event.getMessage(), event.getWParam(),
                     event.getLParam());
        statusHeight = outerHeight(statusBar->getHandle());
    }
    updateScrollRange();
    layout(0, toolHeight, width, height - toolHeight - statusHeight);
    return 0;
}

BOOL ApplicationView::realize() {
    // ShowWindow answers whether the window was visible before, not whether the call succeeded.
    return ShowWindow(hwnd, Application::showCommand);
}

int ApplicationView::filterMessage(MSG* message) {
    if (accelerator == nullptr || accelerator->getTable() == nullptr) {
        return 0;
    }
    // The resulting command goes to this frame, whichever child had the key; 0 lets the loop carry
    // on with the message.
    return TranslateAcceleratorW(hwnd, accelerator->getTable(), message) != 0 ? 1 : 0;
}

int ApplicationView::showMessage(const char* caption, const char* text, UINT type) {
    if (IsIconic(hwnd)) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    return MessageBoxW(hwnd, widenUtf8(text != nullptr ? text : "").c_str(),
                       widenUtf8(caption != nullptr ? caption : "").c_str(), type);
}

void ApplicationView::restoreGeometry() {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    int32_t x, y, width, height;
    profile.loadGeometry(x, y, width, height);
    placement.showCmd = SW_SHOWNORMAL;
    // A window at or beyond the left or top edge keeps the system's placement.
    if (x > 0 && y > 0 && width != Profile::useDefault && height != Profile::useDefault) {
        placement.rcNormalPosition = keptOnScreen(RECT{x, y, x + width, y + height});
        SetWindowPlacement(hwnd, &placement);
    }
}

void ApplicationView::saveGeometry() {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (GetWindowPlacement(hwnd, &placement)) {
        // This is the restored rectangle even while the window is minimised or maximised, so those
        // states don't overwrite the saved size.
        const RECT& r = placement.rcNormalPosition;
        profile.storeGeometry(WindowRect{r.left, r.top, r.right, r.bottom});
    }
}

} // namespace ZARN
