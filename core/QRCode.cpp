/*
 * Copies the modules that qrcodegen computes into a larger square with a light border, then
 * answers isDark from it. halfBlocks draws through isDark, two rows to a line, so both share one
 * rule for what lies outside.
 */
#include "core/QRCode.h"

#include <qrcodegen.hpp>

namespace ZARN {

QRCode QRCode::encode(const std::string& text) {
    QRCode code;
    try {
        const qrcodegen::QrCode symbol =
            qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int inner = symbol.getSize();
        // A symbol of 21 modules gives 21 + 2 * 4 = 29 rows and columns.
        code.size = inner + 2 * quietModules;
        // Everything starts light; the loops fill only the inner square, which leaves the quiet
        // zone as it is.
        code.dark.assign(static_cast<std::size_t>(code.size) * code.size, false);
        for (int y = 0; y < inner; ++y) {
            for (int x = 0; x < inner; ++x) {
                code.dark[static_cast<std::size_t>(y + quietModules) * code.size + x +
                          quietModules] = symbol.getModule(x, y);
            }
        }
    } catch (const qrcodegen::data_too_long&) {
        return QRCode();
    }
    return code;
}

bool QRCode::isDark(int x, int y) const {
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return false;
    }
    return dark[static_cast<std::size_t>(y) * size + x];
}

std::string QRCode::halfBlocks() const {
    static const char* const cells[2][2] = {
        // [upper light][lower light]
        {" ", "\xE2\x96\x84"},            // dark above: lower half block or nothing
        {"\xE2\x96\x80", "\xE2\x96\x88"}, // light above: upper half or full block
    };
    std::string text;
    // With 29 rows this makes 15 lines; the last has y = 28 and no row 29, so its lower half
    // counts as light.
    for (int y = 0; y < size; y += 2) {
        for (int x = 0; x < size; ++x) {
            // The flags mean light, not dark, because they index cells, where 1 stands for a drawn
            // half.
            const bool upperLight = !isDark(x, y);
            const bool lowerLight = y + 1 >= size || !isDark(x, y + 1);
            text += cells[upperLight][lowerLight];
        }
        text += '\n';
    }
    return text;
}

} // namespace ZARN
