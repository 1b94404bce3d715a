/*
 * Loads the accelerator table that ApplicationView::filterMessage later hands to the system for
 * translation.
 */
#include "gui/Accelerator.h"

#include "gui/Application.h"
#include "gui/WideText.h"

namespace ZARN {

Accelerator::Accelerator(const char* tableName)
    : Resource(nullptr, LoadAcceleratorsW(Application::instanceHandle, WideName(tableName).get())) {
}

} // namespace ZARN
