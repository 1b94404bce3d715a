// The main window's placement as loadGeometry reads it back: "%d %d %d %d", parsing stopping
// at the first number that is not there (a number out of the 32-bit range is none), the parts
// not read left at useDefault; a text too long for its buffer is not read at all.
#include "FuzzCheck.h"
#include "FuzzStore.h"

#include "system/Profile.h"

#include <climits>
#include <cstring>

using namespace ZARN;

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d": blanks, a sign, at least one digit; false when the number does not fit.
bool scanOne(const char*& p, int32_t& value) {
    const char* q = p;
    while (isSpace(*q)) {
        ++q;
    }
    bool negative = *q == '-';
    if (*q == '-' || *q == '+') {
        ++q;
    }
    if (*q < '0' || *q > '9') {
        return false;
    }
    long long number = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        number = number > (1LL << 40) ? number : number * 10 + (*q - '0');
    }
    number = negative ? -number : number;
    if (number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(number);
    p = q;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static fuzz::ScratchStore store;
    static Profile profile("fuzz");
    const std::string text = fuzz::bytesOf(data, size);
    store.plant(std::string(profile.getKeyPath()) + "\\Windows", "Geometry",
                "REG_SZ " + std::to_string(text.size()) + "\n" + text + "\n");

    int32_t got[4] = {1, 2, 3, 4};
    bool read = profile.loadGeometry(got[0], got[1], got[2], got[3]);
    int32_t expected[4] = {Profile::useDefault, Profile::useDefault, Profile::useDefault,
                           Profile::useDefault};
    const bool fits = text.size() + 1 <= 128; // the geometry's buffer
    FUZZ_CHECK(read == fits);
    if (fits) {
        const std::string shown = text.c_str(); // the registry's text ends at its first NUL
        const char* p = shown.c_str();
        for (int32_t& field : expected) {
            if (!scanOne(p, field)) {
                break;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK(got[i] == expected[i]);
    }

    // What storeGeometry writes, loadGeometry reads back.
    if (size >= 16) {
        int32_t edges[4];
        std::memcpy(edges, data, sizeof edges);
        WindowRect rect{edges[0], edges[1], edges[2], edges[3]};
        profile.storeGeometry(rect);
        int32_t x, y, width, height;
        FUZZ_CHECK(profile.loadGeometry(x, y, width, height));
        FUZZ_CHECK(x == rect.left && y == rect.top);
        FUZZ_CHECK(width == static_cast<int32_t>(static_cast<uint32_t>(rect.right) -
                                                 static_cast<uint32_t>(rect.left)));
        FUZZ_CHECK(height == static_cast<int32_t>(static_cast<uint32_t>(rect.bottom) -
                                                  static_cast<uint32_t>(rect.top)));
    }
    return 0;
}
