// The request path as the handler maps and checks it. mapRequestPath keeps the path or appends
// index.html to a folder, and turns slashes into backslashes. isRefusedPath answers the same
// for '/' and '\\', refuses at 260 characters and beyond and whatever a longer root would
// also refuse; what it lets pass starts with a separator and has no ':', no control character,
// no segment ending in a dot or a blank and no device name; plain lower-case names pass.
#include "FuzzCheck.h"

#include "server/RequestPath.h"

#include <cstring>
#include <vector>

using namespace ZARN;

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> segments(1);
    for (char c : path) {
        if (isSeparator(c)) {
            segments.emplace_back();
        } else {
            segments.back() += c;
        }
    }
    return segments;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The segment's name before its first dot, blanks after it removed, in upper case.
std::string baseOf(const std::string& segment) {
    std::string base = segment.substr(0, segment.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        c = upper(c);
    }
    return base;
}

bool isDevice(const std::string& segment) {
    std::string base = baseOf(segment);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    std::string digit = base.substr(3);
    return (digit.size() == 1 && ((digit[0] >= '0' && digit[0] <= '9') || digit == "\xB9" ||
                                  digit == "\xB2" || digit == "\xB3")) ||
           digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::string withSeparators(std::string path, char from, char to) {
    for (char& c : path) {
        if (c == from) {
            c = to;
        }
    }
    return path;
}

void checkRefusal(const std::string& path, int fullLength) {
    bool refused = isRefusedPath(path.c_str(), fullLength);
    FUZZ_CHECK(refused == isRefusedPath(withSeparators(path, '\\', '/').c_str(), fullLength));
    FUZZ_CHECK(refused == isRefusedPath(withSeparators(path, '/', '\\').c_str(), fullLength));
    if (fullLength >= 260) {
        FUZZ_CHECK(refused);
    }
    if (refused) {
        FUZZ_CHECK(isRefusedPath(path.c_str(), fullLength + 1));
        return;
    }
    FUZZ_CHECK(!path.empty() && isSeparator(path[0]));
    for (char c : path) {
        auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(c != ':' && b >= 0x20 && b != 0x7F);
    }
    for (const std::string& segment : segmentsOf(path)) {
        FUZZ_CHECK(segment.empty() || (segment.back() != '.' && segment.back() != ' '));
        FUZZ_CHECK(!isDevice(segment));
    }
}

// Paths of lower-case letters, digits, '_' and '-' below a separator that name no device are
// ordinary names: they must pass.
bool isPlain(const std::string& path) {
    if (path.empty() || !isSeparator(path[0])) {
        return false;
    }
    for (char c : path) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              isSeparator(c))) {
            return false;
        }
    }
    for (const std::string& segment : segmentsOf(path)) {
        if (isDevice(segment)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte is the root's length: 0 to 255 characters.
    const int rootLength = data[0];
    const std::string path = fuzz::bytesOf(data + 1, size - 1).c_str();
    const int fullLength = rootLength + static_cast<int>(path.size());

    String mapped(path.c_str());
    mapRequestPath(mapped);
    std::string expected =
        path == "/"
            ? "/index.html"
            : withSeparators(!path.empty() && path.back() == '/' ? path + "index.html" : path, '/',
                             '\\');
    FUZZ_CHECK(fuzz::textOf(mapped) == expected);

    checkRefusal(path, fullLength);
    const std::string mappedText = fuzz::textOf(mapped);
    const int mappedLength = rootLength + static_cast<int>(mappedText.size());
    checkRefusal(mappedText, mappedLength);
    if (isPlain(mappedText) && mappedLength < 260) {
        FUZZ_CHECK(!isRefusedPath(mappedText.c_str(), mappedLength));
    }
    return 0;
}
