#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace ZARN {

class LogFile;

// Where a log sink hands its records on: the console, the main window's queue.
class LogOutput {
public:
    virtual ~LogOutput() = default;
    // One record, before the file takes it; under the sink's lock, in the file's order.
    virtual void write(const char* text, std::size_t length) = 0;
    // The file's failure notice, right after the record that the file failed to take.
    virtual void writeNotice(const std::string& notice) = 0;
};

// A program's log: each record goes to the output and then to the log file, when one is set,
// under one lock, so that both hold the records in one order. The first record the file fails
// to take after a success is followed on the output (never in the file) by "Log file cannot be
// written: <path>\r\n". Safe from any thread.
class LogSink {
public:
    // output must outlive the sink.
    explicit LogSink(LogOutput& output);
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    void append(const char* text, std::size_t length);
    // The file from now on, null for none; the one before is flushed and closed.
    void setFile(std::unique_ptr<LogFile> file);
    // Asks the system to put what the file was given on the disk.
    void flushFile();

private:
    LogOutput& output;
    std::mutex lock;
    std::unique_ptr<LogFile> file;
};

} // namespace ZARN
