#include "tools/fakedrive/drivetables.h"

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

} // namespace

ZSP::ParameterRecord MakeParameter(unsigned index, const char* name, float value)
{
    ZSP::ParameterRecord record;
    record.Clear();
    record.SetIndexWord(index, 2, false);
    record.SetAccess(1, 2, 1);
    record.SetDefaultName(name);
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
    SetSpeedParameter(drive, kSpeed);
    drive.SetMissingRecordError(kMMITable, kNoSuchRecord);
}

} // namespace fakedrive
