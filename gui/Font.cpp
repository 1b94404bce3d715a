/*
 * Makes GDI fonts from argument lists or LOGFONT descriptions and works out their heights for a
 * resolution. A font built from Args fills its description with defaults, overlays the entries it
 * recognizes and creates the handle at once. Other fonts get theirs later from createFont, which
 * refuses a second handle, or from replaceFont, which passes the old one to the caller. The
 * destructor deletes the handle held at that time. MessageFont adds a description taken from the
 * system, which has no effect until it is passed to one of those two methods.
 */
#include "gui/Font.h"

#include "gui/Args.h"
#include "gui/Dpi.h"
#include "gui/ResourceNames.h"
#include "system/win32/WideName.h"

#include <string>

namespace ZARN {

namespace {

int32_t word(const Arg& entry) {
    return static_cast<int32_t>(entry.value);
}
BYTE lowByte(const Arg& entry) {
    // The byte-sized LOGFONT members take the low 8 bits: 0x122 is stored as 0x22.
    return static_cast<BYTE>(entry.value & 0xFF);
}

LONG screenPointsToHeight(int32_t points) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return Font::pointsToHeight(points, dpi);
}

} // namespace

Font::Font() : GdiObject("", nullptr) {}

Font::Font(const Args& args) : GdiObject("", nullptr) {
    createFromArgs(args);
}

Font::~Font() {
    if (handle != nullptr) {
        DeleteObject(handle);
    }
}

int Font::createFont(const LOGFONTW& description) {
    if (handle != nullptr) {
        return 0;
    }
    HFONT font = CreateFontIndirectW(&description);
    if (font == nullptr) {
        return 0;
    }
    handle = font;
    return 1;
}

bool Font::replaceFont(const LOGFONTW& description, HFONT& previous) {
    HFONT font = CreateFontIndirectW(&description);
    if (font == nullptr) {
        return false;
    }
    previous = getFont();
    handle = font;
    return true;
}

LONG Font::pointsToHeight(int points, int dpi) {
    // A point is 1/72 inch: 9 points at 96 dpi give -(9 * 96 / 72) = -12.
    return -MulDiv(points, dpi, 72);
}

void Font::createFromArgs(const Args& args) {
    // Members that no entry names keep these defaults. A zero lfHeight or lfWidth leaves that size
    // to GDI.
    logFont = LOGFONTW{};
    logFont.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    logFont.lfOutPrecision = OUT_STROKE_PRECIS;
    logFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    logFont.lfQuality = DRAFT_QUALITY;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfWeight = FW_NORMAL;
    // Walked in order, so a later entry for the same member overwrites an earlier one.
    for (int i = 0; i < args.getCount(); ++i) {
        const Arg& entry = args.getEntry(i);
        if (entry.name == Names::width) {
            logFont.lfWidth = word(entry);
        } else if (entry.name == Names::height) {
            logFont.lfHeight = word(entry);
        } else if (entry.name == Names::pointSize) {
            // Writes the same member as the height entry, so the later of the two in the list
            // decides. The points are converted at the screen's resolution, not at a window's.
            logFont.lfHeight = screenPointsToHeight(word(entry));
        } else if (entry.name == Names::weight) {
            logFont.lfWeight = word(entry);
        } else if (entry.name == Names::orientation) {
            logFont.lfOrientation = word(entry);
        } else if (entry.name == Names::escapement) {
            logFont.lfEscapement = word(entry);
        } else if (entry.name == Names::italic) {
            logFont.lfItalic = lowByte(entry);
        } else if (entry.name == Names::underline) {
            logFont.lfUnderline = lowByte(entry);
        } else if (entry.name == Names::strikeout) {
            logFont.lfStrikeOut = lowByte(entry);
        } else if (entry.name == Names::charSet) {
            logFont.lfCharSet = lowByte(entry);
        } else if (entry.name == Names::outputPrecision) {
            logFont.lfOutPrecision = lowByte(entry);
        } else if (entry.name == Names::clipPrecision) {
            logFont.lfClipPrecision = lowByte(entry);
        } else if (entry.name == Names::quality) {
            logFont.lfQuality = lowByte(entry);
        } else if (entry.name == Names::pitchAndFamily) {
            logFont.lfPitchAndFamily = lowByte(entry);
        } else if (entry.name == Names::faceName && entry.value != 0) {
            // Cut to the array (31 characters and the NUL), never past it.
            const std::wstring face = widenUtf8(reinterpret_cast<const char*>(entry.value));
            const std::size_t copied = face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
            logFont.lfFaceName[copied] = L'\0';
        }
    }
    handle = CreateFontIndirectW(&logFont);
}

void Font::getSystemMessageFont(LOGFONTW& description) {
    NONCLIENTMETRICSW metrics{};
    // The system recognizes the struct's layout by cbSize. A build setting that changes the size
    // stops the compile here instead of making the call fail at run time.
    static_assert(sizeof metrics == 504, "the metrics of Windows Vista and later");
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        description = metrics.lfMessageFont;
    }
}

void Font::getSystemMessageFont(LOGFONTW& description, int dpi) {
    getSystemMessageFont(description);
    const int systemDpi = getScreenDpi();
    if (dpi != systemDpi) {
        // Scaling keeps the sign, and with it the meaning of the height: -12 at a system
        // resolution of 96 becomes -12 * 144 / 96 = -18 at 144.
        description.lfHeight = MulDiv(description.lfHeight, dpi, systemDpi);
    }
}

// The description is zeroed before this body runs, so it stays all zero when the system cannot
// tell. No handle is created here.
MessageFont::MessageFont() {
    getSystemMessageFont(messageLogFont);
}

void MessageFont::readSystemFont(int dpi) {
    getSystemMessageFont(messageLogFont, dpi);
}

} // namespace ZARN
