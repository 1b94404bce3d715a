#pragma once
#include "gui/Resource.h"

namespace ZARN {

class Args;

// A font that owns its HFONT, built from the font names of an argument list or from a LOGFONT.
class Font : public GdiObject {
public:
    // No handle yet; the owner calls createFont.
    Font();
    // Builds the description from args and creates the font at once; a font that cannot be
    // created leaves a null handle.
    explicit Font(const Args& args);
    ~Font() override;

    // Creates the font from logFont (without copying it into this object's description) and
    // answers 1, or 0 when it fails or when the font already has its handle: a handle that
    // views may have been given is never replaced.
    int createFont(const LOGFONTW& logFont);

    // Makes a new font from description in place of the current one, for a window that moved to
    // another resolution. On success previous receives the replaced handle (null when there was
    // none), which the caller deletes once it has given the views of this font the new one; on
    // failure the font keeps its handle and the answer is false.
    bool replaceFont(const LOGFONTW& description, HFONT& previous);

    HFONT getFont() const { return static_cast<HFONT>(handle); }
    // The description built from Args; all zero for a font made otherwise.
    const LOGFONTW& getLogFont() const { return logFont; }

    // Copies the system's message-box font into logFont; leaves it unchanged when the system
    // cannot tell.
    static void getSystemMessageFont(LOGFONTW& logFont);
    // The same at dpi: the system's font, which is made for the system's resolution, with its
    // height scaled to dpi.
    static void getSystemMessageFont(LOGFONTW& logFont, int dpi);
    // lfHeight of a font of points at dpi (negative: the character height).
    static LONG pointsToHeight(int points, int dpi);

private:
    void createFromArgs(const Args& args);

    LOGFONTW logFont{};
};

// A font that starts from the system's message-box font: the owner may change
// messageLogFont and then calls createFont(messageLogFont).
class MessageFont : public Font {
public:
    MessageFont();

    // messageLogFont filled again with the system's message font at dpi.
    void readSystemFont(int dpi);

    LOGFONTW messageLogFont{};
};

} // namespace ZARN
