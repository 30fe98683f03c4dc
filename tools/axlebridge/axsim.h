// Test control of the simulated drives behind libAxlebridge.so. The program
// never binds these; tests reach the copy a wrapper loaded through its module
// handle (dlsym with these names), so every loaded copy is steered on its own.
//
// Functions that name a function take one of the 22 exported names. Results:
// 0 done, 5 no drive at the address, 8 an argument it cannot take.
#pragma once

#include <stdint.h>
#include <wchar.h>

#if defined(AXLEBRIDGE_BUILDING)
#define AXSIM_API __attribute__((visibility("default")))
#else
#define AXSIM_API
#endif

extern "C" {

// Back to the state at load time: drives, switches, counters, log and the
// manual clock (a program clock given stays).
AXSIM_API int32_t AxSim_Reset(void);

// The next count calls of the function answer with result without acting; a
// negative count keeps answering so until the next call with count 0.
AXSIM_API int32_t AxSim_ForceResult(const char* function, int32_t result, int32_t count);
// As AxSim_ForceResult, from the call after the next skip calls of the
// function, which act as usual: of two calls under way at once, the later one
// is answered so.
AXSIM_API int32_t AxSim_ForceResultAfter(const char* function, int32_t skip, int32_t result, int32_t count);
// The replies to the next count calls that address a drive, whichever
// function they are, are lost: each such call waits waitMs (the library's
// time-out) and answers 5 (no drive) without acting. A count of 0 clears.
AXSIM_API int32_t AxSim_DropNextReplies(int32_t count, int32_t waitMs);
// How many of those calls have not begun yet.
AXSIM_API int32_t AxSim_RepliesStillToDrop(void);
// The next count calls of the function act on the drive as usual, but their
// replies are lost: each then waits waitMs (the library's time-out) and
// answers 5 (no drive). The action log shows what the drive answered, marked
// "reply lost". A count of 0 clears.
AXSIM_API int32_t AxSim_LoseNextReplies(const char* function, int32_t count, int32_t waitMs);
// While held, calls of the function wait inside the library until released.
AXSIM_API int32_t AxSim_Hold(const char* function, int32_t hold);
// Calls of the function wait inside the library until this many milliseconds
// of the drives' clock (the program's clock when given) passed from now, as a
// drive that answers only later; a call made after that is not held.
// AxSim_Hold(function, 0) lets them go earlier; 0 or less lets them go now.
AXSIM_API int32_t AxSim_HoldFor(const char* function, int32_t milliseconds);
// 1 as soon as a call of the function waits in a hold, 0 after the time-out.
AXSIM_API int32_t AxSim_WaitForHeldCall(const char* function, int32_t timeoutMs);

// Drives at bus addresses 1 to 247 (address 1 a standard drive, 2 an E drive).
AXSIM_API int32_t AxSim_SetDrivePresent(int32_t address, int32_t present);
// Places a drive with that id (its variant's values when the variant changes).
AXSIM_API int32_t AxSim_SetDriveId(int32_t address, int32_t driveId);
AXSIM_API int32_t AxSim_SetSerialNumber(int32_t address, const wchar_t* serial);
// How often a serial-number read calls back: 0, 1 (the default) or 2 (a stale
// text first, then the serial number).
AXSIM_API int32_t AxSim_SetSerialCallbackCount(int32_t count);
// The next successful record read delivers these bytes (count up to 44, the rest zero).
AXSIM_API int32_t AxSim_SetNextRecord(const uint8_t* bytes, int32_t count);

// A state word shown instead of the drive's own (-1: the drive's own again;
// a trip still shows state 2).
AXSIM_API int32_t AxSim_SetState(int32_t address, int32_t state);
// A fault code trips the drive (state 2); 0 clears the trip.
AXSIM_API int32_t AxSim_SetFault(int32_t address, int32_t fault);
AXSIM_API int32_t AxSim_SetInputs(int32_t address, int32_t bits);
AXSIM_API int32_t AxSim_SetOutputs(int32_t address, int32_t bits);
// A self-commissioning measurement ends with a trip of this fault (0: it succeeds).
AXSIM_API int32_t AxSim_SetMeasurementFault(int32_t address, int32_t fault);
AXSIM_API int32_t AxSim_SetProgress(int32_t progress);

// A manual clock stands still until advanced; 0 returns to the steady clock.
AXSIM_API int32_t AxSim_UseManualClock(int32_t manual);
AXSIM_API int32_t AxSim_AdvanceClock(int32_t milliseconds);
// The drives' time, the lost replies' waits and a held call's wait follow the
// loading program's clock: nowUs answers its microseconds, sleepMs sleeps the
// calling thread on it. Nulls return to the steady clock and real sleeps.
// AxSim_Reset keeps the clock given.
AXSIM_API int32_t AxSim_UseProgramClock(int64_t (*nowUs)(void), void (*sleepMs)(int64_t));

// Calls of the function since load or reset; -1 for an unknown name.
AXSIM_API int32_t AxSim_GetCallCount(const char* function);
// The latest calls, one "Name(arguments)" line each, NUL-terminated into the
// buffer as far as it holds; returns the length of the whole log.
AXSIM_API int32_t AxSim_GetCallLog(char* buffer, int32_t capacity);
// Empties the call log only; drives, switches and counters stay as they are.
AXSIM_API int32_t AxSim_ClearCallLog(void);

// The calls that act on a drive (writes, run, stop and reset commands, speed
// references, restores of defaults) and those that make a link
// (EnableCommunication) with their results, one
// "Name(arguments) -> result" line each ("-> result forced" where a test forced
// it and the drive did nothing, "-> result reply lost" where the drive answered
// so but the caller got no reply), NUL-terminated into the buffer as far as it
// holds; returns the length of the whole log.
AXSIM_API int32_t AxSim_GetActionLog(char* buffer, int32_t capacity);
AXSIM_API int32_t AxSim_ClearActionLog(void);

} // extern "C"
