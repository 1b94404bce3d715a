#include "ServerSettingDialog.h"

#include "gui/Args.h"
#include "gui/DC.h"
#include "gui/ResourceNames.h"

namespace ZARN {

ServerSettingDialog::ServerSettingDialog(Composite* parent, const char* name, Args& args)
    : PopupView(parent, name, args) {
    // Nine points at the screen's resolution.
    HDC screen = GetDC(nullptr);
    int height = MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    dialogFont.messageLogFont.lfHeight = -height;
    dialogFont.createFont(dialogFont.messageLogFont);

    Args childArgs;
    portLabel.create(this, "Port Number", childArgs.clear());
    portLabel.setFont(&dialogFont);
    portField.create(this, "", childArgs.clear());
    portField.setFont(&dialogFont);
    rootLabel.create(this, "Document Root", childArgs.clear());
    rootLabel.setFont(&dialogFont);
    rootField.create(this, "", childArgs.clear());
    rootField.setFont(&dialogFont);
    listingBox.create(this, "List folders", childArgs.clear());
    listingBox.setFont(&dialogFont);
    localOnlyBox.create(this, "This computer only", childArgs.clear());
    localOnlyBox.setFont(&dialogFont);
    okButton.create(this, "OK", childArgs.clear().set(Names::id, 1));
    okButton.setFont(&dialogFont);
    cancelButton.create(this, "Cancel", childArgs.clear().set(Names::id, 2));
    cancelButton.setFont(&dialogFont);

    cancelButton.addCallback(Names::activateCallback, this, &ServerSettingDialog::dismiss);
    relayout();
}

ServerSettingDialog::~ServerSettingDialog() = default;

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
    int buttonHeight = charHeight * 7 / 4;
    int fieldHeight = charHeight + 8;
    int buttonWidth = (w - 40) / 4;
    RECT label = {};
    GetWindowRect(rootLabel.getHandle(), &label);
    int labelWidth = label.right - label.left;

    portLabel.reshape(10, 14, labelWidth, fieldHeight, TRUE);
    portField.reshape(labelWidth, 10, w - labelWidth - 20, fieldHeight, TRUE);
    rootLabel.reshape(10, buttonHeight + 24, labelWidth, fieldHeight, TRUE);
    rootField.reshape(labelWidth, buttonHeight + 20, w - labelWidth - 20, fieldHeight, TRUE);
    // Below the fields, where the labels start, with the room that is left above the buttons.
    listingBox.reshape(10, 2 * buttonHeight + 30, w - 20, fieldHeight, TRUE);
    localOnlyBox.reshape(10, 2 * buttonHeight + 30 + fieldHeight, w - 20, fieldHeight, TRUE);
    okButton.reshape(120, h - buttonHeight - 10, buttonWidth, buttonHeight, TRUE);
    cancelButton.reshape(2 * buttonWidth + 90, h - buttonHeight - 10, buttonWidth, buttonHeight,
                         TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    return 0;
}

} // namespace ZARN
