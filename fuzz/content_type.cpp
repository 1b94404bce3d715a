// Content types from a file's name: always a type; a name without a dot has none of its own
// ("*/*"); the last extension decides, in any case, over anything before it.
#include "FuzzCheck.h"

#include "server/HTTPCommunicator.h"

#include <cstring>

using namespace ZARN;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::bytesOf(data, size).c_str();
    const char* type = HTTPCommunicator::getContentType(path.c_str());
    FUZZ_CHECK(type != nullptr && std::strchr(type, '/') != nullptr);
    FUZZ_CHECK(std::strcmp(type, HTTPCommunicator::getContentType(path.c_str())) == 0);
    if (path.find('.') == std::string::npos) {
        FUZZ_CHECK(std::strcmp(type, "*/*") == 0);
    }
    FUZZ_CHECK(
        std::strcmp(HTTPCommunicator::getContentType((path + ".html").c_str()), "text/html") == 0);
    FUZZ_CHECK(
        std::strcmp(HTTPCommunicator::getContentType((path + ".PnG").c_str()), "image/png") == 0);
    FUZZ_CHECK(std::strcmp(HTTPCommunicator::getContentType((path + ".Css").c_str()),
                           "text/css; charset=utf-8") == 0);
    return 0;
}
