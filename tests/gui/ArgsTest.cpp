/*
 * Pins down Args, the fixed-capacity list of names and word-sized values that carries options to
 * views. Names are constants told apart by address. An ordinary name is appended on every set and
 * its first entry answers lookups, while style and exStyle merge their bits into one entry each.
 * Two conversions work on the same list: addStyleFlags turns named options into style bits by way
 * of a table, and convertDialogUnits rescales the geometry in place.
 */
#include "gui/Args.h"

#include "gui/ResourceNames.h"
#include "gui/StyleFlag.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

using namespace ZARN;

TEST(ResourceNames, EveryNameIsOneConstantOfItsOwnWithItsText) {
    struct Name {
        const char* constant;
        const char* text;
    };
// Each row pairs a constant with its own spelling through the # operator, so the expected texts
// need no second list.
#define ZARN_NAME_ROW(name) {Names::name, #name},
    const Name all[] = {ZARN_RESOURCE_NAMES(ZARN_NAME_ROW)};
#undef ZARN_NAME_ROW
    // Addresses and texts are collected apart: two names sharing one constant would shrink the
    // first set, a repeated spelling the second.
    std::set<const void*> addresses;
    std::set<std::string> texts;
    for (const Name& name : all) {
        EXPECT_STREQ(name.constant, name.text);
        addresses.insert(name.constant);
        texts.insert(name.text);
    }
    // Adding a name to the list means raising this number as well.
    EXPECT_EQ(std::size(all), 222u); // with customDrawCallback
    EXPECT_EQ(addresses.size(), std::size(all));
    EXPECT_EQ(texts.size(), std::size(all));
}

TEST(Args, TheFirstEntryOfANameWins) {
    Args args;
    args.set(Names::width, 300).set(Names::width, 100);
    EXPECT_EQ(args.get(Names::width), 300);
    // Both entries are kept and counted; the 100 is merely hidden behind the 300.
    EXPECT_EQ(args.getCount(), 2);
    EXPECT_EQ(args.get(Names::height), 0);

    intptr_t value = 99;
    EXPECT_TRUE(args.find(Names::width, value));
    EXPECT_EQ(value, 300);
    // A failed find overwrites the output with 0, so a caller cannot preload a default. get also
    // answers 0 for a missing name, which leaves find as the way to tell absent from zero.
    EXPECT_FALSE(args.find(Names::height, value));
    EXPECT_EQ(value, 0);
}

TEST(Args, NamesAreComparedByAddressNotByText) {
    // An array of its own guarantees a different address for equal text; a string literal might be
    // pooled with the constant.
    static const char sameText[] = "width";
    Args args;
    args.set(Names::width, 300);
    EXPECT_EQ(args.get(sameText), 0);
    intptr_t value = 1;
    EXPECT_FALSE(args.find(sameText, value));
}

TEST(Args, StyleBitsMergeIntoOneEntry) {
    Args args;
    args.set(Names::style, WS_BORDER).set(Names::exStyle, WS_EX_CLIENTEDGE);
    args.set(Names::style, WS_CHILD | WS_VISIBLE).set(Names::exStyle, WS_EX_TOPMOST);
    args.set(Names::style, WS_CHILD); // already there: nothing changes
    // Five calls leave two entries, one for each of the style names.
    EXPECT_EQ(args.getCount(), 2);
    EXPECT_EQ(static_cast<DWORD>(args.get(Names::style)),
              static_cast<DWORD>(WS_BORDER | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(args.get(Names::exStyle), WS_EX_CLIENTEDGE | WS_EX_TOPMOST);
}

TEST(Args, PointersAreStoredAsTheWord) {
    static const char label[] = "Start";
    Args args;
    args.set(Names::labelString, label).set(Names::param, nullptr);
    EXPECT_EQ(reinterpret_cast<const char*>(args.get(Names::labelString)), label);
    // A null pointer still takes up an entry; its value is 0, but the name counts as present.
    EXPECT_EQ(args.getCount(), 2);
    EXPECT_EQ(args.get(Names::param), 0);
}

TEST(Args, ReplaceChangesOnlyTheFirstEntryOrAppends) {
    Args args;
    args.set(Names::x, 1).set(Names::x, 2);
    // x is changed in its first entry only, leaving the 2 behind it, and y, which is absent, is
    // appended with 7.
    args.replace(Names::x, 5).replace(Names::y, 7);
    ASSERT_EQ(args.getCount(), 3);
    EXPECT_EQ(args.getEntry(0).value, 5);
    EXPECT_EQ(args.getEntry(1).value, 2);
    EXPECT_EQ(args.getEntry(2).name, Names::y);
    EXPECT_EQ(args.getEntry(2).value, 7);
}

TEST(Args, HoldsFiftyEntriesAndIgnoresTheRest) {
    // Fifty distinct names, then more: the 51st is not stored.
#define ZARN_NAME_ADDRESS(name) Names::name,
    const char* const names[] = {ZARN_RESOURCE_NAMES(ZARN_NAME_ADDRESS)};
#undef ZARN_NAME_ADDRESS
    // Leave "style" out of the first fifty so that it can be tried on a full list.
    Args args;
    int stored = 0;
    int next = 0;
    while (stored < Args::capacity) {
        const char* name = names[next++];
        if (name != Names::style) {
            // Values start at 1, so that no stored name can be mistaken for an absent one, which
            // reads as 0.
            args.set(name, stored + 1);
            ++stored;
        }
    }
    // The loop leaves next at the first name it has not looked at, so this one is certainly not in
    // the list yet.
    const char* fiftyFirst = names[next];
    ASSERT_NE(fiftyFirst, Names::style);
    args.set(fiftyFirst, 51);
    // replace falls back to appending for an absent name, so a full list has to turn it away just
    // as it does set.
    args.replace(fiftyFirst, 52);
    // Style bits need an existing entry to merge into; with none present this would be an append
    // and is dropped too.
    args.set(Names::style, WS_CHILD);
    EXPECT_EQ(args.getCount(), Args::capacity);
    EXPECT_EQ(args.get(fiftyFirst), 0);
    EXPECT_EQ(args.get(Names::style), 0);

    // On a full list, a present name can still be replaced.
    args.replace(names[0], 100);
    EXPECT_EQ(args.get(names[0]), 100);

    args.clear();
    EXPECT_EQ(args.getCount(), 0);
    // After clear the name that was refused before is accepted.
    args.set(fiftyFirst, 51);
    EXPECT_EQ(args.get(fiftyFirst), 51);
}

TEST(Args, OrIntoAFullListsStyleEntryStillWorks) {
    Args args;
    args.set(Names::style, WS_CHILD);
    // x does not merge, so 49 repeated sets join the style entry and fill all fifty places.
    for (int i = 1; i < Args::capacity; ++i) {
        args.set(Names::x, i);
    }
    ASSERT_EQ(args.getCount(), Args::capacity);
    // Merging uses no new place, which is why it works where an append would be ignored.
    args.set(Names::style, WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(args.get(Names::style)),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
}

TEST(Args, StyleFlagsAddTheBitsOfNonZeroNamesOnly) {
    Args args;
    // The zero for group counts as switched off, just like a missing name.
    args.set(Names::tabStop, 1).set(Names::group, 0);
    args.addStyleFlags(primitiveStyleFlags, 4);
    EXPECT_EQ(args.get(Names::style), WS_TABSTOP);

    Args both;
    both.set(Names::style, WS_CHILD).set(Names::horizScrollBar, 1).set(Names::vertScrollBar, 1);
    both.addStyleFlags(scrollBarStyleFlags, 2);
    EXPECT_EQ(static_cast<DWORD>(both.get(Names::style)),
              static_cast<DWORD>(WS_CHILD | WS_HSCROLL | WS_VSCROLL));

    // The same name carries another bit in another table.
    Args list;
    list.set(Names::sortItems, 1);
    list.addStyleFlags(listBoxStyleFlags, 7);
    Args combo;
    combo.set(Names::sortItems, 1);
    combo.addStyleFlags(comboBoxStyleFlags, 3);
    EXPECT_EQ(list.get(Names::style), LBS_SORT);
    EXPECT_EQ(combo.get(Names::style), CBS_SORT);

    Args none;
    none.addStyleFlags(editStyleFlags, 7);
    // When no name of the table is present, not even an empty style entry is created.
    EXPECT_EQ(none.getCount(), 0);
}

TEST(Args, DialogUnitsBecomePixels) {
    // The low word is the horizontal base unit and the high word the vertical one. A dialog unit
    // is a quarter of the first across and an eighth of the second down.
    const DWORD units = static_cast<DWORD>(GetDialogBaseUnits());
    const uint32_t baseX = units & 0xFFFF;
    const uint32_t baseY = units >> 16;
    ASSERT_GT(baseX, 0u);
    ASSERT_GT(baseY, 0u);

    Args args;
    args.set(Names::x, 8).set(Names::y, 16).set(Names::width, 100).set(Names::height, 40);
    args.convertDialogUnits();
    EXPECT_EQ(args.getCount(), 4);
    // With base units of 8 by 16, for example, 8, 16, 100 and 40 become 16, 32, 200 and 80.
    // Multiplying before shifting keeps the fraction: with a base of 7, x is 56 >> 2 = 14, not 8 *
    // 1.
    EXPECT_EQ(args.get(Names::x), static_cast<intptr_t>((8 * baseX) >> 2));
    EXPECT_EQ(args.get(Names::y), static_cast<intptr_t>((16 * baseY) >> 3));
    EXPECT_EQ(args.get(Names::width), static_cast<intptr_t>((100 * baseX) >> 2));
    EXPECT_EQ(args.get(Names::height), static_cast<intptr_t>((40 * baseY) >> 3));

    Args empty;
    // Missing values are read as 0 and still written back, so an empty list ends up with four
    // entries in this fixed order.
    empty.convertDialogUnits();
    ASSERT_EQ(empty.getCount(), 4);
    const char* const order[] = {Names::x, Names::y, Names::width, Names::height};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(empty.getEntry(i).name, order[i]);
        EXPECT_EQ(empty.getEntry(i).value, 0);
    }
}
