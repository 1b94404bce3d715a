#pragma once
#include "gui/Font.h"
#include "gui/ListBox.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "net/LocalAddresses.h"

#include <string>
#include <vector>

namespace ZARN {

// The URLs that reach the server, one "URL  (adapter)" row each, with the QR code of the
// selected one below the list, a Copy button, which puts the selected URL alone on the
// clipboard, and a Close button (IDCANCEL, so Escape closes too). The main window fills the list
// each time it shows the dialog and when the machine's addresses change.
class AddressesDialog : public PopupView {
public:
    // Builds the hidden dialog with its children; throws InvalidWindowException when it cannot.
    AddressesDialog(Composite* parent, const char* name, Args& args);
    ~AddressesDialog() override;

    // Sizes are pixels at 96 dpi, taken at the dialog's resolution.
    LRESULT size(Event& event) override;
    void rescale(int dpi) override;
    // Shows these URLs in order, the one that was selected (by its URL) again, else the first.
    void setURLs(const std::vector<AddressURL>& urls);
    // Shows the notice as the list's one row, with no URL to copy and no QR code.
    void setNotice(const char* notice);
    // Copy: the selected URL as text on the clipboard; nothing when none is selected.
    int copySelected(Action& action);
    // The list's selection changed: its QR code is drawn.
    int selectionChanged(Action& action);

    // The side of the square the QR code is drawn in, in pixels at 96 dpi.
    static constexpr int codeArea = 168;

    MessageFont dialogFont;
    ListBox urlList;
    PushButton copyButton;
    PushButton closeButton;
    HWND codeView = nullptr; // a bitmap static: the QR code, whole pixels per module

private:
    // The selected row's URL; empty when none.
    std::string selectedURL() const;
    void showCode();

    std::vector<AddressURL> entries;
    HBITMAP codeBitmap = nullptr;
};

} // namespace ZARN
