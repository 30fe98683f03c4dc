/*
 * Runs the communication loop of one drive and samples that drive for the oscilloscope.
 * StartInternalScope turns the store's channels into a plan of reads, and PollInternalScope walks
 * that plan at each poll and stores one complete row of values. Commands, value reads and polls
 * share one connection, whose recorded link changes are taken afterwards and posted to the reply
 * handler. The loop closes the connection itself once a stop is requested.
 */
#include "src/family2/solmaracomthread.h"

#include "core/lmscoperawdata.h"
#include "src/comm/inverterscopeeventnotifier.h"
#include "src/family2/solmaracommands.h"
#include "src/params/solmaraids.h"

#include <cstring>

wxIMPLEMENT_ABSTRACT_CLASS(SolmaraComThread, InverterComThread);

namespace {

// Groups are the upper 16 bits of a read id: 0x170000 >> 16 gives 23.
constexpr uint32_t kActualValueGroup = 6;
constexpr uint32_t kDriveStatusGroup = 7;
constexpr uint32_t kDriveVariablesGroup = 23;
// The channels whose values the status and variables records carry.
constexpr uint32_t kStatusValueChannel = 0x70101;
// Its upper half is 7, yet its value comes from the variables record: the read id picks the
// record, not the channel id.
constexpr uint32_t kVariablesValueChannel = 0x70102;
constexpr size_t kStatusValueOffset = 32;
constexpr size_t kVariablesValueOffset = 0;
// The drive state in which the status record carries a fault code.
constexpr int32_t kStateTripped = 2;

// Copying copes with any alignment. The offset is not checked, so the caller must keep the whole
// word inside the record.
int32_t SignedWordAt(const Solmara::RecordData& data, size_t offset)
{
    int32_t word = 0;
    std::memcpy(&word, data.data() + offset, sizeof word);
    return word;
}

// Values of the status and variables records pass through single precision.
double SinglePrecision(int32_t value)
{
    // A float holds 24 significant bits, so larger values are rounded: 16777217 becomes 16777216.
    return static_cast<double>(static_cast<float>(value));
}

} // namespace

SolmaraComThread::SolmaraComThread() = default;

SolmaraComThread::SolmaraComThread(lmx::LibraryPool& pool) : m_connection(pool) {}

SolmaraComThread::~SolmaraComThread()
{
    // Nothing is posted from here on, while the connection still closes.
    SetReplyHandler(nullptr);
}

void SolmaraComThread::GetDeviceIdentification(wxString& text) const
{
    text = m_connection.GetSerialNumber();
}

void SolmaraComThread::Entry()
{
    while (!IsStopRequested()) {
        ++m_activity;
        if (!RunOnePass())
            ++m_activity;
    }
    FinishDeliveries();
    // Gives up the share of the library wrapper on this thread; the later Close in the
    // connection's destructor then finds nothing to do.
    GetConnection().Close();
}

bool SolmaraComThread::ExecuteCommand(lmx::ThreadCommandProcessor* command)
{
    if (command == nullptr)
        return false;
    ++m_activity;
    command->Execute(this);
    ++m_activity;
    // A command can lose the link halfway, as after three unanswered calls in a row, so the check
    // comes after it has run.
    ReportStateChange();
    return true;
}

bool SolmaraComThread::ReadValueNow(uint32_t id)
{
    SolmaraReadValueCommand command(id);
    ++m_activity;
    command.ExecuteOn(this);
    ++m_activity;
    ReportStateChange();
    return true;
}

bool SolmaraComThread::HasBaudRate(int rate) const
{
    return m_connection.GetPort().GetBaudRate(115200) == rate;
}

// A link lost and regained within one command gives a single post, carrying the state at the end.
void SolmaraComThread::ReportStateChange()
{
    // Whatever happened underneath, the document needs the link's state now.
    if (!m_connection.TakeStateChanges().empty())
        SolmaraPostConnectInfo(this, m_connection.IsConnected());
}

// ---- Sampling for the oscilloscope

int SolmaraComThread::StartInternalScope(uint32_t durationMs, uint32_t intervalMs, bool endless, bool stopOnError,
                                         bool stopOnVirtualOutput)
{
    // Cleared first, so the early returns below leave polling off.
    m_pollingActive = false;
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr)
        return kResultNoScopeData;
    m_triggerOnState = stopOnError;
    m_triggerOnStatusBit = stopOnVirtualOutput;
    m_headerEntries = stopOnVirtualOutput ? 2 : 1;
    data->Clear();
    m_scopeItems.clear();

    const auto driveId = static_cast<uint32_t>(m_connection.GetDriveId());
    for (uint32_t n = 0; n < data->GetNoOfValidChannels(); ++n) {
        ScopeItem item{static_cast<uint32_t>(data->GetValidChannelId(n)), 0, 0, 0, 0};
        item.readId = Solmara::GetRequestId(item.channelId);
        const uint32_t group = item.readId >> 16;
        // Only these groups need coordinates; the status and variables records are read whole, so
        // a, b and c stay 0 for them.
        if (group == 2 || group == kActualValueGroup) {
            if (Solmara::IsStandardDriveId(driveId))
                Solmara::SplitStandardId(item.readId, item.a, item.b, item.c);
            else if (Solmara::IsEDriveId(driveId))
                Solmara::SplitEId(item.readId, item.a, item.b, item.c);
            else
                return SolmaraCommandProcessor::kResultUnknownDriveId;
        }
        // Items keep the store's channel order, which is also the order of the values in each
        // sample.
        m_scopeItems.push_back(item);
    }

    StartScopeSchedule(durationMs, intervalMs, endless);
    if (const auto notifier = ScopeNotifier())
        notifier->OnScopeStarted(0);
    return 0;
}

// The caller owns both records and their flags for one poll, so three channels from the status
// record cost one request. A failed record read leaves its flag false.
int SolmaraComThread::ReadScopeValue(const ScopeItem& item, Solmara::RecordData& status, bool& statusRead,
                                     Solmara::RecordData& variables, bool& variablesRead, bool& trigger,
                                     double& value)
{
    switch (item.readId >> 16) {
    case kActualValueGroup: {
        Solmara::RecordData record{};
        const int result = m_connection.ReadSingleParameter(item.a, item.b, item.c, record);
        // Set even when the read failed; the caller discards it on a nonzero result.
        value = SignedWordAt(record, 0);
        return result;
    }
    case kDriveStatusGroup:
        if (!statusRead) {
            const int result = m_connection.ReadDriveStatus(status);
            if (result != 0)
                return result;
            statusRead = true;
            // Tested only on a fresh read, so the state is examined just when a sampled channel
            // brings in the status record.
            if (SignedWordAt(status, 0) == kStateTripped && m_triggerOnState)
                trigger = true;
        }
        // Other channels of this group succeed with 0, which keeps the row at full width.
        value = item.channelId == kStatusValueChannel ? SinglePrecision(SignedWordAt(status, kStatusValueOffset)) : 0;
        return 0;
    case kDriveVariablesGroup:
        if (!variablesRead) {
            const int result = m_connection.ReadDriveVariables(variables);
            if (result != 0)
                return result;
            variablesRead = true;
        }
        value = item.channelId == kVariablesValueChannel
                    ? SinglePrecision(SignedWordAt(variables, kVariablesValueOffset))
                    : 0;
        return 0;
    default:
        return SolmaraCommandProcessor::kResultInvalidParameter;
    }
}

void SolmaraComThread::PollInternalScope()
{
    const std::shared_ptr<lm::ScopeRawData> data = ScopeData();
    if (data == nullptr) {
        ReportScopeError(kResultNoScopeData);
        StopInternalScope();
        return;
    }
    // Taken before the reads, so slow replies do not shift the trigger time or the end test.
    const uint64_t now = Now();
    std::vector<double> values;
    Solmara::RecordData status{};
    Solmara::RecordData variables{};
    bool statusRead = false;
    bool variablesRead = false;
    bool trigger = false;
    for (const ScopeItem& item : m_scopeItems) {
        double value = 0;
        const int result = ReadScopeValue(item, status, statusRead, variables, variablesRead, trigger, value);
        if (result != 0) {
            // The samples of this poll are dropped.
            ReportScopeError(result);
            StopInternalScope();
            return;
        }
        values.push_back(value);
    }
    data->PushSample(values);
    // The schedule keeps its grid: a late poll is followed at once by the missed ones.
    m_nextPollTime += m_pollInterval;

    // Fired after the push, so the row read together with the trip is already stored.
    if (trigger)
        FireScopeTrigger(now);
    if (!m_connection.TakeStateChanges().empty()) {
        const bool connected = m_connection.IsConnected();
        if (const auto notifier = ScopeNotifier())
            notifier->OnScopeUpdate(connected ? 1 : 0);
        SolmaraPostConnectInfo(this, connected);
    }
    // With an end time of 1000, a poll begun at 1000 goes on; one begun at 1001 stores its row and
    // then stops.
    if (now > m_endTime)
        StopInternalScope();
}

// ---- Construction

SolmaraComThread* CreateSolmaraComThread()
{
    return new SolmaraComThread();
}

SolmaraComThread* CreateSolmaraComThreadIfAvailable()
{
    // Construction takes no library copy. Connection::Open does, and returns kResultNoLibrary if
    // it gets no usable one.
    return Solmara::Connection::IsLibraryLoaded() ? new SolmaraComThread() : nullptr;
}

bool WaitForSolmaraLibrary(int count, int ms)
{
    return WaitForFamilyLibrary(Solmara::Connection::IsLibraryLoaded, count, ms);
}

SolmaraComThread* CreateSolmaraComThreadAfterWait(int count, int ms)
{
    // The result can be ignored because the next call tests again. With count 5 and ms 200 the
    // caller may block for about a second.
    WaitForSolmaraLibrary(count, ms);
    return CreateSolmaraComThreadIfAvailable();
}
