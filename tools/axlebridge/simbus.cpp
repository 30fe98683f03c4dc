/*
 * Simulates the drives on a bus, with the faults and delays a test orders. Enter counts and logs
 * an exported call, may hold it, and may answer in its place; otherwise a bus method does the
 * work, through OnDrive when it needs a drive. A port must be accepted before communication can be
 * enabled, and drives answer only after that. One mutex guards the shared state and is released
 * for sleeps, so other calls and the test controls go on meanwhile. Drives have no thread of their
 * own: they catch up with the clock when they are looked up.
 */
#include "tools/axlebridge/simbus.h"

#include "tools/axlebridge/axresult.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <thread>

namespace axlebridge {

namespace {

// The index is the value of Function, so the order here must follow that enum. The assertion below
// catches a missing name but not two swapped ones, which would make the logs and the test switches
// act on the wrong function.
const char* const kFunctionNames[] = {
    "InitializeAxleassist", "EnableCommunication", "UpdateComms", "DisableCommunication",
    "ReadDLLVersionNumber", "ReadDriveID", "ReadDriveSerialNumber", "ReadDriveInfo", "ReadDriveStatus",
    "UpgradeDriveFirmware", "GetProgress", "ReadParameterListFromDrive", "WriteParameterListToDrive",
    "ReadUserParameterFromDrive", "ReadSingleParameterFromDrive", "WriteSingleParameterToDrive",
    "RestoreDefaultParamSet", "RunDrive", "StopDrive", "ResetDrive", "SetDriveSpeedRef", "ReadDriveVariables",
};
static_assert(std::size(kFunctionNames) == size_t(kFunctionCount), "a name for every exported function");

// The simulated bus at load time: a standard drive and an E drive.
constexpr int32_t kStandardAddress = 1;
constexpr int32_t kStandardDriveId = 0x0002;
constexpr int32_t kEAddress = 2;
constexpr int32_t kEDriveId = 0x1234;
// RS-485 bus addresses a drive can take.
constexpr int32_t kFirstAddress = 1;
constexpr int32_t kLastAddress = 247;
// The log keeps the latest calls only, so a long run does not grow it without bound.
constexpr size_t kLogLines = 512;
// The log of calls that act on a drive keeps more: a whole download of either
// variant's parameters, asked again where it failed.
constexpr size_t kActionLines = 4096;
// A serial-number read that calls back twice first gives this stale text.
constexpr const wchar_t* kStaleSerial = L"-";

// "COM<n>" with n from 1 to 99 and no leading zero.
bool IsComPortName(const wchar_t* port)
{
    // The comparison is case-sensitive and stops at the end of a shorter text, so port + 3 is
    // reached only when three characters are there.
    if (port == nullptr || std::wcsncmp(port, L"COM", 3) != 0)
        return false;
    const wchar_t* digits = port + 3;
    const size_t length = std::wcslen(digits);
    // "COM7" and "COM42" pass here; "COM", "COM0", "COM07" and "COM100" do not.
    if (length < 1 || length > 2 || digits[0] == L'0')
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (digits[i] < L'0' || digits[i] > L'9')
            return false;
    }
    return true;
}

bool IsAddress(int32_t address)
{
    return address >= kFirstAddress && address <= kLastAddress;
}

// The id of a drive placed at an address without naming one.
int32_t DefaultDriveIdAt(int32_t address)
{
    // A drive that is removed and later made present again therefore gets the id its address had
    // at load time.
    return address == kEAddress ? kEDriveId : kStandardDriveId;
}

} // namespace

const char* FunctionName(Function function)
{
    return kFunctionNames[static_cast<int>(function)];
}

// The reverse of FunctionName. A null or unknown name gives false and leaves function untouched.
bool FindFunction(const char* name, Function& function)
{
    for (int i = 0; name != nullptr && i < kFunctionCount; ++i) {
        if (std::strcmp(name, kFunctionNames[i]) == 0) {
            function = static_cast<Function>(i);
            return true;
        }
    }
    return false;
}

namespace {

// A second way to the bus beside the static pointer in Instance, so that DestroyBus can reach it;
// it stays null when no bus was ever made.
std::atomic<Bus*> g_bus{nullptr};

// The bus goes as the library is unloaded, when no call is inside it any more,
// not with the static objects of the program that loaded it: a call still
// inside as that program ends (its thread was let go) comes back to the bus.
__attribute__((destructor)) void DestroyBus()
{
    delete g_bus.exchange(nullptr);
}

} // namespace

Bus& Bus::Instance()
{
    // The language runs this initialisation once even when several threads arrive together. What
    // is static is only a pointer, so the end of the static objects does not destroy the bus
    // behind it.
    static Bus* const bus = g_bus = new Bus;
    return *bus;
}

Bus::Bus()
{
    PlaceDefaultDrives();
}

void Bus::PlaceDefaultDrives()
{
    m_drives.clear();
    for (const int32_t address : {kStandardAddress, kEAddress})
        m_drives.emplace(address, SimDrive(DefaultDriveIdAt(address), NowMs()));
}

// The manual clock goes before the program's clock, and that before the steady clock. Their
// starting points have nothing to do with each other, which is why a change of clock has to rebase
// the drives.
int64_t Bus::NowMs() const
{
    if (m_manualClock)
        return m_manualMs;
    // Loaded once into a local, so the pointer that is tested is also the one that is called.
    // Microseconds are cut to whole milliseconds: 1999 gives 1.
    if (const ProgramNowUs programNowUs = m_programNowUs.load())
        return programNowUs() / 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The calls that go over the line to a drive at an address.
bool AddressesADrive(Function function)
{
    // Relies on the order of the enum: the functions before ReadDriveID need no drive, and
    // GetProgress is the one exception after it. A new function must be placed with this in mind,
    // or dropped replies will count it wrongly.
    return function >= Function::ReadDriveID && function != Function::GetProgress;
}

} // namespace

// An empty result lets the call go on to the bus; a value is the answer to give without acting.
// The order is fixed: count and log, hold, dropped reply, forced result. A call that loses its
// reply here therefore uses up neither a forced result nor a skip.
std::optional<int32_t> Bus::Enter(Function function, const std::string& arguments)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Switches& s = m_switches[static_cast<int>(function)];
    // Counting and logging come before the hold, so a test can already see a call that is still
    // waiting.
    ++s.calls;
    m_log.push_back(std::string(FunctionName(function)) + "(" + arguments + ")");
    if (m_log.size() > kLogLines)
        m_log.pop_front();
    if (Holds(s)) {
        // The count goes up before the notification, because WaitForHeldCall wakes on it and looks
        // for a waiting count above 0.
        ++s.waiting;
        m_holdChanged.notify_all();
        WaitWhileHeld(lock, s);
        --s.waiting;
    }
    if (m_repliesToDrop > 0 && AddressesADrive(function)) {
        --m_repliesToDrop;
        // Copied while the lock is still held, since a test may set another wait during the sleep.
        const int32_t waitMs = m_droppedReplyWaitMs;
        lock.unlock();
        Sleep(waitMs);
        return kNoDrive;
    }
    // With a skip of 1 and a count of 2, the first call lowers the skip and goes on, the next two
    // are answered with the forced result, and the fourth finds the count at 0 and goes on.
    if (s.forcedCount == 0)
        return std::nullopt;
    if (s.forcedSkip > 0) {
        --s.forcedSkip;
        return std::nullopt;
    }
    // A negative count is not lowered, so it keeps forcing until it is set anew or the bus is
    // reset.
    if (s.forcedCount > 0)
        --s.forcedCount;
    return s.forcedResult;
}

// The caller must hold m_mutex and use the pointer only while it does, since another call may
// remove the drive. The drive is brought up to the present time first, so what is read or changed
// next starts from its current state.
SimDrive* Bus::DriveAt(int32_t address)
{
    const auto found = m_drives.find(address);
    if (found == m_drives.end())
        return nullptr;
    found->second.Advance(NowMs());
    return &found->second;
}

// The frame of the calls that go to a drive. Missing communication is reported before a missing
// drive, and the lock stays held while work runs. Work must therefore not call a Bus method that
// locks, because the mutex is not recursive.
template <typename Work>
int32_t Bus::OnDrive(int32_t address, Work work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_communicating)
        return kNotCommunicating;
    SimDrive* drive = DriveAt(address);
    return drive ? work(*drive) : kNoDrive;
}

// A record planted by a test replaces the computed one once. Callers come here only after their
// own checks passed, so a refused read leaves the planted record waiting for the next good one.
void Bus::Deliver(const Record& computed, uint8_t* record)
{
    const Record& delivered = m_nextRecord ? *m_nextRecord : computed;
    std::memcpy(record, delivered.Bytes().data(), kAxRecordSize);
    // Must follow the copy, because delivered may refer to the very record that is cleared here.
    m_nextRecord.reset();
}

int32_t Bus::Initialize(const wchar_t* port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A bad name changes nothing: a port accepted earlier stays accepted.
    if (!IsComPortName(port))
        return kBadPortName;
    m_initialised = true;
    return kOk;
}

int32_t Bus::EnableCommunication()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised)
        return kNotCommunicating;
    m_communicating = true;
    return kOk;
}

int32_t Bus::DisableCommunication()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_communicating = false;
    return kOk;
}

int32_t Bus::ReadDriveId(int32_t address, int32_t* driveId)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        if (driveId == nullptr)
            return kReadRefused;
        *driveId = drive.Id();
        return kOk;
    });
}

int32_t Bus::ReadSerialNumber(int32_t address, std::vector<std::wstring>& texts)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        // The order matters to a caller that keeps the last text: with a count of 2 the stale one
        // comes first. With a count of 0 the read still succeeds but gives no text.
        if (m_serialCallbacks >= 2)
            texts.push_back(kStaleSerial);
        if (m_serialCallbacks >= 1)
            texts.push_back(drive.SerialNumber());
        return kOk;
    });
}

int32_t Bus::ReadRecord(RecordKind kind, int32_t address, int32_t driveType, uint8_t* record)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        // A wrong drive type is refused before anything is computed, so the caller's buffer stays
        // as it was.
        if (record == nullptr || driveType != DriveTypeOfId(drive.Id()))
            return kReadRefused;
        Record computed;
        switch (kind) {
        case RecordKind::Info: drive.WriteInfo(computed); break;
        case RecordKind::Status: drive.WriteStatus(computed); break;
        case RecordKind::Variables: drive.WriteVariables(computed); break;
        }
        Deliver(computed, record);
        return kOk;
    });
}

int32_t Bus::ReadValue(int32_t address, const Coordinates& at, uint8_t* record)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        if (record == nullptr)
            return kReadRefused;
        Record computed;
        // Any result other than 0 is a failure and returns before Deliver, so neither the caller's
        // buffer nor a planted record is touched.
        if (const int32_t result = drive.WriteValue(at, computed))
            return result;
        Deliver(computed, record);
        return kOk;
    });
}

int32_t Bus::ReadParameterList(int32_t address, int32_t driveType, std::vector<std::pair<int32_t, int32_t>>& list)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        if (driveType != DriveTypeOfId(drive.Id()))
            return kReadRefused;
        list = drive.ParameterList();
        return kOk;
    });
}

int32_t Bus::WriteParameter(int32_t address, int32_t a, int32_t b, uint16_t word)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t { return drive.WriteParameter(a, b, word); });
}

int32_t Bus::RestoreDefaults(int32_t address, int32_t set)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t { return drive.RestoreDefaults(set); });
}

int32_t Bus::Command(DriveCommand command, int32_t address)
{
    // Only Run can refuse; after Stop and Reset the result is kOk.
    return OnDrive(address, [&](SimDrive& drive) -> int32_t {
        switch (command) {
        case DriveCommand::Run: return drive.Run();
        case DriveCommand::Stop: drive.Stop(); break;
        case DriveCommand::Reset: drive.Reset(); break;
        }
        return kOk;
    });
}

int32_t Bus::SetSpeedReference(int32_t address, int32_t reference)
{
    return OnDrive(address, [&](SimDrive& drive) -> int32_t { return drive.SetSpeedReference(reference); });
}

int32_t Bus::Progress()
{
    // Asks for neither communication nor a drive, so progress can be read at any time.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}

void Bus::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initialised = false;
    m_communicating = false;
    // The manual clock is switched off before the drives are placed, because each new drive starts
    // from what NowMs gives. The program's clock is left as it is.
    m_manualClock = false;
    m_manualMs = 0;
    PlaceDefaultDrives();
    m_serialCallbacks = 1;
    m_nextRecord.reset();
    m_progress = 0;
    for (Switches& s : m_switches) {
        // A call waiting in a hold is let go; its own bookkeeping stays consistent.
        const int32_t waiting = s.waiting;
        s = Switches();
        // A waiting call will still lower this count when it wakes. Had it been set to 0, the
        // count would end at -1 and later waits for a held call would go wrong.
        s.waiting = waiting;
    }
    m_repliesToDrop = 0;
    m_log.clear();
    m_actions.clear();
    m_holdChanged.notify_all();
}

// Gives null for a name that is not exported. It only finds the place of the switches and takes no
// lock, so callers must lock before they read or change what is there.
Bus::Switches* Bus::SwitchesOf(const char* function)
{
    Function f;
    return FindFunction(function, f) ? &m_switches[static_cast<int>(f)] : nullptr;
}

int32_t Bus::ForceResults(const char* function, int32_t result, int32_t count, int32_t skip)
{
    Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    s->forcedResult = result;
    // The count is kept as given, since a negative one means without end. A new order replaces the
    // earlier one, with its skip.
    s->forcedCount = count;
    s->forcedSkip = std::max(skip, 0);
    return kOk;
}

int32_t Bus::DropNextReplies(int32_t count, int32_t waitMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative count is taken as 0, which clears the order. The waits are limited the same way,
    // so no sleep gets a negative span.
    m_repliesToDrop = std::max(count, 0);
    m_droppedReplyWaitMs = std::max(waitMs, 0);
    return kOk;
}

int32_t Bus::LoseNextReplies(const char* function, int32_t count, int32_t waitMs)
{
    Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    s->repliesToLose = std::max(count, 0);
    s->lostReplyWaitMs = std::max(waitMs, 0);
    return kOk;
}

// Uses up one of the function's lost replies and gives the wait that goes with it; an empty result
// means the reply arrives. The wait is handed back and not slept here, where the lock is held.
std::optional<int32_t> Bus::LosesReply(Function function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Switches& s = m_switches[static_cast<int>(function)];
    if (s.repliesToLose == 0)
        return std::nullopt;
    --s.repliesToLose;
    return s.lostReplyWaitMs;
}

int32_t Bus::RepliesStillToDrop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_repliesToDrop;
}

int32_t Bus::Hold(const char* function, bool hold)
{
    Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    s->held = hold;
    // 0 marks a hold without an end. A time left over from an earlier HoldFor would otherwise end
    // this hold by itself.
    s->heldUntilMs = 0;
    m_holdChanged.notify_all();
    return kOk;
}

int32_t Bus::HoldFor(const char* function, int32_t milliseconds)
{
    Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    s->held = milliseconds > 0;
    // Held for 200 ms at clock time 1000, the function is free from 1200 on, because Holds asks
    // for a time below the end. A later call then passes although held is still set.
    s->heldUntilMs = milliseconds > 0 ? NowMs() + milliseconds : 0;
    m_holdChanged.notify_all();
    return kOk;
}

bool Bus::Holds(const Switches& s) const
{
    return s.held && (s.heldUntilMs == 0 || NowMs() < s.heldUntilMs);
}

bool Bus::WaitForHeldCall(const char* function, int32_t timeoutMs)
{
    const Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once if a call is already waiting. The time-out runs in real time, whichever
    // clock the drives follow.
    return m_holdChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [s] { return s->waiting > 0; });
}

// The counterpart of OnDrive for the test controls. It does not ask for communication, so a test
// can prepare drives before the program opens its link.
template <typename Change>
int32_t Bus::ChangeDrive(int32_t address, Change change)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimDrive* drive = DriveAt(address);
    if (drive == nullptr)
        return kNoDrive;
    change(*drive);
    return kOk;
}

int32_t Bus::SetDrivePresent(int32_t address, bool present)
{
    if (!IsAddress(address))
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removing a drive discards all that was set on it, and placing it again starts a fresh one.
    // Making a drive present that is already there leaves it unchanged.
    if (!present)
        m_drives.erase(address);
    else if (m_drives.count(address) == 0)
        m_drives.emplace(address, SimDrive(DefaultDriveIdAt(address), NowMs()));
    return kOk;
}

int32_t Bus::SetDriveId(int32_t address, int32_t driveId)
{
    if (!IsAddress(address))
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_drives.find(address);
    // An empty address gets a new drive with this id, while an existing drive is changed in place.
    if (found == m_drives.end())
        m_drives.emplace(address, SimDrive(driveId, NowMs()));
    else
        found->second.SetId(driveId);
    return kOk;
}

int32_t Bus::SetSerialNumber(int32_t address, const wchar_t* serial)
{
    if (serial == nullptr)
        return kUnknownCoordinates;
    return ChangeDrive(address, [serial](SimDrive& d) { d.SetSerialNumber(serial); });
}

int32_t Bus::SetSerialCallbackCount(int32_t count)
{
    if (count < 0 || count > 2)
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serialCallbacks = count;
    return kOk;
}

int32_t Bus::SetNextRecord(const uint8_t* bytes, int32_t count)
{
    // Null bytes are accepted with a count of 0, which plants a record without bytes of the test's
    // own. A count above kAxRecordSize would not fit the record.
    if (count < 0 || count > kAxRecordSize || (bytes == nullptr && count > 0))
        return kUnknownCoordinates;
    std::lock_guard<std::mutex> lock(m_mutex);
    Record record;
    record.Assign(bytes, count);
    m_nextRecord = record;
    return kOk;
}

int32_t Bus::SetDriveState(int32_t address, int32_t state)
{
    return ChangeDrive(address, [state](SimDrive& d) { d.ForceState(state); });
}

int32_t Bus::SetDriveFault(int32_t address, int32_t fault)
{
    const int64_t now = NowMs();
    return ChangeDrive(address, [fault, now](SimDrive& d) { d.SetFault(fault, now); });
}

int32_t Bus::SetDriveInputs(int32_t address, int32_t bits)
{
    return ChangeDrive(address, [bits](SimDrive& d) { d.SetInputs(bits); });
}

int32_t Bus::SetDriveOutputs(int32_t address, int32_t bits)
{
    return ChangeDrive(address, [bits](SimDrive& d) { d.SetOutputs(bits); });
}

int32_t Bus::SetMeasurementFault(int32_t address, int32_t fault)
{
    return ChangeDrive(address, [fault](SimDrive& d) { d.SetMeasurementFault(fault); });
}

void Bus::SetProgress(int32_t progress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = progress;
}

void Bus::UseManualClock(bool manual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drives catch up with the clock they leave, then continue from the new one.
    for (auto& entry : m_drives)
        entry.second.Advance(NowMs());
    // Must stand between the two loops, because NowMs reads this switch. Going from 5000 on the
    // old clock to 0 on the new one, the drives first advance to 5000 and are then rebased to 0,
    // so they do not see time jump back.
    m_manualClock = manual;
    for (auto& entry : m_drives)
        entry.second.Rebase(NowMs());
}

void Bus::UseProgramClock(ProgramNowUs nowUs, ProgramSleepMs sleepMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // As with the manual clock: the drives catch up, then continue from the new one.
    for (auto& entry : m_drives)
        entry.second.Advance(NowMs());
    m_programNowUs = nowUs;
    m_programSleepMs = sleepMs;
    for (auto& entry : m_drives)
        entry.second.Rebase(NowMs());
}

// Must be called without m_mutex, as Enter does. Sleeping with the lock held would stop the other
// calls and the test controls for the whole wait.
void Bus::Sleep(int32_t milliseconds) const
{
    if (const ProgramSleepMs programSleepMs = m_programSleepMs.load())
        programSleepMs(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Entered and left with the lock held, though it is open during each wait. The hold is therefore
// checked anew after every wait.
void Bus::WaitWhileHeld(std::unique_lock<std::mutex>& lock, const Switches& s)
{
    const ProgramSleepMs programSleepMs = m_programSleepMs.load();
    // On the program's clock the call looks again at short steps of that
    // clock: a program that moves its clock on while it waits for the call
    // sees it asleep, and the release (at a time of that clock) is seen soon.
    // A hold for a span ends by itself on the clock the bus runs on.
    constexpr int64_t kHeldLookMs = 50;
    while (Holds(s)) {
        // A hold without an end is looked at every 50 ms. With 120 ms left the steps are 50, 50
        // and 20, so the call does not sleep past the end of its span.
        const int64_t look = s.heldUntilMs == 0 ? kHeldLookMs : std::min(kHeldLookMs, s.heldUntilMs - NowMs());
        if (programSleepMs == nullptr) {
            // A release or a reset notifies and ends this wait early. Advancing the manual clock
            // does not notify, so the end of a span on that clock is seen at the next look.
            m_holdChanged.wait_for(lock, std::chrono::milliseconds(look));
            continue;
        }
        // The program's sleep knows nothing of this mutex; without the unlock, no control function
        // could get in to release the hold.
        lock.unlock();
        programSleepMs(look);
        lock.lock();
    }
}

void Bus::AdvanceClock(int32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The manual time only goes forward. It also grows while another clock is in use, but shows
    // only once the manual clock is on.
    if (milliseconds > 0)
        m_manualMs += milliseconds;
}

int32_t Bus::CallCount(const char* function)
{
    const Switches* s = SwitchesOf(function);
    if (s == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count includes calls whose lines have already left the log, which keeps only the latest
    // kLogLines.
    return int32_t(s->calls);
}

std::string Bus::CallLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : m_log)
        text += line + "\n";
    return text;
}

void Bus::ClearCallLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

namespace {

bool GoesInTheActionLog(Function function)
{
    // A new function that acts on a drive must be added here, or its calls leave no line in the
    // action log. EnableCommunication is listed although it reaches no drive, because it makes the
    // link.
    switch (function) {
    case Function::EnableCommunication:
    case Function::WriteParameterListToDrive:
    case Function::WriteSingleParameterToDrive:
    case Function::RestoreDefaultParamSet:
    case Function::RunDrive:
    case Function::StopDrive:
    case Function::ResetDrive:
    case Function::SetDriveSpeedRef:
        return true;
    default:
        return false;
    }
}

} // namespace

void Bus::NoteAction(Function function, const std::string& arguments, int32_t result, Outcome outcome)
{
    // Indexed by the value of Outcome, so the texts must keep the order of that enum.
    static const char* const kMarks[] = {"", " forced", " reply lost"};
    if (!GoesInTheActionLog(function))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A run of drive 1 with type 0, forced to answer 80, gives the line "RunDrive(1,0) -> 80
    // forced".
    m_actions.push_back(std::string(FunctionName(function)) + "(" + arguments + ") -> " + std::to_string(result) +
                        kMarks[static_cast<int>(outcome)]);
    // The oldest line goes once the limit is passed, so a test that compares early lines must read
    // or clear the log before then.
    if (m_actions.size() > kActionLines)
        m_actions.pop_front();
}

std::string Bus::ActionLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : m_actions)
        text += line + "\n";
    return text;
}

void Bus::ClearActionLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.clear();
}

} // namespace axlebridge
