#include "gui/Accelerator.h"

#include "gui/Application.h"

namespace ZARN {

Accelerator::Accelerator(const char* tableName)
    : Resource(nullptr, LoadAcceleratorsA(Application::instanceHandle, tableName)) {}

} // namespace ZARN
