/*
 * Runs a drive's communication on its own thread: it executes queued commands and single value
 * reads, and polls the drive's internal oscilloscope. The work goes through one ZSP::Connection,
 * and the connection changes it collects are posted to the GUI as connect events after a command,
 * a read or a completed poll. A scope recording starts by writing a selection of one table byte
 * per entry. The polls then expect one 32-bit word per entry in the same order, so the header
 * entry count and the store's valid channels must stay unchanged while a recording runs. Settings,
 * status and info pages pass between the drive and the shared ScopeRawData, and the scope notifier
 * is told the outcome.
 */
#include "src/comm/dravoncomthread.h"

#include "common.wx/lmxclock.h"

#include "core/lmscoperawdata.h"
#include "src/comm/dravonreadvaluecommand.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/inverterscopeeventnotifier.h"
#include "src/comm/zsptableops.h"
#include "src/comm/zspvalueids.h"

#include <algorithm>
#include <cstring>

// The abstract variant of the macro gives the class wxWidgets run-time type information but no
// creation by name; objects come from the create functions at the end.
wxIMPLEMENT_ABSTRACT_CLASS(DravonComThread, InverterComThread);

namespace {

// Result of a transfer that got no answer in time.
constexpr int kResultTimeout = CommResult::kNoReply;
// The drive's scope state when its own trigger fired.
constexpr uint32_t kScopeStateTriggered = 5;
// The scope state is always the first entry of a sample set.
constexpr uint8_t kScopeStateTable = 88;
// The status word whose bit ends a recording triggered on the status bit.
constexpr uint32_t kTriggerStatusSignal = 0x80005;
// Layout of the settings: word 0 start, 1 setting1, 2 to 5 the four channel signals, 6 setting6, 7
// the float setting's bits, 8 setting8.
constexpr size_t kScopeSettingsWords = 9;
// In a status read these words come first and the nine settings words follow, 12 words or 48 bytes
// together.
constexpr size_t kScopeStatusWords = 3;
// 16 words of 4 bytes fill exactly one 64-byte info page.
constexpr size_t kScopeInfoWords = 16;
constexpr size_t kScopeSettingsChannels = 4;
constexpr size_t kScopeSettingsFirstChannel = 2;
constexpr uint32_t kScopeInfoBlockSize = 8000;
constexpr uint32_t kScopeInfoPageSize = 64;

// The drive numbers scope signals from 0, the sample store from 1; 0 means
// none. A channel without a signal goes as -1, which a status read brings
// back as 0: written as 0 it would come back as signal 1, and the drive
// would sample a channel the user switched off.
uint32_t SignalNumberToDrive(int32_t channelId)
{
    // Only the low 16 bits count, read as signed. Signal 3 goes out as 2, and 0 as 0xFFFFFFFF.
    const auto number = static_cast<int32_t>(static_cast<int16_t>(channelId));
    return static_cast<uint32_t>(number - 1);
}

// Splits a reply into 32-bit words. Bytes after the last whole word are dropped, so 10 bytes give
// 2 words; a caller that must notice this checks the length first.
std::vector<uint32_t> LittleEndianWords(const ZSP::TransferBuffer& buffer)
{
    std::vector<uint32_t> words(buffer.GetLength() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = ZSP::GetLE32(buffer.Data() + 4 * i);
    return words;
}

// One channel value of a sample set as the store keeps it.
double ScopeChannelValue(uint32_t raw, uint32_t id, const wxString& boardType, int32_t version)
{
    // The same 32 raw bits mean different things by channel: one bit picked out as 0 or 1, an
    // unsigned count, or, for any other kind, an IEEE float.
    switch (ZSP::GetScopeChannelKind(id)) {
    case ZSP::kScopeChannelStatusBit:
        return ZSP::GetScopeChannelBit(boardType, version, raw, id) ? 1.0 : 0.0;
    case ZSP::kScopeChannelUnsigned:
        return static_cast<double>(raw);
    default:
        return static_cast<double>(ZSP::BitsToFloat(raw));
    }
}

} // namespace

DravonComThread::DravonComThread() : DravonComThread(std::make_unique<ZSP::Connection>()) {}

DravonComThread::DravonComThread(std::unique_ptr<ZSP::Connection> connection)
    : m_connection(std::move(connection)), m_sleep([](unsigned ms) { lmx::SleepMs(ms); })
{
}

DravonComThread::~DravonComThread() = default;

void DravonComThread::GetDeviceIdentification(wxString& text) const
{
    ZSP::GetSerialNumber(m_connection->GetBoardIdentification().data(), text);
}

wxString DravonComThread::GetDeviceBrand() const
{
    return wxString::FromAscii(m_connection->GetDeviceText().c_str());
}

int32_t DravonComThread::GetFirmwareVersion() const
{
    return m_connection->GetFirmwareVersion();
}

void DravonComThread::GetApplBoardTypeText(wxString& text) const
{
    ZSP::ApplBoardTypeToString(m_connection->GetApplBoardType(), text);
}

void DravonComThread::GetBoardInfo(uint8_t (&record)[ZSP::kBoardIdentificationSize]) const
{
    const auto board = m_connection->GetBoardIdentification();
    // The parameter is a reference to an array, so sizeof gives the full record size. As a plain
    // pointer it would give only the pointer's size.
    std::memcpy(record, board.data(), sizeof record);
}

void DravonComThread::GetVersionInfo(uint8_t (&record)[ZSP::kVersionRecordSize]) const
{
    const auto version = m_connection->GetVersionRecord();
    std::memcpy(record, version.data(), sizeof record);
}

int32_t DravonComThread::GetBoardFirmwareVersion() const
{
    // The board's own firmware version is the little-endian 16-bit word at byte 2 of the board
    // identification, unlike GetFirmwareVersion, which asks the connection.
    return ZSP::GetVersionNumber(ZSP::GetLE16(m_connection->GetBoardIdentification().data() + 2));
}

bool DravonComThread::IsBaudRate115200() const
{
    return m_connection->GetPort().GetBaudRate(115200) == 115200;
}

void DravonComThread::OnStopRequested()
{
    SignalableThread::OnStopRequested();
}

// False means only that there was no command. A command that fails on the drive still returns true
// here, because its outcome is not passed back through this result.
bool DravonComThread::ExecuteCommand(lmx::ThreadCommandProcessor* command)
{
    if (command == nullptr)
        return false;
    command->Execute(this);
    // Comes after the command, so that a link opened or lost while it ran is posted at once.
    ReportConnectionChange();
    return true;
}

bool DravonComThread::ReadValueNow(uint32_t key)
{
    DravonReadValueCommand command(key, nullptr);
    command.ExecuteOn(this);
    ReportConnectionChange();
    return true;
}

// Posts one event per change, in the order they are handed over, so a link that dropped and came
// back during one command shows as two events.
void DravonComThread::ReportConnectionChange()
{
    for (const bool connected : m_connection->TakeStateChanges())
        DravonPostConnectInfo(this, connected);
}

// ---- The drive's internal oscilloscope

int DravonComThread::StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless,
                                        bool triggerOnState, bool triggerOnStatusBit)
{
    // Cleared before the first exit, so a start that finds no data store or is refused by the
    // drive does not leave an earlier recording polling.
    m_pollingActive = false;
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr)
        return kResultNoScopeData;
    m_triggerOnState = triggerOnState;
    m_triggerOnStatusBit = triggerOnStatusBit;
    // Each sample set begins with the scope state; the status word follows only when its bit can
    // trigger. With that trigger and three channels a set has five entries.
    m_headerEntries = triggerOnStatusBit ? 2 : 1;
    // Earlier samples are gone from here on, even if writing the selection then fails.
    data->Clear();

    ZSP::TransferBuffer selection = ScopeSelection(*data);
    const int result = ZSP::WriteScopeSelection(*m_connection, selection);

    if (result == 0) {
        StartScopeSchedule(durationMs, intervalMs, endless);
    }
    // Told on failure too, with the result code; only a missing data store returns without
    // reaching the notifier.
    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeStarted(result);
    return result;
}

// Builds the list of tables the drive is to sample. Its order fixes where TakeScopeSamples and
// CheckScopeTrigger find their words, so the three must change together.
ZSP::TransferBuffer DravonComThread::ScopeSelection(const lm::ScopeRawData& data) const
{
    wxString boardType;
    GetApplBoardTypeText(boardType);
    const int32_t version = GetFirmwareVersion();
    const auto tableOf = [&](uint32_t id) {
        return static_cast<uint8_t>(ZSP::GetScopeChannelTable(boardType, version, id));
    };
    ZSP::TransferBuffer selection;
    const size_t entries =
        std::min<size_t>(m_headerEntries + data.GetNoOfValidChannels(), ZSP::TransferBuffer::kDataSize);
    selection.SetLength(static_cast<uint8_t>(entries));
    selection.Data()[0] = kScopeStateTable;
    if (m_headerEntries > 1)
        selection.Data()[1] = tableOf(kTriggerStatusSignal);
    // Valid channels follow the header: with two header entries, entry 2 carries valid channel 0.
    for (size_t entry = m_headerEntries; entry < entries; ++entry)
        selection.Data()[entry] =
            tableOf(static_cast<uint32_t>(data.GetValidChannelId(static_cast<uint32_t>(entry - m_headerEntries))));
    return selection;
}

// Makes one poll: reads a sample set, stores it, passes on connection changes and ends the
// recording once its time is over. A missing data store or a reply of the wrong shape stops the
// recording, while a failed transfer is only reported and tried again.
void DravonComThread::PollInternalScope()
{
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr) {
        ReportScopeError(kResultNoScopeData);
        StopInternalScope();
        return;
    }
    SelectTarget(0);
    // Taken before the transfer, so the trigger time and the end check do not include the time the
    // drive took to answer.
    const uint64_t now = Now();
    ZSP::TransferBuffer samples;
    const int result = ZSP::ReadScopeSamples(*m_connection, samples);
    if (result == kResultTimeout) {
        // A busy drive may miss a few polls; only a longer silence is an error.
        if (++m_busyResultCount > kToleratedScopeTimeouts)
            ReportScopeError(result);
    } else if (result != 0) {
        ReportScopeError(result);
    } else {
        m_busyResultCount = 0;
        // A value takes 4 bytes. The check must come before the split into words, which would
        // silently drop a remainder.
        if (samples.GetLength() % 4 != 0) {
            ReportScopeError(kResultScopeReplyLength);
            StopInternalScope();
            return;
        }
        if (!TakeScopeSamples(*data, samples, now)) {
            ReportScopeError(kResultScopeValueCount);
            StopInternalScope();
        }
    }

    // Handled here and not by ReportConnectionChange, because during a recording the scope
    // notifier must hear of the change as well.
    for (const bool connected : m_connection->TakeStateChanges()) {
        if (const auto notifier = ScopeNotifier())
            notifier->OnScopeUpdate(connected ? 1 : 0);
        DravonPostConnectInfo(this, connected);
    }
    // A recording stopped above has told its end already.
    if (m_pollingActive && now > m_endTime) {
        StopInternalScope();
        return;
    }
    // Only a stored sample moves m_nextPollTime on, so after a failed read the next poll may
    // already be due; the pause keeps retries from following each other without a break.
    if (result != 0)
        m_sleep(kScopeRetryPauseMs);
}

bool DravonComThread::TakeScopeSamples(lm::ScopeRawData& data, const ZSP::TransferBuffer& samples, uint64_t now)
{
    const std::vector<uint32_t> values = LittleEndianWords(samples);
    const uint32_t channels = data.GetNoOfValidChannels();
    // Besides rejecting a set that does not fit the channels, this guarantees that values[0], and
    // values[1] with the status bit trigger, exist for CheckScopeTrigger.
    if (values.size() != size_t{m_headerEntries} + channels)
        return false;
    wxString boardType;
    GetApplBoardTypeText(boardType);
    const int32_t version = GetFirmwareVersion();
    // Runs before the sample is pushed, so the trigger is handled ahead of the sample that caused
    // it.
    CheckScopeTrigger(values, now, boardType, version);

    std::vector<double> sample(channels);
    for (uint32_t i = 0; i < channels; ++i) {
        const auto id = static_cast<uint32_t>(data.GetValidChannelId(i));
        sample[i] = ScopeChannelValue(values[m_headerEntries + i], id, boardType, version);
    }
    data.PushSample(sample);
    // The schedule keeps its grid: a late poll does not shift the later ones.
    m_nextPollTime += m_pollInterval;
    return true;
}

void DravonComThread::CheckScopeTrigger(const std::vector<uint32_t>& values, uint64_t now, const wxString& boardType,
                                        int32_t version)
{
    // Only the low byte holds the state: 0x1205 masks to 5 and fires, whatever the upper bytes
    // contain.
    const bool stateFired = m_triggerOnState && (values[0] & 0xFF) == kScopeStateTriggered;
    const bool bitFired =
        m_triggerOnStatusBit && ZSP::GetScopeChannelBit(boardType, version, values[1], kTriggerStatusSignal);
    if (!stateFired && !bitFired)
        return;
    // Reached for each sample set in which a condition holds, not just the first one.
    FireScopeTrigger(now);
}

int DravonComThread::WriteScopeSettings(int32_t start, int32_t setting1, int32_t setting6, double floatSetting,
                                        int32_t setting8)
{
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr)
        return kResultNoScopeData;
    uint32_t words[kScopeSettingsWords];
    data->GetScopeSettings(words);
    words[0] = static_cast<uint32_t>(start);
    words[1] = static_cast<uint32_t>(setting1);
    for (size_t channel = 0; channel < kScopeSettingsChannels; ++channel)
        words[kScopeSettingsFirstChannel + channel] =
            SignalNumberToDrive(data->GetChannelId(static_cast<uint32_t>(channel)));
    words[6] = static_cast<uint32_t>(setting6);
    words[7] = ZSP::FloatToBits(static_cast<float>(floatSetting));
    words[8] = static_cast<uint32_t>(setting8);

    ZSP::TransferBuffer buffer;
    for (size_t i = 0; i < kScopeSettingsWords; ++i)
        ZSP::SetLE32(buffer.Data() + 4 * i, words[i]);
    buffer.SetLength(static_cast<uint8_t>(4 * kScopeSettingsWords));
    // Stored before the transfer, so the store has the new settings even when the write fails.
    data->SetScopeSettings(words);
    const int result = ZSP::WriteScopeSettingsTable(*m_connection, buffer);

    if (const auto notifier = ScopeNotifier()) {
        // Only start and setting1 both 0 count as a stop. Start 0 with setting1 at 1 is reported
        // as started.
        if (start == 0 && setting1 == 0)
            notifier->OnScopeStopped(result);
        else
            notifier->OnScopeStarted(result);
    }
    return result;
}

int DravonComThread::ReadScopeStatus()
{
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr)
        return kResultNoScopeData;
    ZSP::TransferBuffer buffer;
    const int result = ZSP::ReadScopeSettingsTable(*m_connection, buffer);
    // A status the drive did not give is no status: nothing is stored, and
    // the panel hears the failure.
    if (result != 0) {
        ReportScopeError(result);
        return result;
    }
    std::vector<uint32_t> values = LittleEndianWords(buffer);
    // Values the reply did not carry count as 0.
    values.resize(std::max(values.size(), kScopeStatusWords + kScopeSettingsWords), 0);

    uint32_t status[kScopeStatusWords];
    std::copy_n(values.begin(), kScopeStatusWords, status);
    uint32_t settings[kScopeSettingsWords];
    std::copy_n(values.begin() + kScopeStatusWords, kScopeSettingsWords, settings);
    // Reverses SignalNumberToDrive: 2 becomes signal 3, and 0xFFFFFFFF wraps to 0, which means no
    // signal.
    for (size_t channel = 0; channel < kScopeSettingsChannels; ++channel)
        settings[kScopeSettingsFirstChannel + channel] += 1;
    data->SetScopeStatus(status);
    data->SetScopeSettings(settings);

    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeStatusRead();
    return result;
}

int DravonComThread::ReadScopeInfo(int32_t address, uint8_t block, uint8_t index)
{
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr)
        return kResultNoScopeData;
    // Blocks lie 8000 apart and pages 64 apart: address 1000, block 2, index 3 gives 1000 + 16000
    // + 192 = 17192.
    const uint32_t page = static_cast<uint32_t>(address) + block * kScopeInfoBlockSize + index * kScopeInfoPageSize;
    ZSP::TransferBuffer buffer;
    buffer.SetLength(static_cast<uint8_t>(4 * kScopeInfoWords));
    const int result = ZSP::ReadScopeInfoPage(*m_connection, page, buffer);
    if (result != 0) {
        // Nothing is stored, but the panel waiting for this block must learn
        // that it will not come.
        if (const auto notifier = ScopeNotifier())
            notifier->OnScopeError(result);
        return result;
    }
    uint32_t info[kScopeInfoWords];
    for (size_t i = 0; i < kScopeInfoWords; ++i)
        info[i] = ZSP::GetLE32(buffer.Data() + 4 * i);
    data->SetScopeInfo(info);
    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeInfoRead();
    return 0;
}

void DravonPostConnectInfo(InverterComThread* thread, bool connected)
{
    if (thread == nullptr)
        return;
    DravonConnectInfoWxEvent event(connected ? DravonConnectInfoWxEvent::kConnected
                                             : DravonConnectInfoWxEvent::kNotConnected);
    // No reply handler is named, since a connection change answers no particular request.
    thread->PostReplyTo(nullptr, event);
}

// Returns null while the protocol library is not loaded, so callers must check the result.
DravonComThread* CreateDravonComThread()
{
    return ZSP::Connection::IsLibraryLoaded() ? new DravonComThread() : nullptr;
}

DravonComThread* CreateDravonComThreadUnchecked()
{
    return new DravonComThread();
}

bool WaitForProtocolLibrary(int tries, int ms)
{
    return WaitForFamilyLibrary(ZSP::Connection::IsLibraryLoaded, tries, ms);
}

// The library is tested once more after the wait, so null can mean either that the wait ran out or
// that this second test failed.
DravonComThread* WaitAndCreateDravonComThread(int tries, int ms)
{
    return WaitForProtocolLibrary(tries, ms) ? CreateDravonComThread() : nullptr;
}
