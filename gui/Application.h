#pragma once
#include "core/HashTable.h"
#include "core/Object.h"

#include <windows.h>

namespace ZARN {

class Composite;

// The process-wide anchor of the toolkit. All of its state is class-wide, so any toolkit code
// reaches it without a pointer to the object; there is one Application per process, built
// before the first view and destroyed after the last.
class Application : public Object {
public:
    // Toolkit start-up, before anything else of the toolkit: common controls, the rich-edit
    // library, Windows Sockets 2.2 (system/SocketStartup.h; when it cannot start, a message box
    // says so and the start-up goes on). The Application's destruction stops the sockets
    // again, after the rich-edit library is let go.
    static void startup(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                        int showCommand);

    Application(const char* name, int argumentCount, char** arguments);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The message loop; answers the exit code that WM_QUIT carries.
    int run();
    // The dialog-keyboard step of the loop: true when the dialog manager handled the message
    // and it must not be dispatched again. In a dialog (a PopupView) the keys are the dialog
    // manager's: Enter presses the default button (IDOK), or the push button it is typed on;
    // Escape sends IDCANCEL; Tab and Shift+Tab walk the tab stops in creation order; Alt+letter
    // presses the button, toggles the check box or moves to the field after the label whose
    // text has &letter.
    static bool translateDialogMessage(MSG& message);

    static HINSTANCE instanceHandle;
    static HINSTANCE previousInstance;
    static const char* commandLine;
    static int showCommand;
    static const unsigned int defaultClassStyle;
    // Window handle to View; owned.
    static HashTable* viewTable;
    // The current main window (an application frame), whose filterMessage the loop asks
    // before dispatching; not owned.
    static Composite* applicationView;
    static HMODULE richEditLibrary;
    static const char* applicationName;
    static int argumentCount;
    static char** arguments;
};

} // namespace ZARN
