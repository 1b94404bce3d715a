// The program's entry: starts the toolkit, builds the argument vector (kept, never acted on),
// and runs the main window until it is closed.
#include "ZarnWebServer.h"
#include "core/CommandLine.h"
#include "gui/Application.h"
#include "gui/Args.h"
#include "gui/ResourceNames.h"

#include <windows.h>

namespace {

constexpr int vectorSize = 100;

char moduleName[260];
char* argumentVector[vectorSize];
int argumentCount = 0;

void runMainWindow(int count, char** vector) {
    ZARN::Application application("ZarnWebServer", count, vector);
    ZARN::Args args;
    args.set(ZARN::Names::background, 16)
        .set(ZARN::Names::defaultStatusBar, 1)
        .set(ZARN::Names::menuName, "ZarnWebServer");
    ZARN::ZarnWebServer mainWindow(&application, "ZarnWebServer", args);
    mainWindow.realize();
    application.run();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR text, int showCommand) {
    ZARN::Application::startup(instance, previous, text, showCommand);
    // The arguments point into it: it outlives the window.
    ZARN::CommandLine commandLine(text);
    GetModuleFileNameA(instance, moduleName, sizeof moduleName);
    argumentVector[argumentCount++] = moduleName;
    argumentCount += commandLine.split(argumentVector + argumentCount, vectorSize - argumentCount);
    runMainWindow(argumentCount, argumentVector);
    return 1;
}
