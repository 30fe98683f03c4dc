/*
 * Tests the sample storage of a scope in two layers. The sample buffer works either as a ring that
 * overwrites its oldest records or as a linear store that fills up, and hands out contiguous
 * blocks for copying between the two. The raw data class pushes samples into a ring; Update then
 * transfers them to the store, where they are read by absolute indices that go on counting after
 * old records are discarded. Pushed samples are therefore checked only after a call to Update. The
 * numbered test samples carry values derived from their sequence, which makes a lost or misplaced
 * record visible.
 */
#include "core/lmscoperawdata.h"

#include "core/lmparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Index = lm::ScopeSampleBuffer::Index;
constexpr Index kNone = lm::ScopeSampleBuffer::kNoIndex;

// Appends records whose time is their sequence number and whose values are
// the time and its negative.
void AppendNumbered(lm::ScopeSampleBuffer& buffer, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const double values[] = {double(i), -double(i)};
        buffer.AppendAt(values, 2, i);
    }
}

// Copying the bytes gives the exact pattern, which tells one NaN from another where == could not.
// It also yields the word form in which values lie in a record.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

TEST(ScopeSampleBuffer, HeldIndicesOfRingAndLinearBuffers)
{
    struct Case {
        const char* name;
        bool ring;
        int written;
        Index first, last;
        uint32_t samples, freeSpace;
    };
    // A ring of 4 with 6 records written holds 2 to 5. Its free space stays 4 and it is never
    // full, since writing replaces the oldest record. A linear buffer loses free space with each
    // record and is full at 4.
    const Case cases[] = {
        {"empty ring", true, 0, kNone, kNone, 0, 4},
        {"ring partly written", true, 3, 0, 2, 3, 4},
        {"ring after a lap", true, 6, 2, 5, 4, 4},
        {"empty linear", false, 0, kNone, kNone, 0, 4},
        {"full linear", false, 4, 0, 3, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lm::ScopeSampleBuffer buffer(4, 2, c.ring);
        AppendNumbered(buffer, 0, c.written);
        EXPECT_EQ(buffer.GetFirstIndex(), c.first);
        EXPECT_EQ(buffer.GetLastIndex(), c.last);
        EXPECT_EQ(buffer.GetNoOfSamples(), c.samples);
        EXPECT_EQ(buffer.GetFreeSpace(), c.freeSpace);
        EXPECT_EQ(buffer.IsFull(), !c.ring && c.written == 4);
        if (c.first != kNone) {
            EXPECT_FALSE(buffer.IsHeld(c.first - 1));
            EXPECT_EQ(buffer.GetTime(c.first), int64_t(c.first));
            EXPECT_EQ(buffer.GetFirstTime(), int64_t(c.first));
            EXPECT_EQ(buffer.GetLastTime(), int64_t(c.last));
            EXPECT_EQ(buffer.GetValue(c.last, 1, 0.0), -double(c.last));
        } else {
            EXPECT_EQ(buffer.GetFirstTime(), -1);
            EXPECT_EQ(buffer.GetLastTime(), -1);
        }
        // The next index to be written is not held yet, so its time reads as -1 and its value as
        // the default passed in.
        EXPECT_FALSE(buffer.IsHeld(c.written));
        EXPECT_EQ(buffer.GetTime(c.written), -1);
        EXPECT_EQ(buffer.GetValue(c.written, 0, 7.5), 7.5);
    }
}

TEST(ScopeSampleBuffer, BlocksRunToTheWritePositionOrTheEndOfStorage)
{
    // The position is the record's place in storage, its index modulo the capacity of 4. A block
    // is contiguous, so reading across the wrap takes two calls.
    struct Case {
        int written;
        Index from;
        bool yields;
        Index index;
        uint32_t position, count;
        Index lost;
    };
    // With 10 written the ring holds 6 to 9. Asking from 0 skips to 6, reports 6 lost, and returns
    // 6 and 7 from place 2 up to the end of storage; 8 and 9 need another call.
    const Case cases[] = {
        {6, 2, true, 2, 2, 2, 0},  // up to the end of storage
        {6, 4, true, 4, 0, 2, 0},  // after the wrap, up to the write position
        {10, 0, true, 6, 2, 2, 6}, // overwritten records are skipped and counted
        {3, 0, true, 0, 0, 3, 0},
        {4, 0, true, 0, 0, 4, 0},  // a whole lap ends at the end of storage
        {6, 6, false, 6, 0, 0, 0}, // nothing new
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "written " << c.written << " from " << c.from);
        lm::ScopeSampleBuffer ring(4, 2, true);
        AppendNumbered(ring, 0, c.written);
        lm::ScopeSampleBlock block;
        EXPECT_EQ(ring.GetBlock(c.from, block), c.yields);
        EXPECT_EQ(block.index, c.index);
        EXPECT_EQ(block.count, c.count);
        EXPECT_EQ(block.lost, c.lost);
        if (c.yields) {
            // A record is one word for the time followed by one per channel, three words with two
            // channels.
            EXPECT_EQ(block.records, ring.GetData() + c.position * 3);
        }
        // CountFrom covers what is held on both sides of the wrap: from 2 with 6 written it gives
        // 4, although the block has 2.
        EXPECT_EQ(ring.CountFrom(c.from), c.yields ? std::min<Index>(c.written - c.from, 4) : 0);
    }
}

TEST(ScopeSampleBuffer, AppendTakesAtMostTheChannelsAndKeepsTheRest)
{
    // With a capacity of 1 the second append reuses the same record, which exposes what a shorter
    // sample leaves behind.
    lm::ScopeSampleBuffer ring(1, 3, true);
    const double wide[] = {1, 2, 3, 4};
    ASSERT_TRUE(ring.AppendAt(wide, 4, 10));
    EXPECT_EQ(ring.GetValue(0, 2, 0.0), 3.0);
    const double narrow[] = {9};
    ASSERT_TRUE(ring.AppendAt(narrow, 1, 11));
    EXPECT_EQ(ring.GetValue(1, 0, 0.0), 9.0);
    EXPECT_EQ(ring.GetValue(1, 1, 0.0), 2.0) << "the rest of the record keeps what it held";
    EXPECT_EQ(ring.GetValue(1, 3, -1.0), -1.0) << "slot beyond the channels";
}

TEST(ScopeSampleBuffer, UnsetRecordsAreMarkedAndAppendStampsTheCurrentTime)
{
    lm::ScopeSampleBuffer buffer(2, 2, false);
    // Before anything is written a record carries the time -1 and a quiet NaN in its value words.
    // A channel that receives no value therefore reads as NaN, as the second one does below.
    const uint64_t* record = buffer.GetData();
    EXPECT_EQ(static_cast<int64_t>(record[0]), -1);
    EXPECT_EQ(record[1], 0x7FF8000000000000ull);

    const double one[] = {1.5};
    // Reading the clock before and after brackets the stamp, so the test needs no exact time.
    const auto before = static_cast<int64_t>(lm::GetCurrentFileTime());
    ASSERT_TRUE(buffer.Append(one, 1));
    const auto after = static_cast<int64_t>(lm::GetCurrentFileTime());
    EXPECT_GE(buffer.GetTime(0), before);
    EXPECT_LE(buffer.GetTime(0), after);
    EXPECT_TRUE(std::isnan(buffer.GetValue(0, 1, 0.0)));
    EXPECT_EQ(Bits(buffer.GetValue(0, 1, 0.0)), 0x7FF8000000000000ull);
}

TEST(ScopeSampleBuffer, LinearStoreFillsDropsAndMakesRoom)
{
    lm::ScopeSampleBuffer store(4, 2, false);
    AppendNumbered(store, 0, 4);
    const double more[] = {99};
    EXPECT_FALSE(store.Append(more, 1)) << "full";

    // Dropping moves the remaining records down, so index 0 becomes the former index 1 and the
    // written count shrinks to 3. The dropped count is what allows a caller to go on numbering
    // records absolutely.
    store.DropFront(1);
    EXPECT_EQ(store.GetDropped(), 1u);
    EXPECT_EQ(store.GetWritten(), 3u);
    EXPECT_EQ(store.GetTime(0), 1) << "the rest moved to the front";

    store.MakeRoom(1);
    EXPECT_EQ(store.GetDropped(), 1u) << "there was room already";
    // One place is free already, so two more records go: 1 + 2 = 3 dropped in total, and only the
    // record with time 3 is left.
    store.MakeRoom(3);
    EXPECT_EQ(store.GetDropped(), 3u);
    EXPECT_EQ(store.GetTime(0), 3);

    // Asking for more than is held drops the one remaining record and counts just that one.
    store.DropFront(10);
    EXPECT_EQ(store.GetDropped(), 4u);
    EXPECT_TRUE(store.IsEmpty());

    lm::ScopeSampleBuffer ring(4, 2, true);
    AppendNumbered(ring, 0, 3);
    ring.DropFront(2);
    EXPECT_EQ(ring.GetWritten(), 3u) << "a ring drops nothing";
}

TEST(ScopeSampleBuffer, AppendBlockCopiesWhatFits)
{
    lm::ScopeSampleBuffer ring(4, 2, true);
    AppendNumbered(ring, 0, 3);
    lm::ScopeSampleBuffer store(4, 2, false);
    AppendNumbered(store, 100, 102);

    lm::ScopeSampleBlock block;
    ASSERT_TRUE(ring.GetBlock(0, block));
    // The result is the source index to continue from: the block starts at 0 and two records were
    // copied, hence 2. The third stays in the ring.
    EXPECT_EQ(store.AppendBlock(0, block), 2u) << "two of three fit";
    EXPECT_EQ(store.GetTime(3), 1);
    EXPECT_EQ(store.AppendBlock(2, block), 0u) << "full: the source position is the block's start";
    // A ring as target and an empty block both return the position passed in, so a caller's read
    // position does not move.
    EXPECT_EQ(ring.AppendBlock(5, block), 5u) << "a ring takes no block";
    lm::ScopeSampleBlock empty;
    EXPECT_EQ(store.AppendBlock(7, empty), 7u);
}

TEST(ScopeSampleBuffer, SetNoOfSamplesBeyondCapacityEmptiesTheStore)
{
    lm::ScopeSampleBuffer store(4, 1, false);
    // This sets the count without writing records, for storage filled directly through GetData.
    EXPECT_TRUE(store.SetNoOfSamples(4));
    EXPECT_EQ(store.GetNoOfSamples(), 4u);
    // A count beyond the capacity is not clipped to 4: the call fails and leaves the store empty.
    EXPECT_FALSE(store.SetNoOfSamples(5));
    EXPECT_EQ(store.GetNoOfSamples(), 0u);
}

TEST(ScopeSampleBuffer, WithoutStorageEverythingFailsQuietly)
{
    lm::ScopeSampleBuffer buffer;
    // That many records of 2^32 words of 8 bytes come to about 2^67 bytes. The product must be
    // recognised as too large before allocation, because in 64 bits it would wrap to a smaller
    // size.
    EXPECT_FALSE(buffer.Create(0xFFFFFFFFu, 0xFFFFFFFFu, false)) << "a size beyond the address range";
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    const double one[] = {1};
    EXPECT_FALSE(buffer.Append(one, 1));
    EXPECT_EQ(buffer.GetRecord(0), nullptr);
    EXPECT_EQ(buffer.GetTime(0), -1);
    EXPECT_EQ(buffer.GetFirstIndex(), kNone);
    lm::ScopeSampleBlock block;
    EXPECT_FALSE(buffer.GetBlock(0, block));
    // A buffer whose creation failed is still usable: setting a capacity gives it storage, and
    // appending works again.
    EXPECT_TRUE(buffer.SetCapacity(2));
    EXPECT_TRUE(buffer.Append(one, 1));
}

// ---------------------------------------------------------------- raw data

namespace {

// Pushes one value per call with the time equal to the value.
void PushNumbered(lm::ScopeRawData& data, int from, int to)
{
    for (int i = from; i < to; ++i) {
        std::vector<double> values{double(i)};
        data.PushSampleAt(values, i);
    }
}

} // namespace

TEST(ScopeRawData, SlotsFollowTheValidChannels)
{
    lm::ScopeRawData data(8, 4, true);
    data.SetInvalidId(0);
    data.SetChannelId(0, 7);
    data.SetChannelId(2, 9);
    data.SetChannelId(4, 11); // out of range: ignored

    // Valid channels take consecutive positions, so channel 2 gets 1 because channel 1 is off. The
    // channels that are off share 3, the last position, which the two packed values do not reach.
    const int32_t expectedSlots[] = {0, 3, 1, 3};
    for (uint32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(data.GetSlot(channel), expectedSlots[channel]) << channel;
    EXPECT_EQ(data.GetNoOfValidChannels(), 2u);
    EXPECT_EQ(data.GetValidChannelId(0), 7);
    EXPECT_EQ(data.GetValidChannelId(1), 9);
    // Past the valid channels the lookup returns the invalid id, set to 0 above.
    EXPECT_EQ(data.GetValidChannelId(2), 0);
    EXPECT_TRUE(data.IsChannelValid(2));
    EXPECT_FALSE(data.IsChannelValid(1));
    EXPECT_FALSE(data.IsChannelValid(4));
    EXPECT_EQ(data.GetChannelId(4), 0);

    // One value per valid channel; the channels without signal read the last position.
    std::vector<double> sample{70.0, 90.0};
    ASSERT_TRUE(data.PushSampleAt(sample, 1));
    data.Update(false);
    EXPECT_EQ(data.GetSampleValue(0, 0, -1.0), 70.0);
    EXPECT_EQ(data.GetSampleValue(2, 0, -1.0), 90.0);
    // The shared last position was not written by the two values, so it still holds NaN. Channel 4
    // does not exist and gives the default instead.
    EXPECT_TRUE(std::isnan(data.GetSampleValue(1, 0, -1.0)));
    EXPECT_EQ(data.GetSampleValue(4, 0, -1.0), -1.0);
}

// The drive packs one value per valid channel; the k-th value takes the k-th
// valid channel's factor and offset, never those of the channel at position k.
// A channel switched off keeps its factor (the stale case): no value takes it.
TEST(ScopeRawData, EachPackedValueTakesItsOwnChannelsFactorAndOffset)
{
    struct Factor {
        double slope;
        double intercept;
    };
    // Factors are indexed by channel, whereas packed and expected are indexed by valid channel. A
    // channel that is off has no entry in those two.
    struct Row {
        const char* name;
        bool on[3];
        Factor factors[3];
        std::vector<double> packed;   // as the drive sends them
        std::vector<double> expected; // stored, per valid channel in order
    };
    const Factor unit{1.0, 0.0};
    const Factor stale{7.0, -3.0}; // left behind by a channel now switched off
    // In "first off" the first packed value belongs to channel 1: 2 * 100 + 5 = 205. The second
    // belongs to channel 2: 3 * -1 + 0.5 = -2.5. Taking the factor by position would use the unit
    // factor for the 2 and give 2.
    const Row rows[] = {
        {"all on", {true, true, true}, {{2, 1}, {100, 5}, {-1, 0.5}}, {2.0, 3.0, 4.0}, {5.0, 305.0, -3.5}},
        {"first off", {false, true, true}, {unit, {100, 5}, {-1, 0.5}}, {2.0, 3.0}, {205.0, -2.5}},
        {"middle off", {true, false, true}, {{2, 1}, unit, {-1, 0.5}}, {2.0, 3.0}, {5.0, -2.5}},
        {"last off", {true, true, false}, {{2, 1}, {100, 5}, unit}, {2.0, 3.0}, {5.0, 305.0}},
        {"only first", {true, false, false}, {{2, 1}, {100, 5}, {-1, 0.5}}, {2.0}, {5.0}},
        {"only middle", {false, true, false}, {{2, 1}, {100, 5}, {-1, 0.5}}, {2.0}, {205.0}},
        {"only last", {false, false, true}, {{2, 1}, {100, 5}, {-1, 0.5}}, {2.0}, {-1.5}},
        {"off keeps a stale factor", {false, true, true}, {stale, unit, unit}, {2.0, 3.0}, {2.0, 3.0}},
        {"all off", {false, false, false}, {stale, stale, stale}, {2.0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lm::ScopeRawData data(4, 3, true);
        data.SetInvalidId(0);
        for (uint32_t channel = 0; channel < 3; ++channel) {
            // Ids start at 1 because 0 was declared the invalid id, which is what switches a
            // channel off.
            data.SetChannelId(channel, row.on[channel] ? int32_t(channel + 1) : 0);
            data.SetScale(channel, row.factors[channel].slope);
            data.SetOffset(channel, row.factors[channel].intercept);
        }
        std::vector<double> sample = row.packed;
        ASSERT_TRUE(data.PushSample(sample));
        data.Update(false);
        std::vector<double> stored;
        for (uint32_t channel = 0; channel < 3; ++channel) {
            if (row.on[channel])
                stored.push_back(data.GetSampleValue(channel, 0, -99.0));
        }
        EXPECT_EQ(stored, row.expected);
        // What the drive sent beyond the valid channels is kept as it came.
        if (row.expected.empty()) {
            EXPECT_EQ(sample, row.packed);
        }
    }
}

TEST(ScopeRawData, ScaleAndOffsetAreKeptPerChannel)
{
    lm::ScopeRawData data(8, 2, true);
    data.SetScale(0, 2.0);
    data.SetOffset(0, 1.0);
    data.SetScale(5, 3.0); // out of range: ignored
    EXPECT_EQ(data.GetScale(0, 0.0), 2.0);
    EXPECT_EQ(data.GetOffset(1, 9.0), 0.0);
    EXPECT_EQ(data.GetScale(5, 9.0), 9.0);

    // ApplyScaling follows the same rule as an arriving sample.
    data.SetInvalidId(-1);
    data.SetChannelId(0, 1);
    data.SetChannelId(1, 2);
    // The first value becomes 3 * 2 + 1 = 7. The second channel still has factor 1 and offset 0,
    // and the third value has no valid channel, so it is left alone.
    std::vector<double> values{3.0, 4.0, 5.0};
    data.ApplyScaling(values);
    EXPECT_EQ(values, (std::vector<double>{7.0, 4.0, 5.0}));
}

TEST(ScopeRawData, AnEmptyStoreReportsNoSamples)
{
    lm::ScopeRawData data(4, 1, true);
    EXPECT_EQ(data.GetFirstSampleTime(), -1);
    EXPECT_EQ(data.GetNoOfSamples(), 0u);
    EXPECT_EQ(data.GetMaxNoOfSamples(), 4u);
    EXPECT_EQ(data.GetFirstSampleIndex(), kNone);
    EXPECT_EQ(data.GetLastSampleIndex(), kNone);

    PushNumbered(data, 0, 3);
    data.Update(false);
    // With three records dropped and none left, first and last index both read 2. The two are also
    // equal when one record is stored, so emptiness has to be tested with GetNoOfSamples.
    data.DiscardSamplesBefore(3);
    EXPECT_EQ(data.GetNoOfSamples(), 0u);
    EXPECT_EQ(data.GetFirstSampleIndex(), 2u) << "dropped - 1";
    EXPECT_EQ(data.GetLastSampleIndex(), 2u);
}

TEST(ScopeRawData, DiscardSamplesBeforeKeepsAbsoluteIndices)
{
    lm::ScopeRawData data(10, 1, true);
    PushNumbered(data, 0, 10);
    data.Update(false);
    // An absolute index is the number of dropped records plus the place in the store. Record 5 now
    // lies first but is still asked for as 5, and 4 reads as missing.
    data.DiscardSamplesBefore(5);
    EXPECT_EQ(data.GetFirstSampleIndex(), 5u);
    EXPECT_EQ(data.GetLastSampleIndex(), 9u);
    EXPECT_EQ(data.GetSampleTime(4), -1);
    EXPECT_EQ(data.GetSampleTime(5), 5);
    EXPECT_EQ(data.GetSampleValue(0, 9, -1.0), 9.0);
    EXPECT_EQ(data.GetFirstSampleTime(), 5);
    data.DiscardSamplesBefore(3); // below the oldest: nothing
    EXPECT_EQ(data.GetFirstSampleIndex(), 5u);
}

TEST(ScopeRawData, UpdateOnAFullStoreTakesNothingUnlessAskedToDiscard)
{
    lm::ScopeRawData data(4, 1, true);
    PushNumbered(data, 0, 4);
    data.Update(false);
    ASSERT_EQ(data.GetNoOfSamples(), 4u);

    // The two samples wait in the input ring while the store is full. A refused transfer must not
    // advance the ring's read position, or the later Update would not find them.
    PushNumbered(data, 4, 6);
    data.Update(false);
    EXPECT_EQ(data.GetLastSampleIndex(), 3u) << "full: nothing transferred";

    data.Update(true);
    EXPECT_EQ(data.GetFirstSampleIndex(), 2u) << "exactly two old records made room";
    EXPECT_EQ(data.GetLastSampleIndex(), 5u);
    EXPECT_EQ(data.GetSampleTime(5), 5);
}

TEST(ScopeRawData, TransferAcrossTheRingsWrapKeepsOrder)
{
    lm::ScopeRawData data(4, 1, true);
    PushNumbered(data, 0, 3);
    data.Update(true);
    // Samples 3, 4 and 5 land in places 3, 0 and 1 of the ring, so this transfer needs two blocks.
    // The store would then hold six records, and the oldest two make way.
    PushNumbered(data, 3, 6); // wraps the ring
    data.Update(true);
    EXPECT_EQ(data.GetFirstSampleIndex(), 2u);
    for (Index i = 2; i <= 5; ++i)
        EXPECT_EQ(data.GetSampleValue(0, i, -1.0), double(i));
}

TEST(ScopeRawData, AFullStoreRollingOnKeepsEveryRecordInOrder)
{
    // Ticks of several sizes make the oldest record wander through the
    // storage and the new ones wrap around its end.
    lm::ScopeRawData data(5, 1, true);
    const std::vector<uint32_t> channels{0};
    int next = 0;
    // The first tick fills the store, so from then on it holds the five newest records. No tick
    // exceeds 5, so nothing is overwritten in the ring before Update fetches it.
    for (const int tick : {5, 3, 1, 4, 2, 5, 3, 3, 1, 2}) {
        PushNumbered(data, next, next + tick);
        next += tick;
        data.Update(true);
        ASSERT_EQ(data.GetLastSampleIndex(), Index(next - 1)) << "after " << next;
        ASSERT_EQ(data.GetFirstSampleIndex(), Index(next - 5)) << "after " << next;
        std::vector<double> visited;
        data.VisitRecords(0, Index(next), channels, -1.0, [&](uint64_t index, int64_t time, const double* values) {
            EXPECT_EQ(time, int64_t(index)) << "after " << next;
            visited.push_back(values[0]);
            return true;
        });
        std::vector<double> expected;
        for (int i = next - 5; i < next; ++i) {
            expected.push_back(double(i));
            EXPECT_EQ(data.GetSampleTime(Index(i)), i) << "after " << next;
            EXPECT_EQ(data.GetSampleValue(0, Index(i), -1.0), double(i)) << "after " << next;
        }
        EXPECT_EQ(visited, expected) << "after " << next;
    }
    data.DiscardSamplesBefore(Index(next - 2));
    EXPECT_EQ(data.GetSampleValue(0, Index(next - 2), -1.0), double(next - 2));
    // Discarding past the newest record empties the store but does not skip numbers: the samples
    // pushed next are 29 and 30, and they get the indices 29 and 30.
    data.DiscardSamplesBefore(Index(next + 7));
    EXPECT_EQ(data.GetNoOfSamples(), 0u);
    PushNumbered(data, next, next + 2);
    data.Update(true);
    EXPECT_EQ(data.GetSampleValue(0, Index(next + 1), -1.0), double(next + 1)) << "emptied and filled again";
}

TEST(ScopeRawData, RecordsOverwrittenBeforeTransferAreSkipped)
{
    lm::ScopeRawData data(4, 1, true);
    // Ten samples go through a ring of four without an Update, so 6 to 9 survive. Records lost in
    // the ring take no index: sample 6 becomes index 0, and index and sequence number differ from
    // here on.
    PushNumbered(data, 0, 10);
    data.Update(true);
    EXPECT_EQ(data.GetNoOfSamples(), 4u);
    EXPECT_EQ(data.GetSampleValue(0, 0, -1.0), 6.0) << "records 0..5 were lost in the ring";
    EXPECT_EQ(data.GetSampleValue(0, 3, -1.0), 9.0);
}

TEST(ScopeRawData, DeviceRecordsSurviveCreateAndClear)
{
    lm::ScopeRawData data(4, 2, true);
    const uint32_t settings[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint32_t status[3] = {10, 11, 12};
    uint32_t info[16] = {};
    info[15] = 0x3F800000;
    data.SetScopeSettings(settings);
    data.SetScopeStatus(status);
    data.SetScopeInfo(info);
    // Neither clearing nor creating with another capacity and channel count touches the three word
    // blocks, whose sizes are 9, 3 and 16.
    data.Clear();
    data.Create(8, 3, false);

    uint32_t settingsOut[9] = {};
    uint32_t statusOut[3] = {};
    uint32_t infoOut[16] = {};
    data.GetScopeSettings(settingsOut);
    data.GetScopeStatus(statusOut);
    data.GetScopeInfo(infoOut);
    EXPECT_EQ(std::vector<uint32_t>(settingsOut, settingsOut + 9), std::vector<uint32_t>(settings, settings + 9));
    EXPECT_EQ(statusOut[2], 12u);
    EXPECT_EQ(infoOut[15], 0x3F800000u);
}

TEST(ScopeRawData, WithoutTablesOrInputEverythingIsTolerated)
{
    // Without channels the setters have no table to write to, so the getters return the invalid id
    // or the default they are given.
    lm::ScopeRawData none(0, 0, true);
    std::vector<double> sample{1.0};
    EXPECT_FALSE(none.PushSample(sample));
    none.SetChannelId(0, 5);
    none.SetScale(0, 2.0);
    EXPECT_EQ(none.GetChannelId(0), none.GetInvalidId());
    EXPECT_EQ(none.GetScale(0, 4.0), 4.0);
    EXPECT_EQ(none.GetValidChannelId(0), none.GetInvalidId());
    EXPECT_EQ(none.GetSampleValue(0, 0, 3.0), 3.0);
    none.Update(true);
    EXPECT_EQ(none.GetNoOfSamples(), 0u);

    // The last constructor argument decides whether there is an input ring. Without it the store
    // exists but PushSample has nowhere to put a sample.
    lm::ScopeRawData fileOnly(4, 1, false);
    EXPECT_FALSE(fileOnly.PushSample(sample)) << "no input ring: the sample is dropped";
}

TEST(ScopeRawData, StoreFilledDirectlyLikeTheScopeFileDoes)
{
    lm::ScopeRawData data(3, 2, false);
    data.SetInvalidId(0);
    data.SetChannelId(0, 4);
    data.SetChannelId(1, 5);
    lm::ScopeSampleBuffer& store = data.GetStore();
    // Each record takes three words here: the time, then the two values as bit patterns. Both
    // channels are valid, so channel k reads word k + 1.
    uint64_t* words = store.GetData();
    for (int record = 0; record < 2; ++record) {
        words[record * 3] = 1000 + record;
        words[record * 3 + 1] = Bits(record + 0.5);
        words[record * 3 + 2] = Bits(-record - 0.5);
    }
    // The records become readable only with this call, because writing through GetData does not
    // change the count.
    ASSERT_TRUE(store.SetNoOfSamples(2));
    EXPECT_EQ(data.GetSampleTime(1), 1001);
    EXPECT_EQ(data.GetSampleValue(1, 1, 0.0), -1.5);
}

// Reading many records at once gives what reading them one by one gives: the
// same clipping to the store, the same default for a channel without a value
// position, and a visitor can stop and go on where it stopped.
TEST(ScopeRawData, VisitedRecordsReadAsSingleReadsDo)
{
    lm::ScopeRawData data(10, 3, true);
    data.SetInvalidId(0);
    data.SetChannelId(0, 7);
    data.SetChannelId(2, 9);
    // The times run from 100 and so differ from the indices, which would reveal a visitor given
    // one in place of the other.
    for (int i = 0; i < 10; ++i) {
        std::vector<double> values{double(i), -double(i)};
        data.PushSampleAt(values, 100 + i);
    }
    data.Update(false);
    data.DiscardSamplesBefore(4);
    // The visitor receives its values in the order of this list, not by channel number: channel 2
    // first, then 0, then the default for 5.
    const std::vector<uint32_t> channels{2, 0, 5}; // 5 is beyond the table

    std::vector<std::vector<double>> rows;
    std::vector<uint64_t> indices;
    const auto collect = [&](uint64_t index, int64_t time, const double* values) {
        indices.push_back(index);
        rows.push_back({double(time), values[0], values[1], values[2]});
        return true;
    };
    // The result is the index to continue from, here one past the newest record 9.
    EXPECT_EQ(data.VisitRecords(0, 20, channels, -1.0, collect), 10u) << "clipped to 4..9";
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(indices, (std::vector<uint64_t>{4, 5, 6, 7, 8, 9}));
    for (uint64_t k = 4; k < 10; ++k) {
        const std::vector<double> single{double(data.GetSampleTime(k)), data.GetSampleValue(2, k, -1.0),
                                         data.GetSampleValue(0, k, -1.0), data.GetSampleValue(5, k, -1.0)};
        EXPECT_EQ(rows[k - 4], single) << k;
    }

    rows.clear();
    // The record for which the visitor returns false counts as visited. After 5 and 6 the walk
    // goes on from 7, so a caller that resumes there sees no record twice.
    const auto twoOnly = [&](uint64_t index, int64_t time, const double* values) {
        collect(index, time, values);
        return rows.size() < 2;
    };
    EXPECT_EQ(data.VisitRecords(5, 9, channels, -1.0, twoOnly), 7u) << "stopped after 5 and 6";
    EXPECT_EQ(rows.size(), 2u);
    // When the range lies before the oldest stored record, the result is one past its inclusive
    // end, so a caller still moves on. An empty store does the same below, and the visitor is not
    // called.
    EXPECT_EQ(data.VisitRecords(0, 3, channels, -1.0, collect), 4u) << "none of 0..3 is stored";
    EXPECT_EQ(rows.size(), 2u);

    lm::ScopeRawData empty(4, 1, true);
    EXPECT_EQ(empty.VisitRecords(0, 3, {0}, 0.0, collect), 4u);
    EXPECT_EQ(rows.size(), 2u);
}
