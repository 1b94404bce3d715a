#include "gui/ResourceNames.h"

namespace ZARN::Names {

// Arrays rather than pointers to literals: each is an object of its own, so no two names can
// ever share an address, even where the compiler merges equal literals.
#define ZARN_DEFINE_RESOURCE_NAME(name) const char name[] = #name;
ZARN_RESOURCE_NAMES(ZARN_DEFINE_RESOURCE_NAME)
#undef ZARN_DEFINE_RESOURCE_NAME

} // namespace ZARN::Names
