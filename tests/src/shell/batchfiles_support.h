// Parameter files and drive tables shared by the tests of the batch work: a
// file that sets parameter 20 and the value the fake drive holds for it.
#pragma once

#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include "common.wx/lmxencodedfile.h"
#include "src/comm/zspdatatypes.h"

#include <string>

namespace lmtest {

using fakedrive::kParameterTable;
// The table a write of which acknowledges the drive's error.
constexpr uint16_t kAcknowledgeTable = 133;

// Writes a parameter file of the format with parameter 20 ("Speed") = value,
// writable at every access level.
bool WriteSpeedFile(const std::string& path, const lmxEncodedFile& format, float value = 42.0f);
// Parameter 20's record in the drive's table (all zero when the table is empty).
ZSP::ParameterRecord StoredRecord(const fakedrive::FakeDrive& drive);
// Parameter 20's value in the drive's table (0 when the table is empty).
float StoredSpeed(const fakedrive::FakeDrive& drive);
// Gives the drive parameter 20 with the value.
constexpr auto SetDriveSpeed = fakedrive::SetSpeedParameter;
// Writes the shipped device texts of the resources folder to target with a
// German column beside the English one that holds only "Drehzahl" for
// parameter 20, the one record the fake drive has.
bool WriteGermanDeviceTexts(const std::string& shippedResources, const std::string& target);

} // namespace lmtest
