#include "TrayMode.h"

#include "TrayTip.h"
#include "gui/ApplicationView.h"
#include "gui/ResourceNames.h"
#include "resource.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"

#include <iterator>
#include <utility>

namespace ZARN {

namespace {

// As the settings dialog's OK tells a failed store.
const char* const notStoredMessage = "The settings could not be stored.";
constexpr UINT tipMilliseconds = 500;

// The program's icon at the small-icon size: the notification area is drawn at the system's
// resolution, whose metrics these are.
HICON smallIcon() {
    auto* icon = static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZARNWEBSERVER), IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
    return icon != nullptr ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
}

// A File menu item's text as the menu bar shows it; false when the bar has no such item.
bool appendFileItem(HMENU menu, HMENU bar, UINT command) {
    wchar_t text[128];
    if (GetMenuStringW(bar, command, text, static_cast<int>(std::size(text)), MF_BYCOMMAND) <= 0) {
        return false;
    }
    return AppendMenuW(menu, MF_STRING, command, text) != FALSE;
}

} // namespace

TrayMode::TrayMode(ApplicationView& mainWindow, const Profile& settingsProfile, StateQuery query)
    : window(mainWindow), profile(settingsProfile), state(std::move(query)), icon(*this) {
    ServerSettings settings(profile);
    settings.load();
    on = settings.getTray();
    showCheck();
    window.registerCallback(Names::menuCallback, ID_VIEW_TRAY, this, &TrayMode::toggle);
}

TrayMode::~TrayMode() = default;

int TrayMode::toggle(Action&) {
    on = !on;
    showCheck();
    if (!on && icon.isShown()) {
        iconSelected();
    }
    ServerSettings settings(profile);
    settings.changeTray(on);
    // The mode applies even so, as the dialog's settings do.
    if (!settings.saveTray()) {
        window.showMessage("Error", notStoredMessage, MB_OK);
    }
    return 0;
}

void TrayMode::showCheck() {
    CheckMenuItem(GetMenu(window.getHandle()), ID_VIEW_TRAY,
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void TrayMode::sized(WPARAM kind) {
    if (kind == SIZE_MINIMIZED) {
        if (on && !icon.isShown() && icon.show(smallIcon(), currentTip())) {
            ShowWindow(window.getHandle(), SW_HIDE);
            icon.startTicks(tipMilliseconds);
        }
        return;
    }
    if (kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED) {
        hideIcon();
    }
}

void TrayMode::hideIcon() {
    icon.stopTicks();
    icon.remove();
}

std::string TrayMode::currentTip() const {
    const TrayServerState now = state();
    return trayTip(now.serving, now.port, now.transfers);
}

// A minimised window comes back as it was before (maximised too).
void TrayMode::iconSelected() {
    hideIcon();
    HWND handle = window.getHandle();
    ShowWindow(handle, IsIconic(handle) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(handle);
}

void TrayMode::iconMenuAsked(int x, int y) {
    HMENU bar = GetMenu(window.getHandle());
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    appendFileItem(menu, bar, ID_FILE_OPEN_BROWSER);
    appendFileItem(menu, bar, state().serving ? ID_FILE_STOP : ID_FILE_START);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    appendFileItem(menu, bar, ID_FILE_EXIT);
    const UINT chosen = icon.trackMenu(menu, x, y);
    DestroyMenu(menu);
    if (chosen != 0) {
        SendMessageW(window.getHandle(), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        iconTick();
    }
}

void TrayMode::iconTick() {
    icon.setTip(currentTip());
}

} // namespace ZARN
