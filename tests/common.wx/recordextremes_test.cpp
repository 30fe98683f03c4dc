/*
 * Compares the extremes collected over stretches of records with a plain scan of the same records.
 * Each store case fills a RecordExtremes in ascending order, possibly with a late start, a gap or
 * a repeated record. Collect then answers every stretch, calling readRecords for records it wants
 * one by one. Both sides take their values from ValueOf, so a difference points to the collecting
 * and not to the data.
 */
#include "common.wx/lmxrecordextremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using lmx::RecordExtremes;
using lmx::ValueExtremes;

// Two channels of a record's value: a zigzag with a NaN now and then, and its negative.
double ValueOf(uint64_t index, uint32_t channel)
{
    // Records 5, 216, 427 and so on are NaN in both channels.
    if (index % 211 == 5)
        return std::numeric_limits<double>::quiet_NaN();
    // 37 and 101 share no factor, so the values -50 to 50 repeat with a period of 101 records:
    // record 0 gives -50, record 1 gives -13, record 3 gives -40.
    const double value = double((index * 37) % 101) - 50.0;
    return channel == 0 ? value : -value;
}

// Both ends belong to the stretch. Long stretches hold the same extreme several times, so the
// expected positions also fix which of the equal records Collect must report.
ValueExtremes Scan(uint64_t from, uint64_t to, uint32_t channel)
{
    ValueExtremes extremes;
    for (uint64_t k = from; k <= to; ++k)
        extremes.Add(k, ValueOf(k, channel));
    return extremes;
}

TEST(RecordExtremes, StretchesFromBlocksEqualTheScanOfTheirRecords)
{
    const struct {
        const char* what;
        uint64_t first;
        uint64_t last;
        uint64_t skipped; // a record never added (0: none)
        uint64_t twice;   // a record added a second time (0: none)
    } stores[] = {
        {"records from 0", 0, 20000, 0, 0},
        {"an unaligned first record", 13, 20000, 0, 0},
        {"a record missing", 0, 20000, 4100, 0},
        {"a record added twice", 0, 20000, 0, 600},
    };
    const struct {
        uint64_t from;
        uint64_t to;
    } stretches[] = {{13, 13}, {13, 20}, {16, 23}, {17, 700}, {64, 4159}, {5, 9000}, {4090, 4200}, {100, 19999}};
    for (const auto& store : stores) {
        RecordExtremes extremes;
        extremes.Reset(30000, 2);
        for (uint64_t k = store.first; k <= store.last; ++k) {
            // The record is missing from the store, but readRecords can still supply it, so the
            // result must equal the full scan.
            if (store.skipped != 0 && k == store.skipped)
                continue;
            const double values[] = {ValueOf(k, 0), ValueOf(k, 1)};
            extremes.Add(k, values);
            if (store.twice != 0 && k == store.twice)
                extremes.Add(k, values);
        }
        for (const auto& stretch : stretches) {
            const std::string what = std::string(store.what) + ", records " + std::to_string(stretch.from) + ".." +
                                     std::to_string(stretch.to);
            uint64_t read = 0;
            // Adds to out instead of replacing it, and counts records, not channel values.
            const auto readRecords = [&](uint64_t from, uint64_t to, ValueExtremes* out) {
                for (uint64_t k = from; k <= to; ++k, ++read)
                    for (uint32_t channel = 0; channel < 2; ++channel)
                        out[channel].Add(k, ValueOf(k, channel));
            };
            ValueExtremes collected[2];
            extremes.Collect(stretch.from, stretch.to, readRecords, collected);
            for (uint32_t channel = 0; channel < 2; ++channel) {
                const ValueExtremes expected = Scan(stretch.from, stretch.to, channel);
                EXPECT_EQ(collected[channel].low, expected.low) << what;
                EXPECT_EQ(collected[channel].high, expected.high) << what;
                EXPECT_EQ(collected[channel].lowAt, expected.lowAt) << what;
                EXPECT_EQ(collected[channel].highAt, expected.highAt) << what;
                EXPECT_EQ(collected[channel].nanAt, expected.nanAt) << what;
            }
            // Stretch 5..9000 spans 8996 records, yet fewer than 64 may be read singly. Stores
            // with a gap or a repeat are left out, as only their results are checked, not their
            // cost.
            if (stretch.to - stretch.from > 2000 && store.skipped == 0 && store.twice == 0) {
                EXPECT_LT(read, 64u) << what << ": long stretches come from whole blocks";
            }
        }
    }
}

} // namespace
