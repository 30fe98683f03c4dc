// Parameter files and drive tables shared by the tests of the batch work: a
// file that sets parameter 20 and the value the fake drive holds for it.
#pragma once

#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include "common.wx/lmxencodedfile.h"
#include "src/comm/zspdatatypes.h"

#include <cstdint>
#include <string>
#include <vector>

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

// Writes a parameter download file of the records, the parameters of
// writableIds writable at every access level, and valueId's value (both value
// columns) replaced with value.
bool WriteDownloadFile(const std::string& path, const std::vector<ZSP::ParameterRecord>& records,
                       const std::vector<uint32_t>& writableIds, uint32_t valueId, double value);

// A motor rating with limits 0..limitHi, as a drive or a file holds it.
ZSP::ParameterRecord RatingRecord(unsigned index, uint8_t groupIndex, const char* name, float value,
                                  float limitHi);
// The write level of each motor rating in a file.
struct RatingLevels {
    unsigned voltage;
    unsigned current;
    unsigned speed;
};
// Writes a device file of the motor ratings 324, 326 and 329 (380 V, 3 A,
// 700 rpm, inside the drive's limits), each writable from its level on.
bool WriteRatingsDeviceFile(const wxString& path, const RatingLevels& levels);
// Gives the drive the motor ratings 324, 326 and 329; its rated speed takes 0..ratedSpeedLimit only.
void SetDriveRatings(fakedrive::FakeDrive& drive, float ratedSpeedLimit = 1000.0f);
// The selector byte of the rated speed's record read.
constexpr uint8_t kRatedSpeedSelector = static_cast<uint8_t>(329);
// Gives the drive (with its brand) the operating-panel entries, which every
// access level may read and write.
void SetPanelEntries(fakedrive::FakeDrive& drive, const std::vector<unsigned>& indexes = {0, 1});
// The indexes of the operating-panel records written to the drive, in order.
std::vector<unsigned> PanelEntriesWritten(const fakedrive::FakeDrive& drive);
// Writes a download file of the same ratings whose own limits let anything
// through, with the rated speed (written last) = ratedSpeed.
bool WriteRatingsFile(const std::string& path, double ratedSpeed);

// The drive's parameter table exchanges in order: "r" for a read, the record's
// index for a write.
std::vector<std::string> ParameterTableExchanges(const fakedrive::FakeDrive& drive);

} // namespace lmtest
