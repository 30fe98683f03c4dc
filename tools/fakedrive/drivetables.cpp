#include "tools/fakedrive/drivetables.h"

#include <cfloat>

namespace fakedrive {

namespace {

constexpr uint16_t kIdentificationTable = 2;
constexpr uint16_t kFirmwareTable = 89;
constexpr uint16_t kMMITable = 90;
constexpr uint8_t kDeviceTextRecord = 31;
// A device code the protocol library reports as its undefined error, which a
// read of operating-panel records takes as the end of the records.
constexpr uint8_t kNoSuchRecord = 0x20;
constexpr uint8_t kBoardTypeGDS = 3;
constexpr uint16_t kFirmware391 = 0x0391;
constexpr float kSpeed = 9.0f;
// The device state word, read from the table of its number: the drive is ready.
constexpr uint16_t kStateWordTable = 0x58;
constexpr uint8_t kStateReady = 2;
// The parameter groups the shipped device texts name: basic settings and motor data.
constexpr unsigned kGroupBasicSettings = 1;
constexpr unsigned kGroupMotorData = 33;

struct NamedParameter {
    unsigned index;
    unsigned group;
    uint8_t groupIndex; // its place in its group, shown in its number
    const char* name;
    float value;
    const char* unit;
    float limitLo;
    float limitHi;
};

// Parameter 20 and the motor's ratings that the cockpit shows, with the
// limits and units a drive gives them.
const NamedParameter kCompleteDriveParameters[] = {
    {20, kGroupBasicSettings, 1, "Speed", kSpeed, "Hz", 0.0f, 400.0f},
    {324, kGroupMotorData, 1, "Rated voltage", 400.0f, "V", 0.0f, 690.0f},
    {326, kGroupMotorData, 2, "Rated current", 2.5f, "A", 0.0f, 100.0f},
    {329, kGroupMotorData, 3, "Rated speed", 1450.0f, "rpm", 0.0f, 6000.0f},
};

// The record as the drive holds it: its English name is the user name.
Bytes NamedRecord(const NamedParameter& parameter)
{
    ZSP::ParameterRecord record = MakeParameter(parameter.index, parameter.group, parameter.name, parameter.value);
    record.SetGroupIndex(parameter.groupIndex);
    record.SetUserName(parameter.name);
    record.SetUnit(parameter.unit);
    record.SetFloat(ZSP::RecordBase::kLimitLo, parameter.limitLo);
    record.SetFloat(ZSP::RecordBase::kLimitHi, parameter.limitHi);
    return RecordBytes(record);
}

} // namespace

ZSP::ParameterRecord MakeParameter(unsigned index, const char* name, float value)
{
    return MakeParameter(index, 2, name, value);
}

ZSP::ParameterRecord MakeParameter(unsigned index, unsigned group, const char* name, float value)
{
    ZSP::ParameterRecord record;
    record.Clear();
    // Groups from 32 on are the second bank: the index word's select bit and the group's low bits.
    record.SetIndexWord(index, group % 32, group >= 32);
    record.SetAccess(1, 2, 1);
    record.SetDefaultName(name);
    // Without limits of its own a record takes every value its float holds.
    record.SetFloat(ZSP::RecordBase::kLimitLo, -FLT_MAX);
    record.SetFloat(ZSP::RecordBase::kLimitHi, FLT_MAX);
    record.SetFloat(ZSP::RecordBase::kValue, value);
    record.SetFloat(ZSP::RecordBase::kValue2, value);
    return record;
}

Bytes RecordBytes(const ZSP::RecordBase& record)
{
    return Bytes(record.Bytes(), record.Bytes() + ZSP::RecordBase::kSize);
}

void SetDeviceBrand(FakeDrive& drive, const char* brand)
{
    ZSP::MMIRecord record;
    record.Clear();
    record.SetIndexWord(kDeviceTextRecord, 0, false);
    record.SetUserName(brand);
    drive.SetTableRecords(kMMITable, {{kDeviceTextRecord, RecordBytes(record)}});
}

void SetConnectTables(FakeDrive& drive, uint8_t boardType, uint16_t firmware)
{
    Bytes identification(32, 0);
    identification[28] = boardType;
    drive.SetTable(kIdentificationTable, identification);
    Bytes version(40, 0);
    version[0] = static_cast<uint8_t>(firmware);
    version[1] = static_cast<uint8_t>(firmware >> 8);
    drive.SetTable(kFirmwareTable, version);
    drive.SetTable(179, {0});
    drive.SetTable(199, Bytes(50, 0));
    drive.SetTable(200, Bytes(50, 0));
    SetDeviceBrand(drive, "Dravon");
}

void SetSpeedParameter(FakeDrive& drive, float value)
{
    drive.SetTable(kParameterTable, RecordBytes(MakeParameter(20, "Speed", value)));
}

void SetCompleteDrive(FakeDrive& drive)
{
    SetConnectTables(drive, kBoardTypeGDS, kFirmware391);
    // Reads of parameter records are answered by index (its low byte); a
    // parameter the drive does not have is answered as a drive answers it.
    std::map<uint8_t, Bytes> records;
    for (const NamedParameter& parameter : kCompleteDriveParameters)
        records[static_cast<uint8_t>(parameter.index)] = NamedRecord(parameter);
    drive.SetTable(kParameterTable, records[20]);
    drive.SetTableRecords(kParameterTable, records);
    drive.SetMissingRecordError(kParameterTable, kNoSuchRecord);
    drive.SetTable(kStateWordTable, {kStateReady, 0, 0, 0});
    drive.SetMissingRecordError(kMMITable, kNoSuchRecord);
}

} // namespace fakedrive
