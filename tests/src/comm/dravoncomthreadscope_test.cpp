/*
 * Checks the internal scope of the communication thread, which polls sample sets from a fake
 * drive, and the settings, status and information records of the drive's own scope. Time is a
 * variable of the fixture: a test sets it, runs one pass of the thread's loop and looks at the
 * exchange log, the notifier's calls and the sample store. Start writes the channel selection to
 * table 1, and each poll then reads table 1 back as one word per entry. Samples go to the store,
 * while errors, stops and link changes go to the notifier.
 */
#include "src/comm/dravoncomthread.h"

#include "core/lmscoperawdata.h"
#include "src/comm/dravonreplyevents.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/scopenotifier_support.h"
#include "tests/src/comm/zspdrive_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zsptest;

using Call = ScopeCall;
using Calls = ScopeCalls;

// Builds a reply as the drive sends it, each word in four bytes with the lowest first; Words({0,
// 0}) is a state and one channel, eight bytes in all.
Bytes Words(const std::vector<uint32_t>& words)
{
    Bytes bytes;
    for (uint32_t word : words) {
        const Bytes le = LE32(word);
        bytes.insert(bytes.end(), le.begin(), le.end());
    }
    return bytes;
}

// The clock counts in units of 100 nanoseconds.
constexpr uint64_t kMs = 10000;
constexpr uint64_t kStart = 1000000 * kMs;
constexpr uint32_t kInvalidChannel = 0;
// Channels and the tables that hold them on the test's drive (a "GA/GB" board with firmware 3.90).
constexpr uint32_t kFloatChannel = 0x7006C;
// Sampled as a single bit of its word: 0x04 is stored as 1 and 0xFB, which lacks just that bit, as
// 0.
constexpr uint32_t kStatusBitChannel = 0x30003;
constexpr uint32_t kUnsignedChannel = 0x70098;
// Likewise a single bit, here 0x02.
constexpr uint32_t kStatusFlagChannel = 0x80002;
constexpr uint8_t kStatusFlagTable = 187;

// Adds a clock, a sleeper, a sample store and a notifier to the thread fixture, all under the
// control of the test.
class InternalScopeTest : public DravonThreadTest {
protected:
    void SetUp() override
    {
        // The base has to go first, as the lines below use the thread it provides.
        DravonThreadTest::SetUp();
        // Time stands still until a test changes m_now, which makes it possible to check a poll to
        // a single clock unit.
        m_thread->SetClock([this] { return m_now; });
        // Pauses are noted down instead of slept, so tests can check their number and length and
        // still run fast.
        m_thread->SetSleeper([this](unsigned ms) { m_pauses.push_back(ms); });
        m_data.SetInvalidId(kInvalidChannel);
        m_thread->SetScope(m_store, m_sharedNotifier);
    }

    // Goes over the channels of the store, not over the ids given. Channels without an id are made
    // invalid, so nothing is left over from an earlier case.
    void SetChannels(const std::vector<uint32_t>& ids)
    {
        for (uint32_t channel = 0; channel < m_data.GetNoOfChannels(); ++channel)
            m_data.SetChannelId(channel, static_cast<int32_t>(channel < ids.size() ? ids[channel] : kInvalidChannel));
    }

    // The time is set before the start because the poll times and the end are counted from it. The
    // log and the calls are cleared afterwards, so a test sees only what follows; one that checks
    // the start itself has to call StartInternalScope directly.
    int Start(uint32_t durationMs, uint32_t intervalMs, bool endless = false, bool onState = false,
              bool onStatusBit = false)
    {
        m_now = kStart;
        const int result = m_thread->StartInternalScope(durationMs, intervalMs, endless, onState, onStatusBit);
        m_drive.ClearLog();
        m_notifier.calls.clear();
        return result;
    }

    // One pass of the thread's loop at a time; whether it read a sample set.
    bool PassAt(uint64_t now)
    {
        // Clears the log but not the notifier's calls, which add up over several passes. Only the
        // last exchange has to be the read of table 1, as a pass that makes the link again has
        // other transfers before it. A poll the connection refuses counts as no sample set.
        m_now = now;
        m_drive.ClearLog();
        m_thread->RunOnePass();
        m_document.Deliver();
        const std::vector<std::string> names = ExchangeNames();
        return !names.empty() && names.back() == "r1";
    }

    // The samples that reached the store, per channel.
    std::vector<std::vector<double>> StoredSamples()
    {
        // The number of samples is checked in the loop condition, so an empty store gives an empty
        // result whatever its first and last index are.
        m_data.Update(false);
        std::vector<std::vector<double>> samples;
        for (auto i = m_data.GetFirstSampleIndex(); m_data.GetNoOfSamples() > 0 && i <= m_data.GetLastSampleIndex();
             ++i) {
            std::vector<double> sample;
            // Invalid channels give no column. NAN is the stand-by for a missing value because it
            // equals nothing, itself included, so a gap fails the comparison.
            for (uint32_t channel = 0; channel < m_data.GetNoOfValidChannels(); ++channel)
                sample.push_back(m_data.GetSampleValue(channel, i, NAN));
            samples.push_back(sample);
        }
        return samples;
    }

    // Held in shared pointers, since the thread shares ownership of both objects. The references
    // below are shorthands for the tests and must be declared after the pointers, because members
    // are initialized in order of declaration.
    std::shared_ptr<RecordingScopeNotifier> m_sharedNotifier = std::make_shared<RecordingScopeNotifier>();
    std::shared_ptr<lm::ScopeRawData> m_store = std::make_shared<lm::ScopeRawData>(100, 4, true);
    RecordingScopeNotifier& m_notifier = *m_sharedNotifier;
    lm::ScopeRawData& m_data = *m_store;
    uint64_t m_now = kStart;
    std::vector<unsigned> m_pauses;
};

// ---- Start and stop

TEST_F(InternalScopeTest, StartSelectsTheStateThenTheChannelTablesInEightBytes)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> channels;
        bool onStatusBit;
        Bytes selection;
    };
    // The selection is eight bytes long: table 88 for the state, then one table number per entry,
    // zeros to the end. With the status trigger, table 187 moves in at second place and pushes the
    // channels back. Invalid channels leave no gap, so the second and fourth channel of the third
    // case become 135 and 148 side by side.
    const Case cases[] = {
        {"three channels", {kFloatChannel, kStatusBitChannel, kStatusFlagChannel}, false,
         {88, 108, 79, kStatusFlagTable, 0, 0, 0, 0}},
        {"the status word comes second with its trigger", {kFloatChannel, kStatusBitChannel}, true,
         {88, kStatusFlagTable, 108, 79, 0, 0, 0, 0}},
        {"invalid channels are skipped", {kInvalidChannel, 0x90001, kInvalidChannel, 0x90003}, false,
         {88, 135, 148, 0, 0, 0, 0, 0}},
        {"no channel", {}, false, {88, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetChannels(c.channels);
        m_drive.ClearLog();
        m_notifier.calls.clear();
        m_now = kStart;
        // Called without the Start helper, which would clear the log and the "started" call that
        // are checked here.
        EXPECT_EQ(m_thread->StartInternalScope(100, 10, false, false, c.onStatusBit), 0);
        EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w1"});
        EXPECT_EQ(m_drive.Table(1), c.selection);
        EXPECT_EQ(m_notifier.calls, (Calls{{"started", 0}}));
        EXPECT_TRUE(PassAt(kStart + 1)) << "the first poll is due at once";
        // Ends the recording so that the next case starts from rest.
        m_thread->StopInternalScope();
    }
}

TEST_F(InternalScopeTest, AFailedSelectionIsReportedAndDoesNotPoll)
{
    SetChannels({kFloatChannel});
    m_connection->failure.table = 1;
    m_now = kStart;
    // The code of the failed write is both returned and passed on with "started", so whoever waits
    // for the start learns that it failed.
    EXPECT_EQ(m_thread->StartInternalScope(100, 10, false, false, false), 33);
    EXPECT_EQ(m_notifier.calls, (Calls{{"started", 33}}));
    // Transfers work again from here, so a poll that was still scheduled would succeed and be
    // noticed.
    m_connection->failure.table = -1;
    EXPECT_FALSE(PassAt(kStart + 20 * kMs));
}

TEST_F(InternalScopeTest, StopEndsPollingAndSaysSo)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, 0})});
    ASSERT_EQ(Start(1000, 10), 0);
    EXPECT_TRUE(PassAt(kStart + 1));
    EXPECT_EQ(m_thread->StopInternalScope(), 0);
    EXPECT_EQ(m_notifier.calls, (Calls{{"stopped", 0}}));
    // 500 ms lies well inside the duration of 1000 ms, so only the stop can have ended the
    // polling.
    EXPECT_FALSE(PassAt(kStart + 500 * kMs));
}

// ---- Sample sets

TEST_F(InternalScopeTest, SamplesAreConvertedByTheKindOfTheirSignal)
{
    SetChannels({kFloatChannel, kStatusBitChannel, kUnsignedChannel, kStatusFlagChannel});
    struct Case {
        std::vector<uint32_t> set; // state, then the four channels
        std::vector<double> stored;
    };
    // Bit patterns are read according to the signal: the float channel as a float, the two bit
    // channels as 1 or 0, and 0xFFFFFFF0 without a sign as 4294967280, not -16. The leading state
    // is not stored as a sample.
    const Case cases[] = {
        {{0, ZSP::FloatToBits(-1.5f), 0x04, 0xFFFFFFF0, 0x02}, {-1.5, 1.0, 4294967280.0, 1.0}},
        {{0, ZSP::FloatToBits(1e6f), 0xFB, 7, 0xFD}, {1e6, 0.0, 7.0, 0.0}},
    };
    std::vector<Bytes> replies;
    for (const Case& c : cases)
        replies.push_back(Words(c.set));
    m_drive.SetTableReads(1, replies);
    ASSERT_EQ(Start(1000, 10), 0);
    // With an interval of 10 ms the passes at 1 ms and 11 ms each fall just behind a due time, so
    // each reads one set.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(PassAt(kStart + (10 * i + 1) * kMs));

    const auto samples = StoredSamples();
    ASSERT_EQ(samples.size(), std::size(cases));
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i], cases[i].stored) << i;
    EXPECT_TRUE(m_notifier.calls.empty());
}

TEST_F(InternalScopeTest, ASampleSetOfTheWrongSizeStopsTheRecording)
{
    SetChannels({kFloatChannel, kFloatChannel, kFloatChannel});
    struct Case {
        const char* name;
        size_t bytes;
        uint64_t at;
        int code;
    };
    // Three channels and the state make four words, 16 bytes. 18 bytes are no whole number of
    // words and give 4207; 12 and 20 bytes are three and five words and give 4202. The last case
    // comes after the recording's end as well, where two reasons to stop must still give one
    // "stopped".
    const Case cases[] = {
        {"not whole words", 18, kStart + 1, 4207},
        {"a value short", 12, kStart + 1, 4202},
        {"a value too many", 20, kStart + 1, 4202},
        {"a value short after the end: one stop only", 12, kStart + 2000 * kMs, 4202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.SetTableReads(1, {Bytes(c.bytes, 0)});
        ASSERT_EQ(Start(1000, 10), 0);
        EXPECT_TRUE(PassAt(c.at));
        EXPECT_EQ(m_notifier.calls, (Calls{{"error", c.code}, {"stopped", 0}}));
        // Nothing of a set with the wrong size is kept, not even the words that did arrive.
        EXPECT_TRUE(StoredSamples().empty());
        EXPECT_FALSE(PassAt(c.at + 20 * kMs));
    }
}

TEST_F(InternalScopeTest, TheExpectedSampleSetHasOneWordPerEntry)
{
    SetChannels({kFloatChannel, kFloatChannel, kFloatChannel});
    // 16 bytes are one word for the state and three for the channels. The same channel chosen
    // three times still takes three entries.
    m_drive.SetTableReads(1, {Bytes(16, 0)});
    ASSERT_EQ(Start(1000, 10), 0);
    EXPECT_TRUE(PassAt(kStart + 1));
    EXPECT_TRUE(m_notifier.calls.empty());
    EXPECT_EQ(StoredSamples().size(), 1u);
}

// ---- Time-outs and transfer errors

TEST_F(InternalScopeTest, ThreeTimeoutsInARowPassTheFourthIsReported)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, 0})});
    ASSERT_EQ(Start(1000, 10), 0);
    struct Step {
        bool timesOut;
        Calls errors; // all errors so far
    };
    // The count runs 1, 2, 3, is set back by the good poll, and runs 1, 2, 3 again without a
    // report. The fourth time-out in a row reports an error, and so does each one after it; the
    // count does not start anew after a report.
    const Step steps[] = {
        {true, {}},  {true, {}},  {true, {}},  {false, {}}, // a good poll resets the count
        {true, {}},  {true, {}},  {true, {}},  {true, {{"error", 7}}},
        {true, {{"error", 7}, {"error", 7}}},
    };
    // Result 7 is taken as a time-out, unlike 33, which is reported the first time it occurs.
    m_connection->failure.result = 7;
    uint64_t now = kStart;
    size_t timeouts = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        m_connection->failure.table = steps[i].timesOut ? 1 : -1;
        // Steps of 20 ms are longer than the interval of 10 ms, so a poll is due in each pass.
        now += 20 * kMs;
        m_now = now;
        m_thread->RunOnePass();
        timeouts += steps[i].timesOut ? 1 : 0;
        EXPECT_EQ(m_notifier.Only("error"), steps[i].errors);
        EXPECT_EQ(m_pauses.size(), timeouts) << "each failed poll pauses";
    }
    EXPECT_EQ(m_pauses.front(), 20u);
    // Time-outs are reported but do not end the recording.
    EXPECT_TRUE(m_notifier.Only("stopped").empty());
}

TEST_F(InternalScopeTest, ATransferErrorIsReportedAtOnceAndPollingGoesOn)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, ZSP::FloatToBits(2.0f)})});
    ASSERT_EQ(Start(1000, 10), 0);
    m_connection->failure.table = 1;
    EXPECT_FALSE(PassAt(kStart + kMs));
    EXPECT_EQ(m_notifier.calls, (Calls{{"error", 33}}));
    // The retry comes at 2 ms although the next regular poll is due at 10 ms, so a failed poll
    // stays due instead of being skipped. Only the successful one leaves a sample.
    m_connection->failure.table = -1;
    EXPECT_TRUE(PassAt(kStart + 2 * kMs)) << "the failed poll is tried again";
    EXPECT_EQ(StoredSamples(), (std::vector<std::vector<double>>{{2.0}}));
}

TEST_F(InternalScopeTest, ALostAndRegainedLinkIsReportedByThePoll)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, 0})});
    ASSERT_EQ(Start(1000, 10), 0);
    // Table 1 fails, no address does, and the result is a time-out. A single one is enough to
    // report the link as lost, although no "error" would be reported before the fourth.
    m_connection->failure = {1, -1, 7};
    PassAt(kStart + kMs);
    m_connection->failure.table = -1;
    EXPECT_TRUE(PassAt(kStart + 2 * kMs));
    EXPECT_EQ(m_notifier.Only("connection"), (Calls{{"connection", 0}, {"connection", 1}}));
    std::vector<int32_t> codes;
    // The cast fits each entry because polling posts no value replies; only the two connection
    // reports reach the document.
    for (size_t i = 0; i < m_document.Count(); ++i)
        codes.push_back(m_document.As<DravonConnectInfoWxEvent>(i).GetCode());
    EXPECT_EQ(codes, (std::vector<int32_t>{3, 0}));
}

TEST_F(InternalScopeTest, APollWithoutSampleStoreStops)
{
    SetChannels({kFloatChannel});
    ASSERT_EQ(Start(1000, 10), 0);
    // Takes the store away while the recording runs. The next poll must notice this before it asks
    // the drive, report 4201 and end the recording.
    m_thread->SetScope(nullptr, m_sharedNotifier);
    m_now = kStart + 1;
    m_thread->RunOnePass();
    EXPECT_TRUE(ExchangeNames().empty());
    EXPECT_EQ(m_notifier.calls, (Calls{{"error", 4201}, {"stopped", 0}}));
}

// ---- Timing

TEST_F(InternalScopeTest, PollsKeepTheirGridInHundredNanosecondUnits)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, 0})});
    ASSERT_EQ(Start(1000, 5), 0);
    struct Pass {
        uint64_t at;
        bool polls;
    };
    // The polls due at 0 and 5 ms run one unit after their time. The pass at 40 ms is late and
    // serves the poll due at 10 ms; the next two serve those due at 15 and 20 ms. Missed polls are
    // thus made up one per pass: had they been skipped, nothing would be due two units after 40
    // ms.
    const Pass passes[] = {
        {kStart + 1, true},
        {kStart + 5 * kMs, false}, // due, but not yet past
        {kStart + 5 * kMs + 1, true},
        {kStart + 40 * kMs, true}, // late: the next polls are still on the 5 ms grid
        {kStart + 40 * kMs + 1, true},
        {kStart + 40 * kMs + 2, true},
    };
    for (const Pass& pass : passes)
        EXPECT_EQ(PassAt(pass.at), pass.polls) << (pass.at - kStart);
}

TEST_F(InternalScopeTest, TheRecordingEndsAfterItsDurationOrATenthAfterATrigger)
{
    SetChannels({kFloatChannel});
    struct Case {
        const char* name;
        bool onState;
        bool onStatusBit;
        std::vector<uint32_t> firing; // the sample set at 200 ms
        uint64_t end;                 // last moment that is not past the end
    };
    // Without a trigger the end is 1000 ms after the start. A trigger at 200 ms moves it to a
    // tenth of the duration later, 200 + 100 = 300 ms. 0x305 counts as state 5, so the upper bits
    // of the state word do not matter. With the status trigger the set has a third word, the
    // status in second place, where 0x10 fires and 0x08 does not.
    const Case cases[] = {
        {"no trigger", false, false, {5, 0}, kStart + 1000 * kMs},
        {"state 5", true, false, {0x305, 0}, kStart + 300 * kMs},
        {"another state", true, false, {4, 0}, kStart + 1000 * kMs},
        {"status bit", false, true, {0, 0x10, 0}, kStart + 300 * kMs},
        {"another status bit", false, true, {0, 0x08, 0}, kStart + 1000 * kMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the first set the trigger is spent: a second firing set changes nothing.
        m_drive.SetTableReads(1, {Words(c.firing), Words(c.firing)});
        ASSERT_EQ(Start(1000, 10, false, c.onState, c.onStatusBit), 0);
        EXPECT_TRUE(PassAt(kStart + 200 * kMs));
        // This poll also gets a firing set. If it triggered again, the end would move to 400 ms
        // and the next poll would not stop the recording.
        EXPECT_TRUE(PassAt(c.end));
        EXPECT_TRUE(m_notifier.calls.empty());
        EXPECT_TRUE(PassAt(c.end + 1)) << "the poll past the end still reads";
        EXPECT_EQ(m_notifier.calls, (Calls{{"stopped", 0}}));
        // The set read past the end is stored too: 200 ms, the end and one unit later make three.
        EXPECT_EQ(StoredSamples().size(), 3u);
    }
}

TEST_F(InternalScopeTest, AnEndlessRecordingNeverStopsByItself)
{
    SetChannels({kFloatChannel});
    m_drive.SetTableReads(1, {Words({0, 0})});
    ASSERT_EQ(Start(10, 10, true), 0);
    // The first factor is 64 bits wide so that the whole product is; a day is 864000000000 units,
    // far more than 32 bits hold.
    constexpr uint64_t kDay = 24ull * 3600 * 1000 * kMs;
    // The duration is only 10 ms, so without the endless flag the first of these polls would stop
    // the recording.
    EXPECT_TRUE(PassAt(kStart + kDay));
    EXPECT_TRUE(PassAt(kStart + 2 * kDay));
    EXPECT_TRUE(m_notifier.calls.empty());
}

// ---- The drive's own scope records

TEST_F(InternalScopeTest, SettingsGoToTheDriveWithSignalNumbersLoweredByOne)
{
    // A channel without a signal goes as -1, the number a status read takes as off.
    SetChannels({0, 5, 12, 0x10003});
    EXPECT_EQ(m_thread->WriteScopeSettings(1, 7, 8, 2.5, 9), 0);
    // The order is start, first setting, the four channels and the three remaining settings.
    // Signals 5 and 12 go as 4 and 11; 0x10003 goes as 2, as only its low part is the signal
    // number; 0 lowered by one wraps to 0xFFFFFFFF.
    const std::vector<uint32_t> words = {1, 7, 0xFFFFFFFF, 4, 11, 2, 8, ZSP::FloatToBits(2.5f), 9};
    EXPECT_EQ(ExchangeNames(), std::vector<std::string>{"w197"});
    EXPECT_EQ(m_drive.Table(197), Words(words));
    // The store takes over the nine words as they were sent, lowered numbers included.
    uint32_t kept[9];
    m_data.GetScopeSettings(kept);
    EXPECT_EQ(std::vector<uint32_t>(kept, kept + 9), words);
}

TEST_F(InternalScopeTest, ASettingsWriteSaysStartedUnlessStartAndFirstSettingAreZero)
{
    struct Case {
        int32_t start;
        int32_t setting1;
        bool fails;
        Call said;
    };
    // The word follows from what was asked, not from how it went: a failed write still says
    // "stopped" or "started", with 33 as its code.
    const Case cases[] = {
        {0, 0, false, {"stopped", 0}},
        {0, 1, false, {"started", 0}},
        {1, 0, false, {"started", 0}},
        {0, 0, true, {"stopped", 33}},
        {1, 1, true, {"started", 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.setting1 << " " << c.fails);
        m_notifier.calls.clear();
        m_connection->failure.table = c.fails ? 197 : -1;
        EXPECT_EQ(m_thread->WriteScopeSettings(c.start, c.setting1, 0, 0.0, 0), c.fails ? 33 : 0);
        EXPECT_EQ(m_notifier.calls, Calls{c.said});
    }
}

TEST_F(InternalScopeTest, StatusReadsFillTheStoreFromShortRepliesAndAFailedOneLeavesItAndIsReported)
{
    std::vector<uint32_t> full;
    for (uint32_t i = 0; i < 12; ++i)
        full.push_back(100 + i);
    struct Case {
        const char* name;
        Bytes reply;
        bool fails;
        std::vector<uint32_t> status;
        std::vector<uint32_t> settings;
    };
    // The first three words are the status, the next nine the settings, whose four channel numbers
    // are raised by one: 105 to 108 become 106 to 109. Words missing from a short reply count as
    // 0, so channels not sent become 1 and the other settings 0. The failed case expects the
    // values of the short one, so the order of the cases matters.
    const Case cases[] = {
        {"full", Words(full), false, {100, 101, 102}, {103, 104, 106, 107, 108, 109, 109, 110, 111}},
        {"short", Words({1, 2, 3, 4, 5, 6}), false, {1, 2, 3}, {4, 5, 7, 1, 1, 1, 0, 0, 0}},
        // A status the drive did not give is none: the store keeps the last one.
        {"failed", Words(full), true, {1, 2, 3}, {4, 5, 7, 1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_notifier.calls.clear();
        m_drive.SetTable(197, c.reply);
        m_connection->failure.table = c.fails ? 197 : -1;
        EXPECT_EQ(m_thread->ReadScopeStatus(), c.fails ? 33 : 0);
        uint32_t status[3];
        uint32_t settings[9];
        m_data.GetScopeStatus(status);
        m_data.GetScopeSettings(settings);
        EXPECT_EQ(std::vector<uint32_t>(status, status + 3), c.status);
        EXPECT_EQ(std::vector<uint32_t>(settings, settings + 9), c.settings);
        EXPECT_EQ(m_notifier.calls, (c.fails ? Calls{{"error", 33}} : Calls{{"status", 0}}));
    }
}

TEST_F(InternalScopeTest, TheDrivesScopeRecordAnswersItsStatusAndTheSettingsLastWritten)
{
    // Wire numbers 4 and 8 are signals 5 and 9; 0xFFFFFFFF is a channel off.
    m_drive.SetInternalScope(197, {4, 0x20000, 1500}, {0, 0, 4, 0xFFFFFFFF, 8, 0xFFFFFFFF, 1, 0, 10});
    EXPECT_EQ(m_thread->ReadScopeStatus(), 0);
    uint32_t status[3];
    uint32_t settings[9];
    m_data.GetScopeStatus(status);
    m_data.GetScopeSettings(settings);
    EXPECT_EQ(std::vector<uint32_t>(status, status + 3), (std::vector<uint32_t> {4, 0x20000, 1500}));
    // Reading raises the numbers by one: 4 and 8 become 5 and 9, and 0xFFFFFFFF wraps around to 0,
    // the value of a channel without a signal.
    EXPECT_EQ(std::vector<uint32_t>(settings, settings + 9), (std::vector<uint32_t> {0, 0, 5, 0, 9, 0, 1, 0, 10}));

    SetChannels({3, 0, 0, 7});
    EXPECT_EQ(m_thread->WriteScopeSettings(1, 0, 2, 0.5, 20), 0);
    const std::vector<uint32_t> written = m_drive.InternalScopeSettings();
    // Signals 3 and 7 go out as 2 and 6, the two channels without a signal as 0xFFFFFFFF.
    EXPECT_EQ(written, (std::vector<uint32_t> {1, 0, 2, 0xFFFFFFFF, 0xFFFFFFFF, 6, 2, ZSP::FloatToBits(0.5f), 20}));
    // What was written comes back as it was meant: the channels off stay off.
    m_drive.SetInternalScopeStatus({1, 0x20000, 0});
    EXPECT_EQ(m_thread->ReadScopeStatus(), 0);
    m_data.GetScopeSettings(settings);
    EXPECT_EQ(std::vector<uint32_t>(settings + 2, settings + 6), (std::vector<uint32_t> {3, 0, 0, 7}));
    EXPECT_EQ(settings[0], 1u);
}

TEST_F(InternalScopeTest, InformationPagesAreReadByAddressBlockAndIndex)
{
    std::vector<uint32_t> info;
    for (uint32_t i = 0; i < 16; ++i)
        info.push_back(ZSP::FloatToBits(static_cast<float>(i) / 4));
    // Blocks are 8000 apart and entries 64: 0x30000 is 196608, plus 16000 for block 2 and 192 for
    // index 3 gives 212800.
    constexpr uint32_t kPage = 0x30000 + 2 * 8000 + 3 * 64;
    m_drive.SetPage(64, kPage, Words(info));
    EXPECT_EQ(m_thread->ReadScopeInfo(0x30000, 2, 3), 0);
    const std::vector<Exchange> exchanges = Exchanges();
    // One page read of 64 bytes fetches all sixteen words.
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].op, 'R');
    EXPECT_EQ(exchanges[0].where, kPage);
    EXPECT_EQ(exchanges[0].kind, 64);
    EXPECT_EQ(exchanges[0].count, 64u);
    uint32_t kept[16];
    m_data.GetScopeInfo(kept);
    EXPECT_EQ(std::vector<uint32_t>(kept, kept + 16), info);
    EXPECT_EQ(m_notifier.calls, (Calls{{"info", 0}}));

    m_notifier.calls.clear();
    m_connection->failure.address = kPage;
    // The page now holds zeros, so a store that took it over despite the failure would differ from
    // what was read before.
    m_drive.SetPage(64, kPage, Bytes(64, 0));
    EXPECT_EQ(m_thread->ReadScopeInfo(0x30000, 2, 3), 33);
    m_data.GetScopeInfo(kept);
    EXPECT_EQ(std::vector<uint32_t>(kept, kept + 16), info) << "a failed read stores nothing";
    // ...but reports its code, so that a readout waiting for the block ends.
    EXPECT_EQ(m_notifier.calls, (Calls{{"error", 33}}));
}

// The notifier is still set but hears nothing: the caller gets 4201 as the return value. A poll
// has no caller to answer, which is why it reports the same code through the notifier.
TEST_F(InternalScopeTest, OperationsWithoutSampleStoreAnswer4201WithoutATransfer)
{
    m_thread->SetScope(nullptr, m_sharedNotifier);
    EXPECT_EQ(m_thread->StartInternalScope(100, 10, false, false, false), 4201);
    EXPECT_EQ(m_thread->WriteScopeSettings(1, 1, 0, 0.0, 0), 4201);
    EXPECT_EQ(m_thread->ReadScopeStatus(), 4201);
    EXPECT_EQ(m_thread->ReadScopeInfo(0, 0, 0), 4201);
    EXPECT_TRUE(ExchangeNames().empty());
    EXPECT_TRUE(m_notifier.calls.empty());
}

TEST(InverterComThreadScopeObjects, StayAliveUntilTheThreadEnds)
{
    auto thread = std::make_unique<DravonComThread>();
    auto store = std::make_shared<lm::ScopeRawData>(10, 4, true);
    auto notifier = std::make_shared<RecordingScopeNotifier>();
    // Weak pointers watch the objects without keeping them alive, so they show whether the thread
    // holds a share of its own.
    const std::weak_ptr<lm::ScopeRawData> storeLeft = store;
    const std::weak_ptr<RecordingScopeNotifier> notifierLeft = notifier;
    thread->SetScope(store, notifier);

    // The document goes while a thread it let go still runs.
    store.reset();
    notifier.reset();
    ASSERT_FALSE(storeLeft.expired());
    ASSERT_FALSE(notifierLeft.expired());
    // The test has given up its own pointers, so this call reaches the notifier only through the
    // thread's share.
    thread->StopInternalScope();
    EXPECT_EQ(notifierLeft.lock()->Only("stopped").size(), 1u);

    // The thread held the last shares, so both objects go with it.
    thread.reset();
    EXPECT_TRUE(storeLeft.expired());
    EXPECT_TRUE(notifierLeft.expired());
}

} // namespace
