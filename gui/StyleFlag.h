#pragma once
#include <cstdint>

namespace ZARN {

// A row of a style-flag table: a Boolean argument name and the window style bit it stands for.
struct StyleFlag {
    const char* name;
    uint32_t flag;
};

extern const StyleFlag scrollBarStyleFlags[2];
extern const StyleFlag primitiveStyleFlags[4];
extern const StyleFlag editStyleFlags[7];
extern const StyleFlag listBoxStyleFlags[7];
extern const StyleFlag comboBoxStyleFlags[3];

} // namespace ZARN
