#pragma once
#include "gui/Font.h"
#include "gui/ListBox.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"

#include <string>
#include <vector>

namespace ZARN {

// The URLs to give out, one per address of the machine, in a list with a Copy button, which
// puts the selected URL on the clipboard, and a Close button. The main window fills the list
// each time it shows the dialog.
class AddressesDialog : public PopupView {
public:
    // Builds the hidden dialog with its children; throws InvalidWindowException when it cannot.
    AddressesDialog(Composite* parent, const char* name, Args& args);
    ~AddressesDialog() override;

    // Sizes are pixels at 96 dpi, taken at the dialog's resolution.
    LRESULT size(Event& event) override;
    void rescale(int dpi) override;
    // Shows these URLs in order, the first one selected.
    void setURLs(const std::vector<std::string>& urls);
    // Copy: the selected URL as CF_UNICODETEXT on the clipboard (the system offers CF_TEXT
    // too); nothing when none is selected.
    int copySelected(Action& action);

    MessageFont dialogFont;
    ListBox urlList;
    PushButton copyButton;
    PushButton closeButton;
};

} // namespace ZARN
