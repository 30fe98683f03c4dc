/*
 * Runs lm::ScopeRawData with one thread pushing samples and another taking them over, and checks
 * that records stay whole, ordered and countable. In the first test each record carries its number
 * as time, as value 0 and negated as value 1, so mixed words show up. The reading side calls
 * Update, then walks the absolute sample indices from where it stopped. One more Update after the
 * join collects what was pushed after the loop's last pass.
 */
#include "core/lmscoperawdata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// What the reading side found in the store.
struct Tally {
    uint64_t checked = 0;   // records read and found whole
    uint64_t gaps = 0;      // records missing between two read ones
    uint64_t broken = 0;    // records whose words do not belong together
    uint64_t outOfOrder = 0;
    int64_t last = -1;      // sample number of the newest record read
};

// Reads every record that arrived since the last call.
void ReadNewRecords(const lm::ScopeRawData& data, uint64_t& next, Tally& tally)
{
    if (data.GetNoOfSamples() == 0)
        return;
    const uint64_t first = data.GetFirstSampleIndex();
    const uint64_t last = data.GetLastSampleIndex();
    // Starts at first when the store no longer holds next; the records passed over then show up in
    // gaps.
    for (uint64_t i = std::max(next, first); i <= last; ++i) {
        const int64_t time = data.GetSampleTime(i);
        const double a = data.GetSampleValue(0, i, -1.0);
        const double b = data.GetSampleValue(1, i, -1.0);
        // Exact comparison works because whole numbers of this size are exact in a double; for
        // record 0, -0.0 equals 0.
        if (double(time) != a || b != -a) {
            ++tally.broken;
            continue;
        }
        const auto number = static_cast<int64_t>(a);
        if (number <= tally.last) {
            ++tally.outOfOrder;
            continue;
        }
        // last starts at -1, so record 0 adds no gap; after 4, record 7 adds 7 - 4 - 1 = 2. The
        // sum checked + gaps therefore stays at last + 1.
        tally.gaps += static_cast<uint64_t>(number - tally.last - 1);
        tally.last = number;
        ++tally.checked;
    }
    next = last + 1;
}

} // namespace

TEST(ScopeRawDataThreads, AMillionSamplesAgainstATransferEveryMillisecond)
{
    constexpr int64_t kSamples = 1000000;
    lm::ScopeRawData data(512, 2, true);
    data.SetInvalidId(0);
    data.SetChannelId(0, 1);
    data.SetChannelId(1, 2);

    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<double> values(2);
        for (int64_t i = 0; i < kSamples; ++i) {
            values[0] = double(i);
            values[1] = -double(i);
            data.PushSampleAt(values, i);
        }
        done = true;
    });

    Tally tally;
    uint64_t next = 0;
    while (!done) {
        data.Update(true);
        ReadNewRecords(data, next, tally);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    producer.join();
    data.Update(true);
    ReadNewRecords(data, next, tally);

    EXPECT_EQ(tally.broken, 0u);
    EXPECT_EQ(tally.outOfOrder, 0u);
    EXPECT_EQ(tally.last, kSamples - 1) << "the newest sample always arrives";
    EXPECT_EQ(tally.checked + tally.gaps, uint64_t(kSamples)) << "kept and lost add up";
    EXPECT_EQ(data.GetLastSampleIndex() + 1, tally.checked) << "every kept record has its own absolute index";
}

TEST(ScopeRawDataThreads, ClearAndChannelReadsOnTheWriterBesideTheReader)
{
    lm::ScopeRawData data(64, 2, true);
    data.SetInvalidId(0);
    data.SetChannelId(0, 3);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<double> values(1);
        for (int round = 0; round < 200; ++round) {
            data.Clear();
            // Clear keeps the channel ids: id 3 of channel 0 survives, and channel 1 was never
            // given one.
            EXPECT_EQ(data.GetNoOfValidChannels(), 1u);
            EXPECT_EQ(data.GetValidChannelId(0), 3);
            const uint32_t settings[9] = {uint32_t(round)};
            data.SetScopeSettings(settings);
            for (int i = 0; i < 100; ++i) {
                values[0] = i;
                data.PushSampleAt(values, i);
            }
        }
        done = true;
    });
    while (!done) {
        data.Update(true);
        data.SetScale(0, 1.0);
        // The result is dropped because the round under way is unknown here; the calls only have
        // to overlap with the writer.
        data.GetSampleValue(0, data.GetLastSampleIndex(), -1.0);
        uint32_t settings[9];
        data.GetScopeSettings(settings);
    }
    writer.join();
    data.Update(true);
    // Round 199 is the last and pushes 0 to 99, so the newest record and the settings are known
    // once the writer has ended.
    const uint64_t last = data.GetLastSampleIndex();
    EXPECT_EQ(data.GetSampleTime(last), 99);
    EXPECT_EQ(data.GetSampleValue(0, last, -1.0), 99.0);
    uint32_t settings[9];
    data.GetScopeSettings(settings);
    EXPECT_EQ(settings[0], 199u);
}
