// HTTP dates: whatever a client writes in If-Modified-Since or If-Range, a date read from it
// lies between the years 1 and 9999, and blanks after it change nothing.
#include "FuzzCheck.h"

#include "system/Date.h"

#include <string>

using namespace ZARN;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    int64_t seconds = 12345;
    if (!parseHTTPDate(text, size, seconds)) {
        FUZZ_CHECK(seconds == 12345);
        return 0;
    }
    FUZZ_CHECK(seconds >= -62135596800LL && seconds <= 253402300799LL);
    std::string padded(text, size);
    padded += "  ";
    int64_t again = 0;
    FUZZ_CHECK(parseHTTPDate(padded.data(), padded.size(), again) && again == seconds);
    return 0;
}
