/*
 * Checks how Font turns the entries of an Args list into a LOGFONTW and a GDI font, along with
 * MessageFont, the font calls of ClientDC, and Resource. A font is looked at from two sides:
 * getLogFont() gives the description held by the Font, while describe() asks GDI what the created
 * handle really has. Expected heights for point sizes are computed from the screen's resolution,
 * so the tests hold at any display scaling.
 */
#include "GuiTest.h"

#include "gui/DC.h"
#include "gui/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// Pixels per vertical inch, the figure that turns points into a font height.
int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// GetObjectW answers 0 for a handle it can't read; the test then fails here and goes on with an
// all-zero description.
LOGFONTW describe(const Font& font) {
    LOGFONTW actual{};
    EXPECT_GT(GetObjectW(font.getFont(), sizeof actual, &actual), 0);
    return actual;
}

} // namespace

TEST(Font, AHeightAloneGivesANormalProportionalRomanFont) {
    Args args;
    // A negative height asks GDI for a character height; a positive one would mean the cell, which
    // includes the internal leading.
    args.set(Names::height, -12);
    Font font(args);
    ASSERT_NE(font.getFont(), nullptr);
    const LOGFONTW actual = describe(font);
    EXPECT_EQ(actual.lfHeight, -12);
    EXPECT_EQ(actual.lfWeight, FW_NORMAL);
    EXPECT_EQ(actual.lfPitchAndFamily, FF_ROMAN | VARIABLE_PITCH);
    EXPECT_EQ(actual.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(actual.lfOutPrecision, OUT_STROKE_PRECIS);
    EXPECT_EQ(actual.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(actual.lfQuality, DRAFT_QUALITY);
    EXPECT_STREQ(actual.lfFaceName, L"");
    EXPECT_STREQ(font.getName(), "");
}

TEST(Font, APointSizeFollowsTheScreen) {
    Args args;
    args.set(Names::pointSize, 10);
    Font font(args);
    // A point is 1/72 inch. At 96 pixels per inch, 10 points are 10 * 96 / 72 = 13.33, which
    // MulDiv rounds to 13, so the height is -13.
    const LONG expected = -MulDiv(10, screenDpi(), 72);
    EXPECT_EQ(font.getLogFont().lfHeight, expected);
    EXPECT_EQ(describe(font).lfHeight, expected);
    if (screenDpi() == 96) {
        EXPECT_EQ(expected, -13);
    }
}

TEST(Font, TheLaterEntryForAMemberWins) {
    // Both names write lfHeight, so the order of the entries decides. At 96 pixels per inch nine
    // points are -12: height then point size gives -12, the other order leaves -20.
    const LONG nine = -MulDiv(9, screenDpi(), 72);
    struct Case {
        bool heightFirst;
        LONG expected;
    } cases[] = {{true, nine}, {false, -20}};
    for (const Case& c : cases) {
        Args args;
        if (c.heightFirst) {
            args.set(Names::height, -20).set(Names::pointSize, 9);
        } else {
            args.set(Names::pointSize, 9).set(Names::height, -20);
        }
        Font font(args);
        EXPECT_EQ(font.getLogFont().lfHeight, c.expected);
    }
}

TEST(Font, EveryAttributeNameSetsItsMember) {
    Args args;
    args.set(Names::width, 7).set(Names::weight, FW_BOLD).set(Names::italic, 0x101);
    args.set(Names::underline, 1).set(Names::strikeout, 1).set(Names::charSet, ANSI_CHARSET);
    // Angles are in tenths of a degree, so 900 is a quarter turn.
    args.set(Names::escapement, 900).set(Names::orientation, 900);
    args.set(Names::outputPrecision, OUT_TT_PRECIS).set(Names::clipPrecision, CLIP_DEFAULT_PRECIS);
    args.set(Names::quality, PROOF_QUALITY).set(Names::pitchAndFamily, FF_SWISS);
    args.set(Names::faceName, "Tahoma").set(Names::x, 3); // x is no font name
    Font font(args);
    const LOGFONTW& d = font.getLogFont();
    EXPECT_EQ(d.lfWidth, 7);
    EXPECT_EQ(d.lfWeight, FW_BOLD);
    EXPECT_EQ(d.lfItalic, 1); // the low byte
    EXPECT_EQ(d.lfUnderline, 1);
    EXPECT_EQ(d.lfStrikeOut, 1);
    EXPECT_EQ(d.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(d.lfEscapement, 900);
    EXPECT_EQ(d.lfOrientation, 900);
    EXPECT_EQ(d.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(d.lfClipPrecision, CLIP_DEFAULT_PRECIS);
    EXPECT_EQ(d.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(d.lfPitchAndFamily, FF_SWISS);
    EXPECT_STREQ(d.lfFaceName, L"Tahoma");
    EXPECT_NE(font.getFont(), nullptr);
}

TEST(Font, ALongFaceNameIsCutToThirtyOneCharacters) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    ASSERT_EQ(forty.size(), 40u);
    const std::wstring wideForty(forty.begin(), forty.end());
    // Guard bytes behind the Args' text show that the copy stops at the array.
    Args args;
    args.set(Names::faceName, forty.c_str()).set(Names::height, -11);
    Font font(args);
    // lfFaceName has room for 32 characters with the closing null, so 31 remain: the 26 capitals
    // and "abcde".
    EXPECT_EQ(std::wstring(font.getLogFont().lfFaceName), wideForty.substr(0, 31));
    EXPECT_EQ(font.getLogFont().lfHeight, -11);
    EXPECT_EQ(std::wstring(describe(font).lfFaceName), wideForty.substr(0, 31));
}

TEST(Font, AFaceNameIsUtf8) {
    const struct {
        const char* utf8;
        const wchar_t* letters;
    } cases[] = {
        {"Tahoma", L"Tahoma"},
        {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
         L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF"},
        {"Caf\xC3\xA9", L"Caf\xE9"},
    };
    // Each name must become one wide character per letter. Copied byte by byte, the last name
    // would have five characters, since its final letter takes two bytes in UTF-8.
    for (const auto& c : cases) {
        Args args;
        args.set(Names::faceName, c.utf8);
        Font font(args);
        EXPECT_STREQ(font.getLogFont().lfFaceName, c.letters) << c.utf8;
    }
}

TEST(Font, AMessageFontStartsFromTheSystemFontAndTakesItsHandleOnce) {
    LOGFONTW system{};
    Font::getSystemMessageFont(system);
    MessageFont font;
    // No handle exists until createFont, which leaves time to change messageLogFont first.
    EXPECT_EQ(font.getFont(), nullptr);
    EXPECT_EQ(font.messageLogFont.lfHeight, system.lfHeight);
    EXPECT_STREQ(font.messageLogFont.lfFaceName, system.lfFaceName);

    font.messageLogFont.lfHeight = -MulDiv(9, screenDpi(), 72);
    // createFont answers 1 when it made the handle and 0 when there already was one.
    ASSERT_EQ(font.createFont(font.messageLogFont), 1);
    const HFONT first = font.getFont();
    const LOGFONTW actual = describe(font);
    EXPECT_EQ(actual.lfHeight, font.messageLogFont.lfHeight);
    EXPECT_STREQ(actual.lfFaceName, system.lfFaceName);
    // The handle views were given is never swapped behind their backs.
    EXPECT_EQ(font.createFont(system), 0);
    EXPECT_EQ(font.getFont(), first);
}

TEST(DC, SelectsAndMeasuresThroughAWindowsContext) {
    Args args;
    frameArgs(args);
    Composite frame(nullptr, "frame", args);
    ClientDC dc(&frame);
    ASSERT_NE(dc.getHdc(), nullptr);
    EXPECT_EQ(dc.select(nullptr), nullptr);

    Args small;
    small.set(Names::height, -10).set(Names::faceName, "Tahoma");
    Font smallFont(small);
    Args large;
    large.set(Names::height, -30).set(Names::faceName, "Tahoma");
    Font largeFont(large);
    HGDIOBJ previous = dc.select(&smallFont);
    // The first select answers the font the context came with, kept to be put back below.
    ASSERT_NE(previous, nullptr);
    const int smallHeight = dc.getCharHeight();
    // select answers the handle it replaced, here the small font's.
    EXPECT_EQ(dc.select(&largeFont), smallFont.getHandle());
    const int largeHeight = dc.getCharHeight();
    // The fonts are destroyed before dc, and GDI does not delete a font that is still selected, so
    // the original goes back in first.
    SelectObject(dc.getHdc(), previous);
    EXPECT_GT(smallHeight, 0);
    EXPECT_GT(largeHeight, smallHeight);

    // A context for no view has no HDC, and measuring through it answers 0.
    ClientDC none(nullptr);
    EXPECT_EQ(none.getHdc(), nullptr);
    EXPECT_EQ(none.getCharHeight(), 0);
}

TEST(Resource, CopiesItsNameAndKeepsItsHandle) {
    char name[] = "accelerators";
    Resource resource(name, reinterpret_cast<HANDLE>(0x1234));
    // Changing the caller's buffer afterwards shows that the name was copied and not just pointed
    // to.
    name[0] = 'X';
    EXPECT_STREQ(resource.getName(), "accelerators");
    EXPECT_EQ(resource.getHandle(), reinterpret_cast<HANDLE>(0x1234));
    // A null name stays null and does not become an empty text.
    Resource unnamed(nullptr, nullptr);
    EXPECT_EQ(unnamed.getName(), nullptr);
}
