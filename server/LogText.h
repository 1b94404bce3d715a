#pragma once
#include "core/String.h"

#include <cstddef>

namespace ZARN {

// A text a client chose (a request head line, a path), made safe for one log record: every
// byte below 0x20 and 0x7F is shown as \xHH, so that no client can end a record early, start
// a forged one or drive the user's terminal. Escapes length bytes of text.
String escapeForLog(const char* text, std::size_t length);

} // namespace ZARN
