#pragma once
#include "core/Exception.h"
#include "core/Trace.h"

#include <exception>

namespace ZARN {

// Runs body at a boundary where Win32 calls back into the toolkit (a window or dialog
// procedure): no exception may unwind through the system's frames, so one is traced and the
// procedure answers 0.
template <class Body>
auto callGuarded(const char* where, Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const Exception& e) {
        trace("%s: %s\r\n", where, e.getMessage() != nullptr ? e.getMessage() : "exception");
    } catch (const std::exception& e) {
        trace("%s: %s\r\n", where, e.what());
    } catch (...) {
        trace("%s: unknown exception\r\n", where);
    }
    return 0;
}

} // namespace ZARN
