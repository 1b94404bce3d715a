#pragma once
#include <string>
#include <vector>

namespace ZARN {

// The modules of a QR code, its quiet zone of quietModules on every side included: a square of
// getSize() rows and columns, row by row from the top.
class QRCode {
public:
    static constexpr int quietModules = 4;

    // The code of text (UTF-8) at error correction level M, in the smallest version that holds
    // it; an empty code (size 0) when the text does not fit in one.
    static QRCode encode(const std::string& text);

    int getSize() const { return size; }
    // Dark at column x of row y; light outside the square.
    bool isDark(int x, int y) const;
    // The code as text for a terminal, one line ("\n") per two rows of modules: each character
    // stands for an upper and a lower module, the light ones drawn (U+2580 upper half block,
    // U+2584 lower half block, U+2588 full block) and the dark ones blank (a space), so that a
    // terminal's light text on a dark background shows dark modules on light. A last odd row
    // is read with a light row below it. Empty for an empty code.
    std::string halfBlocks() const;

private:
    int size = 0;
    std::vector<bool> dark;
};

} // namespace ZARN
