/*
 * Passes each record to the output and then to the log file, if one is set, under one mutex, so
 * that both get the records in the same order.
 */
#include "server/LogSink.h"

#include "system/LogFile.h"

namespace ZARN {

LogSink::LogSink(LogOutput& to) : output(to) {}

LogSink::~LogSink() = default;

void LogSink::append(const char* text, std::size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    output.write(text, length);
    // The notice goes straight to output: calling append here would lock the mutex a second time.
    if (file != nullptr && file->append(text, length) == LogFile::Result::firstFailure) {
        output.writeNotice("Log file cannot be written: " + file->getPath() + "\r\n");
    }
}

void LogSink::setFile(std::unique_ptr<LogFile> next) {
    std::lock_guard<std::mutex> guard(lock);
    file = std::move(next);
}

void LogSink::flushFile() {
    std::lock_guard<std::mutex> guard(lock);
    if (file != nullptr) {
        file->flush();
    }
}

} // namespace ZARN
