// The two port checks. The command line's passes only digits, at least one, up to 65535, with
// their value; the dialog's converts like atoi and passes 0 to 65535. Whatever the stricter one
// passes, the other passes with the same port; a refusal leaves the port alone.
#include "FuzzCheck.h"

#include "system/ServerSettings.h"

#include <cstring>

using namespace ZARN;

namespace {

// What atoi would take from text, saturated beyond the int range; the range check follows.
long long likeAtoi(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value > 1000000000000LL ? value : value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text = fuzz::bytesOf(data, size).c_str();
    const char* invalid = ServerSettings::invalidPortMessage;

    uint16_t argumentPort = 4321;
    const char* argumentAnswer = ServerSettings::checkPortArgument(text.c_str(), argumentPort);
    bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    long long digitsValue = digitsOnly ? likeAtoi(text) : -1;
    if (digitsOnly && digitsValue <= 65535) {
        FUZZ_CHECK(argumentAnswer == nullptr);
        FUZZ_CHECK(argumentPort == digitsValue);
    } else {
        FUZZ_CHECK(argumentAnswer != nullptr && std::strcmp(argumentAnswer, invalid) == 0);
        FUZZ_CHECK(argumentPort == 4321);
    }

    uint16_t port = 4321;
    const char* answer = ServerSettings::checkPort(text.c_str(), port);
    long long value = likeAtoi(text);
    if (value >= 0 && value <= 65535) {
        FUZZ_CHECK(answer == nullptr);
        FUZZ_CHECK(port == value);
    } else {
        FUZZ_CHECK(answer != nullptr && std::strcmp(answer, invalid) == 0);
        FUZZ_CHECK(port == 4321);
    }
    if (argumentAnswer == nullptr) {
        FUZZ_CHECK(answer == nullptr && port == argumentPort);
    }
    return 0;
}
