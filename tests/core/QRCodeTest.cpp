// The QR code's modules with their quiet zone, and its text for a terminal.
#include "core/QRCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZARN;

namespace {

constexpr const char* lower = "\xE2\x96\x84";
constexpr const char* full = "\xE2\x96\x88";

// The terminal text split into lines of cells (one UTF-8 character each).
std::vector<std::vector<std::string>> cellsOf(const std::string& text) {
    std::vector<std::vector<std::string>> lines(1);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        const std::size_t length = text[i] == ' ' ? 1 : 3;
        lines.back().push_back(text.substr(i, length));
        i += length;
    }
    lines.pop_back(); // after the last "\n"
    return lines;
}

} // namespace

TEST(QRCode, HasAQuietZoneOfFourModulesAroundTheSmallestVersion) {
    // Level M: version 1 (21 modules) holds 14 bytes, version 2 (25 modules) 26.
    const struct {
        const char* text;
        int size;
    } cases[] = {{"http://a.io/", 21 + 8}, {"http://10.0.0.5:8080/", 25 + 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QRCode code = QRCode::encode(c.text);
        ASSERT_EQ(code.getSize(), c.size);
        for (int i = 0; i < code.getSize(); ++i) {
            for (int band = 0; band < QRCode::quietModules; ++band) {
                EXPECT_FALSE(code.isDark(i, band));
                EXPECT_FALSE(code.isDark(i, code.getSize() - 1 - band));
                EXPECT_FALSE(code.isDark(band, i));
                EXPECT_FALSE(code.isDark(code.getSize() - 1 - band, i));
            }
        }
        // The finder pattern's dark ring, its light ring and its dark core, top left.
        EXPECT_TRUE(code.isDark(4, 4));
        EXPECT_TRUE(code.isDark(10, 10));
        EXPECT_FALSE(code.isDark(5, 5));
        EXPECT_TRUE(code.isDark(6, 6));
        EXPECT_FALSE(code.isDark(-1, 4));
        EXPECT_FALSE(code.isDark(4, code.getSize()));
    }
}

TEST(QRCode, TooLongATextGivesAnEmptyCode) {
    const QRCode code = QRCode::encode(std::string(8000, 'x'));
    EXPECT_EQ(code.getSize(), 0);
    EXPECT_EQ(code.halfBlocks(), "");
}

// Light modules are drawn, dark ones blank; two rows of modules to a line.
TEST(QRCode, HalfBlocksDrawTwoRowsOfModulesToALine) {
    const QRCode code = QRCode::encode("http://a.io/");
    ASSERT_EQ(code.getSize(), 29);
    const std::vector<std::vector<std::string>> lines = cellsOf(code.halfBlocks());
    ASSERT_EQ(lines.size(), 15u); // 29 rows: the last line's lower half is below the code
    for (const std::vector<std::string>& line : lines) {
        ASSERT_EQ(line.size(), 29u);
    }
    for (int line : {0, 1, 13, 14}) {
        for (const std::string& cell : lines[line]) {
            EXPECT_EQ(cell, full); // quiet zone, and light below the code
        }
    }
    // Rows 4 and 5 across the finder pattern: its dark ring above its light ring.
    EXPECT_EQ(lines[2][3], full);
    EXPECT_EQ(lines[2][4], " ");
    EXPECT_EQ(lines[2][5], lower);
    EXPECT_EQ(lines[2][9], lower);
    EXPECT_EQ(lines[2][10], " ");
    // Rows 10 and 11: the finder's bottom ring above the separator's light row.
    EXPECT_EQ(lines[5][4], lower);
}
