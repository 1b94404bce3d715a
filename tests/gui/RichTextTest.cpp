/*
 * Exercises the rich edit views through their real windows: the styles they are created with,
 * appending of text, the choice of window class and the naming of notifications. Text is read back
 * from the window, and the selection is read with the rich edit messages, whose positions differ
 * from offsets in the window text. Notifications are sent to the frame by hand, since the frame is
 * what turns them into callbacks.
 */
#include "ControlTest.h"

#include "gui/RichText.h"

#include <gtest/gtest.h>

#include <richedit.h>

using namespace ZARN;
using namespace ZARN::test;

namespace {

CHARRANGE selection(HWND window) {
    // No real position is negative, so a window that does not answer the message shows up as -1.
    CHARRANGE range{-1, -1};
    SendMessageA(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

} // namespace

TEST(ScrolledRichText, IsAMultiLineBorderedEditableRichEditWithBothScrollBars) {
    ControlFrame frame;
    Args args;
    args.set(Names::width, 200).set(Names::height, 100);
    ScrolledRichText log(frame.get(), "", args);
    char className[32] = "";
    GetClassNameA(log.getHandle(), className, sizeof className);
    EXPECT_STREQ(className, "RichEdit20W");
    // The control hides a scroll bar while the text fits, taking its bit off the window style,
    // so the scroll bars are checked in what the window was created with.
    const DWORD created = static_cast<DWORD>(args.get(Names::style));
    EXPECT_EQ(created & 0x50B110C4u, 0x50B110C4u);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(log.getHandle(), GWL_STYLE));
    const DWORD scrollBars = WS_HSCROLL | WS_VSCROLL;
    // The two scroll bar bits are taken out of both sides, so the rest of the style is still
    // compared on the live window.
    EXPECT_EQ(style & 0x50B110C4u & ~scrollBars, 0x50B110C4u & ~scrollBars);
    EXPECT_EQ(style & ES_READONLY, 0u);
    EXPECT_NE(GetWindowLongA(log.getHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // The missing read-only bit is confirmed in practice by typing one character.
    SendMessageA(log.getHandle(), WM_CHAR, 'a', 1);
    EXPECT_EQ(windowText(log.getHandle()), "a");
}

TEST(RichText, AppendsAtTheEndWhateverTheUserSelected) {
    ControlFrame frame;
    Args args;
    args.set(Names::width, 300).set(Names::height, 100);
    ScrolledRichText log(frame.get(), "", args);
    const HWND window = log.getHandle();
    log.appendText("one");
    EXPECT_EQ(windowText(window), "one");
    log.appendText(" two");
    log.appendLine(" three");
    EXPECT_EQ(windowText(window), "one two three\r\n");

    // The user selects "two".
    CHARRANGE middle{4, 7};
    SendMessageA(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&middle));
    log.appendText("four");
    log.appendFormat(" %s %d", "five", 5);
    EXPECT_EQ(windowText(window), "one two three\r\nfour five 5");
    const CHARRANGE after = selection(window);
    // Positions count the line end as one character.
    GETTEXTLENGTHEX characters{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LONG end = static_cast<LONG>(
        SendMessageW(window, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&characters), 0));
    EXPECT_EQ(after.cpMin, end);
    EXPECT_EQ(after.cpMax, end);
}

TEST(RichText, ACallersClassNameWins) {
    ControlFrame frame;
    Args args;
    args.set(Names::className, "Edit");
    RichText text;
    ASSERT_EQ(text.create(frame.get(), "", args), 1);
    char className[32] = "";
    GetClassNameA(text.getHandle(), className, sizeof className);
    EXPECT_STREQ(className, "Edit");
}

TEST(RichText, NamesTheEditAndRichEditNotifications) {
    ControlFrame frame;
    Args args;
    RichText text(frame.get(), "", args);
    Recorder changed, selected;
    text.addCallback(Names::changeCallback, &changed, &Recorder::record);
    text.addCallback(Names::selChangeCallback, &selected, &Recorder::record);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE),
                 reinterpret_cast<LPARAM>(text.getHandle()));
    EXPECT_EQ(changed.calls.size(), 1u);
    SELCHANGE change{};
    // EN_CHANGE arrives in WM_COMMAND, but EN_SELCHANGE arrives in WM_NOTIFY with a structure that
    // begins with an NMHDR. The address of the whole therefore serves as the header's address, and
    // the sender and code are read from there.
    change.nmhdr = NMHDR{text.getHandle(), 0, EN_SELCHANGE};
    SendMessageA(frame.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(selected.calls.size(), 1u);
}
