// The drive's own oscilloscope as the online panel reads it: the buttons its
// settings and status allow, the order of the drive's ring memory, the time
// stamps, and the block-by-block readout of its five buffers.
#include "src/scope/internalscopereadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using scope::InternalScopeReadout;
using Step = InternalScopeReadout::Step;

constexpr int64_t kStart = 130000000000000000; // about the size of today's time stamps
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

scope::InternalScopeSettings Settings(uint32_t run, uint32_t pause, std::array<uint32_t, 4> signals)
{
    return {run, pause, signals[0], signals[1], signals[2], signals[3], 0, 0, 1};
}

// A channel names a 16-bit signal number; the bits above carry nothing, so a
// 16-bit drive's "off" (0xFFFF, one more 0x10000) is off, and a number the
// program does not know is on.
TEST(InternalScopeChannels, TheLow16BitsNameTheSignal)
{
    const struct {
        uint32_t word;
        uint32_t signal;
    } cases[] = {{0, 0}, {1, 1}, {40, 40}, {0xFFFF, 0xFFFF}, {0x10000, 0}, {0x10028, 40}, {0xFFFFFFFF, 0xFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const scope::InternalScopeSettings settings = Settings(0, 0, {0, 0, c.word, 0});
        EXPECT_EQ(scope::InternalChannelSignal(settings, 2), c.signal);
        EXPECT_EQ(scope::InternalChannelOn(settings, 2), c.signal != 0);
    }
    EXPECT_EQ(scope::InternalChannelSignal(Settings(0, 0, {1, 1, 1, 1}), 4), 0u) << "no fifth channel";
}

// The readout takes the buffer of every channel that names a signal and none
// other, so that the values of one channel never move to another's place.
TEST(InternalScopeReadout, A16BitOffAmongSignalsTakesNoBuffer)
{
    InternalScopeReadout readout;
    readout.Begin(Settings(0, 0, {41, 0x10000, 10, 0}), {0, 0, 0});
    std::vector<InternalScopeReadout::Request> requests;
    scope::InternalScopeBlock block{};
    for (Step step = Step::RequestNext; step == Step::RequestNext;) {
        requests.push_back(readout.Next());
        for (uint32_t i = 0; i < block.size(); ++i) {
            const float value = static_cast<float>(readout.Next().buffer * 100 + i);
            std::memcpy(&block[i], &value, sizeof value);
        }
        step = readout.TakeBlock(block);
    }
    const std::vector<scope::InternalScopeSample> samples = readout.Assemble(kStart);
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(samples[0].values.size(), 2u);
    EXPECT_EQ(samples[0].values[0], 100.0);
    EXPECT_EQ(samples[0].values[1], 300.0);
}

TEST(InternalScopeButtons, FollowTheSettingsAndTheStatus)
{
    const struct {
        uint32_t run, pause;
        std::array<uint32_t, 4> signals;
        uint32_t state;
        bool startStopEnabled, running;
        int nextCommand;
        bool showPlay, getData, modeBoxDecided, modeBoxEnabled;
    } cases[] = {
        {0, 0, {5, 0, 9, 0}, 0, true, false, 1, false, true, true, true},
        {0, 0, {0, 0, 0, 0}, 0, false, false, 1, false, true, true, true},
        {1, 0, {0, 0, 0, 7}, 1, true, true, 2, false, false, true, false},
        {1, 1, {5, 0, 0, 0}, 2, true, true, 2, true, false, true, false},
        // Paused but idle: nothing to play on.
        {0, 1, {5, 0, 0, 0}, 0, true, false, 1, false, true, true, true},
        {1, 0, {5, 0, 0, 0}, 3, true, true, 2, false, false, true, false},
        // Holding: data can be fetched but the mode not left.
        {0, 0, {5, 0, 0, 0}, 4, true, false, 1, false, true, true, false},
        {0, 1, {5, 0, 0, 0}, 5, true, false, 1, true, true, true, true},
        // A state the panel does not know leaves the check box alone.
        {0, 0, {5, 0, 0, 0}, 6, true, false, 1, false, false, false, false},
        // Only 1 means running.
        {2, 0, {5, 0, 0, 0}, 1, true, false, 1, false, false, true, false},
    };
    for (const auto& c : cases) {
        const scope::InternalScopeButtons b =
            scope::InternalScopeButtonsFor(Settings(c.run, c.pause, c.signals), {c.state, 0x2000, 0});
        SCOPED_TRACE(testing::Message() << "run " << c.run << " pause " << c.pause << " state " << c.state);
        EXPECT_EQ(b.startStopEnabled, c.startStopEnabled);
        EXPECT_EQ(b.running, c.running);
        EXPECT_EQ(b.nextCommand, c.nextCommand);
        EXPECT_EQ(b.showPlay, c.showPlay);
        EXPECT_EQ(b.getDataEnabled, c.getData);
        EXPECT_EQ(b.modeBoxDecided, c.modeBoxDecided);
        if (c.modeBoxDecided) {
            EXPECT_EQ(b.modeBoxEnabled, c.modeBoxEnabled);
        }
    }
}

TEST(InternalScopeRing, StartsAtTheOldestValueAndWraps)
{
    const std::vector<uint32_t> fromZero = scope::InternalRingOrder(0);
    ASSERT_EQ(fromZero.size(), 2000u);
    for (uint32_t i = 0; i < 2000; ++i)
        EXPECT_EQ(fromZero[i], i);

    const std::vector<uint32_t> wrapped = scope::InternalRingOrder(1500);
    ASSERT_EQ(wrapped.size(), 2000u);
    EXPECT_EQ(wrapped[0], 1500u);
    EXPECT_EQ(wrapped[499], 1999u);
    EXPECT_EQ(wrapped[500], 0u);
    EXPECT_EQ(wrapped[1999], 1499u);

    // A position the buffers cannot hold reads them from the start.
    for (uint32_t outside : {2000u, 2001u, 0xFFFFFFFFu})
        EXPECT_EQ(scope::InternalRingOrder(outside), fromZero) << outside;
}

TEST(InternalScopeTime, OffsetsAddInWholeTicksWithoutLosingTheStart)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int64_t start;
        float value, first;
        int64_t expected;
    } cases[] = {
        {kStart, 0.0f, 0.0f, kStart},
        // Small offsets stay exact next to a large start time.
        {kStart, 0x1p-4f, 0.0f, kStart + 62500},
        {kStart, 0.5f, 0.0f, kStart + 500000},
        {kStart, 1.0f, 1.5f, kStart - 500000},
        // The fraction is dropped towards zero.
        {kStart, 0x1p-18f, 0.0f, kStart + 3},
        {kStart, 0.0f, 0x1p-18f, kStart - 3},
        {kStart, nan, 0.0f, kStart},
        {kStart, 0.0f, nan, kStart},
        {kStart, inf, 0.0f, kMax},
        {kStart, -inf, 0.0f, kStart + kMin},
        {kStart, inf, inf, kStart},
        {-5, -inf, 0.0f, kMin},
        {kMax - 10, 1.0e-4f, 0.0f, kMax},
        {kStart, 3.0e38f, -3.0e38f, kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scope::InternalSampleTime(c.start, c.value, c.first), c.expected)
            << c.start << " " << c.value << " " << c.first;
}

// The drive's memory: the time base counts half units from the oldest value
// at position 1500 on; channel c holds 1000 * (c + 1) + position.
class DriveMemory {
public:
    static constexpr uint32_t kOldest = 1500;

    static float TimeBase(uint32_t i) { return static_cast<float>((i + 2000 - kOldest) % 2000) * 0.5f; }
    static float Channel(uint32_t channel, uint32_t i) { return static_cast<float>(1000 * (channel + 1) + i); }

    static scope::InternalScopeBlock Block(uint8_t buffer, uint8_t block)
    {
        scope::InternalScopeBlock words {};
        for (uint32_t j = 0; j < 16; ++j) {
            const uint32_t i = block * 16u + j;
            const float value = buffer == 0 ? TimeBase(i) : Channel(buffer - 1u, i);
            std::memcpy(&words[j], &value, sizeof value);
        }
        return words;
    }
};

// Runs a readout to its end; stopAfter > 0 presses Stop after that many requests.
std::vector<InternalScopeReadout::Request> ReadAll(InternalScopeReadout& readout, Step& last, size_t stopAfter = 0)
{
    std::vector<InternalScopeReadout::Request> requests;
    for (;;) {
        const InternalScopeReadout::Request request = readout.Next();
        requests.push_back(request);
        if (requests.size() == stopAfter)
            readout.Stop();
        last = readout.TakeBlock(DriveMemory::Block(request.buffer, request.block));
        if (last != Step::RequestNext || requests.size() > 700)
            return requests;
    }
}

TEST(InternalScopeReadout, AllChannelsOnReadsEveryBlockInOrder)
{
    InternalScopeReadout readout;
    readout.Begin(Settings(0, 0, {1, 2, 3, 4}), {4, 0x100000, 0});
    Step last {};
    const auto requests = ReadAll(readout, last);
    EXPECT_EQ(last, Step::Complete);
    EXPECT_FALSE(readout.IsReading());
    ASSERT_EQ(requests.size(), 625u);
    for (size_t n = 0; n < requests.size(); ++n) {
        EXPECT_EQ(requests[n].buffer, n / 125) << n;
        EXPECT_EQ(requests[n].block, n % 125) << n;
    }
    const auto samples = readout.Assemble(kStart);
    ASSERT_EQ(samples.size(), 2000u);
    EXPECT_EQ(samples[0].values, (std::vector<double> {1000, 2000, 3000, 4000}));
    EXPECT_EQ(samples[1999].values, (std::vector<double> {2999, 3999, 4999, 5999}));
}

TEST(InternalScopeReadout, ChannelsOffCostOneDroppedBlockAndKeepTheRingOrder)
{
    InternalScopeReadout readout;
    // Channels 0 and 2 on, 1 and 3 off.
    readout.Begin(Settings(0, 0, {5, 0, 9, 0}), {0, 0x100000, DriveMemory::kOldest});
    Step last {};
    const auto requests = ReadAll(readout, last);
    EXPECT_EQ(last, Step::Complete);
    ASSERT_EQ(requests.size(), 125u * 3 + 2);
    EXPECT_EQ(requests[250].buffer, 2);
    EXPECT_EQ(requests[250].block, 0);
    EXPECT_EQ(requests[251].buffer, 3);
    EXPECT_EQ(requests[251].block, 0);
    EXPECT_EQ(requests.back().buffer, 4);
    EXPECT_EQ(requests.back().block, 0);

    const auto samples = readout.Assemble(kStart);
    ASSERT_EQ(samples.size(), 2000u);
    const std::pair<size_t, uint32_t> positions[] = {{0, 1500}, {499, 1999}, {500, 0}, {1999, 1499}};
    for (const auto& [n, i] : positions) {
        EXPECT_EQ(samples[n].values, (std::vector<double> {DriveMemory::Channel(0, i), DriveMemory::Channel(2, i)})) << n;
        EXPECT_EQ(samples[n].time, kStart + static_cast<int64_t>(n) * 500000) << n;
    }
}

TEST(InternalScopeReadout, StopAsksForNothingMoreButTheLastBufferStillCompletes)
{
    {
        InternalScopeReadout readout;
        readout.Begin(Settings(0, 0, {1, 2, 3, 4}), {0, 0, 0});
        Step last {};
        EXPECT_EQ(ReadAll(readout, last, 10).size(), 10u);
        EXPECT_EQ(last, Step::Ended);
    }
    {
        // Stopped while the last block of the last buffer was on its way.
        InternalScopeReadout readout;
        readout.Begin(Settings(0, 0, {1, 2, 3, 4}), {0, 0, 0});
        Step last {};
        EXPECT_EQ(ReadAll(readout, last, 625).size(), 625u);
        EXPECT_EQ(last, Step::Complete);
        // A block nobody asked for any more stores nothing.
        EXPECT_EQ(readout.TakeBlock(DriveMemory::Block(4, 124)), Step::Ended);
    }
}

TEST(InternalScopeReadout, AnOldestPositionOutsideTheBuffersReadsThemFromTheStart)
{
    InternalScopeReadout readout;
    readout.Begin(Settings(0, 0, {1, 0, 0, 0}), {0, 0, 2000});
    Step last {};
    ReadAll(readout, last);
    ASSERT_EQ(last, Step::Complete);
    const auto samples = readout.Assemble(kStart);
    ASSERT_EQ(samples.size(), 2000u);
    EXPECT_EQ(samples[0].values, (std::vector<double> {1000}));
    EXPECT_EQ(samples[0].time, kStart);
    EXPECT_EQ(samples[1999].values, (std::vector<double> {2999}));
}

} // namespace
