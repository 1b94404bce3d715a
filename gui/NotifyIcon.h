#pragma once
#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <string>

namespace ZARN {

// An icon in the notification area, with a hidden top-level window of its own that receives
// what is done to it: top-level, since the shell tells of a new taskbar ("TaskbarCreated") by a
// broadcast that message-only windows never see. An icon that is shown when the taskbar comes
// back is added again. GUI thread only: create, use and destroy it on the thread that runs the
// message loop.
class NotifyIcon {
public:
    // The icon's window class; the icon is made with iconId, and the shell sends
    // callbackMessage to that window with the event in the low word of lParam (under version 4
    // also the icon's id in the high word, and the anchor's screen x and y in wParam's words).
    static constexpr const wchar_t* windowClassName = L"ZarnNotifyIcon";
    static constexpr UINT callbackMessage = WM_APP + 1;
    static constexpr UINT iconId = 1;
    // The tip is cut to this many UTF-16 units, as the shell's structure holds.
    static constexpr std::size_t tipLength = 127;

    // What the icon tells its owner while it is shown, on the GUI thread. No exception may
    // leave these.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A click on the icon, or Enter or Space on it.
        virtual void iconSelected() = 0;
        // A right-click, Shift+F10 or the context-menu key: a menu is asked for at x, y on the
        // screen.
        virtual void iconMenuAsked(int x, int y) = 0;
        // Every interval of startTicks.
        virtual void iconTick() = 0;
    };

    // Creates the window, without an icon yet; throws InvalidWindowException when it cannot.
    // The listener must outlive this object.
    explicit NotifyIcon(Listener& listener);
    // Takes the icon out of the notification area and destroys the window.
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // Adds the icon with the tip (UTF-8); the icon is not owned and must live while it is
    // shown. False when the shell did not take it (no notification area): then nothing shows.
    // An icon shown already takes the new picture and tip.
    bool show(HICON icon, const std::string& tip);
    // Changes the tip of a shown icon when it differs; false when the shell refused.
    bool setTip(const std::string& tip);
    // Takes the icon away; nothing when it is not shown.
    void remove();
    bool isShown() const { return shown; }
    // The notification protocol the shell took: 4, 3, or 0 for the oldest.
    UINT getVersion() const { return version; }

    // Calls the listener's iconTick every milliseconds until stopTicks (or the destructor).
    void startTicks(UINT milliseconds);
    void stopTicks();
    // Shows menu for the icon with its top left or bottom right at x, y, as the system aligns
    // menus; answers the command chosen, 0 for none. The menu stays the caller's.
    UINT trackMenu(HMENU menu, int x, int y);

    HWND getWindow() const { return window; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The shell's event of a callback message; the anchor from wParam under version 4, from
    // the cursor before.
    void tell(UINT event, WPARAM wParam);
    NOTIFYICONDATAW iconData(UINT flags) const;
    bool add();

    Listener& listener;
    HWND window = nullptr;
    HICON icon = nullptr;
    std::wstring tip;
    bool shown = false;
    UINT version = 0;
    UINT taskbarCreated = 0;
};

} // namespace ZARN
