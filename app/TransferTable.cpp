/*
 * Keeps a list of transfers and turns it into what the window displays. Notices add an entry,
 * update it and finish it, while rows() hands out copies and forgets old finished entries; one
 * mutex guards the list throughout. Speed comes from a short queue of samples in each entry. The
 * free functions below work on copied values alone and need no lock.
 */
#include "TransferTable.h"

#include "server/FolderListing.h"

#include <cstdint>
#include <cstdio>

namespace ZARN {

void TransferTable::started(const TransferStart& start, uint64_t now) {
    Entry entry;
    entry.row.id = start.id;
    entry.row.client = start.client;
    if (*start.product != '\0') {
        entry.row.client.append(" (").append(start.product).append(")");
    }
    entry.row.path = start.path;
    entry.row.size = start.size;
    // A sample of zero bytes at the start gives the first progress notice something to measure
    // against.
    entry.samples.push_back({now, 0});
    std::lock_guard<std::mutex> guard(lock);
    entries.push_back(std::move(entry));
}

void TransferTable::progressed(uint64_t id, uint64_t sent, uint64_t now) {
    std::lock_guard<std::mutex> guard(lock);
    if (Entry* entry = find(id)) {
        measure(*entry, sent, now);
    }
}

void TransferTable::ended(uint64_t id, TransferEnd end, uint64_t sent, uint64_t now) {
    std::lock_guard<std::mutex> guard(lock);
    Entry* entry = find(id);
    if (entry == nullptr) {
        return;
    }
    // Measured before the state changes and the samples are cleared, so the last bytes still count
    // in the final speed.
    measure(*entry, sent, now);
    entry->row.state = end == TransferEnd::completed ? State::completed
                       : end == TransferEnd::aborted ? State::aborted
                                                     : State::refused;
    entry->row.endedAt = now;
    entry->samples.clear();
    dropOldestFinished();
}

// The caller holds the lock. Each ended() finishes one row at most, so erasing one is enough: the
// 101st finished row pushes out the one with the smallest endedAt, and on a tie the one that
// started earlier.
void TransferTable::dropOldestFinished() {
    std::size_t finished = 0;
    auto oldest = entries.end();
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        if (at->row.finished()) {
            ++finished;
            if (oldest == entries.end() || at->row.endedAt < oldest->row.endedAt) {
                oldest = at;
            }
        }
    }
    if (finished > keptFinishedRows) {
        entries.erase(oldest);
    }
}

std::vector<TransferTable::Row> TransferTable::rows(uint64_t now) {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Row> shown;
    for (auto at = entries.begin(); at != entries.end();) {
        // A row that ended at 5000 is last shown at 64999 and erased at 65000.
        if (at->row.finished() && now - at->row.endedAt >= keptMilliseconds) {
            at = entries.erase(at);
        } else {
            shown.push_back(at->row);
            ++at;
        }
    }
    return shown;
}

int TransferTable::runningCount() const {
    std::lock_guard<std::mutex> guard(lock);
    int running = 0;
    for (const Entry& entry : entries) {
        running += entry.row.finished() ? 0 : 1;
    }
    return running;
}

// The caller holds the lock and may use the pointer only while it does. A finished row answers
// null, so a late notice cannot change it.
TransferTable::Entry* TransferTable::find(uint64_t id) {
    for (Entry& entry : entries) {
        if (entry.row.id == id) {
            return entry.row.finished() ? nullptr : &entry;
        }
    }
    return nullptr;
}

// The speed over the samples of the last span, the new one among them; a finished transfer
// keeps the speed it last had.
void TransferTable::measure(Entry& entry, uint64_t sent, uint64_t now) {
    entry.row.sent = sent;
    entry.samples.push_back({now, sent});
    // The front sample goes only when the second is itself old enough, and two always stay. With
    // samples at 0, 1000, 3500 and now 4200, the one at 0 goes and 1000 becomes the base: 1600000
    // bytes since then give 500000 a second.
    while (entry.samples.size() > 2 && now - entry.samples[1].at >= speedSpanMilliseconds) {
        entry.samples.pop_front();
    }
    const Sample& first = entry.samples.front();
    // Guards the division by zero and the unsigned subtraction; otherwise the earlier speed stays.
    if (now > first.at && sent >= first.sent) {
        entry.row.bytesPerSecond = (sent - first.sent) * 1000 / (now - first.at);
    }
}

std::string speedText(uint64_t bytesPerSecond) {
    return bytesPerSecond == 0 ? std::string() : readableSize(bytesPerSecond) + "/s";
}

std::string timeLeftText(uint64_t left, uint64_t bytesPerSecond) {
    if (bytesPerSecond == 0) {
        return std::string();
    }
    // Rounded up, so 2500 bytes at 1000 a second give "0:03" and zero appears only when nothing is
    // left.
    const uint64_t seconds = left / bytesPerSecond + (left % bytesPerSecond != 0 ? 1 : 0);
    char text[48];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
    } else {
        std::snprintf(
            text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
            static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    }
    return text;
}

std::string pathBelowRoot(const std::string& path, const std::string& root) {
    const auto separator = [](char letter) { return letter == '\\' || letter == '/'; };
    std::size_t rootLength = root.size();
    // Trailing separators are dropped so that "C:\share\" and "C:\share" act alike. The separator
    // required after the root keeps "C:\shared\a" from counting as below "C:\share". The
    // comparison is exact, so a difference in case gives the whole path.
    while (rootLength > 0 && separator(root[rootLength - 1])) {
        --rootLength;
    }
    if (rootLength == 0 || path.size() <= rootLength + 1 ||
        path.compare(0, rootLength, root, 0, rootLength) != 0 || !separator(path[rootLength])) {
        return path;
    }
    return path.substr(rootLength + 1);
}

const char* stateText(TransferTable::State state) {
    switch (state) {
    case TransferTable::State::running:
        return "Running";
    case TransferTable::State::completed:
        return "Completed";
    case TransferTable::State::aborted:
        return "Aborted";
    case TransferTable::State::refused:
        return "Refused";
    }
    return "";
}

int percentDone(uint64_t sent, uint64_t size) {
    if (size == 0 || sent >= size) {
        return 100;
    }
    // Both halved until a hundred times the size fits: no overflow for any 64-bit size, and
    // 100 only once all is sent.
    while (size > UINT64_MAX / 100) {
        size >>= 1;
        sent >>= 1;
    }
    const uint64_t percent = sent * 100 / size;
    // Halving can make sent equal to size, as with 2^63 of 2^63 + 1, so the result is held at 99.
    return static_cast<int>(percent > 99 ? 99 : percent);
}

namespace {

// Compares against the room left before adding, because the sum itself could wrap.
uint64_t addKept(uint64_t sum, uint64_t value) {
    return value > UINT64_MAX - sum ? UINT64_MAX : sum + value;
}

} // namespace

OverallProgress overallProgress(const std::vector<TransferTable::Row>& rows) {
    OverallProgress overall;
    for (const TransferTable::Row& row : rows) {
        if (!row.finished()) {
            // Each row counts at most its own size, so one row cannot hide what another still
            // lacks: 30 of 100 and 50 of 40 make 70 of 140. With nothing running, both sums stay
            // 0.
            overall.sent = addKept(overall.sent, row.sent < row.size ? row.sent : row.size);
            overall.total = addKept(overall.total, row.size);
        }
    }
    return overall;
}

} // namespace ZARN
