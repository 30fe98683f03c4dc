/*
 * Turns operations on a drive's tables and memory pages into transfers through a Connection and
 * converts between raw little-endian bytes and the caller's records. Most operations fill a
 * TransferBuffer, hand it to one connection call and return that call's result, with 0 meaning
 * success. Record edits read the drive's current record first, check that its index matches,
 * change the chosen fields and send the whole record back. The writes that can take or release
 * control of a drive share one path, which keeps notes on the connection about what the drive may
 * still hold. ReadHeldControl sets those notes from the drive's own tables, and later releases and
 * stops may then be skipped.
 */
#include "src/comm/zsptableops.h"

#include "src/comm/zspvalueids.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace ZSP {

namespace {

constexpr uint16_t kTableScopeSelection = 1;
constexpr uint16_t kTableBoardIdentification = 2;
constexpr uint16_t kTableParameter = 9;
constexpr uint16_t kTable66 = 66;
constexpr uint16_t kTableScopeSettingsGD = 80;
constexpr uint16_t kTable84 = 84;
constexpr uint16_t kTable85 = 85;
constexpr uint16_t kTableVersion = 89;
constexpr uint16_t kTableMMI = 90;
constexpr uint16_t kTableSetpoint = 108;
constexpr uint16_t kTableStatusFlagsOld = 114;
constexpr uint16_t kTable115 = 115;
constexpr uint16_t kTableStatusRecord = 116;
constexpr uint16_t kTableSelfCommissioning = 121;
constexpr uint16_t kTableErrorAcknowledge = 133;
constexpr uint16_t kTableIoStimulationFlags = 153;
constexpr uint16_t kTableIoStimulationValues = 154;
constexpr uint16_t kTableIoStimulationWord = 155;
constexpr uint16_t kTableRemoteOnOff = 186;
constexpr uint16_t kTableStatusFlagsNew = 187;
constexpr uint16_t kTable188 = 188;
constexpr uint16_t kTableDeleteErrorHistory = 196;
constexpr uint16_t kTableScopeSettings = 197;

// Asks table 9 and table 90 for the whole record of an index.
constexpr uint8_t kRecordRequest = 5;
// Goes out as the extra byte behind the record when WriteParameterName sends a renamed parameter.
constexpr uint8_t kParameterNameFlagByte = 5;
constexpr unsigned kMMIIndexWithUserName = 35;

// The page kind is the first argument of ReadPage and WritePage; the information pages of the
// oscilloscope are read with a kind of their own.
constexpr uint8_t kPageKindWrite = 0;
constexpr uint8_t kPageKindRead = 1;
constexpr uint8_t kPageKindScopeInfo = 64;
constexpr uint32_t kInfoWordsAddress = 0x1007300;
constexpr size_t kPageSize = 64;

// Behind the header lies a data area of 2312 bytes: two 4-byte values, 8 rows of 32 bytes and two
// blocks of 1024 bytes (8 + 256 + 2048). The second block starts 0x400 after the first, directly
// at its end.
constexpr uint32_t kLookupTableAddress = 0x100B000;
constexpr uint32_t kLookupTableDataAddress = kLookupTableAddress + kLookupTableHeaderSize;
constexpr uint32_t kLookupTableRowsAddress = kLookupTableDataAddress + 8;
constexpr size_t kLookupTableRowSize = 32;
constexpr size_t kLookupTableBlockSize = 1024;
constexpr uint32_t kLookupTableFirstBlockAddress = 0x100B128;
constexpr uint32_t kLookupTableSecondBlockAddress = 0x100B528;

// The major version sits above the low 16 bits and the minor version in them: 3.70 is 0x30000 +
// 0x46, so a plain integer comparison orders versions correctly.
constexpr int32_t kNewStatusFlagsFirmware = 0x30046;

// The access levels of byte 2; the status bits above them stay the drive's.
constexpr uint8_t kParameterAccessBits = 0x3F;
// Operating-panel records take just the lowest three access bits from the caller; bits 3 to 7 of
// that byte stay as the drive sent them.
constexpr uint8_t kMMIReadAccessBits = 0x07;

// Two board type values, 1 and 0xFF, count as the first control unit.
bool IsFirstControlUnit(uint8_t boardType)
{
    return boardType == 1 || boardType == 0xFF;
}

// The same buffer later receives the reply, so a request built here is overwritten by the read it
// is passed to.
TransferBuffer RequestBuffer(std::initializer_list<uint8_t> bytes)
{
    TransferBuffer buffer;
    buffer.SetData(bytes.begin(), bytes.size());
    buffer.SetLength(static_cast<uint8_t>(bytes.size()));
    return buffer;
}

// The length travels as one byte, so count must not exceed 255; the largest pieces sent from here
// are 64-byte pages and records with their trailer.
TransferBuffer DataBuffer(const void* data, size_t count)
{
    TransferBuffer buffer;
    buffer.SetData(data, count);
    buffer.SetLength(static_cast<uint8_t>(count));
    return buffer;
}

// Reads a table and copies its first count bytes.
int ReadTableBytes(Connection& connection, uint16_t table, uint8_t* destination, size_t count)
{
    // The destination is filled only after a successful transfer, and a non-zero result of CopyTo
    // is passed on like a failed transfer.
    TransferBuffer buffer;
    const int result = connection.ReadTable(table, buffer);
    return result != 0 ? result : buffer.CopyTo(destination, count);
}

// Reads count bytes of a memory page of kind 1 into destination.
int ReadPageBytes(Connection& connection, uint32_t address, uint8_t* destination, size_t count)
{
    TransferBuffer buffer;
    // For a page read the length set beforehand tells how many bytes to fetch, so it must be set
    // before ReadPage; count has to fit in one byte.
    buffer.SetLength(static_cast<uint8_t>(count));
    const int result = connection.ReadPage(kPageKindRead, address, buffer);
    // On failure the destination keeps its old bytes. ReadLookupTableBlock relies on this when it
    // goes on past a failing page.
    if (result == 0)
        std::memcpy(destination, buffer.Data(), count);
    return result;
}

// Tells the two record versions apart by the reply length alone. With lengths 16 and 24, a reply
// of 16 bytes is version 1 and gets 8 zero bytes appended, and 24 or more is version 2 cut to 24.
// A reply of 20 gives kResultBadLength, leaving version at 0 and the record untouched. The record
// must have room for secondLength bytes.
int ReadVersionedRecord(Connection& connection, uint16_t table, size_t firstLength, uint8_t* record,
                        size_t secondLength, int& version)
{
    version = 0;
    TransferBuffer buffer;
    const int result = connection.ReadTable(table, buffer);
    if (result != 0)
        return result;
    const size_t length = buffer.GetLength();
    if (length == firstLength) {
        std::memcpy(record, buffer.Data(), firstLength);
        std::memset(record + firstLength, 0, secondLength - firstLength);
        version = 1;
        return 0;
    }
    if (length >= secondLength) {
        std::memcpy(record, buffer.Data(), secondLength);
        version = 2;
        return 0;
    }
    return kResultBadLength;
}

// Reading and writing the oscilloscope settings both choose their table here, so the two always
// address the same one for a given board type.
uint16_t ScopeSettingsTable(const Connection& connection)
{
    return connection.GetApplBoardType() == 2 ? kTableScopeSettingsGD : kTableScopeSettings;
}

int WriteSingleByte(Connection& connection, uint16_t table, uint8_t byte)
{
    TransferBuffer buffer = DataBuffer(&byte, 1);
    return connection.WriteTable(table, buffer);
}

// The value is laid out byte by byte in little-endian order, so the result does not depend on the
// byte order of the PC.
int WriteDword(Connection& connection, uint16_t table, uint32_t value)
{
    uint8_t bytes[4];
    SetLE32(bytes, value);
    TransferBuffer buffer = DataBuffer(bytes, sizeof bytes);
    return connection.WriteTable(table, buffer);
}

// Sends the record with an optional trailer directly behind it. The trailer may be null when
// trailerSize is 0, because the loop then does not touch it.
int WriteRecord(Connection& connection, uint16_t table, const RecordBase& record, const uint8_t* trailer,
                size_t trailerSize)
{
    TransferBuffer buffer = DataBuffer(record.Bytes(), RecordBase::kSize);
    for (size_t i = 0; i < trailerSize; ++i)
        buffer.Data()[RecordBase::kSize + i] = trailer[i];
    // DataBuffer set the length to the bare record, so it has to be raised here or the trailer
    // bytes would not count as part of the message.
    buffer.SetLength(static_cast<uint8_t>(RecordBase::kSize + trailerSize));
    return connection.WriteTableReply(table, buffer);
}

void CopyField(const RecordBase& from, RecordBase& to, size_t offset, size_t size)
{
    std::memcpy(to.Bytes() + offset, from.Bytes() + offset, size);
}

// Takes the masked bits from one record and keeps the others of the target. With mask 0x3F, a
// target byte of 0xC5 and a source byte of 0x12, the result is 0xC0 | 0x12 = 0xD2.
void SetAccessBits(const RecordBase& from, RecordBase& to, uint8_t mask)
{
    uint8_t& access = to.Bytes()[RecordBase::kAccess];
    access = static_cast<uint8_t>((access & ~mask) | (from.Bytes()[RecordBase::kAccess] & mask));
}

// A name of 1..16 characters for a record's name field; anything else is refused.
bool IsRecordName(const char* name)
{
    // Looking one character past the limit is enough to recognise a name that is too long, without
    // scanning the rest of it. Null is refused before the length is taken.
    return name && strnlen(name, RecordBase::kNameLength + 1) <= RecordBase::kNameLength;
}

// strncpy fills the rest of the field with zeros, so nothing of a longer old name remains. A name
// that uses the full field has no terminating zero, so readers must bound it by the field length.
void PutName(const char* name, RecordBase& record, size_t offset)
{
    std::strncpy(reinterpret_cast<char*>(record.Bytes() + offset), name, RecordBase::kNameLength);
}

} // namespace

// ---- Reads

int ReadParameterRecord(Connection& connection, unsigned index, ParameterRecord& record)
{
    // The index goes low byte first: index 300 is requested as 0x2C, 0x01 and then the record
    // request code.
    TransferBuffer buffer =
        RequestBuffer({static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), kRecordRequest});
    int result = connection.ReadTableRequest(kTableParameter, buffer);
    if (result == 0)
        result = buffer.CopyTo(record.Bytes(), RecordBase::kSize);
    // Covers a failed copy as well as a failed transfer, so a caller never sees a half-filled or
    // stale record beside an error.
    if (result != 0)
        record.Clear();
    return result;
}

int ReadTable66Record(Connection& connection, Table66Record& record, int& version)
{
    // The record is a reference to an array, so sizeof gives its full size of 24 bytes and not
    // that of a pointer.
    return ReadVersionedRecord(connection, kTable66, 16, record, sizeof record, version);
}

int ReadTable85Record(Connection& connection, Table85Record& record, int& version)
{
    return ReadVersionedRecord(connection, kTable85, 24, record, sizeof record, version);
}

int ReadTable115Record(Connection& connection, Table115Record& record, int& version)
{
    return ReadVersionedRecord(connection, kTable115, 12, record, sizeof record, version);
}

int ReadBoardIdentification(Connection& connection, BoardIdentification& record)
{
    return ReadTableBytes(connection, kTableBoardIdentification, record, sizeof record);
}

int ReadVersionRecord(Connection& connection, VersionRecord& record)
{
    return ReadTableBytes(connection, kTableVersion, record, sizeof record);
}

int ReadTable84Record(Connection& connection, Table84Record& record)
{
    return ReadTableBytes(connection, kTable84, record, sizeof record);
}

int ReadTable188(Connection& connection, FourBytes& bytes)
{
    return ReadTableBytes(connection, kTable188, bytes, sizeof bytes);
}

// The four bytes are the bits of a single-precision float, widened to double on assignment. On
// failure value is left as it was.
int ReadTableFloat(Connection& connection, uint16_t table, double& value)
{
    uint8_t bytes[4];
    const int result = ReadTableBytes(connection, table, bytes, sizeof bytes);
    if (result == 0)
        value = BitsToFloat(GetLE32(bytes));
    return result;
}

int ReadTableDword(Connection& connection, uint16_t table, FourBytes& bytes)
{
    return ReadTableBytes(connection, table, bytes, sizeof bytes);
}

int ReadTableByte(Connection& connection, uint16_t table, uint32_t& value)
{
    // Reads into a single byte first and widens it afterwards, so the upper 24 bits of value are 0
    // after a success and value is unchanged after a failure.
    uint8_t byte = 0;
    const int result = ReadTableBytes(connection, table, &byte, 1);
    if (result == 0)
        value = byte;
    return result;
}

// Firmware matters only on the first control unit: board type 1 with 0x30045 has the old layout
// and with 0x30046 the new one, while board type 2 has the new layout with any firmware.
bool HasNewStatusFlagLayout(int32_t firmwareVersion, uint8_t boardType)
{
    return firmwareVersion >= kNewStatusFlagsFirmware || !IsFirstControlUnit(boardType);
}

int ReadStatusFlags(Connection& connection, uint32_t& flags, bool newLayout)
{
    flags = 0;
    if (newLayout) {
        uint8_t bytes[4];
        const int result = ReadTableBytes(connection, kTableStatusFlagsNew, bytes, sizeof bytes);
        if (result == 0)
            flags = GetLE32(bytes);
        return result;
    }
    TransferBuffer buffer;
    const int result = connection.ReadTable(kTableStatusFlagsOld, buffer);
    if (result != 0)
        return result;
    // Folds one byte per flag into one bit per flag: the bytes 0, 7, 0, 1 give bits 1 and 3, so
    // flags is 0x0A. A reply shorter than four bytes leaves the missing flags at 0.
    for (unsigned i = 0; i < 4 && i < buffer.GetLength(); ++i) {
        if (buffer.Data()[i] != 0)
            flags |= 1u << i;
    }
    return 0;
}

int ReadStatusRecord(Connection& connection, uint8_t selector, StatusRecord& record)
{
    TransferBuffer buffer = RequestBuffer({selector});
    const int result = connection.ReadTableRequest(kTableStatusRecord, buffer);
    // Clearing comes before the result is looked at, so a failed read leaves zeros, and values 12
    // to 14 stay 0 on boards that do not report them.
    ClearStatusRecord(record);
    if (result != 0)
        return result;
    // Words 0..2 are integers and 3..11 floats; both travel as their 32 bits.
    for (size_t i = 0; i < 12; ++i)
        SetLE32(record + 4 * i, buffer.GetDword(i));
    const uint8_t boardType = connection.GetApplBoardType();
    // Board types 2 and 3 deliver the last four values; for the others the last value is set to 1
    // in their place.
    if (boardType == 2 || boardType == 3) {
        for (size_t i = 12; i < 16; ++i)
            SetLE32(record + 4 * i, buffer.GetDword(i));
    } else {
        SetLE32(record + 4 * 15, 1); // older boards report no further values
    }
    return 0;
}

int ReadMMIRecordChecked(Connection& connection, unsigned index, MMIRecord& record)
{
    // Refusing the index here saves the transfer and still leaves the caller an empty record
    // instead of an old one.
    const int indexCheck = CheckMMIIndex(index);
    if (indexCheck != 0) {
        record.Clear();
        return indexCheck;
    }
    const int result = connection.ReadMMIRecord(index, record);
    // The transfer can succeed and the record still be refused; in that case it is not cleared
    // here, so the caller must go by the result.
    return result != 0 ? result : record.Check();
}

int ReadInfoWords(Connection& connection, InfoWords& words)
{
    // The words are cleared first, so after a failure on the second page the first 32 words are
    // valid and the last 32 are 0.
    std::memset(words, 0, sizeof words);
    constexpr size_t wordsPerPage = kPageSize / 2;
    // 64 words at 32 per page make two reads, at 0x1007300 and 0x1007340.
    for (size_t page = 0; page < kInfoWordCount / wordsPerPage; ++page) {
        TransferBuffer buffer;
        buffer.SetLength(kPageSize);
        const int result =
            connection.ReadPage(kPageKindRead, kInfoWordsAddress + static_cast<uint32_t>(page * kPageSize), buffer);
        if (result != 0)
            return result;
        for (size_t i = 0; i < wordsPerPage; ++i)
            words[page * wordsPerPage + i] = buffer.GetWord(i);
    }
    return 0;
}

int ReadLookupTableHeader(Connection& connection, LookupTableHeader& header)
{
    return ReadPageBytes(connection, kLookupTableAddress, header, sizeof header);
}

namespace {

// Reads one 1024-byte block of the lookup table in 64-byte pages. A failing
// page is skipped so that the rest still arrives; the first failure is kept.
int ReadLookupTableBlock(Connection& connection, uint32_t address, LookupTableData& data)
{
    int firstFailure = 0;
    for (size_t offset = 0; offset < kLookupTableBlockSize; offset += kPageSize) {
        // The distance of the page from the start of the data area is also its place in data, so
        // the array mirrors the drive's memory and the two blocks do not overlap.
        const uint32_t pageAddress = address + static_cast<uint32_t>(offset);
        const int result =
            ReadPageBytes(connection, pageAddress, data + (pageAddress - kLookupTableDataAddress), kPageSize);
        // Later results are ignored once a failure is stored, while a 0 is simply replaced by the
        // result of the next page.
        if (firstFailure == 0)
            firstFailure = result;
    }
    return firstFailure;
}

} // namespace

// For the two blocks the code only selects which one is read: 100 and 356 both fetch the whole
// first block. The codes 79 and 80 fall between the ranges and end in the final return without a
// transfer.
int ReadLookupTablePart(Connection& connection, int code, LookupTableData& data)
{
    if (code == 81)
        return ReadPageBytes(connection, kLookupTableDataAddress, data, 4);
    if (code == 82)
        return ReadPageBytes(connection, kLookupTableDataAddress + 4, data + 4, 4);
    if (code >= 0 && code <= 78) {
        // Every row arrives in the same place: the caller takes it from there.
        const uint32_t row = static_cast<uint32_t>(code / 10);
        // Code 37 gives row 3, read from 96 bytes behind the first row. Since it lands at data + 8
        // like any other row, the caller must use it before reading the next one.
        return ReadPageBytes(connection, kLookupTableRowsAddress + row * kLookupTableRowSize, data + 8,
                             kLookupTableRowSize);
    }
    if (code >= 100 && code <= 356)
        return ReadLookupTableBlock(connection, kLookupTableFirstBlockAddress, data);
    if (code >= 400 && code <= 656)
        return ReadLookupTableBlock(connection, kLookupTableSecondBlockAddress, data);
    return 1;
}

int ReadScopeSamples(Connection& connection, TransferBuffer& buffer)
{
    // The buffer serves as request and reply; with the length at 0, leftovers of an earlier
    // transfer are not sent as request bytes.
    buffer.SetLength(0);
    return connection.ReadTableRequest(kTableScopeSelection, buffer);
}

int ReadScopeSettingsTable(Connection& connection, TransferBuffer& buffer)
{
    buffer.SetLength(0);
    return connection.ReadTableRequest(ScopeSettingsTable(connection), buffer);
}

int ReadScopeInfoPage(Connection& connection, uint32_t address, TransferBuffer& buffer)
{
    // The caller must set the buffer's length beforehand, as it decides how much is read.
    return connection.ReadPage(kPageKindScopeInfo, address, buffer);
}

// ---- Writes and actions

int WriteParameterRecord(Connection& connection, const ParameterRecord& record, uint8_t flagByte, int mode,
                         ParameterRecord& written)
{
    // For a simulator the mode is overridden before anything is read, so the record goes out
    // without a read and without an index check.
    if (connection.GetPort().IsSimulator())
        mode = kWriteAsGiven;
    if (mode == kWriteAsGiven) {
        written = record;
    } else {
        const int result = ReadParameterRecord(connection, record.GetIndex(), written);
        if (result != 0)
            return result;
        // Without this check the new values could be merged into the record of another parameter
        // and written back to it.
        if (written.GetIndex() != record.GetIndex())
            return kResultIndexMismatch;
        // Both value fields are taken over in the two merging modes; whatever is not copied here
        // or below stays as the drive just reported it.
        CopyField(record, written, RecordBase::kValue2, 4);
        CopyField(record, written, RecordBase::kValue, 4);
        if (mode == kWriteValuesAndAccess) {
            SetAccessBits(record, written, kParameterAccessBits);
            // For other parameters the names and limits given by the caller are dropped silently
            // and those of the drive are sent back.
            if (IsUserDefinableParameter(record.GetId())) {
                CopyField(record, written, RecordBase::kDefaultName, 2 * RecordBase::kNameLength);
                CopyField(record, written, RecordBase::kLimitLo, 8);
            }
        }
    }
    return WriteRecord(connection, kTableParameter, written, &flagByte, 1);
}

// Unlike WriteParameterRecord this has no shortcut for a simulator: the record is read first on
// any port, because the name is the one thing the caller supplies.
int WriteParameterName(Connection& connection, unsigned index, const char* name, ParameterRecord& written)
{
    if (!IsRecordName(name))
        return kResultBadLength;
    const int result = ReadParameterRecord(connection, index, written);
    if (result != 0)
        return result;
    if (written.GetIndex() != index)
        return kResultIndexMismatch;
    PutName(name, written, RecordBase::kDefaultName);
    return WriteRecord(connection, kTableParameter, written, &kParameterNameFlagByte, 1);
}

int WriteMMIRecord(Connection& connection, const MMIRecord& record, int mode, MMIRecord& written)
{
    const bool simulator = connection.GetPort().IsSimulator();
    // The mode is checked before any transfer, so a refused mode leaves both the drive and written
    // untouched.
    if (!TakesMMIWriteMode(mode, simulator))
        return kResultUnknownWriteMode;
    if (simulator || mode == kWriteAsGiven) {
        written = record;
    } else {
        const int result = ReadMMIRecordChecked(connection, record.GetIndex(), written);
        if (result != 0)
            return result;
        if (written.GetIndex() != record.GetIndex())
            return kResultIndexMismatch;
        // In the merging mode the access bits are all that is taken from the caller's record; its
        // other fields have no effect on what is sent.
        SetAccessBits(record, written, kMMIReadAccessBits);
    }
    // Checked on both paths, so a record given by the caller has to pass the same test as a merged
    // one before it is sent.
    const int check = written.Check();
    return check != 0 ? check : WriteRecord(connection, kTableMMI, written, nullptr, 0);
}

int WriteMMIName(Connection& connection, unsigned index, const char* name, MMIRecord& written)
{
    if (!IsRecordName(name))
        return kResultBadLength;
    const int result = ReadMMIRecordChecked(connection, index, written);
    if (result != 0)
        return result;
    if (written.GetIndex() != index)
        return kResultIndexMismatch;
    PutName(name, written, RecordBase::kDefaultName);
    // This record carries the name in two fields, and both must change together or the old name
    // would remain in the user field.
    if (index == kMMIIndexWithUserName)
        PutName(name, written, RecordBase::kUserName);
    const int check = written.Check();
    return check != 0 ? check : WriteRecord(connection, kTableMMI, written, nullptr, 0);
}

int WriteLookupTable(Connection& connection, const LookupTableHeader& header, const LookupTableData& data)
{
    // Header and data are joined first because page boundaries need not fall where one ends and
    // the other begins.
    uint8_t image[kLookupTableImageSize];
    std::memcpy(image, header, sizeof header);
    std::memcpy(image + sizeof header, data, sizeof data);
    for (size_t offset = 0; offset < kLookupTableImageSize; offset += kPageSize) {
        // The last page is cut to what is left of the image, so the copy does not read past its
        // end.
        const size_t count = std::min(kPageSize, kLookupTableImageSize - offset);
        TransferBuffer buffer = DataBuffer(image + offset, count);
        const int result =
            connection.WritePage(kPageKindWrite, kLookupTableAddress + static_cast<uint32_t>(offset), buffer);
        // Pages sent before the failure stay written, so the drive may then hold a mix of old and
        // new table contents.
        if (result != 0)
            return result;
    }
    return 0;
}

int WriteScopeSelection(Connection& connection, TransferBuffer& buffer)
{
    // A selection of 5 bytes gets 3 zero bytes behind it, and one of 12 is cut to 8 with nothing
    // to clear. The length must be taken before SetLength replaces it below.
    const size_t length = std::min<size_t>(buffer.GetLength(), kScopeSelectionSize);
    std::memset(buffer.Data() + length, 0, kScopeSelectionSize - length);
    buffer.SetLength(kScopeSelectionSize);
    return connection.WriteTableReply(kTableScopeSelection, buffer);
}

int WriteScopeSettingsTable(Connection& connection, TransferBuffer& buffer)
{
    return connection.WriteTableReply(ScopeSettingsTable(connection), buffer);
}

namespace {

// The tables that hold the program's control of a drive.
constexpr std::initializer_list<uint16_t> kHeldControlTables{kTableRemoteOnOff, kTableSetpoint,
                                                             kTableIoStimulationFlags};

// Every write of the control tables goes through here. A release to a drive
// that showed on this link that it holds no control changes nothing there,
// so it is not sent, and neither is a write asked to go only where control
// may be held; any other write may give the drive control, so that
// reading no longer tells anything. The drive shows it also by taking a
// release of each table: once it took all of them, nothing is held.
template <typename Write>
int WriteControl(Connection& connection, uint16_t table, bool releases, Write write,
                 bool onlyWhereControlMayBeHeld = false)
{
    // A skipped write returns 0 like one that was taken, so callers cannot tell the two apart from
    // the result.
    if ((releases || onlyWhereControlMayBeHeld) && connection.HoldsNoControl())
        return 0;
    // Noted before the transfer: if the write fails or its reply is lost, the drive may still have
    // taken it, and a later release must then be sent.
    if (!releases)
        connection.NoteHeldControl(true);
    const int result = write();
    // The order of the conditions matters: a release that failed is not recorded as taken, so the
    // note that control may be held stays until the release of that table succeeds.
    if (releases && result == 0 && connection.NoteReleaseTaken(table, kHeldControlTables))
        connection.NoteHeldControl(false);
    return result;
}

// Values (table 154), word record (155), then the flags (153); the first failure ends it.
int WriteIoStimulationTables(Connection& connection, uint32_t flags, const IoStimulationValues& values,
                             const IoStimulationWord& word)
{
    // The flags go last, so they are not sent unless the values and the word they belong to have
    // arrived. This holds for a release too: with flags of 0 the values and the word are still
    // written first.
    TransferBuffer valueBuffer = DataBuffer(values, sizeof values);
    int result = connection.WriteTable(kTableIoStimulationValues, valueBuffer);
    if (result != 0)
        return result;
    TransferBuffer wordBuffer = DataBuffer(word, sizeof word);
    result = connection.WriteTable(kTableIoStimulationWord, wordBuffer);
    if (result != 0)
        return result;
    uint8_t flagBytes[4];
    SetLE32(flagBytes, flags);
    TransferBuffer flagBuffer = DataBuffer(flagBytes, sizeof flagBytes);
    return connection.WriteTableReply(kTableIoStimulationFlags, flagBuffer);
}

} // namespace

int WriteSetpoint(Connection& connection, float setpoint)
{
    // A set point of 0 counts as giving the set point back, so it may be skipped; any other value
    // marks control as possibly held before it is sent.
    return WriteControl(connection, kTableSetpoint, setpoint == 0, [&] {
        return WriteDword(connection, kTableSetpoint, FloatToBits(setpoint));
    });
}

int ReadHeldControl(Connection& connection, HeldControl& held)
{
    const std::pair<uint16_t, uint32_t*> tables[] = {{kTableRemoteOnOff, &held.remote},
                                                     {kTableSetpoint, &held.setpoint},
                                                     {kTableIoStimulationFlags, &held.stimulationFlags}};
    for (const auto& [table, word] : tables) {
        FourBytes bytes{};
        const int result = ReadTableDword(connection, table, bytes);
        // After a failed read the state is unknown, so both notes fall back to the cautious side:
        // control may be held and the drive may run. Later releases and stops are then sent. Words
        // read before the failure remain in held.
        if (result != 0) {
            connection.NoteHeldControl(true);
            connection.NoteRunWordStopped(false);
            return result;
        }
        *word = GetLE32(bytes);
    }
    connection.NoteHeldControl(held.HoldsAnything());
    // The run word is the control code plus 1, that is 1119. Remote control without running, 1118,
    // counts as stopped, and so does 0.
    connection.NoteRunWordStopped(held.remote != kRemoteControlCode + 1);
    return 0;
}

// The word sent is 0 without manual control, 1118 for a stop under manual control and 1119 for a
// run. Only the 0 is a release for WriteControl; a stop with 1118 keeps or takes control and is
// noted as such.
int WriteRemoteOnOff(Connection& connection, uint8_t run, bool manualControl, bool onlyWhereControlMayBeHeld)
{
    // A stop that ends the program's own run command changes nothing on a
    // drive whose run word showed on this link that it does not run.
    if (onlyWhereControlMayBeHeld && run == 0 && connection.RunWordShownStopped())
        return 0;
    const bool runs = manualControl && run != 0;
    // The stopped note is withdrawn before the transfer, so that a run command whose outcome is
    // unknown does not cause a later stop to be skipped.
    if (runs)
        connection.NoteRunWordStopped(false);
    const int result = WriteControl(
        connection, kTableRemoteOnOff, !manualControl,
        [&] { return WriteDword(connection, kTableRemoteOnOff, manualControl ? kRemoteControlCode + run : 0); },
        onlyWhereControlMayBeHeld);
    // A stop or release counts only once it succeeded. The 0 of a skipped write also leads here,
    // which fits, since a drive that holds no control has no run word set.
    if (!runs && result == 0)
        connection.NoteRunWordStopped(true);
    return result;
}

int WriteIoStimulation(Connection& connection, uint32_t flags, const IoStimulationValues& values,
                       const IoStimulationWord& word)
{
    // Whether this is a release depends on the flags alone; values and word may hold anything.
    // When the release is skipped, none of the three tables is written.
    return WriteControl(connection, kTableIoStimulationFlags, flags == 0,
                        [&] { return WriteIoStimulationTables(connection, flags, values, word); });
}

int AcknowledgeErrors(Connection& connection)
{
    return WriteSingleByte(connection, kTableErrorAcknowledge, 1);
}

int DeleteErrorHistory(Connection& connection)
{
    return WriteSingleByte(connection, kTableDeleteErrorHistory, 1);
}

int StartSelfCommissioning(Connection& connection)
{
    TransferBuffer buffer = DataBuffer(&kSelfCommissioningStartCode, 1);
    return connection.WriteTableReply(kTableSelfCommissioning, buffer);
}

} // namespace ZSP
