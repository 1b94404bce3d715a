#pragma once
#include "gui/CheckBox.h"
#include "gui/Font.h"
#include "gui/IntegerField.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "gui/Static.h"
#include "gui/TextField.h"

namespace ZARN {

// The dialog that changes the port, the document root, the log file, whether folders are listed
// and whether only this computer may connect. The main
// window fills the fields, shows it, and registers its own applySettings on OK; Cancel hides it.
class ServerSettingDialog : public PopupView {
public:
    // Builds the hidden dialog with its children; throws InvalidWindowException when it cannot.
    ServerSettingDialog(Composite* parent, const char* name, Args& args);
    ~ServerSettingDialog() override;

    LRESULT size(Event& event) override;
    // The dialog's font and its labels made again for dpi.
    void rescale(int dpi) override;

    Static portLabel;
    Static rootLabel;
    MessageFont dialogFont;
    IntegerField portField;
    TextField rootField;
    Static logLabel;       // "Log file"
    TextField logField;    // empty for none
    CheckBox listingBox;   // "List folders"
    CheckBox localOnlyBox; // "This computer only"
    PushButton okButton;
    PushButton cancelButton;

private:
    // The dialog's font: nine points at dpi.
    void setFontHeight(int dpi);
    // Each label as wide as its text in the dialog's default font, with a margin.
    void fitLabels();
};

} // namespace ZARN
