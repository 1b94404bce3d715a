#include "core/Trace.h"

namespace ZARN {

// There is no desktop viewer to find here: without a sink the text is discarded.
void writeTraceOutput(const char*) {}

bool mayHaveTraceViewer() {
    return false;
}

} // namespace ZARN
