/*
 * Posts messages to the test thread's own queue, runs the message loop until it ends, and checks
 * what the windows received. PostQuitMessage comes last in the tests that use it, although Windows
 * reports WM_QUIT only once no posted message is left, so everything posted earlier is still
 * handled. The static Application::applicationView links the tests: it names the frame whose
 * filterMessage is offered messages before they are dispatched. Family supplies a parent and child
 * whose window styles decide whether Enter is taken over by dialog handling or arrives as a plain
 * key.
 */
#include "GuiTest.h"
#include "RecordingView.h"

#include <gtest/gtest.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// A top-level composite whose loop hook consumes WM_USER + 1.
class FilteringFrame : public Composite {
public:
    FilteringFrame(const char* name, Args& args) : Composite(nullptr, name, args) {}
    int filterMessage(MSG* message) override {
        // Counts what is offered, not what is consumed, so a test can tell a message that was let
        // through from one that never reached the hook.
        ++filtered;
        return message->message == WM_USER + 1 ? 1 : 0;
    }
    int filtered = 0;
};

// Clears the current frame however a test ends.
struct CurrentFrame {
    // The frame is borrowed. Declare this object after the frame, so that it is destroyed first
    // and the static never points at a dead view.
    explicit CurrentFrame(Composite* frame) { Application::applicationView = frame; }
    ~CurrentFrame() { Application::applicationView = nullptr; }
};

// A hidden top-level window of the given style with one recording child.
struct Family {
    Family(DWORD style, DWORD exStyle) {
        Args args;
        frameArgs(args).set(Names::style, style).set(Names::exStyle, exStyle);
        parent = std::make_unique<Composite>(nullptr, "parent", args);
        Args childArgs;
        childArgs.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::id, 5);
        child = std::make_unique<RecordingView>(parent.get(), "child", childArgs);
    }
    // Members are destroyed in reverse order, so the child goes before the parent whose pointer it
    // was given.
    std::unique_ptr<Composite> parent;
    std::unique_ptr<RecordingView> child;
};

} // namespace

TEST(Application, StartupRecordedTheProcessValues) {
    EXPECT_EQ(Application::instanceHandle, GetModuleHandleA(nullptr));
    EXPECT_EQ(Application::showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(Application::defaultClassStyle, 0x000Bu);
    ASSERT_NE(Application::viewTable, nullptr);
    EXPECT_EQ(Application::viewTable->getSize(), 113);
    EXPECT_NE(Application::richEditLibrary, nullptr);
    EXPECT_STREQ(Application::applicationName, "gui_tests");
}

TEST(Application, RunDispatchesWithoutAFrameAndAnswersTheQuitCode) {
    Family family(WS_OVERLAPPEDWINDOW, 0);
    CurrentFrame none(nullptr);
    PostMessageA(family.child->getHandle(), WM_USER, 1, 2);
    // The 3 travels in WM_QUIT and comes back as the result of runLoop.
    PostQuitMessage(3);
    EXPECT_EQ(runLoop(), 3);
    const RecordingView::Message* user = family.child->first(WM_USER);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->wParam, 1u);
    EXPECT_EQ(user->lParam, 2);
}

TEST(Application, AMessageTheFrameFiltersIsNotDispatched) {
    Args args;
    frameArgs(args);
    FilteringFrame frame("frame", args);
    Args childArgs;
    childArgs.set(Names::style, WS_CHILD | WS_VISIBLE);
    RecordingView child(&frame, "child", childArgs, {WM_USER, WM_USER + 1});
    CurrentFrame current(&frame);

    PostMessageA(child.getHandle(), WM_USER + 1, 0, 0);
    PostMessageA(child.getHandle(), WM_USER, 0, 0);
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    // The hook saw both messages; it answered 0 for WM_USER, so that one alone went on to the
    // child.
    EXPECT_EQ(frame.filtered, 2);
    EXPECT_EQ(child.count(WM_USER + 1), 0);
    EXPECT_EQ(child.count(WM_USER), 1);
}

TEST(Application, TheLoopEndsWhenATopLevelViewIsDestroyed) {
    Args args;
    frameArgs(args);
    Composite frame(nullptr, "frame", args);
    PostMessageA(frame.getHandle(), WM_CLOSE, 0, 0); // DefWindowProcA destroys the window
    // Nothing here posts a quit: the loop can end only because destroying the top-level view makes
    // it do so, with code 0.
    EXPECT_EQ(runLoop(), 0);
    EXPECT_FALSE(IsWindow(frame.getHandle()));
}

TEST(Application, EnterOnAControlOfAPopupComesBackAsACommandNamingTheControl) {
    Family family(WS_POPUP, 0);
    PostMessageA(family.child->getHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    // The dialog manager took the key-down; the control gets WM_COMMAND naming itself.
    EXPECT_EQ(family.child->count(WM_KEYDOWN), 0);
    const RecordingView::Message* command = family.child->first(WM_COMMAND);
    ASSERT_NE(command, nullptr);
    // The command carries the key code, 13, rather than the child's control id 5.
    EXPECT_EQ(command->wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(command->lParam, reinterpret_cast<LPARAM>(family.child->getHandle()));
}

TEST(Application, EnterUnderAControlParentAlsoReachesTheControl) {
    // With the same key but this parent style, the child gets the key-down itself and no command.
    Family family(WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT);
    PostMessageA(family.child->getHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_EQ(family.child->count(WM_KEYDOWN), 1);
    EXPECT_EQ(family.child->count(WM_COMMAND), 0);
}

TEST(Application, KeysOfAChildOfAnOrdinaryWindowAreDispatchedNormally) {
    Family family(WS_OVERLAPPEDWINDOW, 0);
    // Asked directly, the translation answers false, which leaves the message to be dispatched as
    // usual.
    MSG message{family.child->getHandle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(Application::translateDialogMessage(message));
    PostMessageA(family.child->getHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_EQ(family.child->count(WM_KEYDOWN), 1);
    EXPECT_EQ(family.child->count(WM_COMMAND), 0);

    // A key addressed to the top-level window itself is not translated either.
    MSG topLevel{family.parent->getHandle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(Application::translateDialogMessage(topLevel));
}
