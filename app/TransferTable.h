#pragma once
#include "server/ServerContext.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace ZARN {

// The transfers the main window shows, one row each: kept from what the server tells of them
// (on its threads), taken as rows on the GUI thread. Times are milliseconds of one monotonic
// clock, given by the caller.
class TransferTable {
public:
    // How long a finished row stays.
    static constexpr uint64_t keptMilliseconds = 60000;
    // The most finished rows kept: beyond them the oldest to finish goes at once, so that a
    // flood of small answers keeps neither the table nor the window's list long.
    static constexpr std::size_t keptFinishedRows = 100;
    // The span of progress the speed is measured over.
    static constexpr uint64_t speedSpanMilliseconds = 3000;

    enum class State { running, completed, aborted, refused };
    struct Row {
        uint64_t id = 0;
        std::string client; // the address, and the product in brackets where one was sent
        std::string path;
        uint64_t size = 0;
        uint64_t sent = 0;
        State state = State::running;
        uint64_t bytesPerSecond = 0; // 0 while not known
        uint64_t endedAt = 0;        // of a finished row
        bool finished() const { return state != State::running; }
    };

    void started(const TransferStart& start, uint64_t now);
    // Notices of an id not started (or forgotten already) are ignored.
    void progressed(uint64_t id, uint64_t sent, uint64_t now);
    void ended(uint64_t id, TransferEnd end, uint64_t sent, uint64_t now);

    // The rows at now in the order the transfers started; finished rows older than
    // keptMilliseconds are forgotten.
    std::vector<Row> rows(uint64_t now);
    int runningCount() const;

private:
    struct Sample {
        uint64_t at;
        uint64_t sent;
    };
    struct Entry {
        Row row;
        std::deque<Sample> samples; // within speedSpanMilliseconds of the last
    };
    Entry* find(uint64_t id);
    // Forgets the finished row that ended first when more than keptFinishedRows are kept.
    void dropOldestFinished();
    static void measure(Entry& entry, uint64_t sent, uint64_t now);

    mutable std::mutex lock;
    std::deque<Entry> entries;
};

// What a row's columns show.
// "512 B", "1.2 MB/s" (units of 1000, as the listing's sizes); "" while the speed is not known.
std::string speedText(uint64_t bytesPerSecond);
// The time the rest takes at the speed: "0:42", "12:05", "1:02:03"; "" when it is not known.
std::string timeLeftText(uint64_t left, uint64_t bytesPerSecond);
// The path as the File column shows it: below root when it lies there ("sub\movie.mp4" of
// "C:\share\sub\movie.mp4" in "C:\share" or "C:\share\"), otherwise the whole path.
std::string pathBelowRoot(const std::string& path, const std::string& root);
// "Running", "Completed", "Aborted", "Refused".
const char* stateText(TransferTable::State state);
// The progress in whole percent, 0 to 100 (100 for an empty body).
int percentDone(uint64_t sent, uint64_t size);

// The bytes sent and to send of the running rows together (finished rows left out), each sum
// kept at UINT64_MAX rather than wrapping.
struct OverallProgress {
    uint64_t sent = 0;
    uint64_t total = 0;
};
OverallProgress overallProgress(const std::vector<TransferTable::Row>& rows);

} // namespace ZARN
