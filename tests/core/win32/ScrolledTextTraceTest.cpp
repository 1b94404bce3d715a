/*
 * Drives trace against a real edit control that is found through a window property on the desktop.
 * Each test sets the control's text, traces, and reads the text back to see what was appended,
 * skipped or removed. The fixture creates the windows, and a test that wants delivery calls
 * registerViewer first.
 */
#include "core/Trace.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

// A visible top-level window holding a small multi-line edit control, registered (or not) as
// the viewer of the trace output.
class ScrolledTextTrace : public testing::Test {
protected:
    void SetUp() override {
        frame = CreateWindowExA(0, "STATIC", "trace viewer", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(frame, nullptr);
        edit = CreateWindowExA(0, "EDIT", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                               0, 0, 300, 60, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(edit, nullptr);
        // Shows the frame without activating it, so running the tests does not take the focus.
        ShowWindow(frame, SW_SHOWNA);
    }

    void TearDown() override {
        // The property sits on the desktop window and would outlive this test, leaving a stale
        // handle behind for the next trace. Destroying the frame also destroys the edit control,
        // its child.
        RemovePropA(GetDesktopWindow(), "SCROLLED_TEXT");
        DestroyWindow(frame);
    }

    void registerViewer(HWND control) {
        ASSERT_TRUE(SetPropA(GetDesktopWindow(), "SCROLLED_TEXT", control));
    }

    std::string text() const {
        int length = GetWindowTextLengthA(edit);
        // One character more than the length, since GetWindowTextA counts the terminator in the
        // size it is given; resize then drops it.
        std::string s(static_cast<std::size_t>(length) + 1, '\0');
        GetWindowTextA(edit, s.data(), length + 1);
        s.resize(static_cast<std::size_t>(length));
        return s;
    }

    // Twenty numbered lines of seven characters each (with CR LF), scrolled down so that the
    // first visible line is firstVisible.
    void fill(int firstVisible) {
        std::string lines;
        for (int i = 0; i < 20; ++i) {
            char line[16];
            // Six visible characters and CR LF make eight to a line, so twenty lines give 160.
            snprintf(line, sizeof line, "line%02d\r\n", i);
            lines += line;
        }
        SetWindowTextA(edit, lines.c_str());
        SendMessageA(edit, EM_LINESCROLL, 0, firstVisible);
        // A fatal check in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), firstVisible);
    }

    HWND frame = nullptr;
    HWND edit = nullptr;
};

} // namespace

TEST_F(ScrolledTextTrace, WithoutThePropertyNothingHappens) {
    RemovePropA(GetDesktopWindow(), "SCROLLED_TEXT");
    SetWindowTextA(edit, "before");
    trace("ignored %d\r\n", 1);
    EXPECT_EQ(text(), "before");
}

TEST_F(ScrolledTextTrace, TheTextArrivesAtTheEnd) {
    registerViewer(edit);
    SetWindowTextA(edit, "first\r\n");
    SendMessageA(edit, EM_SETSEL, 0, 0); // the caret elsewhere must not matter
    trace("GET %s from %s\r\n", "/index.html", "127.0.0.1");
    trace("%s", "second\r\n");
    EXPECT_EQ(text(), "first\r\nGET /index.html from 127.0.0.1\r\nsecond\r\n");
}

TEST_F(ScrolledTextTrace, HiddenOrDestroyedControlsAreSkipped) {
    registerViewer(edit);
    SetWindowTextA(edit, "kept");
    // Hiding the parent is enough: the edit control keeps its own visible style, but a window
    // counts as visible only if its ancestors are too.
    ShowWindow(frame, SW_HIDE);
    trace("hidden\r\n");
    EXPECT_EQ(text(), "kept");

    // Created visible, so that its being destroyed is what makes trace skip it.
    HWND gone = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    DestroyWindow(gone);
    registerViewer(gone);
    trace("destroyed\r\n");
    EXPECT_EQ(text(), "kept");
}

// When the present length plus the new text reaches the limit, the lines scrolled out above the
// view are dropped before the text is appended. The three cases place the limit at, just above and
// well below that sum of 170.
TEST_F(ScrolledTextTrace, RemovesTheLinesAboveTheFirstVisibleOneExactlyAtTheLimit) {
    registerViewer(edit);
    // Has to match what fill writes, since the expected texts are cut from it.
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) {
            char line[16];
            snprintf(line, sizeof line, "line%02d\r\n", i);
            s += line;
        }
        return s;
    }();
    ASSERT_EQ(all.size(), 160u);
    const std::string added = "0123456789"; // ten characters

    struct Case {
        unsigned limit; // the control's text limit
        bool removes;   // whether the three lines above the first visible one go
    } cases[] = {
        {170, true},  // 160 + 10 == limit
        {171, false}, // one character less than the limit
        {150, true},  // already over the limit
    };
    for (const Case& c : cases) {
        // Lifts the small limit the previous case left before the control is filled again.
        SendMessageA(edit, EM_SETLIMITTEXT, 1000, 0);
        fill(3);
        // Lowering the limit does not shorten text already there, so the case with 150 really
        // starts with 160 characters.
        SendMessageA(edit, EM_SETLIMITTEXT, c.limit, 0);
        trace("%s", added.c_str());
        // Three lines of eight characters are 24, so the expected text starts at "line03".
        std::string expected = (c.removes ? all.substr(3 * 8) : all) + added;
        EXPECT_EQ(text(), expected) << "limit " << c.limit;
    }
}

TEST_F(ScrolledTextTrace, AtTheTopTheRemovalDeletesNothing) {
    registerViewer(edit);
    SendMessageA(edit, EM_SETLIMITTEXT, 1000, 0);
    fill(0);
    std::string before = text();
    SendMessageA(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(before.size() + 4), 0);
    trace("abcd");
    EXPECT_EQ(text(), before + "abcd");
}
