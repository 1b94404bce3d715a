/*
 * Makes a uniquely named directory on construction, hands out paths and writes files below it, and
 * removes the whole tree on destruction.
 */
#include "TemporaryDirectory.h"

#include <chrono>
#include <fstream>
#include <random>

namespace ZARN::test {

TemporaryDirectory::TemporaryDirectory() {
    std::random_device entropy;
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        path = base / ("zarn-test-" + std::to_string(entropy()) + "-" + std::to_string(ticks) +
                       "-" + std::to_string(attempt));
        // False means the directory already exists, so the next attempt number is tried; other
        // failures throw and so end the loop.
        if (std::filesystem::create_directory(path)) {
            break;
        }
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    // The overload with an error code is used because an exception leaving a destructor ends the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TemporaryDirectory::file(const char* name) const {
    return (path / name).string();
}

std::string TemporaryDirectory::write(const char* name, const std::string& contents) const {
    std::string target = file(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return target;
}

} // namespace ZARN::test
