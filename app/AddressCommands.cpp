// Where the main window's server is reached: the addresses dialog, kept right as the machine's
// addresses change, and File > Open in browser.
#include "AddressesDialog.h"
#include "ServerOwner.h"
#include "ZarnWebServer.h"
#include "core/Trace.h"
#include "gui/WideText.h"
#include "net/LocalAddresses.h"
#include "system/win32/WideName.h"

// winsock2.h before windows.h's own socket declarations; iphlpapi.h for the change notification.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZARN {

namespace {

const char* const stoppedNotice = "The server is stopped. Start it with File > Start.";
const char* const noAddressNotice =
    "No network address: only this computer can connect (File > Open in browser).";
const char* const browserCaption = "Open in browser";
const char* const browserStoppedMessage = "The server is stopped. Start it with File > Start.";
const char* const browserFailedMessage = "The browser could not be started.";

} // namespace

// The watch starts before the list is filled, so a change that falls in between still posts its
// message and the list is filled again.
int ZarnWebServer::showAddresses(Action& action) {
    watchAddresses();
    refreshAddresses();
    return addressesDialog->popup(action);
}

// Shows one of three states. currentURLs is empty for a stopped server too, so serving is asked
// first to tell "stopped" from "no network address".
void ZarnWebServer::refreshAddresses() {
    if (!server->serving()) {
        addressesDialog->setNotice(stoppedNotice);
        return;
    }
    const std::vector<AddressURL> urls = server->currentURLs();
    if (urls.empty()) {
        addressesDialog->setNotice(noAddressNotice);
    } else {
        addressesDialog->setURLs(urls);
    }
}

void ZarnWebServer::refreshShownAddresses() {
    // A hidden dialog can stay stale, because showAddresses fills it anew before it pops up.
    if (IsWindowVisible(addressesDialog->getHandle())) {
        refreshAddresses();
    }
}

LRESULT ZarnWebServer::showChangedAddresses(Event&) {
    refreshShownAddresses();
    return 0;
}

namespace {

// On a thread of the system's: only posts, never touches a window of the GUI thread.
VOID NETIOAPI_API_ addressChange(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    try {
        PostMessageW(static_cast<HWND>(context), WM_APP + 3, 0, 0);
    } catch (...) {
    }
}

} // namespace

void ZarnWebServer::watchAddresses() {
    // The callback is a free function that spells the number out; the build stops here if the two
    // ever differ.
    static_assert(addressesChanged == WM_APP + 3, "addressChange posts this message");
    if (addressWatchTried) {
        return;
    }
    // Set before the outcome is known: a failed registration is not tried again each time the
    // dialog is shown, and a second one never overwrites the handle of the first.
    // stopWatchingAddresses leaves it set, so the watch does not start again after it.
    addressWatchTried = true;
    HANDLE handle = nullptr;
    // AF_UNSPEC covers IPv4 and IPv6. FALSE asks for no initial call, as showAddresses fills the
    // list itself. hwnd comes back as the callback's context.
    const DWORD result = NotifyIpInterfaceChange(AF_UNSPEC, addressChange, hwnd, FALSE, &handle);
    if (result == NO_ERROR) {
        addressWatch = handle;
    }
    trace("NotifyIpInterfaceChange %lu\r\n", static_cast<unsigned long>(result));
}

void ZarnWebServer::stopWatchingAddresses() {
    if (addressWatch != nullptr) {
        // The callback posts and does not send, so it can't be waiting for this thread while the
        // watch is cancelled. Clearing the handle makes a second call do nothing.
        CancelMibChangeNotify2(addressWatch);
        addressWatch = nullptr;
    }
}

int ZarnWebServer::openInBrowser(Action&) {
    const std::vector<AddressURL> urls = server->currentURLs();
    // Has to come before boundPort, which reads the port from the listener without checking that
    // there is one.
    if (!server->serving()) {
        showMessage(browserCaption, browserStoppedMessage, MB_OK);
        return 0;
    }
    char loopback[40];
    std::snprintf(loopback, sizeof loopback, "http://127.0.0.1:%u/",
                  static_cast<unsigned>(server->boundPort()));
    const std::string url = urls.empty() ? std::string(loopback) : urls.front().url;
    const HINSTANCE result = ShellExecuteW(hwnd, L"open", widenUtf8(url.c_str()).c_str(), nullptr,
                                           nullptr, SW_SHOWNORMAL);
    // ShellExecuteW answers a value above 32 when it started something.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        showMessage(browserCaption, browserFailedMessage, MB_OK);
    }
    return 0;
}

} // namespace ZARN
