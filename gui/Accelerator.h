#pragma once
#include "gui/Resource.h"

namespace ZARN {

// The accelerator table of the application's module that a message loop's filter translates;
// its handle is null when the module has no table of that name. The table is left to the
// system.
class Accelerator : public Resource {
public:
    explicit Accelerator(const char* tableName);

    HACCEL getTable() const { return static_cast<HACCEL>(handle); }
};

} // namespace ZARN
