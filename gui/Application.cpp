#include "gui/Application.h"

#include "gui/Composite.h"
#include "system/SocketStartup.h"

#include <commctrl.h>

#include <cwchar>

namespace ZARN {

HINSTANCE Application::instanceHandle = nullptr;
HINSTANCE Application::previousInstance = nullptr;
const char* Application::commandLine = nullptr;
int Application::showCommand = SW_SHOWNORMAL;
const unsigned int Application::defaultClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
HashTable* Application::viewTable = nullptr;
Composite* Application::applicationView = nullptr;
HMODULE Application::richEditLibrary = nullptr;
const char* Application::applicationName = nullptr;
int Application::argumentCount = 0;
char** Application::arguments = nullptr;

namespace {

// Whether startup started the socket library, so that only a start that succeeded is stopped.
bool socketsStarted = false;

} // namespace

void Application::startup(HINSTANCE instance, HINSTANCE previous, const char* line, int show) {
    instanceHandle = instance;
    applicationName = nullptr;
    previousInstance = previous;
    commandLine = line;
    showCommand = show;
    viewTable = nullptr;
    applicationView = nullptr;
    InitCommonControls();
    richEditLibrary = LoadLibraryW(L"RICHED20.DLL");
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), 0x0FFF};
    InitCommonControlsEx(&classes);
    socketsStarted = startSockets() == 0;
    if (!socketsStarted) {
        MessageBoxW(nullptr, L"Could not load Windows Sockets DLL.", L"ZARN++", MB_ICONERROR);
    }
}

Application::Application(const char* name, int count, char** vector) {
    applicationName = name;
    argumentCount = count;
    arguments = vector;
    viewTable = new HashTable(113);
    applicationView = nullptr;
}

Application::~Application() {
    delete viewTable;
    viewTable = nullptr;
    if (richEditLibrary != nullptr) {
        FreeLibrary(richEditLibrary);
        richEditLibrary = nullptr;
    }
    if (socketsStarted) {
        stopSockets();
        socketsStarted = false;
    }
}

int Application::run() {
    MSG message{};
    // GetMessageW answers -1 on failure: that ends the loop too, rather than spinning on it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (translateDialogMessage(message)) {
            continue;
        }
        if (applicationView != nullptr && applicationView->filterMessage(&message) != 0) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

namespace {

// The dialog (a window of the system's dialog class) that window is, or lies in; null for none.
HWND dialogOf(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    wchar_t className[16] = L"";
    if (root == nullptr || GetClassNameW(root, className, 16) == 0) {
        return nullptr;
    }
    return std::wcscmp(className, L"#32770") == 0 ? root : nullptr;
}

// Enter on a push button that is not the default presses that button, as it does in a dialog
// made from a template; the dialog manager would press the default button instead when the
// focus came to the button other than by Tab.
bool pressFocusedButton(HWND dialog, const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) {
        return false;
    }
    HWND focus = GetFocus();
    if (focus == nullptr || focus != message.hwnd || !IsChild(dialog, focus)) {
        return false;
    }
    const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_UNDEFPUSHBUTTON) == 0 || GetDlgCtrlID(focus) == IDOK) {
        return false;
    }
    SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

} // namespace

bool Application::translateDialogMessage(MSG& message) {
    if (message.hwnd == nullptr) {
        return false;
    }
    if (HWND dialog = dialogOf(message.hwnd); dialog != nullptr) {
        if (pressFocusedButton(dialog, message)) {
            return true;
        }
        return IsDialogMessageW(dialog, &message) != 0;
    }
    HWND parent = GetParent(message.hwnd);
    if (parent == nullptr) {
        return false;
    }
    const LONG style = GetWindowLongW(parent, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(parent, GWL_EXSTYLE);
    if ((style & WS_POPUP) == 0 && (exStyle & WS_EX_CONTROLPARENT) == 0) {
        return false;
    }
    if (IsDialogMessageW(parent, &message) != 1) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        if (exStyle & WS_EX_CONTROLPARENT) {
            DispatchMessageW(&message);
        }
        if (style & WS_POPUP) {
            // The control that had the key-down receives a WM_COMMAND naming itself.
            message.message = WM_COMMAND;
            message.lParam = reinterpret_cast<LPARAM>(message.hwnd);
            DispatchMessageW(&message);
        }
    }
    return true;
}

} // namespace ZARN
