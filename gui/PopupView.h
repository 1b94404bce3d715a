#pragma once
#include "gui/Composite.h"

namespace ZARN {

// A composite shown as a modeless dialog box over its parent: a captioned popup of the
// system's dialog class, driven through popupDialogProc, so that the dialog manager's Tab,
// Enter and Escape work for the controls on it (Application::translateDialogMessage). Its
// default button is the child with id IDOK, its Cancel the one with id IDCANCEL. Created hidden;
// popup and popupCentered show it, popdown (the close box) and dismiss hide it again, never
// destroying it.
class PopupView : public Composite {
public:
    // No window yet; create makes it.
    PopupView() = default;
    // Creates the hidden popup at once; throws InvalidWindowException when it cannot.
    PopupView(Composite* parent, const char* name, Args& args);

    // Not handled: the dialog manager does its default processing.
    LRESULT defaultProc(Event& event) override;
    int create(Composite* parent, const char* name, Args& args) override;
    // A popup is no child window: its control id is not touched.
    void setId(int32_t value) override;
    // Routes a child's command by the child's window class and id: Enter (IDOK) to the button
    // with id IDOK, Escape (IDCANCEL) to the one with id IDCANCEL, or, when there is none, to
    // the callbacks of id 0 and then popdown.
    LRESULT command(Event& event) override;
    // Lays the children out in the client area; the popup itself stays where it is.
    void layout(int x, int y, int width, int height) override;

    // The WM_CLOSE handler: hides the popup.
    virtual LRESULT popdown(Event& event);
    // Centres the popup over its parent, kept on the screen, and shows it on top. The action is
    // not used, so the operation can serve as a callback.
    virtual int popup(Action& action);

    // Centres the popup on the screen and shows it on top; answers ShowWindow's result.
    int popupCentered(Action& action);
    // Hides the popup; answers ShowWindow's result.
    int dismiss(Action& action);
    // Sends the popup a WM_SIZE of its client size, so that it lays its children out.
    void relayout();
    // The callback name of a notification from a child, chosen by the child's window class;
    // "activateCallback" for a class the toolkit has no table for, and for no window.
    const char* getChildCallbackName(Event& event, HWND child);

    static INT_PTR CALLBACK popupDialogProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static Args& addDefaults(Args& args);

private:
    void completePopup();
    int placeAndShow(int x, int y, int width, int height);
};

} // namespace ZARN
