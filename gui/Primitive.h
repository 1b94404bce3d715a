#pragma once
#include "gui/View.h"

namespace ZARN {

// The base of every view that wraps a control of a class the system registers ("Button",
// "Edit", "SysListView32" ...): the style names every control shares, the optional takeover of
// the control's window procedure, and sizing to a text.
class Primitive : public View {
public:
    Primitive() = default;
    // Wraps an existing control window without owning it: destroying the wrapper keeps the
    // window.
    Primitive(Composite* parent, HWND window);
    // Creates the control at once; throws InvalidWindowException when it cannot.
    Primitive(Composite* parent, const char* name, Args& args);
    ~Primitive() override;

    LRESULT defaultProc(Event& event) override;
    int create(Composite* parent, const char* name, Args& args) override;

    virtual int isInteractive();
    // The callback name a control's most usual action goes by; null when it has none.
    virtual const char* getDefaultCallbackName();
    // Callback-shaped: ignores the action and disables the control.
    virtual int disableOnAction(Action& action);

    // Routes every message of the control through the view's handlers; what they leave goes to
    // the control's own procedure. Once only.
    void subclass();
    // Resizes the control at its place to the text in its font, with a margin; an empty or
    // null text leaves it alone.
    void fitToLabel(const char* text);

    static Args& addDefaults(Args& args);

protected:
    // The value the library gives "useDefaultFont": any non-zero word would do.
    static const char useDefaultFontOn[];

    // Creates a label-like control of the class: the parent's font, then fitted as
    // fitToCreationLabel says. Answers 1, or 0 when the window cannot be created.
    int createLabelled(Composite* parent, const char* name, Args& args, const char* className);
    // What a label or button does after its window exists: sized to "labelString" or to its
    // name unless args give it both a width and a height.
    void fitToCreationLabel(const char* name, const Args& args);
    // Sized to the current window text; answers the outer size.
    Dimension fitToWindowText();

    WNDPROC subclassProc = nullptr;
    WNDPROC savedProc = nullptr;
};

} // namespace ZARN
