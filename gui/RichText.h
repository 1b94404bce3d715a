#pragma once
#include "gui/Text.h"

namespace ZARN {

// A Unicode rich edit control of version 2.0 (the "RichEdit20W" class of RICHED20.DLL, which
// the application loads at start-up), with the text view's value, style names and appending.
// Its text positions count a line end as one character, its WM_GETTEXT and WM_GETTEXTLENGTH as
// CR LF.
class RichText : public Text {
public:
    RichText() = default;
    // Creates the control at once; throws InvalidWindowException when it cannot.
    RichText(Composite* parent, const char* name, Args& args);

    int create(Composite* parent, const char* name, Args& args) override;
    // The edit notifications (WM_COMMAND), then those of the rich edit (WM_NOTIFY).
    const CallbackRow* getCallbackTable(int& rows) override;

    static Args& addDefaults(Args& args);

protected:
    void selectAt(LRESULT position) override;
};

// A multi-line rich text view with a border and both scroll bars: the log view of a window.
class ScrolledRichText : public RichText {
public:
    ScrolledRichText(Composite* parent, const char* name, Args& args);
};

} // namespace ZARN
