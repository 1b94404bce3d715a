/*
 * Builds the dialog's labels, fields, check boxes and buttons as child windows and lays them out
 * by hand. The constructor makes the font, then the children, then asks for a layout; rescale()
 * renews font, label widths and layout for another resolution. size() places the children from the
 * font's height, the root label's width and the Browse buttons' texts. The Browse callbacks only
 * put a picked path into its field, so a choice takes effect when the field is read later. Text
 * passes between the fields and their callers as UTF-8.
 */
#include "ServerSettingDialog.h"

#include "gui/Args.h"
#include "gui/DC.h"
#include "gui/Dpi.h"
#include "gui/FileChooser.h"
#include "gui/ResourceNames.h"
#include "gui/WideText.h"
#include "system/win32/WideName.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ZARN {

ServerSettingDialog::ServerSettingDialog(Composite* parent, const char* name, Args& args)
    : PopupView(parent, name, args) {
    // The height goes into messageLogFont first, because the font is created from it on the next
    // line.
    setFontHeight(getDpi());
    dialogFont.createFont(dialogFont.messageLogFont);

    // One Args object serves the children in turn; clear() before each create keeps the id and
    // style of OK from reaching Cancel. Windows dialog handling gives a label's mnemonic to the
    // control after it, so keep each label directly before its field, and keep the letters P, R,
    // B, L, W, F and C distinct.
    Args childArgs;
    portLabel.create(this, "&Port Number", childArgs.clear());
    portLabel.setFont(&dialogFont);
    portField.create(this, "", childArgs.clear());
    portField.setFont(&dialogFont);
    rootLabel.create(this, "Document &Root", childArgs.clear());
    rootLabel.setFont(&dialogFont);
    rootField.create(this, "", childArgs.clear());
    rootField.setFont(&dialogFont);
    rootBrowseButton.create(this, "&Browse...", childArgs.clear());
    rootBrowseButton.setFont(&dialogFont);
    logLabel.create(this, "&Log file", childArgs.clear());
    logLabel.setFont(&dialogFont);
    logField.create(this, "", childArgs.clear());
    logField.setFont(&dialogFont);
    logBrowseButton.create(this, "Bro&wse...", childArgs.clear());
    logBrowseButton.setFont(&dialogFont);
    listingBox.create(this, "List &folders", childArgs.clear());
    listingBox.setFont(&dialogFont);
    localOnlyBox.create(this, "This &computer only", childArgs.clear());
    localOnlyBox.setFont(&dialogFont);
    okButton.create(this, "OK",
                    childArgs.clear().set(Names::id, IDOK).set(Names::style, BS_DEFPUSHBUTTON));
    okButton.setFont(&dialogFont);
    cancelButton.create(this, "Cancel", childArgs.clear().set(Names::id, IDCANCEL));
    cancelButton.setFont(&dialogFont);

    cancelButton.addCallback(Names::activateCallback, this, &ServerSettingDialog::dismiss);
    rootBrowseButton.addCallback(Names::activateCallback, this, &ServerSettingDialog::browseRoot);
    logBrowseButton.addCallback(Names::activateCallback, this, &ServerSettingDialog::browseLogFile);
    // This comes last because the layout moves all the children and reads the root label's width
    // and the Browse texts.
    relayout();
}

ServerSettingDialog::~ServerSettingDialog() = default;

std::string ServerSettingDialog::fieldText(TextField& field) {
    HWND window = field.getHandle();
    const int length = GetWindowTextLengthW(window);
    // One more than the length for the terminating null; an empty field still gets a buffer of one
    // character.
    std::vector<wchar_t> text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // The count really copied decides, not the length asked for before, which Windows may report
    // too large.
    return narrowText(text.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

void ServerSettingDialog::setFieldText(TextField& field, const char* text) {
    SetWindowTextW(field.getHandle(), widenUtf8(text).c_str());
}

// A cancelled picker leaves the field as it was; the focus goes back to the field either way.
int ServerSettingDialog::browseRoot(Action&) {
    std::string chosen;
    if (FileChooser::chooseFolder(hwnd, fieldText(rootField).c_str(), chosen)) {
        setFieldText(rootField, chosen.c_str());
    }
    SetFocus(rootField.getHandle());
    return 0;
}

int ServerSettingDialog::browseLogFile(Action&) {
    std::string chosen;
    if (FileChooser::chooseLogFile(hwnd, fieldText(logField).c_str(), "ZarnWebServer.log",
                                   chosen)) {
        setFieldText(logField, chosen.c_str());
    }
    SetFocus(logField.getHandle());
    return 0;
}

int ServerSettingDialog::browseWidth() {
    ClientDC dc(this);
    HGDIOBJ previous = dc.select(&dialogFont);
    int widest = 0;
    // Both buttons get the width of the wider text, so that their rows line up. The mnemonic's &
    // is measured as a character too, which adds a little room.
    for (PushButton* button : {&rootBrowseButton, &logBrowseButton}) {
        wchar_t text[64] = L"";
        const int length = GetWindowTextW(button->getHandle(), text, 64);
        SIZE extent{};
        GetTextExtentPoint32W(dc.getHdc(), text, length, &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    }
    // Read while the dialog font is still selected; the old font goes back before the DC is
    // released.
    const int margin = dc.getCharHeight();
    SelectObject(dc.getHdc(), previous);
    return widest + margin;
}

void ServerSettingDialog::setFontHeight(int dpi) {
    dialogFont.messageLogFont.lfHeight = Font::pointsToHeight(9, dpi);
}

// The default font is set only for the measuring. The dialog font must come back afterwards, or
// these labels would be drawn in another font than the fields.
void ServerSettingDialog::fitLabels() {
    for (Static* label : {&portLabel, &rootLabel}) {
        const std::string text = windowText(label->getHandle());
        label->setFont(&defaultFont);
        label->fitToLabel(text.c_str());
        label->setFont(&dialogFont);
    }
}

// The order matters: the new height must be in messageLogFont before the font is made from it, and
// the labels need their new widths before the layout reads them.
void ServerSettingDialog::rescale(int dpi) {
    PopupView::rescale(dpi);
    setFontHeight(dpi);
    refont(dialogFont, dialogFont.messageLogFont);
    fitLabels();
    relayout();
}

LRESULT ServerSettingDialog::size(Event& event) {
    int w = LOWORD(event.getLParam());
    int h = HIWORD(event.getLParam());
    int charHeight;
    {
        ClientDC dc(this);
        HGDIOBJ previous = dc.select(&dialogFont);
        charHeight = dc.getCharHeight();
        SelectObject(dc.getHdc(), previous);
    }
    // The margins are pixels at 96 dpi; the heights come from the font, which has the dialog's
    // resolution already.
    const int dpi = getDpi();
    auto px = [dpi](int pixels) { return scaleToDpi(pixels, dpi); };
    // With a character height of 16 at 96 dpi, a button is 28 high and a field 24. Rows are
    // buttonHeight + px(10) = 38 apart, so the fields start at 10, 48 and 86 and the check boxes
    // at 124 and 148.
    int buttonHeight = charHeight * 7 / 4;
    int fieldHeight = charHeight + px(8);
    int buttonWidth = (w - px(40)) / 4;
    // The root label's present width serves as the label column for the three rows.
    RECT label = {};
    GetWindowRect(rootLabel.getHandle(), &label);
    int labelWidth = label.right - label.left;

    // Each Browse button ends its field's row, as high as the field.
    const int browse = browseWidth();
    // Laid out from the right edge: a margin of 10, the button, a gap of 6, and the field takes
    // what is left.
    const int browseLeft = w - px(10) - browse;
    const int shortField = browseLeft - px(6) - labelWidth;

    portLabel.reshape(px(10), px(14), labelWidth, fieldHeight, TRUE);
    portField.reshape(labelWidth, px(10), w - labelWidth - px(20), fieldHeight, TRUE);
    rootLabel.reshape(px(10), buttonHeight + px(24), labelWidth, fieldHeight, TRUE);
    rootField.reshape(labelWidth, buttonHeight + px(20), shortField, fieldHeight, TRUE);
    rootBrowseButton.reshape(browseLeft, buttonHeight + px(20), browse, fieldHeight, TRUE);
    logLabel.reshape(px(10), 2 * buttonHeight + px(34), labelWidth, fieldHeight, TRUE);
    logField.reshape(labelWidth, 2 * buttonHeight + px(30), shortField, fieldHeight, TRUE);
    logBrowseButton.reshape(browseLeft, 2 * buttonHeight + px(30), browse, fieldHeight, TRUE);
    // Below the fields, where the labels start, with the room that is left above the buttons.
    listingBox.reshape(px(10), 3 * buttonHeight + px(40), w - px(20), fieldHeight, TRUE);
    localOnlyBox.reshape(px(10), 3 * buttonHeight + px(40) + fieldHeight, w - px(20), fieldHeight,
                         TRUE);
    // The buttons hang from the bottom edge, so extra height opens up between them and the check
    // boxes.
    const int buttonTop = h - buttonHeight - px(10);
    okButton.reshape(px(120), buttonTop, buttonWidth, buttonHeight, TRUE);
    cancelButton.reshape(2 * buttonWidth + px(90), buttonTop, buttonWidth, buttonHeight, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    return 0;
}

} // namespace ZARN
