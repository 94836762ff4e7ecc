// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvan {
namespace {

// A reading every `step_ms` from `start_ms`, with the levels given in turn.
void add_run(LevelHistory& history, qint64 start_ms, qint64 step_ms, const std::vector<float>& levels,
             qint32 frequency = 945000)
{
    for (std::size_t k = 0; k < levels.size(); ++k)
        history.add({start_ms + static_cast<qint64>(k) * step_ms, levels[k], frequency, '1', '6'});
}

// The reduction must give the same extremes as a walk over every reading, whatever the
// column width and however the ring has wrapped.
struct ReductionCase {
    const char* name;
    std::size_t capacity;
    int readings;
    qint64 from_ms;
    qint64 to_ms;
    int columns;
};

class ReductionTest : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(ReductionTest, ColumnsHoldTheExtremesOfTheirReadings)
{
    const ReductionCase& c = GetParam();
    LevelHistory history(c.capacity);
    std::vector<float> levels;
    for (int k = 0; k < c.readings; ++k)
        levels.push_back(static_cast<float>((k * 37) % 101) / 2.0F);
    add_run(history, 0, 33, levels);

    const auto columns = history.columns(c.from_ms, c.to_ms, c.columns);
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(c.columns));
    const double width = static_cast<double>(c.to_ms - c.from_ms) / c.columns;
    for (int col = 0; col < c.columns; ++col) {
        const auto begin = c.from_ms + static_cast<qint64>(std::llround(width * col));
        const auto end = col + 1 == c.columns ? c.to_ms : c.from_ms + static_cast<qint64>(std::llround(width * (col + 1)));
        const auto inside = history.between(begin, end);
        const LevelColumn& column = columns[static_cast<std::size_t>(col)];
        ASSERT_EQ(column.empty, inside.empty()) << "column " << col;
        if (inside.empty())
            continue;
        float low = inside.front().level;
        float high = low;
        for (const LevelReading& reading : inside) {
            low = std::min(low, reading.level);
            high = std::max(high, reading.level);
        }
        EXPECT_EQ(column.min, low) << "column " << col;
        EXPECT_EQ(column.max, high) << "column " << col;
        EXPECT_EQ(column.first, inside.front().level) << "column " << col;
        EXPECT_EQ(column.last, inside.back().level) << "column " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, ReductionTest,
    ::testing::Values(
        // An hour of readings drawn over 600 columns: many whole blocks a column.
        ReductionCase{"hour", LevelHistory::hour_capacity, 108000, 0, 3'600'000, 600},
        // A minute: a few readings a column, no whole block.
        ReductionCase{"minute", LevelHistory::hour_capacity, 1800, 0, 60'000, 600},
        // More columns than readings: most columns are empty.
        ReductionCase{"sparse", 4096, 100, 0, 3300, 1000},
        // The ring wrapped several times at an odd place within a block.
        ReductionCase{"wrapped", 1000, 3517, 0, 3517 * 33, 97},
        // The span begins before the oldest reading left and ends after the newest.
        ReductionCase{"beyond", 1000, 2500, 40'000, 100'000, 120}),
    [](const ::testing::TestParamInfo<ReductionCase>& param_info) { return std::string(param_info.param.name); });

TEST(LevelHistoryTest, RingKeepsTheNewestReadingsInOrder)
{
    LevelHistory history(64);
    add_run(history, 1000, 10, std::vector<float>(150, 20.0F));
    ASSERT_EQ(history.size(), 64U);
    EXPECT_EQ(history.at(0).utc_ms, 1000 + 86 * 10);
    EXPECT_EQ(history.at(63).utc_ms, 1000 + 149 * 10);
}

TEST(LevelHistoryTest, ClosedPortLeavesEmptyColumns)
{
    LevelHistory history;
    add_run(history, 0, 100, std::vector<float>(10, 40.0F));       // 0 … 0.9 s
    add_run(history, 3000, 100, std::vector<float>(10, 60.0F));    // the port closed for two seconds
    const auto columns = history.columns(0, 4000, 4);
    ASSERT_EQ(columns.size(), 4U);
    EXPECT_FALSE(columns[0].empty);
    EXPECT_TRUE(columns[1].empty);
    EXPECT_TRUE(columns[2].empty);
    EXPECT_EQ(columns[3].min, 60.0F);
}

TEST(LevelHistoryTest, KeepsChangesOfFrequencyOrModeWhileTheirReadingsAreHeld)
{
    LevelHistory history(64);
    history.add({0, 30, 945000, '1', '6'});
    history.add({100, 31, 945000, '1', '6'});
    history.add({200, 32, 600500, '1', '6'});  // new frequency
    history.add({300, 33, 600500, '4', '6'});  // new mode
    history.add({400, 34, 600500, '4', '3'});  // the bandwidth alone makes no mark
    const auto changes = history.changes_between(0, 1000);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].utc_ms, 200);
    EXPECT_EQ(changes[0].frequency_10hz, 600500);
    EXPECT_EQ(changes[1].utc_ms, 300);
    EXPECT_EQ(changes[1].mode, '4');

    for (qint64 t = 500; t < 500 + 64 * 10; t += 10)
        history.add({t, 20, 600500, '4', '3'});
    EXPECT_TRUE(history.changes_between(0, 3000).empty()) << "the marks went with their readings";
}

TEST(LevelHistoryTest, ClockSetBackKeepsTheRingInOrder)
{
    LevelHistory history(64);
    history.add({5000, 30});
    history.add({4000, 31});
    EXPECT_EQ(history.at(1).utc_ms, 5000);
    EXPECT_EQ(history.between(5000, 5001).size(), 2U);
}

TEST(LevelHistoryTest, NearestReadingOnlyWithinReach)
{
    LevelHistory history;
    add_run(history, 0, 100, {10, 20, 30});
    EXPECT_EQ(history.nearest(140, 50)->level, 20.0F);
    EXPECT_EQ(history.nearest(160, 50)->level, 30.0F);
    EXPECT_FALSE(history.nearest(900, 500).has_value());
}

TEST(LevelHistoryTest, FrequencyBothWays)
{
    EXPECT_EQ(frequency_10hz(9'450'000), 945000);
    EXPECT_EQ(frequency_10hz(153'500), 15350);
    EXPECT_EQ(frequency_10hz(153'505), 15351);
    EXPECT_EQ(frequency_10hz(std::nullopt), -1);
    EXPECT_EQ(frequency_10hz(99'999'999'000), -1) << "beyond what a reading holds";
    EXPECT_EQ(frequency_khz_text(945000, u'.'), QStringLiteral("9450.00"));
    EXPECT_EQ(frequency_khz_text(15350, u','), QStringLiteral("153,50"));
    EXPECT_TRUE(frequency_khz_text(-1, u'.').isEmpty());
}

} // namespace
} // namespace zorvan
