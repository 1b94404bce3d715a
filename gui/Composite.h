#pragma once
#include "gui/Dpi.h"
#include "gui/Font.h"
#include "gui/View.h"

namespace ZARN {

class LayoutManager;

// Width and height of a composite's scrollable content.
class Extent : public Object {
public:
    Extent() = default;
    Extent(int32_t width, int32_t height) : width(width), height(height) {}

    int32_t width = 0;
    int32_t height = 0;
};

// A view that holds child windows. Their notifications arrive here and become named callbacks:
// menu and accelerator commands "menuCallback" keyed by the command id, control notifications
// the control's callback name keyed by its window, scroll messages the scroll callbacks with
// the distance moved. It keeps the focus across deactivation, gives its children the system
// message font, and leaves their placement to a LayoutManager. A control's NM_CUSTOMDRAW goes to
// its "customDrawCallback", whose result is the notification's answer (CDRF_DODEFAULT without one).
class Composite : public View {
public:
    Composite() = default;
    // Creates the window at once; throws InvalidWindowException when it cannot.
    Composite(Composite* parent, const char* name, Args& args);
    ~Composite() override;

    int init(Composite* parent) override;
    // Completes the composite's own set-up even when the window cannot be created.
    int create(Composite* parent, const char* name, Args& args) override;
    void getValues(Args& args) override;
    void setValues(Args& args) override;
    Dimension getSize() override;
    void layout(int x, int y, int width, int height) override;

    virtual LRESULT activate(Event& event);
    virtual LRESULT command(Event& event);
    virtual LRESULT horizScroll(Event& event);
    virtual LRESULT vertScroll(Event& event);
    virtual LRESULT notify(Event& event);
    virtual LRESULT size(Event& event);
    // WM_DPICHANGED of a top-level composite: rescale for the new resolution, then move to the
    // rectangle the system suggests.
    virtual LRESULT dpiChanged(Event& event);
    // Makes the fonts again for dpi and gives them to the views that show them; the base does
    // so for the default font.
    virtual void rescale(int dpi);
    virtual BOOL realize();
    // The message loop's hook before dispatching; non-zero when the message was consumed.
    virtual int filterMessage(MSG* message);

    void createDefaultFont();
    // Replaces font with one made from description and gives the new one to this composite and
    // to each of its children that showed the old one; then the old one is deleted.
    void refont(Font& font, const LOGFONTW& description);
    // The callback name of a common control notification (NM_CLICK ...), null for other codes.
    static const char* getCommonNotifyName(Event& event);
    // Fits the ranges of the own scroll bars to the extent and the client area.
    void updateScrollRange();
    BOOL getScrollInfo(int bar, SCROLLINFO* info);
    // Moves the own scroll bar by the event's scroll code; answers how far it moved toward the
    // start (old position minus new).
    int trackScroll(Event& event, int bar);
    int scrollHorizontally(Action& action);
    int scrollVertically(Action& action);

    LayoutManager* getLayoutManager() const { return layoutManager; }
    void setLayoutManager(LayoutManager* manager) { layoutManager = manager; }
    Font& getDefaultFont() { return defaultFont; }
    // The resolution the composite is laid out for: its window's when it was made, then the one
    // of the last WM_DPICHANGED.
    int getDpi() const { return windowDpi; }

protected:
    HICON windowIcon = nullptr;
    HWND focusWindow = nullptr;
    Extent extent;
    int pageIncrement = 16;
    int lineIncrement = 2;
    int thumbTrack = 0;
    LayoutManager* layoutManager = nullptr;
    Font defaultFont;
    int windowDpi = designDpi;

private:
    void setUp(bool withActivate);
    void completeCreation(Args& args);
    LRESULT scroll(Event& event, int bar, const char* callbackName);
};

} // namespace ZARN
