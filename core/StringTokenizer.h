#pragma once
#include "core/Object.h"
#include "core/String.h"
#include "core/StringBuffer.h"

namespace ZARN {

// Walks a text that it does not own; the text must outlive the analyzer.
class Analyzer : public Object {
public:
    explicit Analyzer(const char* text) : position(text) {}

protected:
    const char* position; // null once the text is exhausted
};

// Splits a text into tokens at delimiter characters. Double quotes group delimiters into a token
// and are never part of it; two quotes in a row end the token.
class StringTokenizer : public Analyzer {
public:
    static constexpr int maxDelimiters = 8;

    // Takes the first maxDelimiters characters of delimiters.
    StringTokenizer(const char* text, const char* delimiters);

    // Gives token the next token and answers the new position, or null (leaving token unchanged)
    // when the text was already exhausted.
    const char* nextToken(String& token);
    // Collects the next token's characters into buffer and answers the position after it.
    const char* scanToken(StringBuffer& buffer);

private:
    bool isDelimiter(char c) const;

    int32_t delimiterCount = 0;
    char delimiters[maxDelimiters] = {};
};

} // namespace ZARN
