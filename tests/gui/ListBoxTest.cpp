/*
 * Checks how ListBox and ComboBox take their items from an Args list, give them back as one text
 * joined by line feeds, pass on notifications and choose their size. Values go in through create
 * or setValues and are read back twice: itemsOf asks the native window by message, itemsList asks
 * the toolkit through getValue. Notifications are sent to the parent frame, as a native control
 * does, and must arrive at the callback added to the control.
 */
#include "ControlTest.h"

#include "gui/ComboBox.h"
#include "gui/ListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

using Items = std::vector<std::string>;

// The two messages are parameters because list boxes and combo boxes number them differently.
// Neither text message takes a buffer size, so an item must stay under 256 characters. A count of
// -1, an error, gives no items.
Items itemsOf(HWND window, UINT count, UINT text) {
    Items items;
    const int n = static_cast<int>(SendMessageW(window, count, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t buffer[256] = L"";
        SendMessageW(window, text, i, reinterpret_cast<LPARAM>(buffer));
        items.push_back(narrowText(buffer));
    }
    return items;
}

// getValue hands over an array that the caller must free with delete[]. A null is shown as
// "(null)" to tell it from an empty text.
std::string itemsList(View& view) {
    char* text = nullptr;
    view.getValue(Names::itemsList, &text);
    std::string answer = text != nullptr ? text : "(null)";
    delete[] text;
    return answer;
}

} // namespace

TEST(ListBox, TakesItemsFromTheArgsAndGivesThemBackAsOneText) {
    const char* pair[] = {"x", "yz"};
    struct Case {
        const char* what;
        bool sorted;
        const char* list; // null: no "itemsList"
        int itemCount;
        Items items;
        std::string text;
    } cases[] = {
        {"three texts in order", false, "c\na\nbc", 0, {"c", "a", "bc"}, "c\na\nbc"},
        {"sorted", true, "c\na\nbc", 0, {"a", "bc", "c"}, "a\nbc\nc"},
        {"a trailing line feed", false, "a\n", 0, {"a", ""}, "a\n"},
        {"an empty text", false, "", 0, {""}, ""},
        {"an array", false, nullptr, 2, {"x", "yz"}, "x\nyz"},
        {"itemsList wins over the array", false, "a", 2, {"a"}, "a"},
        {"neither", false, nullptr, 0, {}, ""},
    };
    for (const Case& c : cases) {
        ControlFrame frame;
        Args args;
        args.set(Names::width, 100).set(Names::height, 100).set(Names::sortItems, c.sorted);
        // A count of 0 in the table means that neither array entry is set.
        if (c.itemCount > 0) {
            args.set(Names::itemCount, c.itemCount).set(Names::items, pair);
        }
        // Null leaves the entry out, while "" sets it and gives one empty item.
        if (c.list != nullptr) {
            args.set(Names::itemsList, c.list);
        }
        ListBox list;
        ASSERT_EQ(list.create(frame.get(), "", args), 1) << c.what;
        // The joined text can't tell one empty item from none, as both read "", so the items
        // themselves are compared too.
        EXPECT_EQ(itemsOf(list.getHandle(), LB_GETCOUNT, LB_GETTEXT), c.items) << c.what;
        EXPECT_EQ(itemsList(list), c.text) << c.what;
    }
}

TEST(ListBox, AnItemCountOfZeroLeavesTheContents) {
    ControlFrame frame;
    Args args;
    args.set(Names::itemsList, "a\nbc");
    ListBox list;
    ASSERT_EQ(list.create(frame.get(), "", args), 1);
    const char* none[] = {"x"};
    Args later;
    // The array holds a text, but the count of 0 must keep it from replacing the contents.
    later.set(Names::itemCount, 0).set(Names::items, none);
    list.setValues(later);
    EXPECT_EQ(itemsList(list), "a\nbc");
    char* text = nullptr;
    list.getValue(Names::itemsList, &text);
    ASSERT_NE(text, nullptr);
    // Five characters are compared, "a", the line feed, "b", "c" and the closing null, so a
    // missing end would show.
    EXPECT_EQ(std::string(text, 5), std::string("a\nbc\0", 5));
    delete[] text;
}

TEST(ListBox, NamesItsNotifications) {
    ControlFrame frame;
    Args args;
    ListBox list;
    ASSERT_EQ(list.create(frame.get(), "", args), 1);
    EXPECT_STREQ(list.getDefaultCallbackName(), Names::defaultActionCallback);
    Recorder doubleClick, errorSpace;
    list.addCallback(Names::defaultActionCallback, &doubleClick, &Recorder::record);
    list.addCallback(Names::errorSpaceCallback, &errorSpace, &Recorder::record);
    const LPARAM from = reinterpret_cast<LPARAM>(list.getHandle());
    // The notification code is in the high word, and lParam names the control it comes from, by
    // which the frame can find the right callbacks.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), from);
    // LBN_ERRSPACE is negative, -2, and travels as the word 0xFFFE, so it only matches if the
    // receiver allows for the sign.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, static_cast<WORD>(LBN_ERRSPACE)), from);
    EXPECT_EQ(doubleClick.calls.size(), 1u);
    EXPECT_EQ(errorSpace.calls.size(), 1u);
}

TEST(ComboBox, TakesItemsAndGivesThemBack) {
    ControlFrame frame;
    Args args;
    args.set(Names::style, CBS_DROPDOWNLIST).set(Names::itemsList, "b\na");
    args.set(Names::sortItems, 1);
    ComboBox combo;
    ASSERT_EQ(combo.create(frame.get(), "", args), 1);
    EXPECT_EQ(itemsOf(combo.getHandle(), CB_GETCOUNT, CB_GETLBTEXT), (Items{"a", "b"}));
    EXPECT_EQ(itemsList(combo), "a\nb");
    const char* three[] = {"1", "2", "3"};
    Args later;
    later.set(Names::itemCount, 3).set(Names::items, three);
    combo.setValues(later);
    // The new array replaces "a" and "b"; it is not added to them.
    EXPECT_EQ(itemsList(combo), "1\n2\n3");

    Recorder errorSpace;
    combo.addCallback(Names::errorSpaceCallback, &errorSpace, &Recorder::record);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0, static_cast<WORD>(CBN_ERRSPACE)),
                 reinterpret_cast<LPARAM>(combo.getHandle()));
    EXPECT_EQ(errorSpace.calls.size(), 1u);
}

TEST(ComboBox, AlwaysTakesASizeOf100By100UnlessGivenOne) {
    ControlFrame frame;
    Args args;
    args.set(Names::style, CBS_SIMPLE).set(Names::x, 12).set(Names::y, 14);
    ComboBox combo;
    ASSERT_EQ(combo.create(frame.get(), "", args), 1);
    SIZE size = windowSize(combo.getHandle());
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 100);

    // Shrunk to 60 by 60 first, so that the next setValues, which gives no size, visibly brings
    // back 100 by 100.
    MoveWindow(combo.getHandle(), 12, 14, 60, 60, TRUE);
    Args later;
    later.set(Names::maxLength, 4);
    combo.setValues(later);
    size = windowSize(combo.getHandle());
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 100);
    int x = 0, y = 0;
    // Only the size is reset; the position stays at 12, 14.
    combo.getLocation(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 14);
    EXPECT_EQ(later.get(Names::width), 100); // the entries stay in the caller's list
}

TEST(ComboBox, ADropDownIsAsTallAsItsField) {
    ControlFrame frame;
    Args args;
    args.set(Names::style, CBS_DROPDOWN).set(Names::height, 150).set(Names::labelString, "typed");
    ComboBox combo;
    ASSERT_EQ(combo.create(frame.get(), "", args), 1);
    // The index -1 asks for the height of the field itself and not of a list item.
    const int field =
        static_cast<int>(SendMessageA(combo.getHandle(), CB_GETITEMHEIGHT, -1, 0)) + 2;
    const Dimension size = combo.getSize();
    EXPECT_EQ(size.width, 100);
    // The 150 asked for does not show in the closed control's size, which is the field's height
    // alone.
    EXPECT_EQ(size.height, field);
    EXPECT_EQ(windowText(combo.getHandle()), "typed");
}
