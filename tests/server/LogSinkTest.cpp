// A program's log: the file and the output take the records in one order, and a file that fails
// is said once, on the output only.
#include "server/LogSink.h"

#include "support/ScratchFolder.h"
#include "system/LogFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// What the sink handed on; written under the sink's lock, read after the writers are done.
struct RecordingOutput : LogOutput {
    void write(const char* text, std::size_t length) override {
        texts.append(text, length);
        notices.emplace_back();
    }
    void writeNotice(const std::string& notice) override {
        texts += notice;
        notices.back() = notice;
    }
    std::string texts;
    std::vector<std::string> notices; // one per record, empty for none
};

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void append(LogSink& sink, const std::string& text) {
    sink.append(text.data(), text.size());
}

} // namespace

TEST(LogSink, WithoutAFileEveryRecordGoesToTheOutputAsItCame) {
    RecordingOutput output;
    LogSink sink(output);
    append(sink, "one\r\n");
    append(sink, std::string("t\0o\r\n", 5));
    sink.flushFile();
    EXPECT_EQ(output.texts, std::string("one\r\nt\0o\r\n", 10));
    EXPECT_EQ(output.notices, (std::vector<std::string>{"", ""}));
}

TEST(LogSink, TheFileHoldsTheRecordsOfManyThreadsInTheOutputsOrder) {
    ScratchFolder folder;
    const std::string path = folder.path() + "/server.log";
    RecordingOutput output;
    {
        LogSink sink(output);
        sink.setFile(std::make_unique<LogFile>(path));
        std::vector<std::thread> writers;
        for (int writer = 0; writer < 4; ++writer) {
            writers.emplace_back([&sink, writer] {
                for (int record = 0; record < 200; ++record) {
                    append(sink, "writer " + std::to_string(writer) + " record " +
                                     std::to_string(record) + "\r\n");
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
    }
    std::size_t lines = 0;
    for (std::size_t at = output.texts.find('\n'); at != std::string::npos;
         at = output.texts.find('\n', at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 800U);
    EXPECT_EQ(contentsOf(path), output.texts);
}

// The failure is said after the record that met it, then not again while the file fails; a
// file set later starts afresh.
TEST(LogSink, AFileThatCannotBeWrittenIsSaidOnceOnTheOutputOnly) {
    ScratchFolder folder;
    const std::string missing = folder.path() + "/missing/server.log";
    const std::string good = folder.path() + "/server.log";
    RecordingOutput output;
    LogSink sink(output);
    sink.setFile(std::make_unique<LogFile>(missing));
    append(sink, "first\r\n");
    append(sink, "second\r\n");
    sink.setFile(std::make_unique<LogFile>(good));
    append(sink, "third\r\n");
    sink.setFile(nullptr);
    append(sink, "fourth\r\n");

    const std::string notice = "Log file cannot be written: " + missing + "\r\n";
    EXPECT_EQ(output.notices, (std::vector<std::string>{notice, "", "", ""}));
    EXPECT_EQ(output.texts, "first\r\n" + notice + "second\r\nthird\r\nfourth\r\n");
    EXPECT_EQ(contentsOf(good), "third\r\n") << "set to none, the file takes no more";
}
