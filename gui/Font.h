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
    int createFont(const LOGFONTA& logFont);

    HFONT getFont() const { return static_cast<HFONT>(handle); }
    // The description built from Args; all zero for a font made otherwise.
    const LOGFONTA& getLogFont() const { return logFont; }

    // Copies the system's message-box font into logFont; leaves it unchanged when the system
    // cannot tell.
    static void getSystemMessageFont(LOGFONTA& logFont);

private:
    void createFromArgs(const Args& args);

    LOGFONTA logFont{};
};

// A font that starts from the system's message-box font: the owner may change
// messageLogFont and then calls createFont(messageLogFont).
class MessageFont : public Font {
public:
    MessageFont();

    LOGFONTA messageLogFont{};
};

} // namespace ZARN
