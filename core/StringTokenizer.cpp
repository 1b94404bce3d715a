/*
 * Moves position through the text one token per nextToken call. scanToken does the reading and
 * returns where to go on, which nextToken stores; its null marks the end and stops further calls.
 */
#include "core/StringTokenizer.h"

namespace ZARN {

StringTokenizer::StringTokenizer(const char* text, const char* delimiterSet) : Analyzer(text) {
    while (delimiterSet != nullptr && delimiterSet[delimiterCount] != '\0' &&
           delimiterCount < maxDelimiters) {
        delimiters[delimiterCount] = delimiterSet[delimiterCount];
        ++delimiterCount;
    }
}

bool StringTokenizer::isDelimiter(char c) const {
    for (int32_t i = 0; i < delimiterCount; ++i) {
        if (delimiters[i] == c) {
            return true;
        }
    }
    return false;
}

const char* StringTokenizer::nextToken(String& token) {
    if (position == nullptr) {
        return nullptr;
    }
    StringBuffer buffer;
    position = scanToken(buffer);
    // The call that first meets the end of the text also comes here, so it empties token while
    // answering null.
    token = buffer.getBuffer();
    return position;
}

const char* StringTokenizer::scanToken(StringBuffer& buffer) {
    const char* p = position;
    if (p == nullptr || *p == '\0') {
        return nullptr;
    }
    // Skips leading delimiters. If only delimiters are left, the token is empty but the answer is
    // not null.
    while (isDelimiter(*p)) {
        if (*++p == '\0') {
            return p;
        }
    }
    // Counts the quotes passed. With a blank as delimiter, "b c" d reads the first blank at count
    // 1 and keeps it, then stops at the second at count 2, giving b c.
    int quotes = 0;
    for (;;) {
        if (*p == '"') {
            if (p[1] == '"') {
                return p + 2;
            }
            ++quotes;
            if (*++p == '\0') {
                return p;
            }
        }
        // Outside quotes, or just after a closed pair, a delimiter ends the token.
        if (isDelimiter(*p) && (quotes == 0 || quotes == 2)) {
            return p;
        }
        buffer.append(*p);
        if (*++p == '\0') {
            return p;
        }
    }
}

} // namespace ZARN
