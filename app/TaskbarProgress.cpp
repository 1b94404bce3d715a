/*
 * Mirrors a pair of sent and total bytes onto a window's taskbar button. show() stores the pair,
 * buttonCreated() makes the shell object, and both end in apply(), so values given before the
 * object exists appear once it is made. COM is started only when there is no factory.
 */
#include "TaskbarProgress.h"

#include <objbase.h>
#include <shobjidl.h>

#include <utility>

namespace ZARN {

namespace {

ITaskbarList3* createTaskbarList() {
    ITaskbarList3* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&list)))) {
        return nullptr;
    }
    if (FAILED(list->HrInit())) {
        list->Release();
        return nullptr;
    }
    return list;
}

} // namespace

TaskbarProgress::TaskbarProgress(HWND window, Factory factory)
    : window(window), factory(std::move(factory)) {}

TaskbarProgress::~TaskbarProgress() {
    // The shell object must go before COM is ended, since its Release call still needs COM.
    release();
    if (comStarted) {
        CoUninitialize();
    }
}

UINT TaskbarProgress::creationMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::buttonCreated() {
    release();
    if (!factory && !comStarted) {
        // S_FALSE: already started on this thread, which still wants its own matching end.
        comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    taskbar = factory ? factory() : comStarted ? createTaskbarList() : nullptr;
    apply();
}

void TaskbarProgress::show(uint64_t sent, uint64_t total) {
    // An unchanged pair costs no call to the shell.
    if (sent == shownSent && total == shownTotal) {
        return;
    }
    shownSent = sent;
    shownTotal = total;
    apply();
}

void TaskbarProgress::apply() {
    if (taskbar == nullptr) {
        return;
    }
    if (shownTotal == 0) {
        taskbar->SetProgressState(window, TBPF_NOPROGRESS);
        return;
    }
    taskbar->SetProgressState(window, TBPF_NORMAL);
    // Sent is capped at the total: 120 of 100 is shown as 100 of 100.
    taskbar->SetProgressValue(window, shownSent < shownTotal ? shownSent : shownTotal, shownTotal);
}

void TaskbarProgress::release() {
    if (taskbar != nullptr) {
        taskbar->Release();
        taskbar = nullptr;
    }
}

} // namespace ZARN
