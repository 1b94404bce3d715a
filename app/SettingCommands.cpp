// The main window's settings: read at start-up, shown in the settings dialog (also for a folder
// dropped on the window), and taken on its OK.
#include "LogView.h"
#include "ServerOwner.h"
#include "ServerSettingDialog.h"
#include "ZarnWebServer.h"
#include "core/Trace.h"
#include "gui/WideText.h"
#include "system/Profile.h"
#include "system/ServerSettings.h"
#include "system/win32/WideName.h"

#include <shellapi.h>

#include <cstring>
#include <string>

namespace ZARN {

namespace {

const char* const notStoredMessage = "The settings could not be stored.";
const char* const firstStartNotice =
    "Only this computer can connect. To share with others, open Tool > Server Setting and clear "
    "\"This computer only\".\r\n";

// A setting's text in its field: UTF-8, or, when it is none, in the ANSI code page.
void showInField(View& field, const char* text) {
    SetWindowTextW(field.getHandle(), widenUtf8OrAnsi(text, std::strlen(text)).c_str());
}

// The field's text in UTF-8, at most size - 1 characters of it (as GetWindowText cuts it).
std::string fieldText(View& field, int size) {
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    const int copied = GetWindowTextW(field.getHandle(), text.data(), size);
    return narrowText(text.c_str(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

} // namespace

void ZarnWebServer::loadSettings() {
    profile = std::make_unique<Profile>();
    ServerSettings settings(*profile);
    settings.load();
    // Nothing configured yet: the folder is not offered to the network until the user says so.
    // Only localOnly is stored, so that port and root still follow the defaults.
    const bool firstStart = settings.isFirstStart();
    if (firstStart) {
        settings.changeLocalOnly(true);
        profile->setIntValue(ServerSettings::portSection, ServerSettings::localOnlyValue, 1);
    }
    server->useSettings(settings);
    log->setFile(settings.getLogFile());
    if (firstStart) {
        server->logFormat("%s", firstStartNotice);
    }
    trace("Port %d\r\n", server->port());
    trace("Root %s\r\n", server->documentRoot().getContents());
    RECT client;
    GetClientRect(hwnd, &client);
    server->fitStatus(client.right - client.left);
    server->showState(true);
    // 256 here and 260 after a restart, kept on purpose: a long root is cut in the status bar
    // as it always has been, at start-up and after a restart.
    server->showSettingsInStatus(256);
}

int ZarnWebServer::showServerSetting(Action& action) {
    settingDialog->portField.setInteger(server->port());
    showInField(settingDialog->rootField, server->documentRoot().getContents());
    showInField(settingDialog->logField, log->getFilePath().c_str());
    settingDialog->listingBox.setChecked(server->listFolders());
    settingDialog->localOnlyBox.setChecked(server->localOnly());
    return settingDialog->popup(action);
}

LRESULT ZarnWebServer::dropFiles(Event& event) {
    HDROP drop = reinterpret_cast<HDROP>(event.getWParam());
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = length == 0 ? 0 : DragQueryFileW(drop, 0, path.data(), length + 1);
    DragFinish(drop);
    if (copied == 0) {
        return 0;
    }
    path.resize(copied);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const std::size_t separator = path.find_last_of(L"\\/");
        if (separator == std::wstring::npos) {
            return 0;
        }
        // A file in the root of a drive stands for that root ("C:\\").
        path.resize(separator > 0 && path[separator - 1] == L':' ? separator + 1 : separator);
    }
    Action action(0, &event);
    // An open dialog keeps what was typed in its other fields.
    if (IsWindowVisible(settingDialog->getHandle()) == FALSE) {
        showServerSetting(action);
    }
    ServerSettingDialog::setFieldText(settingDialog->rootField, narrowText(path.c_str()).c_str());
    SetForegroundWindow(settingDialog->getHandle());
    return 0;
}

int ZarnWebServer::applySettings(Action& action) {
    const std::string portText = fieldText(settingDialog->portField, 80);
    const std::string rootText = fieldText(settingDialog->rootField, 259);
    const std::string logText =
        fieldText(settingDialog->logField, static_cast<int>(ServerSettings::rootSize) - 1);
    ServerSettings settings(*profile);
    const char* failure = settings.change(portText.c_str(), rootText.c_str());
    if (failure == nullptr) {
        failure = settings.changeLogFile(logText.c_str());
    }
    if (failure != nullptr) {
        showMessage("Error", failure, MB_OK);
        return 0;
    }
    settings.changeListing(settingDialog->listingBox.isChecked());
    settings.changeLocalOnly(settingDialog->localOnlyBox.isChecked());
    stopServer(action);
    server->useSettings(settings);
    log->setFile(settings.getLogFile());
    const bool stored = settings.save();
    trace("PORT: %d  DOCUMENT: %s\r\n", server->port(), server->documentRoot().getContents());
    settingDialog->dismiss(action);
    startServer(action);
    // Only now: the box waits for the user, and the server runs with the new values meanwhile.
    if (!stored) {
        showMessage("Error", notStoredMessage, MB_OK);
    }
    return 0;
}

} // namespace ZARN
