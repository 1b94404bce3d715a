#pragma once
#include "system/Registry.h"

namespace ZARN {

// The current user's part of the registry (HKEY_CURRENT_USER).
class CurrentUserRegistry : public Registry {
public:
    CurrentUserRegistry() : Registry(currentUserRootKey) {}
};

} // namespace ZARN
