// The operations on a first-family drive's tables and memory pages: which
// table or page each value, record and action lives in, what is sent, how
// long the reply must be and where it goes.
//
// Every operation returns 0 or the first non-zero result of its transfers
// (protocol results, 0x70, or the program's codes 4200 to 4206). All transfers
// go through the connection, so a lost link reconnects or closes it there.
// Fixed-size records are passed as references to arrays of their exact size,
// so that a record of another size (or two swapped records) does not compile.
#pragma once

#include "src/comm/zspconnection.h"
#include "src/comm/zspdatatypes.h"

#include <cstddef>
#include <cstdint>

namespace ZSP {

// The record read back from the drive has another index than the one to be written.
constexpr int kResultIndexMismatch = CommResult::kIndexMismatch;
// An operating-panel record written in a mode the drive does not know.
constexpr int kResultUnknownWriteMode = CommResult::kUnknownWriteMode;

// Write modes of parameter and operating-panel records.
enum WriteMode : int {
    // Only the values, into the drive's current record.
    kWriteValues = 0,
    // Also the access levels (and the names and limits of parameters the user defines).
    kWriteValuesAndAccess = 1,
    // The record as it is.
    kWriteAsGiven = 2,
};

// Whether a drive takes an operating-panel record in the mode: only with its
// access levels or as given (a simulator takes every record as given).
constexpr bool TakesMMIWriteMode(int mode, bool simulator)
{
    return simulator || mode == kWriteValuesAndAccess || mode == kWriteAsGiven;
}

// Agreed with the drive: the word that hands remote on/off to the PC; plus 1 it runs the drive.
constexpr uint32_t kRemoteControlCode = 1118;
// Agreed with the drive: the byte that starts the motor's self-commissioning.
constexpr uint8_t kSelfCommissioningStartCode = 0xAA;

constexpr size_t kTable66RecordSize = 24;
constexpr size_t kTable84RecordSize = 12;
constexpr size_t kTable115RecordSize = 16;
constexpr size_t kInfoWordCount = 64;
constexpr size_t kLookupTableDataSize = 2312;
constexpr size_t kLookupTableImageSize = kLookupTableHeaderSize + kLookupTableDataSize;
constexpr size_t kScopeSelectionSize = 8;

using BoardIdentification = uint8_t[kBoardIdentificationSize];
using VersionRecord = uint8_t[kVersionRecordSize];
using StatusRecord = uint8_t[kStatusRecordSize];
using Table66Record = uint8_t[kTable66RecordSize];
using Table84Record = uint8_t[kTable84RecordSize];
using Table85Record = uint8_t[kTable85RecordSize];
using Table115Record = uint8_t[kTable115RecordSize];
using FourBytes = uint8_t[4];
using InfoWords = uint16_t[kInfoWordCount];
using LookupTableHeader = uint8_t[kLookupTableHeaderSize];
using LookupTableData = uint8_t[kLookupTableDataSize];
using IoStimulationValues = uint8_t[kIoStimulationValuesSize];
using IoStimulationWord = uint8_t[kIoStimulationWordSize];

// ---- Reads

// The parameter record of an index (table 9); cleared when the read fails.
int ReadParameterRecord(Connection& connection, unsigned index, ParameterRecord& record);
// Records that come in a shorter first and a longer second version: version is
// set to 1 or 2 (0 on failure), and the fields the first version lacks are 0.
int ReadTable66Record(Connection& connection, Table66Record& record, int& version);
int ReadTable85Record(Connection& connection, Table85Record& record, int& version);
int ReadTable115Record(Connection& connection, Table115Record& record, int& version);
int ReadBoardIdentification(Connection& connection, BoardIdentification& record);
int ReadVersionRecord(Connection& connection, VersionRecord& record);
int ReadTable84Record(Connection& connection, Table84Record& record);
int ReadTable188(Connection& connection, FourBytes& bytes);
int ReadTableFloat(Connection& connection, uint16_t table, double& value);
int ReadTableDword(Connection& connection, uint16_t table, FourBytes& bytes);
int ReadTableByte(Connection& connection, uint16_t table, uint32_t& value);

// Which status-flag table a drive has: the newer one from firmware 3.70 on,
// and on every board but the first control-unit type.
bool HasNewStatusFlagLayout(int32_t firmwareVersion, uint8_t boardType);
// New layout: the 4 bytes of table 187. Old layout: table 114, whose first four
// bytes each set one flag bit when not 0.
int ReadStatusFlags(Connection& connection, uint32_t& flags, bool newLayout);

// Sixteen 32-bit values of table 116 for a selector (an error-history entry),
// little-endian; all 64 bytes cleared when the read fails.
int ReadStatusRecord(Connection& connection, uint8_t selector, StatusRecord& record);

// An operating-panel record: indexes 31 and 32 and from 1024 are refused
// without a transfer; a record without a valid index gives 4203, one for
// index 31 or 32 gives 4204.
int ReadMMIRecordChecked(Connection& connection, unsigned index, MMIRecord& record);

// Two pages of 32 information words.
int ReadInfoWords(Connection& connection, InfoWords& words);

int ReadLookupTableHeader(Connection& connection, LookupTableHeader& header);
// One part of the lookup table's data area, chosen by code: 81 and 82 the two
// leading values, 0..78 a row (code / 10), 100..356 and 400..656 the two
// 1024-byte blocks in 64-byte pages. Any other code gives 1. A failing page
// leaves its bytes as they were; the others are still read, and the first
// failure is the result.
int ReadLookupTablePart(Connection& connection, int code, LookupTableData& data);

// The drive's internal oscilloscope: the reply replaces the buffer.
int ReadScopeSamples(Connection& connection, TransferBuffer& buffer);
int ReadScopeSettingsTable(Connection& connection, TransferBuffer& buffer);
// Reads the buffer's length in bytes from an information page.
int ReadScopeInfoPage(Connection& connection, uint32_t address, TransferBuffer& buffer);

// ---- Writes and actions

// Writes a parameter record with the flag byte after it; written receives the
// 60 bytes sent (or the drive's record when the index check fails). On a
// simulator port the record is always written as given.
int WriteParameterRecord(Connection& connection, const ParameterRecord& record, uint8_t flagByte, int mode,
                         ParameterRecord& written);
// Replaces the default name (at most 16 characters) in the drive's record of the index.
int WriteParameterName(Connection& connection, unsigned index, const char* name, ParameterRecord& written);
// Writes an operating-panel record in mode 1 or 2; any other mode gives 49 on a drive.
int WriteMMIRecord(Connection& connection, const MMIRecord& record, int mode, MMIRecord& written);
// Replaces the default name (and for index 35 also the user name) of an operating-panel record.
int WriteMMIName(Connection& connection, unsigned index, const char* name, MMIRecord& written);

// Writes header and data as one image in 64-byte pages; the first failure ends it.
int WriteLookupTable(Connection& connection, const LookupTableHeader& header, const LookupTableData& data);

// The oscilloscope's channel selection, always 8 bytes (zero-padded or cut).
int WriteScopeSelection(Connection& connection, TransferBuffer& buffer);
int WriteScopeSettingsTable(Connection& connection, TransferBuffer& buffer);

int WriteSetpoint(Connection& connection, float setpoint);
// What the drive's control tables hold: the remote word, the set point (the
// float's bits) and the stimulation flags; 0 is released.
struct HeldControl {
    uint32_t remote = 0;
    uint32_t setpoint = 0;
    uint32_t stimulationFlags = 0;

    bool HoldsAnything() const { return remote != 0 || setpoint != 0 || stimulationFlags != 0; }
};
// Reads the control tables. When every one of them shows released, releases
// on the same link are not sent until a write that may take control.
int ReadHeldControl(Connection& connection, HeldControl& held);
// run: 1 switches the drive on, 0 off; manualControl: whether the PC holds
// remote control. Without manual control the word is 0, so no run command can
// go out; with it the word is the remote-control code plus run.
// onlyWhereControlMayBeHeld: a stop that ends the program's own run command
// before control is given back; like a release, it is not sent to a drive
// that showed on this link that it holds no control, since it would take
// control there that the program does not hold, nor to one whose run word
// showed on this link that it does not run.
int WriteRemoteOnOff(Connection& connection, uint8_t run, bool manualControl, bool onlyWhereControlMayBeHeld = false);
// Values (table 154), word record (155), then the flags (153); the first failure ends it.
int WriteIoStimulation(Connection& connection, uint32_t flags, const IoStimulationValues& values,
                       const IoStimulationWord& word);
int AcknowledgeErrors(Connection& connection);
int DeleteErrorHistory(Connection& connection);
int StartSelfCommissioning(Connection& connection);

} // namespace ZSP
