#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

struct ITaskbarList3;

namespace ZARN {

// The progress bar in a top-level window's taskbar button, through the shell's ITaskbarList3.
// The object is made when the shell says the button exists (creationMessage, sent again after
// the shell restarts); where it cannot be made, as under Wine, every call does nothing and
// nothing is said. GUI thread only.
class TaskbarProgress {
public:
    // Makes the shell's object, or answers null; the caller owns the reference it answers.
    using Factory = std::function<ITaskbarList3*()>;

    // For window; without a factory, CoCreateInstance of CLSID_TaskbarList.
    explicit TaskbarProgress(HWND window, Factory factory = nullptr);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // The registered message "TaskbarButtonCreated", which the window passes to buttonCreated.
    static UINT creationMessage();
    // The button exists (again): the object is made anew and shows what was last asked.
    void buttonCreated();
    // sent of total bytes as the button's bar; no bar for a total of 0.
    void show(uint64_t sent, uint64_t total);
    bool isConnected() const { return taskbar != nullptr; }

private:
    void release();
    void apply();

    HWND window;
    Factory factory;
    ITaskbarList3* taskbar = nullptr;
    bool comStarted = false;
    uint64_t shownSent = 0;
    uint64_t shownTotal = 0;
};

} // namespace ZARN
