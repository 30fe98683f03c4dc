// What the file download writes of each kind of parameter file: the level the
// ids are selected with, their groups, the access level of the writes on the
// drive and the drive family the port choice offers.
#pragma once

#include <cstdint>
#include <vector>

enum class DownloadKind { Motor = 0, Device = 1, ParameterUpdate = 2, SecondFamilyDevice = 3 };

struct DownloadValues {
    int selectionLevel = 0;
    std::vector<uint32_t> groups;
    int deviceAccessLevel = 0;
    int family = 1;
};

// The user's level for device files; a parameter-update file brings its own
// level ("pwl_user", clamped to 0..255).
DownloadValues GetDownloadValues(DownloadKind kind, int applicationLevel, int32_t fileLevel);

// The level a parameter-update file names, 5 when it names none; values
// outside a byte are taken as its nearest end.
int ClampFileLevel(int64_t level);
