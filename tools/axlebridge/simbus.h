// The state of one loaded copy of the library: the port, the simulated RS-485
// bus with its drives, the clock and the switches that tests set. Every exported
// function passes through Enter (counted, logged, held or given a forced result)
// and then works on the bus under its lock. Callbacks are never called under it.
#pragma once

#include "tools/axlebridge/axresult.h"
#include "tools/axlebridge/simdrive.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace axlebridge {

// The exported functions, in the order of the interface table.
enum class Function {
    InitializeAxleassist,
    EnableCommunication,
    UpdateComms,
    DisableCommunication,
    ReadDLLVersionNumber,
    ReadDriveID,
    ReadDriveSerialNumber,
    ReadDriveInfo,
    ReadDriveStatus,
    UpgradeDriveFirmware,
    GetProgress,
    ReadParameterListFromDrive,
    WriteParameterListToDrive,
    ReadUserParameterFromDrive,
    ReadSingleParameterFromDrive,
    WriteSingleParameterToDrive,
    RestoreDefaultParamSet,
    RunDrive,
    StopDrive,
    ResetDrive,
    SetDriveSpeedRef,
    ReadDriveVariables,
};
constexpr int kFunctionCount = static_cast<int>(Function::ReadDriveVariables) + 1;
const char* FunctionName(Function function);
// False for a name that is none of the 22.
bool FindFunction(const char* name, Function& function);

enum class RecordKind { Info, Status, Variables };
enum class DriveCommand { Run, Stop, Reset };

class Bus {
public:
    static Bus& Instance();

    // Bookkeeping on entry of an exported function; a forced result when the
    // function is to answer with it instead of acting.
    std::optional<int32_t> Enter(Function function, const std::string& arguments);

    // The Bluetooth flag changes nothing on a simulated bus; it is only logged.
    int32_t Initialize(const wchar_t* port);
    int32_t EnableCommunication();
    int32_t DisableCommunication();
    int32_t ReadDriveId(int32_t address, int32_t* driveId);
    // The texts to hand to the callback, in order.
    int32_t ReadSerialNumber(int32_t address, std::vector<std::wstring>& texts);
    int32_t ReadRecord(RecordKind kind, int32_t address, int32_t driveType, uint8_t* record);
    int32_t ReadValue(int32_t address, const Coordinates& at, uint8_t* record);
    int32_t ReadParameterList(int32_t address, int32_t driveType, std::vector<std::pair<int32_t, int32_t>>& list);
    int32_t WriteParameter(int32_t address, int32_t a, int32_t b, uint16_t word);
    int32_t RestoreDefaults(int32_t address, int32_t set);
    int32_t Command(DriveCommand command, int32_t address);
    int32_t SetSpeedReference(int32_t address, int32_t reference);
    int32_t Progress();

    // Test switches; each returns 0, or kNoDrive / kUnknownCoordinates for an
    // address or argument it cannot take.
    void Reset();
    // The calls after the first skip ones answer with result (see AxSim_ForceResultAfter).
    int32_t ForceResults(const char* function, int32_t result, int32_t count, int32_t skip = 0);
    // The next count calls that address a drive wait waitMs and answer kNoDrive.
    int32_t DropNextReplies(int32_t count, int32_t waitMs);
    int32_t RepliesStillToDrop();
    // The next count calls of the function act, then wait waitMs and answer kNoDrive.
    int32_t LoseNextReplies(const char* function, int32_t count, int32_t waitMs);
    // On a call's return: how long it waits before its reply is lost, or
    // nothing when its reply goes back.
    std::optional<int32_t> LosesReply(Function function);
    int32_t Hold(const char* function, bool hold);
    // Held for a span of the bus's clock from now, as a drive that answers
    // only later does; a span of 0 or less lets the calls go.
    int32_t HoldFor(const char* function, int32_t milliseconds);
    // True once a call of the function waits in a hold, within the time-out.
    bool WaitForHeldCall(const char* function, int32_t timeoutMs);
    int32_t SetDrivePresent(int32_t address, bool present);
    int32_t SetDriveId(int32_t address, int32_t driveId);
    int32_t SetSerialNumber(int32_t address, const wchar_t* serial);
    int32_t SetSerialCallbackCount(int32_t count);
    int32_t SetNextRecord(const uint8_t* bytes, int32_t count);
    int32_t SetDriveState(int32_t address, int32_t state);
    int32_t SetDriveFault(int32_t address, int32_t fault);
    int32_t SetDriveInputs(int32_t address, int32_t bits);
    int32_t SetDriveOutputs(int32_t address, int32_t bits);
    int32_t SetMeasurementFault(int32_t address, int32_t fault);
    void SetProgress(int32_t progress);
    void UseManualClock(bool manual);
    void AdvanceClock(int32_t milliseconds);
    // The clock of the program that loaded the library (its microseconds and
    // its sleeps) instead of the steady clock and real sleeps; nulls return
    // to those. A reset keeps it: it is the host's, not the drives'.
    using ProgramNowUs = int64_t (*)();
    using ProgramSleepMs = void (*)(int64_t);
    void UseProgramClock(ProgramNowUs nowUs, ProgramSleepMs sleepMs);
    // Sleeps the calling thread this long on the clock the bus runs on.
    void Sleep(int32_t milliseconds) const;
    int32_t CallCount(const char* function);
    // The call log, oldest line first, one "Name(arguments)" per line.
    std::string CallLog();
    void ClearCallLog();
    // Notes the result of a call that acts on a drive (a write, a run, stop or
    // reset command, a speed reference, a restore of defaults) or makes a link
    // (enables communication); forced when a test forced it and the drive did
    // nothing, lost when the drive answered but the caller got no reply.
    enum class Outcome { Answered, Forced, ReplyLost };
    void NoteAction(Function function, const std::string& arguments, int32_t result, Outcome outcome);
    // Those calls with their results, oldest first, one
    // "Name(arguments) -> result" per line ("-> result forced" for a forced
    // one, "-> result reply lost" for one whose reply was lost).
    std::string ActionLog();
    void ClearActionLog();

private:
    Bus();
    int64_t NowMs() const;
    void PlaceDefaultDrives();
    // Under the lock: the drive at the address moved on to now, or null.
    SimDrive* DriveAt(int32_t address);
    // The work's result on the drive at the address, under the lock; without
    // communication or without a drive there, kNotCommunicating or kNoDrive.
    template <typename Work>
    int32_t OnDrive(int32_t address, Work work);
    // Under the lock: the computed record, or the bytes a test gave for the next read.
    void Deliver(const Record& computed, uint8_t* record);
    template <typename Change>
    int32_t ChangeDrive(int32_t address, Change change);

    std::mutex m_mutex;
    std::condition_variable m_holdChanged;
    bool m_initialised = false;
    bool m_communicating = false;
    std::map<int32_t, SimDrive> m_drives;
    bool m_manualClock = false;
    int64_t m_manualMs = 0;
    std::atomic<ProgramNowUs> m_programNowUs {nullptr};
    std::atomic<ProgramSleepMs> m_programSleepMs {nullptr};
    int32_t m_serialCallbacks = 1;
    std::optional<Record> m_nextRecord;
    int32_t m_progress = 0;
    struct Switches {
        int64_t calls = 0;
        int32_t forcedResult = 0;
        int32_t forcedCount = 0;
        // Calls that still act as usual before the forced results begin.
        int32_t forcedSkip = 0;
        int32_t repliesToLose = 0;
        int32_t lostReplyWaitMs = 0;
        bool held = false;
        // While held: the bus's time at which the hold ends by itself; 0
        // when only a release ends it.
        int64_t heldUntilMs = 0;
        int32_t waiting = 0;
    };
    // Under the lock: the switches hold their calls now.
    bool Holds(const Switches& s) const;
    // The switches of one of the 22 names; null for any other name.
    Switches* SwitchesOf(const char* function);
    // Under the lock: waits while the switches hold their calls.
    void WaitWhileHeld(std::unique_lock<std::mutex>& lock, const Switches& s);

    Switches m_switches[kFunctionCount];
    // The calls to any drive whose replies are still to be lost, and how long
    // each waits for its reply.
    int32_t m_repliesToDrop = 0;
    int32_t m_droppedReplyWaitMs = 0;
    std::deque<std::string> m_log;
    std::deque<std::string> m_actions;
};

// Runs an exported function: its bookkeeping on entry, then its work on the
// bus unless a test forced the result.
template <typename Work>
int32_t Call(Function function, const std::string& arguments, Work work)
{
    Bus& bus = Bus::Instance();
    if (const std::optional<int32_t> forced = bus.Enter(function, arguments)) {
        bus.NoteAction(function, arguments, *forced, Bus::Outcome::Forced);
        return *forced;
    }
    const int32_t result = work(bus);
    if (const std::optional<int32_t> waitMs = bus.LosesReply(function)) {
        bus.NoteAction(function, arguments, result, Bus::Outcome::ReplyLost);
        bus.Sleep(*waitMs);
        return kNoDrive;
    }
    bus.NoteAction(function, arguments, result, Bus::Outcome::Answered);
    return result;
}

} // namespace axlebridge
