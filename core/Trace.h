#pragma once
#include "core/CriticalSection.h"
#include "core/Format.h"

namespace ZARN {

// Diagnostic output for any thread. Texts carry their own line ends; a formatted text longer
// than 1023 characters is cut. On Windows the text goes to the edit control that an outside
// viewer names in the desktop window's "SCROLLED_TEXT" property; elsewhere it goes to the sink
// a program set, or nowhere.
void trace(const char* format, ...) ZARN_PRINTF(1, 2);

// Receives every trace text, formatted and cut, under traceLock. Null stops the delivery.
using TraceSink = void (*)(const char* text);
void setTraceSink(TraceSink sink);

// Serialises all trace output. It lives from static initialisation until the process ends and
// is never destroyed, so a thread still tracing during exit never meets a dead lock.
extern CriticalSection& traceLock;

// The per-OS output step of trace, called under traceLock.
void writeTraceOutput(const char* text);
// Whether the system may have a viewer for writeTraceOutput at all (one may appear at any
// moment on Windows; there is none elsewhere): without one and without a sink, trace does
// nothing, not even format.
bool mayHaveTraceViewer();

} // namespace ZARN
