#pragma once
#include "gui/Button.h"

namespace ZARN {

// A button that the Tab key reaches, sized to its label.
class PushButton : public Button {
public:
    PushButton() = default;

    int create(Composite* parent, const char* name, Args& args) override;
    // Fits the button to its current text first.
    Dimension getSize() override;
};

} // namespace ZARN
