#include "tools/fakedrive/drivetables.h"

#include <algorithm>
#include <cfloat>

namespace fakedrive {

namespace {

constexpr uint16_t kIdentificationTable = 2;
constexpr uint16_t kFirmwareTable = 89;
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
// The tables the program writes beside the parameter and panel records, with
// the sizes a drive gives them.
struct WritableTable {
    uint16_t number;
    size_t size;
};
const WritableTable kWritableTables[] = {
    {kCommandTable, 1}, {108, 4},  // setpoint (float)
    {121, 1},                      // start of the self-commissioning
    {133, 1},                      // error acknowledgement
    {153, 4},                      // stimulation override mask
    {154, 24},                     // stimulated inputs: digital word, analog values 1 and 2
    {155, 12},                     // stimulated outputs: relays, digital outputs, analog output
    {186, 4},                      // remote word
    {196, 1},                      // deletion of the error history
};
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
    drive.SetRecord(kPanelTable, RecordBytes(record));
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
    // Reads of parameter records are answered by index; a parameter the drive
    // does not have is answered as a drive answers it.
    for (const NamedParameter& parameter : kCompleteDriveParameters)
        drive.SetRecord(kParameterTable, NamedRecord(parameter));
    drive.SetTable(kParameterTable, NamedRecord(kCompleteDriveParameters[0]));
    drive.SetMissingRecordError(kParameterTable, kNoSuchRecord);
    drive.SetTable(kStateWordTable, {kStateReady, 0, 0, 0});
    drive.SetMissingRecordError(kPanelTable, kNoSuchRecord);
    for (const WritableTable& table : kWritableTables)
        drive.SetTable(table.number, Bytes(table.size, 0));
}

void SetInputOutputTables(FakeDrive& drive)
{
    // The first layouts of both records: 16 and 12 bytes, all inputs off and at 0.
    constexpr uint16_t kInputWordTable = 66;
    constexpr uint16_t kAnalogTable = 115;
    drive.SetTable(kInputWordTable, Bytes(16, 0));
    drive.SetTable(kAnalogTable, Bytes(12, 0));
}

namespace {

// A panel entry's write level no access level reaches: the drive states in
// the entry's record that it takes no write of it.
constexpr unsigned kNoLevelWrites = 7;

} // namespace

void SetPanelEntries(FakeDrive& drive, const std::vector<PanelEntry>& entries)
{
    for (const PanelEntry& entry : entries) {
        ZSP::MMIRecord record;
        record.Clear();
        record.SetIndexWord(entry.index, 0, false);
        if (entry.writeProtected)
            record.SetAccess(0, kNoLevelWrites, 0);
        record.SetDefaultName(entry.name);
        record.SetUserName(entry.name);
        record.SetDword(ZSP::RecordBase::kLimitLo, entry.limitLo);
        record.SetDword(ZSP::RecordBase::kLimitHi, entry.limitHi);
        record.SetDword(ZSP::RecordBase::kValue2, entry.value);
        record.SetDword(ZSP::RecordBase::kValue, entry.value);
        drive.SetRecord(kPanelTable, RecordBytes(record));
        drive.SetWriteProtected(kPanelTable, static_cast<uint16_t>(entry.index), entry.writeProtected);
    }
}

void ProtectPanelEntry(FakeDrive& drive, unsigned index)
{
    drive.SetWriteProtected(kPanelTable, static_cast<uint16_t>(index), true);
    Bytes record = drive.Record(kPanelTable, static_cast<uint16_t>(index));
    if (record.size() < ZSP::RecordBase::kSize)
        return;
    ZSP::MMIRecord words;
    std::copy(record.begin(), record.begin() + ZSP::RecordBase::kSize, words.Bytes());
    words.SetAccess(words.GetReadAccess(), kNoLevelWrites, words.GetStatus());
    drive.SetRecord(kPanelTable, RecordBytes(words));
}

void SetSamplePanel(FakeDrive& drive)
{
    SetPanelEntries(drive, {{0, "Panel type", 1, 0, 1, true}, {1, "Contrast", 5, 0, 10, false},
                            {2, "Backlight", 1, 0, 1, false}});
}

namespace {

// Rewrites the limit words of a record the drive holds.
bool SetLimitWords(FakeDrive& drive, uint16_t table, unsigned index, uint32_t limitLo, uint32_t limitHi)
{
    Bytes record = drive.Record(table, static_cast<uint16_t>(index));
    if (record.size() < ZSP::RecordBase::kSize)
        return false;
    ZSP::ParameterRecord words;
    std::copy(record.begin(), record.begin() + ZSP::RecordBase::kSize, words.Bytes());
    words.SetDword(ZSP::RecordBase::kLimitLo, limitLo);
    words.SetDword(ZSP::RecordBase::kLimitHi, limitHi);
    drive.SetRecord(table, RecordBytes(words));
    return true;
}

} // namespace

bool SetParameterLimits(FakeDrive& drive, unsigned index, float limitLo, float limitHi)
{
    return SetLimitWords(drive, kParameterTable, index, ZSP::FloatToBits(limitLo), ZSP::FloatToBits(limitHi));
}

bool SetPanelLimits(FakeDrive& drive, unsigned index, uint32_t limitLo, uint32_t limitHi)
{
    return SetLimitWords(drive, kPanelTable, index, limitLo, limitHi);
}

} // namespace fakedrive
