/*
 * Tests the recording that the communication thread makes by polling the drive. Start begins a
 * recording at a fixed time, PassAt sets the clock and runs a single pass, and the returned
 * library calls show whether that pass polled. Samples are read back through StoredSamples, while
 * the notifier keeps the started, error, stopped and connection calls in their order. Nothing
 * sleeps: due times, catching up and the end of a recording follow from m_now alone.
 */
#include "src/family2/solmaracomthread.h"

#include "core/lmscoperawdata.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/comm/scopenotifier_support.h"
#include "tests/src/family2/solmarathread_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zsptest::RecordingScopeNotifier;
using zsptest::ScopeCall;
using zsptest::ScopeCalls;
using Lines = std::vector<std::string>;

// Clock ticks in a millisecond, so one tick is 100 ns. Adding 1 to a time below means one tick
// past it.
constexpr uint64_t kMs = 10000;
// With 10000 ticks to the millisecond this is 10000000000, more than 32 bits hold, so a time cut
// to 32 bits would show up.
constexpr uint64_t kStart = 1000000 * kMs;
constexpr int32_t kInvalidChannel = 0;

// The thread's passes run on the test's own thread against a clock the test sets.
class SolmaraScopeTest : public soltest::SolmaraThreadTest {
protected:
    void SetUp() override
    {
        SolmaraThreadTest::SetUp();
        // The lambda reads m_now at each call, so assigning the member is enough to move the time.
        // It needs no lock as long as the passes run on the test's thread.
        m_thread->SetClock([this] { return m_now; });
        m_store->SetInvalidId(kInvalidChannel);
        m_thread->SetScope(m_store, m_notifier);
    }

    void SetChannels(const std::vector<int32_t>& ids)
    {
        // Channels beyond the list get the invalid id, so a shorter list also clears what an
        // earlier call set. With {0x70101}, channel 0 is used and channels 1 to 3 are switched
        // off.
        for (uint32_t channel = 0; channel < m_store->GetNoOfChannels(); ++channel)
            m_store->SetChannelId(channel, channel < ids.size() ? ids[channel] : kInvalidChannel);
    }

    int Start(uint32_t durationMs, uint32_t intervalMs, bool endless = false, bool stopOnError = false)
    {
        m_now = kStart;
        const int result = m_thread->StartInternalScope(durationMs, intervalMs, endless, stopOnError, false);
        // Cleared after the start, so that the log a test sees next belongs to the polls.
        ClearCallLog();
        return result;
    }

    // One pass at the given time; the library calls it made.
    Lines PassAt(uint64_t now)
    {
        m_now = now;
        ClearCallLog();
        m_thread->RunOnePass();
        return CallLog();
    }

    std::vector<std::vector<double>> StoredSamples()
    {
        m_store->Update(false);
        std::vector<std::vector<double>> samples;
        // The count is tested before the indexes are compared, so an empty store gives no rows
        // whatever its first and last index are.
        for (auto i = m_store->GetFirstSampleIndex(); m_store->GetNoOfSamples() > 0 && i <= m_store->GetLastSampleIndex();
             ++i) {
            std::vector<double> sample;
            // NAN stands in for a value the store cannot give. It equals nothing, itself included,
            // so a missing value fails the comparison in the test.
            for (uint32_t channel = 0; channel < m_store->GetNoOfValidChannels(); ++channel)
                sample.push_back(m_store->GetSampleValue(channel, i, NAN));
            samples.push_back(sample);
        }
        return samples;
    }

    // The next status read shows this speed value at byte 32.
    void NextStatusValue(int32_t value)
    {
        uint8_t bytes[44] = {};
        // The other bytes stay 0, which is why a second channel from the same record reads 0. The
        // copy avoids writing an int32_t through a cast byte pointer.
        std::memcpy(bytes + 32, &value, sizeof value);
        ASSERT_EQ(COPY(AxSim_SetNextRecord)(bytes, 44), 0);
    }

    uint64_t m_now = kStart;
    std::shared_ptr<lm::ScopeRawData> m_store = std::make_shared<lm::ScopeRawData>(100, 4, true);
    std::shared_ptr<RecordingScopeNotifier> m_notifier = std::make_shared<RecordingScopeNotifier>();
};

TEST_F(SolmaraScopeTest, EachPollReadsTheStatusAndVariablesOnceAndStoresOneValuePerChannel)
{
    Connect(1);
    SetChannels({0x70101, 0x70102, 0x6000D, 0x70058});
    ASSERT_EQ(Start(1000, 10), 0);
    EXPECT_EQ(m_notifier->calls, (ScopeCalls{{"started", 0}}));
    EXPECT_TRUE(PassAt(kStart).empty()) << "the first poll waits until the clock moved on";

    NextStatusValue(1500);
    // Four channels need three reads: 0x70101 and 0x70058 share the status record, 0x70102 takes
    // the variables and 0x6000D a single parameter.
    EXPECT_EQ(PassAt(kStart + 1),
              (Lines{"ReadDriveStatus(1,2)", "ReadDriveVariables(1,2)", "ReadSingleParameterFromDrive(1,0,13,0)"}));
    const auto samples = StoredSamples();
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_EQ(samples[0].size(), 4u);
    EXPECT_EQ(samples[0][0], 1500.0);
    EXPECT_EQ(samples[0][3], 0.0) << "another status channel shares the read and shows 0";
    EXPECT_TRUE(PassAt(kStart + 5 * kMs).empty()) << "not due before the interval";
}

TEST_F(SolmaraScopeTest, ALatePollIsFollowedAtOnceByTheMissedOnes)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(1000, 10), 0);
    int polls = 0;
    // The clock stands still at 35 ms for all ten passes. The first four make up the polls that
    // are due, and the other six find the next one at 40 ms still ahead.
    for (int pass = 0; pass < 10; ++pass)
        polls += PassAt(kStart + 35 * kMs).empty() ? 0 : 1;
    EXPECT_EQ(polls, 4) << "due at 0, 10, 20 and 30 ms";
    EXPECT_EQ(StoredSamples().size(), 4u);
}

TEST_F(SolmaraScopeTest, TheRecordingEndsAfterItsDuration)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(20, 10), 0);
    PassAt(kStart + 1);
    // Polls fall at 0, 10 and 20 ms. The one at 20 ms both stores its sample and ends the
    // recording, hence three samples for a duration of two intervals.
    PassAt(kStart + 10 * kMs + 1);
    EXPECT_TRUE(m_notifier->Only("stopped").empty());
    PassAt(kStart + 20 * kMs + 1);
    EXPECT_EQ(m_notifier->Only("stopped"), (ScopeCalls{{"stopped", 0}}));
    EXPECT_TRUE(PassAt(kStart + 50 * kMs).empty()) << "no poll after the end";
    EXPECT_EQ(StoredSamples().size(), 3u);
}

TEST_F(SolmaraScopeTest, AChannelOfAnotherGroupStopsTheScopeAtItsFirstPoll)
{
    Connect(1);
    SetChannels({0x70101, 0x50000});
    ASSERT_EQ(Start(1000, 10), 0);
    PassAt(kStart + 1);
    // The start succeeds because the channel groups are first looked at in the poll. The error is
    // told before the stop, and the stop itself carries 0.
    EXPECT_EQ(m_notifier->calls, (ScopeCalls{{"started", 0}, {"error", 8}, {"stopped", 0}}));
    EXPECT_TRUE(StoredSamples().empty()) << "the poll's values are dropped";
    EXPECT_TRUE(PassAt(kStart + 20 * kMs).empty());
}

TEST_F(SolmaraScopeTest, AFailedReadStopsTheScopeWithItsResult)
{
    Connect(1);
    SetChannels({0x70102});
    ASSERT_EQ(Start(1000, 10), 0);
    // Forced for one call, as library result 8, which the notifier gets as 5. A single failure is
    // enough: there is no second try.
    ASSERT_EQ(COPY(AxSim_ForceResult)("ReadDriveVariables", 8, 1), 0);
    PassAt(kStart + 1);
    EXPECT_EQ(m_notifier->Only("error"), (ScopeCalls{{"error", 5}}));
    EXPECT_EQ(m_notifier->Only("stopped").size(), 1u);
    EXPECT_TRUE(StoredSamples().empty());
}

TEST_F(SolmaraScopeTest, RollModeStopsATenthOfTheDurationAfterTheDriveTripped)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(1000, 10, true, true), 0);
    PassAt(kStart + 1);
    ASSERT_EQ(COPY(AxSim_SetFault)(1, 7), 0);
    // The trip is noticed by the poll that reads it, not at the moment it is set. The end is then
    // 100 ms later, a tenth of 1000 ms, and counts as passed when the clock is beyond it: the poll
    // at exactly 100 ms runs on, the one at 110 ms stores and stops.
    const uint64_t tripSeen = kStart + 10 * kMs + 1;
    PassAt(tripSeen);
    // Later trips do not move the end again.
    for (uint64_t t = tripSeen + 10 * kMs; t <= tripSeen + 100 * kMs; t += 10 * kMs)
        EXPECT_FALSE(PassAt(t).empty());
    EXPECT_TRUE(m_notifier->Only("stopped").empty()) << "still running a tenth of the duration after the trip";
    EXPECT_FALSE(PassAt(tripSeen + 110 * kMs).empty());
    EXPECT_EQ(m_notifier->Only("stopped").size(), 1u);
}

TEST_F(SolmaraScopeTest, RollModeWithoutStopOnErrorRunsOnAfterATrip)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(100, 10, true, false), 0);
    ASSERT_EQ(COPY(AxSim_SetFault)(1, 7), 0);
    // Fifty passes over 500 ms, five times the duration, so neither the duration nor the fault
    // ends an endless recording here.
    for (uint64_t t = kStart + 1; t < kStart + 500 * kMs; t += 10 * kMs)
        PassAt(t);
    EXPECT_TRUE(m_notifier->Only("stopped").empty());
}

TEST_F(SolmaraScopeTest, WithoutStoreOrKnownVariantTheScopeStaysStopped)
{
    // Set before Connect, because the id is read while connecting. An id of 0x2002 gives no known
    // drive type, so 0x6000D cannot be resolved.
    ASSERT_EQ(COPY(AxSim_SetDriveId)(1, 0x2002), 0);
    Connect(1);
    SetChannels({0x6000D});
    m_thread->SetScope(nullptr, m_notifier);
    // A start that fails hands its result to the caller and leaves the notifier silent. The
    // missing store answers 4201 and the unknown variant 4251.
    EXPECT_EQ(Start(1000, 10), 4201);
    EXPECT_TRUE(PassAt(kStart + 20 * kMs).empty());
    EXPECT_TRUE(m_notifier->calls.empty());

    m_thread->SetScope(m_store, m_notifier);
    EXPECT_EQ(Start(1000, 10), 4251);
    EXPECT_TRUE(PassAt(kStart + 20 * kMs).empty());
    EXPECT_TRUE(m_notifier->calls.empty());
    // Channels that need no coordinates still sample.
    SetChannels({0x70101});
    EXPECT_EQ(Start(1000, 10), 0);
}

TEST_F(SolmaraScopeTest, APollThatFindsTheStoreGoneStops)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(1000, 10), 0);
    // Taken away after a good start, so this time the poll meets the missing store and the
    // notifier hears of it.
    m_thread->SetScope(nullptr, m_notifier);
    PassAt(kStart + 1);
    EXPECT_EQ(m_notifier->calls, (ScopeCalls{{"started", 0}, {"error", 4201}, {"stopped", 0}}));
}

TEST_F(SolmaraScopeTest, APollThatReconnectsTellsTheNotifierAndTheDocument)
{
    Connect(1);
    SetChannels({0x70101});
    ASSERT_EQ(Start(1000, 10), 0);
    // Closes the connection object itself, beneath the thread, so the poll finds the link down and
    // has to connect again. The same pass still stores its sample.
    m_thread->GetConnection().Close();
    PassAt(kStart + 1);
    EXPECT_EQ(m_notifier->Only("connection"), (ScopeCalls{{"connection", 1}}));
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 1u);
    EXPECT_EQ(m_document.As<SolmaraConnectInfoWxEvent>(0).GetResult(), 0);
    EXPECT_EQ(StoredSamples().size(), 1u);
}

TEST_F(SolmaraScopeTest, TheOscilloscopeCommandStartsAndStopsAndPostsItsEvent)
{
    Connect(1);
    SetChannels({0x70101});
    // The commands are executed directly rather than through the Start helper, so the clock has to
    // be set here.
    m_now = kStart;
    SolmaraOscilloscopeCommand start(SolmaraOscilloscopeCommand::kStart, 1000, 10);
    start.Execute(m_thread.get());
    SolmaraOscilloscopeCommand stop(SolmaraOscilloscopeCommand::kStop);
    stop.Execute(m_thread.get());
    // An action that is neither start nor stop leaves the scope and notifier alone, yet still
    // posts an event, with result 0.
    SolmaraOscilloscopeCommand other(7);
    other.Execute(m_thread.get());
    EXPECT_EQ(m_notifier->calls, (ScopeCalls{{"started", 0}, {"stopped", 0}}));
    m_document.Deliver();
    ASSERT_EQ(m_document.Count(), 3u);
    EXPECT_EQ(m_document.As<SolmaraOscilloscopeWxEvent>(0).GetKind(), SolmaraOscilloscopeWxEvent::kStarted);
    EXPECT_EQ(m_document.As<SolmaraOscilloscopeWxEvent>(1).GetKind(), SolmaraOscilloscopeWxEvent::kStopped);
    EXPECT_EQ(m_document.As<SolmaraOscilloscopeWxEvent>(2).GetKind(), SolmaraOscilloscopeWxEvent::kNeither);
    EXPECT_EQ(m_document.As<SolmaraOscilloscopeWxEvent>(2).GetResult(), 0);
}

} // namespace
