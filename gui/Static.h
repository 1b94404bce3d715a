#pragma once
#include "gui/Primitive.h"

namespace ZARN {

// A text label of the "Static" class: sized to its text, never greyed.
class Static : public Primitive {
public:
    Static() = default;

    // The window text is name; "labelString" only decides the size it is fitted to.
    int create(Composite* parent, const char* name, Args& args) override;
    void disable() override;
    // Fits the label to its current text first.
    Dimension getSize() override;
    int isInteractive() override;
};

} // namespace ZARN
