// The Linux settings store's reader, given any bytes as a value file. A text is read only from
// "REG_SZ <count>\n<count bytes>\n" whose text and NUL fit the buffer, an integer only from
// "REG_DWORD\n<decimal>\n" in the 32-bit range; what the writer writes is always read back; a
// failed read leaves its output as it was; no file is both.
#include "FuzzCheck.h"
#include "FuzzStore.h"

#include "system/CurrentUserRegistry.h"

#include <climits>
#include <cstring>

using namespace ZARN;

namespace {

const char* const key = "Software\\Tolvirra\\Fuzz";

// Digits from at on, then a LF; answers their value (saturated) and moves at past the LF.
bool digitsThenNewline(const std::string& file, std::size_t& at, unsigned long long& value,
                       bool& canonical) {
    std::size_t start = at;
    value = 0;
    while (at < file.size() && file[at] >= '0' && file[at] <= '9') {
        value = value > (1ULL << 40) ? value : value * 10 + static_cast<unsigned>(file[at] - '0');
        ++at;
    }
    canonical = at - start == 1 || (at > start && file[start] != '0');
    if (at == start || at >= file.size() || file[at] != '\n') {
        return false;
    }
    ++at;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static fuzz::ScratchStore store;
    static CurrentUserRegistry registry;
    if (size < 1) {
        return 0;
    }
    // The first byte is the reader's buffer size, 1 to 256 bytes.
    const std::size_t bufferSize = static_cast<std::size_t>(data[0]) + 1;
    const std::string file = fuzz::bytesOf(data + 1, size - 1);
    store.plant(key, "v", file);

    // The text: the buffer with a guard byte past its size.
    std::string buffer(bufferSize + 1, '#');
    bool textRead = registry.readString(key, "v", buffer.data(), bufferSize);
    const std::string textHead = "REG_SZ ";
    std::size_t at = textHead.size();
    unsigned long long count = 0;
    bool canonical = false;
    bool textShape = file.compare(0, textHead.size(), textHead) == 0 &&
                     digitsThenNewline(file, at, count, canonical) &&
                     file.size() - at == count + 1 && file.back() == '\n';
    if (textRead) {
        FUZZ_CHECK(textShape && count + 1 <= bufferSize);
        std::string text = file.substr(at, count).c_str(); // up to its first NUL
        FUZZ_CHECK(std::string(buffer.c_str()) == text);
    } else {
        FUZZ_CHECK(buffer == std::string(bufferSize + 1, '#'));
        FUZZ_CHECK(!(textShape && canonical && count + 1 <= bufferSize));
    }
    FUZZ_CHECK(buffer.back() == '#');

    int32_t number = 12345;
    bool integerRead = registry.readInteger(key, "v", &number);
    const std::string integerHead = "REG_DWORD\n";
    at = integerHead.size();
    bool negative = file.size() > at && file[at] == '-';
    at += negative ? 1 : 0;
    unsigned long long magnitude = 0;
    bool integerShape = file.compare(0, integerHead.size(), integerHead) == 0 &&
                        digitsThenNewline(file, at, magnitude, canonical) && at == file.size();
    long long value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    bool inRange = value >= INT32_MIN && value <= INT32_MAX;
    if (integerRead) {
        FUZZ_CHECK(integerShape && inRange && number == value);
    } else {
        FUZZ_CHECK(number == 12345);
        FUZZ_CHECK(!(integerShape && canonical && inRange && !(negative && magnitude == 0)));
    }
    FUZZ_CHECK(!(textRead && integerRead));
    return 0;
}
