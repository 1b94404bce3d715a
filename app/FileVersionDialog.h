#pragma once
#include "gui/Font.h"
#include "gui/ListView.h"
#include "gui/PopupView.h"
#include "gui/PushButton.h"
#include "system/FileVersion.h"

namespace ZARN {

// The version resource of the running program as a Name/Value list with an OK button. The
// object reads the resource; init builds the hidden window and fills the list once.
class FileVersionDialog : public PopupView {
public:
    FileVersionDialog();
    ~FileVersionDialog() override;

    int init(Composite* parent) override;
    LRESULT size(Event& event) override;
    // The OK button's font made again for dpi.
    void rescale(int dpi) override;
    // True when all rows went in; an exception stops the filling and answers false.
    bool fill();
    // The caption "<text> - FileVersion"; nothing for a null or empty text.
    void setTitle(const char* text);

private:
    FileVersion version;
    ListView listView;
    PushButton okButton;
    MessageFont dialogFont;
};

} // namespace ZARN
