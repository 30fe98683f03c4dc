// The library's result codes: one table, each code with the condition that gives it.
#pragma once

#include <cstdint>

namespace axlebridge {

enum Result : int32_t {
    kOk = 0,
    // No drive answers at the bus address; also a write to a read-only parameter.
    kNoDrive = 5,
    // The drive has no parameter or actual value at these coordinates, or no such set.
    kUnknownCoordinates = 8,
    // The port name is not "COM<n>" with n from 1 to 99.
    kBadPortName = 9,
    // A drive was called before communication was enabled.
    kNotCommunicating = 10,
    // The speed reference lies beyond the drive's maximum speed.
    kSpeedOutOfRange = 14,
    // The drive refuses the read: the drive type given is not the drive's own, or
    // there is nowhere to put the reply.
    kReadRefused = 15,
    // The drive is tripped and cannot run or start a measurement.
    kDriveTripped = 80,
    // The written value lies outside the parameter's limits, or the drive cannot
    // take it in its present state.
    kOutOfLimits = 92,
    // Functions this stand-in does not offer.
    kNotSupported = 111,
};

// The version that ReadDLLVersionNumber reports (major in the high byte).
constexpr int32_t kLibraryVersion = 0x0100;

} // namespace axlebridge
