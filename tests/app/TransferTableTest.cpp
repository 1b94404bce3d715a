// What the window's view of transfers keeps of the server's notices and shows in its columns.
#include "TransferTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ZARN;

namespace {

using State = TransferTable::State;

TransferStart startOf(uint64_t id, const char* product, uint64_t size) {
    return TransferStart{id, "192.168.1.5", product, "C:\\share\\movie.mp4", size};
}

} // namespace

TEST(TransferTable, FollowsATransferFromStartToEnd) {
    TransferTable table;
    table.started(startOf(7, "curl/8.5.0", 10000000), 1000);
    table.started(startOf(8, "", 500), 1100);
    ASSERT_EQ(table.rows(1100).size(), 2u);
    EXPECT_EQ(table.rows(1100)[0].client, "192.168.1.5 (curl/8.5.0)");
    EXPECT_EQ(table.rows(1100)[1].client, "192.168.1.5");
    EXPECT_EQ(table.rows(1100)[0].path, "C:\\share\\movie.mp4");
    EXPECT_EQ(table.rows(1100)[0].bytesPerSecond, 0u); // not known before any progress
    EXPECT_EQ(table.runningCount(), 2);

    table.progressed(7, 1000000, 2000);
    table.progressed(7, 3000000, 3000);
    TransferTable::Row row = table.rows(3000)[0];
    EXPECT_EQ(row.sent, 3000000u);
    EXPECT_EQ(row.bytesPerSecond, 1500000u); // 3 MB in the 2 s since the start
    EXPECT_EQ(row.state, State::running);

    table.ended(7, TransferEnd::aborted, 3500000, 3500);
    table.ended(8, TransferEnd::completed, 500, 3600);
    row = table.rows(3600)[0];
    EXPECT_EQ(row.state, State::aborted);
    EXPECT_EQ(row.sent, 3500000u);
    EXPECT_TRUE(row.finished());
    EXPECT_EQ(table.runningCount(), 0);

    // Late notices of a finished transfer change nothing; unknown ids are ignored.
    table.progressed(7, 9000000, 3700);
    table.ended(7, TransferEnd::completed, 10000000, 3700);
    table.progressed(99, 5, 3700);
    EXPECT_EQ(table.rows(3700)[0].state, State::aborted);
    EXPECT_EQ(table.rows(3700)[0].sent, 3500000u);
    EXPECT_EQ(table.rows(3700).size(), 2u);
}

TEST(TransferTable, KeepsAFinishedRowAMinuteAndARunningOneForEver) {
    TransferTable table;
    table.started(startOf(1, "", 100), 0);
    table.started(startOf(2, "", 100), 0);
    table.ended(1, TransferEnd::completed, 100, 5000);
    EXPECT_EQ(table.rows(5000 + TransferTable::keptMilliseconds - 1).size(), 2u);
    const auto left = table.rows(5000 + TransferTable::keptMilliseconds);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 2u);
    EXPECT_EQ(table.rows(10 * TransferTable::keptMilliseconds).size(), 1u);
}

// A flood of small answers: the finished rows beyond the most kept go, the oldest to end
// first, whatever their order of start; running rows all stay.
TEST(TransferTable, KeepsAtMostSoManyFinishedRows) {
    TransferTable table;
    const uint64_t kept = TransferTable::keptFinishedRows;
    table.started(startOf(1, "", 100), 0); // runs throughout
    for (uint64_t id = 2; id < kept + 12; ++id) {
        table.started(startOf(id, "", 100), id);
    }
    table.ended(3, TransferEnd::completed, 100, 10); // ends first, though started second
    for (uint64_t id = kept + 11; id >= 2; --id) {
        if (id != 3) {
            table.ended(id, TransferEnd::completed, 100, 1000 - id);
        }
    }
    const auto rows = table.rows(2000);
    ASSERT_EQ(rows.size(), kept + 1);
    EXPECT_EQ(rows[0].id, 1u);
    EXPECT_EQ(rows[0].state, State::running);
    // Gone: 3 (first to end) and the nine started last, which ended before the others.
    EXPECT_EQ(rows[1].id, 2u);
    EXPECT_EQ(rows[2].id, 4u);
    EXPECT_EQ(rows.back().id, kept + 2);
}

TEST(TransferTable, MeasuresTheSpeedOverItsLastSeconds) {
    TransferTable table;
    table.started(startOf(1, "", 1u << 30), 0);
    // Fast at first, then 100 kB/s: after the span only the slow part counts.
    table.progressed(1, 50000000, 500);
    uint64_t sent = 50000000;
    for (uint64_t at = 1000; at <= 10000; at += 500) {
        sent += 50000;
        table.progressed(1, sent, at);
    }
    const uint64_t speed = table.rows(10000)[0].bytesPerSecond;
    EXPECT_GE(speed, 95000u);
    EXPECT_LE(speed, 105000u);
}

namespace {

struct TimeCase {
    uint64_t left;
    uint64_t speed;
    const char* shown;
};

} // namespace

TEST(TransferColumns, ShowTimeLeftSpeedStateAndPercent) {
    const TimeCase times[] = {
        {0, 1000, "0:00"},
        {1, 1000, "0:01"}, // a started second counts
        {42000, 1000, "0:42"},
        {725000, 1000, "12:05"},
        {3723000, 1000, "1:02:03"},
        {100, 0, ""}, // speed not known
        {UINT64_MAX, 1, "5124095576030431:00:15"},
    };
    for (const TimeCase& c : times) {
        EXPECT_EQ(timeLeftText(c.left, c.speed), c.shown) << c.left << " at " << c.speed;
    }
    EXPECT_EQ(speedText(0), "");
    EXPECT_EQ(speedText(512), "512 B/s");
    EXPECT_EQ(speedText(1234567), "1.2 MB/s");
    EXPECT_STREQ(stateText(State::running), "Running");
    EXPECT_STREQ(stateText(State::completed), "Completed");
    EXPECT_STREQ(stateText(State::aborted), "Aborted");
    EXPECT_STREQ(stateText(State::refused), "Refused");

    const uint64_t percents[][3] = {
        {0, 100, 0},
        {50, 200, 25},
        {199, 200, 99}, // 100 only when all went
        {200, 200, 100},
        {0, 0, 100},
        {UINT64_MAX / 2, UINT64_MAX, 49},
        {UINT64_MAX - 1, UINT64_MAX, 99},
    };
    for (const auto& p : percents) {
        EXPECT_EQ(percentDone(p[0], p[1]), static_cast<int>(p[2])) << p[0] << " of " << p[1];
    }
}

namespace {

struct PathCase {
    const char* path;
    const char* root;
    const char* shown;
};

TransferTable::Row rowOf(uint64_t sent, uint64_t size, State state) {
    TransferTable::Row row;
    row.sent = sent;
    row.size = size;
    row.state = state;
    return row;
}

} // namespace

TEST(TransferColumns, ShowThePathBelowTheRootWhereItLiesThere) {
    const PathCase cases[] = {
        {"C:\\share\\movie.mp4", "C:\\share", "movie.mp4"},
        {"C:\\share\\sub\\movie.mp4", "C:\\share\\", "sub\\movie.mp4"},
        {"C:\\movie.mp4", "C:\\", "movie.mp4"},
        {"C:\\shared\\movie.mp4", "C:\\share", "C:\\shared\\movie.mp4"}, // not below it
        {"D:\\share\\movie.mp4", "C:\\share", "D:\\share\\movie.mp4"},
        {"C:\\share", "C:\\share", "C:\\share"}, // the root itself, as a folder's zip
        {"C:\\share\\", "C:\\share", "C:\\share\\"},
        {"C:\\share\\a", "", "C:\\share\\a"},
        {"/srv/share/a b.txt", "/srv/share", "a b.txt"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(pathBelowRoot(c.path, c.root), c.shown) << c.path << " in " << c.root;
    }
}

// The taskbar's one bar: the running transfers only, a sum that never wraps, and no more sent
// than there is to send.
TEST(TransferColumns, OverallProgressSumsTheRunningRowsAlone) {
    const std::vector<TransferTable::Row> rows = {
        rowOf(100, 1000, State::running), rowOf(500, 500, State::completed),
        rowOf(50, 2000, State::aborted),  rowOf(300, 1000, State::running),
        rowOf(900, 800, State::running), // more told than the size: counted as the size
    };
    const OverallProgress overall = overallProgress(rows);
    EXPECT_EQ(overall.sent, 100u + 300u + 800u);
    EXPECT_EQ(overall.total, 1000u + 1000u + 800u);

    const OverallProgress none = overallProgress({rowOf(5, 5, State::completed)});
    EXPECT_EQ(none.sent, 0u);
    EXPECT_EQ(none.total, 0u);

    const OverallProgress huge = overallProgress(
        {rowOf(UINT64_MAX, UINT64_MAX, State::running), rowOf(7, 9, State::running)});
    EXPECT_EQ(huge.sent, UINT64_MAX);
    EXPECT_EQ(huge.total, UINT64_MAX);
}
