// The taskbar button's progress: made only once the shell says the button exists, told the
// bar's state and value, and nothing at all where the shell's object cannot be made.
#include "TaskbarProgress.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shobjidl.h>

#include <string>
#include <vector>

using namespace ZARN;

namespace {

// Records what it is told, as "state 2" and "value 3/10"; every other call answers E_NOTIMPL.
class RecordingTaskbar : public ITaskbarList3 {
public:
    // COM wants the out pointer nulled when an interface is refused, so a caller that ignores the
    // result still finds no stale pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Plain counting, without atomics. Release deletes nothing at zero because the tests keep the
    // object on their stack, so the count can still be read afterwards.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // Answers success, unlike the other unused calls, so that a caller which checks the
    // initialisation goes on.
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done,
                                               ULONGLONG total) override {
        // A call for a window other than the expected one gets a prefix, so it fails the
        // comparison of the whole list instead of passing unseen.
        calls.push_back((window == expectedWindow ? "" : "other window ") + std::string("value ") +
                        std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG flags) override {
        calls.push_back((window == expectedWindow ? "" : "other window ") + std::string("state ") +
                        std::to_string(static_cast<int>(flags)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }

    HWND expectedWindow = nullptr;
    // Starts at one for the test's own reference; whatever stands above that is held by someone
    // else.
    ULONG references = 1;
    std::vector<std::string> calls;
};

const std::string normal = "state " + std::to_string(TBPF_NORMAL);
const std::string none = "state " + std::to_string(TBPF_NOPROGRESS);

} // namespace

TEST(TaskbarProgress, ShowsNothingBeforeTheButtonExistsThenTheLastProgressAndItsChanges) {
    RecordingTaskbar shell;
    shell.expectedWindow = reinterpret_cast<HWND>(0x1234);
    int made = 0;
    // The lambda hands over a reference of its own, hence the AddRef before the return. It
    // captures by reference, so shell and made are declared first and outlive progress.
    TaskbarProgress progress(shell.expectedWindow, [&] {
        ++made;
        shell.AddRef();
        return &shell;
    });
    // Told too early: the factory isn't called, but 3 of 10 is kept and becomes the first pair in
    // the expected list.
    progress.show(3, 10);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(progress.isConnected());
    EXPECT_TRUE(shell.calls.empty());

    progress.buttonCreated();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(progress.isConnected());
    progress.show(3, 10); // unchanged: not told again
    progress.show(7, 10);
    progress.show(12, 10); // more than the total is shown full
    progress.show(0, 0);   // nothing runs
    // Each shown progress gives a state and then a value. The repeated 3 of 10 adds nothing, 12 of
    // 10 is cut to 10/10, and a total of zero gives the state alone.
    const std::vector<std::string> expected = {normal, "value 3/10",  normal, "value 7/10",
                                               normal, "value 10/10", none};
    EXPECT_EQ(shell.calls, expected);

    // The shell restarted: a new object, told what is shown now.
    shell.calls.clear();
    // The total, 2 to the power of 40, doesn't fit in 32 bits, so a narrowed value would show in
    // the text. This call records the first pair, and buttonCreated repeats it to the new object.
    progress.show(5, 1ull << 40);
    progress.buttonCreated();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{normal, "value 5/1099511627776", normal,
                                                     "value 5/1099511627776"}));
}

TEST(TaskbarProgress, ReleasesWhatItMadeAndDoesNothingWithoutTheShellsObject) {
    RecordingTaskbar shell;
    {
        // The inner block ends this object's life before the last count is read.
        TaskbarProgress progress(nullptr, [&] {
            shell.AddRef();
            return &shell;
        });
        progress.buttonCreated();
        progress.buttonCreated();
        // The count goes from 1 to 3 by two creations, less one for the first object given back
        // when the second replaced it. Without that release it would be 3.
        EXPECT_EQ(shell.references, 2u);
    }
    // The destructor gave back the remaining reference, which leaves the test's own.
    EXPECT_EQ(shell.references, 1u);

    // A null from the factory stands for a shell object that could not be made; the calls after it
    // must leave the progress unconnected.
    TaskbarProgress without(nullptr, [] { return static_cast<ITaskbarList3*>(nullptr); });
    without.buttonCreated();
    without.show(1, 2);
    EXPECT_FALSE(without.isConnected());

    // The system's own, where it has one: whatever it answers, nothing fails.
    TaskbarProgress system(GetDesktopWindow());
    // No expectation follows, since the outcome depends on the system the test runs on; it's
    // enough that the calls return.
    system.buttonCreated();
    system.show(1, 2);
    system.show(0, 0);
}

TEST(TaskbarProgress, TheShellsMessageIsRegisteredByItsName) {
    // Windows gives the same number for the same string throughout a session, so equal numbers
    // mean equal names.
    EXPECT_EQ(TaskbarProgress::creationMessage(), RegisterWindowMessageW(L"TaskbarButtonCreated"));
    // Registered messages lie from 0xC000 to 0xFFFF and a failed registration gives 0. Two
    // failures would pass the equality above, but not this.
    EXPECT_GE(TaskbarProgress::creationMessage(), 0xC000u);
}
