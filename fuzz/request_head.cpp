// The request head's reader, fed one line at a time as the handler feeds it: it never fails,
// the method holds no blank, tab or comma, the target no quote, and each field answers the
// value of the last line of its name with the blanks around it removed; a line that holds a
// NUL is no field, and a request line that holds one gives no method and no target.
#include "FuzzCheck.h"

#include "server/RequestHead.h"

#include <cstring>
#include <vector>

using namespace ZARN;

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of line when it is a field of that name, else nothing.
bool valueOf(const std::string& line, const char* name, std::string& value) {
    std::size_t n = std::strlen(name);
    if (line.size() <= n || line[n] != ':') {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(line[i]) != name[i]) {
            return false;
        }
    }
    value = line.substr(n + 1);
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto isEnd = [&](char c) { return isBlank(c) || c == '\r' || c == '\n'; };
    std::size_t start = 0;
    while (start < value.size() && isBlank(value[start])) {
        ++start;
    }
    std::size_t end = value.size();
    while (end > start && isEnd(value[end - 1])) {
        --end;
    }
    value = value.substr(start, end - start);
    return true;
}

bool hasAny(const std::string& text, const char* bytes) {
    return text.find_first_of(bytes) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The lines as the head reader gives them: each with its line end, NULs and all.
    std::string input = fuzz::bytesOf(data, size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        end = end == std::string::npos ? input.size() : end + 1;
        lines.emplace_back(input.substr(start, end - start));
        start = end;
    }

    RequestHead head;
    head.take(nullptr, 0); // ignored: the first line is still to come
    const char* names[] = {"range", "if-range", "if-modified-since"};
    std::string expected[3];
    for (std::size_t i = 0; i < lines.size(); ++i) {
        head.take(lines[i].c_str(), lines[i].size());
        const bool holdsNul = lines[i].find('\0') != std::string::npos;
        for (int f = 0; i > 0 && !holdsNul && f < 3; ++f) {
            if (valueOf(lines[i], names[f], expected[f])) {
                break;
            }
        }
    }

    std::string method = fuzz::textOf(head.getMethod());
    FUZZ_CHECK(!hasAny(method, " \t,"));
    FUZZ_CHECK(!hasAny(fuzz::textOf(head.getTarget()), "\""));
    const bool nulFirst = !lines.empty() && lines[0].find('\0') != std::string::npos;
    FUZZ_CHECK(head.requestLineHoldsNul() == nulFirst);
    FUZZ_CHECK(!nulFirst || (method.empty() && head.getTarget().getLength() == 0));
    const String* fields[] = {&head.getRange(), &head.getIfRange(), &head.getIfModifiedSince()};
    for (int f = 0; f < 3; ++f) {
        std::string value = fuzz::textOf(*fields[f]);
        FUZZ_CHECK(value == expected[f]);
        FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.front() != '\t'));
        FUZZ_CHECK(value.empty() || !hasAny(value.substr(value.size() - 1), " \t\r\n"));
    }
    return 0;
}
