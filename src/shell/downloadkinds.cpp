/*
 * Maps each kind of parameter file to the level, groups, device access and family used for its
 * download.
 */
#include "src/shell/downloadkinds.h"

#include "src/comm/zspdatatypes.h"

#include <algorithm>

namespace {

// Motor files always go in at the OEM level, written as motor data.
constexpr int kMotorLevel = 3;
constexpr int kMotorDeviceAccess = 1;

} // namespace

int ClampFileLevel(int64_t level)
{
    // Clamped in 64 bits before the cast, so large values cannot wrap: 300 gives 255 and -1 gives
    // 0.
    return static_cast<int>(std::clamp<int64_t>(level, 0, 255));
}

DownloadValues GetDownloadValues(DownloadKind kind, int applicationLevel, int32_t fileLevel)
{
    // Whatever a case does not set keeps its default, such as family 1 and device access level 0.
    DownloadValues values;
    switch (kind) {
    case DownloadKind::Device:
        values.selectionLevel = applicationLevel;
        values.groups = {2, 24, 25};
        break;
    case DownloadKind::Motor:
        values.selectionLevel = kMotorLevel;
        values.groups = {2, 24, 25};
        values.deviceAccessLevel = kMotorDeviceAccess;
        break;
    case DownloadKind::ParameterUpdate:
        values.selectionLevel = ClampFileLevel(fileLevel);
        values.groups = {2, 14, 24, 25};
        // Derived from the clamped level, so the assignment to selectionLevel must come first.
        values.deviceAccessLevel = ZSP::GetDeviceAccessLevel(values.selectionLevel);
        break;
    case DownloadKind::SecondFamilyDevice:
        values.selectionLevel = applicationLevel;
        values.groups = {2};
        values.family = 2;
        break;
    }
    return values;
}
