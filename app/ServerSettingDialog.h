#pragma once
#include "gui/CheckBox.h"
#include "gui/Font.h"
#include "gui/IntegerField.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "gui/Static.h"
#include "gui/TextField.h"

#include <string>

namespace ZARN {

// The dialog that changes the port, the document root, the log file, whether folders are listed
// and whether only this computer may connect. The main window fills the fields, shows it, and
// registers its own applySettings on OK; Cancel hides it.
class ServerSettingDialog : public PopupView {
public:
    // Builds the hidden dialog with its children; throws InvalidWindowException when it cannot.
    ServerSettingDialog(Composite* parent, const char* name, Args& args);
    ~ServerSettingDialog() override;

    LRESULT size(Event& event) override;
    // The dialog's font and its labels made again for dpi.
    void rescale(int dpi) override;
    // A field's text, UTF-8, and the text put into a field; through the wide API.
    static std::string fieldText(TextField& field);
    static void setFieldText(TextField& field, const char* text);
    // The folder picker, starting at the root field's folder; a chosen folder fills the field.
    int browseRoot(Action& action);
    // The save dialog for the log file; a chosen name fills the field.
    int browseLogFile(Action& action);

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
    // "&Browse..." at the end of the root's row, "Bro&wse..." at the end of the log file's.
    PushButton rootBrowseButton;
    PushButton logBrowseButton;

private:
    // The dialog's font: nine points at dpi.
    void setFontHeight(int dpi);
    // Each label as wide as its text in the dialog's default font, with a margin.
    void fitLabels();
    // The width of the Browse buttons: the wider text in the dialog's font, with a margin.
    int browseWidth();
};

} // namespace ZARN
