/*
 * Gives tests a flat C interface to the one simulated bus of this loaded library. Each function
 * goes to Bus::Instance(), turning integer switches into booleans and answering kOk itself where
 * the bus method returns nothing. The settings made here are what later calls of the exported
 * drive functions meet, and both sides share the state that the bus guards with its mutex. Logs
 * leave as text copied into a buffer the caller owns.
 */
#include "tools/axlebridge/axsim.h"

#include "tools/axlebridge/axresult.h"
#include "tools/axlebridge/simbus.h"

#include <algorithm>
#include <cstring>
#include <string>

using axlebridge::Bus;

namespace {

// A log into the buffer as far as it holds, NUL-terminated; the whole log's length.
int32_t CopyLog(const std::string& log, char* buffer, int32_t capacity)
{
    // A null buffer or a capacity of 0 or less copies nothing, so a caller can first ask for the
    // length alone.
    if (buffer != nullptr && capacity > 0) {
        // One place is kept for the NUL: with a capacity of 4, a log of 10 characters gives 3
        // characters and the NUL.
        const size_t copied = std::min(log.size(), size_t(capacity - 1));
        std::memcpy(buffer, log.data(), copied);
        buffer[copied] = '\0';
    }
    // The length leaves out the NUL, so a result equal to or above the capacity tells the caller
    // that the text was cut.
    return int32_t(log.size());
}

} // namespace

extern "C" {

int32_t AxSim_Reset(void)
{
    // Calls waiting in a hold are let go as well, so a test need not release them first.
    Bus::Instance().Reset();
    return axlebridge::kOk;
}

int32_t AxSim_ForceResult(const char* function, int32_t result, int32_t count)
{
    return Bus::Instance().ForceResults(function, result, count);
}

int32_t AxSim_ForceResultAfter(const char* function, int32_t skip, int32_t result, int32_t count)
{
    // The bus takes skip last, so the order of the arguments changes here.
    return Bus::Instance().ForceResults(function, result, count, skip);
}

int32_t AxSim_DropNextReplies(int32_t count, int32_t waitMs)
{
    return Bus::Instance().DropNextReplies(count, waitMs);
}

int32_t AxSim_RepliesStillToDrop(void)
{
    return Bus::Instance().RepliesStillToDrop();
}

int32_t AxSim_LoseNextReplies(const char* function, int32_t count, int32_t waitMs)
{
    return Bus::Instance().LoseNextReplies(function, count, waitMs);
}

int32_t AxSim_Hold(const char* function, int32_t hold)
{
    return Bus::Instance().Hold(function, hold != 0);
}

int32_t AxSim_HoldFor(const char* function, int32_t milliseconds)
{
    return Bus::Instance().HoldFor(function, milliseconds);
}

int32_t AxSim_WaitForHeldCall(const char* function, int32_t timeoutMs)
{
    // An unknown function name also gives 0, just as a time-out does.
    return Bus::Instance().WaitForHeldCall(function, timeoutMs) ? 1 : 0;
}

int32_t AxSim_SetDrivePresent(int32_t address, int32_t present)
{
    return Bus::Instance().SetDrivePresent(address, present != 0);
}

int32_t AxSim_SetDriveId(int32_t address, int32_t driveId)
{
    return Bus::Instance().SetDriveId(address, driveId);
}

int32_t AxSim_SetSerialNumber(int32_t address, const wchar_t* serial)
{
    return Bus::Instance().SetSerialNumber(address, serial);
}

int32_t AxSim_SetSerialCallbackCount(int32_t count)
{
    return Bus::Instance().SetSerialCallbackCount(count);
}

int32_t AxSim_SetNextRecord(const uint8_t* bytes, int32_t count)
{
    return Bus::Instance().SetNextRecord(bytes, count);
}

int32_t AxSim_SetState(int32_t address, int32_t state)
{
    return Bus::Instance().SetDriveState(address, state);
}

int32_t AxSim_SetFault(int32_t address, int32_t fault)
{
    return Bus::Instance().SetDriveFault(address, fault);
}

int32_t AxSim_SetInputs(int32_t address, int32_t bits)
{
    return Bus::Instance().SetDriveInputs(address, bits);
}

int32_t AxSim_SetOutputs(int32_t address, int32_t bits)
{
    return Bus::Instance().SetDriveOutputs(address, bits);
}

int32_t AxSim_SetMeasurementFault(int32_t address, int32_t fault)
{
    return Bus::Instance().SetMeasurementFault(address, fault);
}

int32_t AxSim_SetProgress(int32_t progress)
{
    // GetProgress reports this value until it is set again or the bus is reset.
    Bus::Instance().SetProgress(progress);
    return axlebridge::kOk;
}

int32_t AxSim_UseManualClock(int32_t manual)
{
    Bus::Instance().UseManualClock(manual != 0);
    return axlebridge::kOk;
}

int32_t AxSim_UseProgramClock(int64_t (*nowUs)(void), void (*sleepMs)(int64_t))
{
    Bus::Instance().UseProgramClock(nowUs, sleepMs);
    return axlebridge::kOk;
}

int32_t AxSim_AdvanceClock(int32_t milliseconds)
{
    // Refused here because Bus::AdvanceClock returns nothing and would pass over a negative step
    // in silence.
    if (milliseconds < 0)
        return axlebridge::kUnknownCoordinates;
    Bus::Instance().AdvanceClock(milliseconds);
    return axlebridge::kOk;
}

int32_t AxSim_GetCallCount(const char* function)
{
    return Bus::Instance().CallCount(function);
}

int32_t AxSim_GetCallLog(char* buffer, int32_t capacity)
{
    // CallLog returns a copy taken under the lock, and that copy lives until CopyLog has finished.
    // Asking for the length and then for the text takes two copies, so calls made in between can
    // make the second one longer.
    return CopyLog(Bus::Instance().CallLog(), buffer, capacity);
}

int32_t AxSim_ClearCallLog(void)
{
    Bus::Instance().ClearCallLog();
    return axlebridge::kOk;
}

int32_t AxSim_GetActionLog(char* buffer, int32_t capacity)
{
    return CopyLog(Bus::Instance().ActionLog(), buffer, capacity);
}

int32_t AxSim_ClearActionLog(void)
{
    Bus::Instance().ClearActionLog();
    return axlebridge::kOk;
}

} // extern "C"
