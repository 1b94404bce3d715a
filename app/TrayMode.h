#pragma once
#include "core/Object.h"
#include "gui/NotifyIcon.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZARN {

class Action;
class ApplicationView;
class Profile;

// How the server stands, as the notification-area icon tells it.
struct TrayServerState {
    bool serving;
    uint16_t port; // the port it listens on while serving
    int transfers; // running now
};

// The main window's notification-area mode: the View menu's check "Minimise to the notification
// area", stored at once as the settings' tray. With it on, the minimised window hides and an
// icon stays whose tip says how the server stands (asked twice a second while the icon shows);
// a click or Enter on it brings the window back to the front and takes the icon away; its menu
// offers the File menu's Open in browser, Stop or Start (as the server stands) and Exit, sent
// to the window as those commands. GUI thread only.
class TrayMode : public Object, private NotifyIcon::Listener {
public:
    using StateQuery = std::function<TrayServerState()>;

    // Reads the setting through profile, checks the menu item and registers its command on
    // window; window and profile must outlive this object. Throws InvalidWindowException when
    // the icon's window cannot be made.
    TrayMode(ApplicationView& window, const Profile& profile, StateQuery state);
    // The icon, when it shows, goes with it.
    ~TrayMode() override;
    TrayMode(const TrayMode&) = delete;
    TrayMode& operator=(const TrayMode&) = delete;

    // The main window's WM_SIZE, by its wParam: a window minimised while the mode is on hides
    // behind the icon (it stays on the taskbar when the shell does not take the icon); a window
    // shown at another size takes the icon away.
    void sized(WPARAM kind);
    bool isOn() const { return on; }

private:
    // View > Minimise to the notification area.
    int toggle(Action& action);
    void showCheck();
    void hideIcon();
    std::string currentTip() const;

    void iconSelected() override;
    void iconMenuAsked(int x, int y) override;
    void iconTick() override;

    ApplicationView& window;
    const Profile& profile;
    StateQuery state;
    NotifyIcon icon;
    bool on = false;
};

} // namespace ZARN
