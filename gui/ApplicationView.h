#pragma once
#include "gui/Composite.h"
#include "system/Profile.h"

namespace ZARN {

class Accelerator;
class Application;
class DefaultLayout;
class MenuBar;
class StatusBar;
class ToolBar;

// The frame of an application's main window: a top-level composite with the menu bar and the
// accelerator table of its resources, an optional tool bar and status bar, its children laid
// out between them, and its placement kept in the registry.
class ApplicationView : public Composite {
public:
    // Throws InvalidWindowException when the window cannot be created.
    ApplicationView(Application* application, const char* name, Args& args);
    ~ApplicationView() override;

    // The client area without the bars.
    void getClientRect(RECT& rect) override;
    LRESULT size(Event& event) override;
    // Shows the window with the show command the process was started with.
    BOOL realize() override;
    // 1 when an accelerator took the message.
    int filterMessage(MSG* message) override;

    // MessageBoxW over this window, restored first when it is minimised; caption and text
    // (UTF-8) come in the opposite order to MessageBoxW's.
    int showMessage(const char* caption, const char* text, UINT type);
    void restoreGeometry();
    void saveGeometry();

    StatusBar* getStatusBar() const { return statusBar; }
    DefaultLayout* getDefaultLayout() const { return defaultLayout; }

private:
    static Args& addDefaults(Args& args);
    void buildBars(Args& args, const char* name);
    void destroyParts();

    Application* application;
    MenuBar* menuBar = nullptr;
    Accelerator* accelerator = nullptr;
    ToolBar* toolBar = nullptr;
    StatusBar* statusBar = nullptr;
    DefaultLayout* defaultLayout = nullptr;
    Profile profile;
};

} // namespace ZARN
