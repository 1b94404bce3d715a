#pragma once
// What the log file's tests share: a clock moved by hand, a log path in a scratch folder, and
// the bytes a file holds.
#include "system/LogFile.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace ZARN::test {

// The clock the tests move by hand; LogFileFixture sets it to 5000 before each test.
inline std::atomic<uint64_t> fakeNow{5000};
inline uint64_t fakeClock() {
    return fakeNow.load();
}

// Every byte of the file at path; empty when there is none.
inline std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline LogFile::Result appendText(LogFile& log, const std::string& text) {
    return log.append(text.data(), text.size());
}

// path: server.log in a folder of the test's own, not yet created.
class LogFileFixture : public testing::Test {
protected:
    void SetUp() override { fakeNow = 5000; }

    TemporaryDirectory folder;
    std::string path = folder.file("server.log");
};

} // namespace ZARN::test
