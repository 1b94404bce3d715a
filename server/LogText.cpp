#include "server/LogText.h"

#include "core/StringBuffer.h"

namespace ZARN {

String escapeForLog(const char* text, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    const char* p = text != nullptr ? text : "";
    StringBuffer shown;
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c != 0x7F) {
            shown.append(p[i]);
            continue;
        }
        shown.append('\\');
        shown.append('x');
        shown.append(hex[c >> 4]);
        shown.append(hex[c & 0xF]);
    }
    return String(shown.getBuffer());
}

} // namespace ZARN
