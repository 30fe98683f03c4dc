// The values a simulated drive starts with: its parameters and actual values,
// keyed by the coordinates the library receives, and its parameter list.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace axlebridge {

enum class Variant { Standard, E };

// Variant of a drive id: E for 0x1xxx, otherwise standard (also for ids of
// neither family, which the program refuses on its own).
Variant VariantOfDriveId(int32_t driveId);
// The drive type number callers pass: 2 standard, 1 E, 0 neither.
int32_t DriveTypeOfId(int32_t driveId);

// Standard drive: parameter number g is (g, 0, 0), actual value g element h is
// (0, g, h). E drive: parameter P<o>-<g> is (o, g, 0), actual value (0, g, h).
struct Coordinates {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    bool operator<(const Coordinates& other) const
    {
        return a != other.a ? a < other.a : b != other.b ? b < other.b : c < other.c;
    }
    bool operator==(const Coordinates& other) const { return a == other.a && b == other.b && c == other.c; }
};

// The six words of a parameter record.
struct SimValue {
    int32_t value = 0;
    int32_t maximum = 1000;
    int32_t minimum = 0;
    int32_t decimals = 0;
    int32_t extra = 0;
    int32_t unit = 0;
    bool readOnly = false;
};

using ValueMap = std::map<Coordinates, SimValue>;

ValueMap DefaultParameters(Variant variant);
ValueMap DefaultActualValues(Variant variant);

// The parameter list as the drive reports it, in order: (parameter number, flag).
// The number is g (standard) or 100 * o + g (E, 0 for the leading entry); the
// flag is 1 for parameters that only a raised access level shows.
std::vector<std::pair<int32_t, int32_t>> ParameterList(Variant variant, const ValueMap& parameters);

// Coordinates of the parameters and actual values that the drive's behaviour uses.
struct DriveRoles {
    Coordinates maximumSpeed;
    Coordinates accelerationTime; // in 0.1 s from standstill to maximum speed
    Coordinates decelerationTime;
    Coordinates ratedVoltage;
    Coordinates selfCommissioning; // 1 written starts a measurement
    std::vector<Coordinates> measured; // new values after a measurement
};
const DriveRoles& RolesOf(Variant variant);

} // namespace axlebridge
