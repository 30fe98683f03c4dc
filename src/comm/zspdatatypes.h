// Binary records of first-family drives and the conversions of their fields.
//
// Every record is kept as its raw little-endian bytes, so that a record read
// from a drive goes back byte for byte; typed accessors read and write the
// fields at their fixed offsets.
#pragma once

#include "src/comm/commresults.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZSP {

// Result of a buffer access outside the received length or the data area.
constexpr int kResultBadLength = CommResult::kBadLength;

// Little-endian field access on raw record bytes.
uint16_t GetLE16(const uint8_t* bytes);
uint32_t GetLE32(const uint8_t* bytes);
void SetLE16(uint8_t* bytes, uint16_t value);
void SetLE32(uint8_t* bytes, uint32_t value);
float BitsToFloat(uint32_t bits);
uint32_t FloatToBits(float value);

// The buffer every table and page transfer passes through: a length byte and 250 data bytes.
class TransferBuffer {
public:
    static constexpr size_t kDataSize = 250;

    TransferBuffer() { Clear(); }

    void Clear();
    void Fill(uint8_t byte);
    void CopyFrom(const TransferBuffer& other);
    bool Equals(const TransferBuffer& other) const;
    bool NotEquals(const TransferBuffer& other) const { return !Equals(other); }
    int CopyTo(void* destination, size_t count) const;
    int SetData(const void* source, size_t count);

    uint8_t GetLength() const { return m_length; }
    void SetLength(uint8_t length) { m_length = length <= kDataSize ? length : kDataSize; }
    const uint8_t* Data() const { return m_data.data(); }
    uint8_t* Data() { return m_data.data(); }

    uint16_t GetWord(size_t i) const;
    uint32_t GetDword(size_t i) const;
    float GetFloat(size_t i) const;
    bool SetFloat(size_t i, float value);
    bool SetFirstDword(uint32_t value);

private:
    bool HoldsDword(size_t i) const;

    uint8_t m_length;
    std::array<uint8_t, kDataSize> m_data;
};

// The bytes of one flash page write, at most the 64 one page transfer carries:
// a firmware image holds many of them, so each keeps no more room than that.
class PageBytes {
public:
    static constexpr size_t kMaxSize = 64;

    uint8_t GetLength() const { return m_length; }
    const uint8_t* Data() const { return m_data.data(); }
    uint8_t* Data() { return m_data.data(); }
    // Takes count bytes; false (and nothing taken) for more than kMaxSize.
    bool Assign(const uint8_t* source, size_t count);
    // The bytes in the buffer the page transfer goes through.
    TransferBuffer ToTransferBuffer() const;

private:
    uint8_t m_length = 0;
    std::array<uint8_t, kMaxSize> m_data{};
};

// Fields shared by the parameter and the MMI record (bytes 0..43).
class RecordBase {
public:
    static constexpr size_t kSize = 60;
    static constexpr size_t kNameLength = 16;
    static constexpr size_t kUnitLength = 8;
    enum Offset : size_t {
        kIndexWord = 0,
        kAccess = 2,
        kGroupIndex = 3,
        kDefaultName = 4,
        kUserName = 20,
        kUnit = 36,
        kLimitLo = 44,
        kLimitHi = 48,
        kValue2 = 52,
        kValue = 56,
    };

    const uint8_t* Bytes() const { return m_bytes.data(); }
    uint8_t* Bytes() { return m_bytes.data(); }

    uint16_t GetIndexWord() const { return GetLE16(&m_bytes[kIndexWord]); }
    unsigned GetIndex() const { return GetIndexWord() & 0x3FF; }
    unsigned GetGroup() const { return (GetIndexWord() >> 10) & 0x1F; }
    bool GetUcsel() const { return (GetIndexWord() & 0x8000) != 0; }
    void SetIndexWord(unsigned index, unsigned group, bool ucsel);

    unsigned GetReadAccess() const { return m_bytes[kAccess] & 0x7; }
    unsigned GetWriteAccess() const { return (m_bytes[kAccess] >> 3) & 0x7; }
    unsigned GetStatus() const { return (m_bytes[kAccess] >> 6) & 0x3; }
    void SetAccess(unsigned readLevel, unsigned writeLevel, unsigned status);

    uint8_t GetGroupIndex() const { return m_bytes[kGroupIndex]; }
    void SetGroupIndex(uint8_t groupIndex) { m_bytes[kGroupIndex] = groupIndex; }

    void GetDefaultName(wxString& text) const;
    void GetUserName(wxString& text) const;
    void GetUnit(wxString& text) const;
    void SetDefaultName(const wxString& text);
    void SetUserName(const wxString& text);
    void SetUnit(const wxString& text);

    uint32_t GetDword(size_t offset) const { return GetLE32(&m_bytes[offset]); }
    void SetDword(size_t offset, uint32_t value) { SetLE32(&m_bytes[offset], value); }

protected:
    std::array<uint8_t, kSize> m_bytes{};
};

// A parameter's record as table 9 carries it; limits and values are floats,
// or an unsigned 32-bit address when the unit is "ipv4".
class ParameterRecord : public RecordBase {
public:
    void Clear() { m_bytes.fill(0); }
    unsigned GetId() const;
    bool IsIpv4() const;
    float GetFloat(size_t offset) const { return BitsToFloat(GetDword(offset)); }
    void SetFloat(size_t offset, float value) { SetDword(offset, FloatToBits(value)); }
};

// An operating-panel (MMI) entry as table 90 carries it; limits and values are unsigned.
class MMIRecord : public RecordBase {
public:
    MMIRecord() { Clear(); }
    // All bytes 0, then the index word 0xFFFF: no entry.
    void Clear();
    bool IsValid() const { return GetIndexWord() != 0xFFFF; }
    // 0 when the record may be written; 4203 or 4204 otherwise.
    int Check() const;
    unsigned GetId() const;
    // Copies the 16 user-name characters and a terminating zero (17 bytes).
    void CopyUserName(char* destination) const;
};

// Sizes of the smaller fixed records.
constexpr size_t kBoardIdentificationSize = 32;
constexpr size_t kVersionRecordSize = 40;
constexpr size_t kStatusRecordSize = 64;
constexpr size_t kTable85RecordSize = 28;
constexpr size_t kIoStimulationValuesSize = 24;
constexpr size_t kIoStimulationWordSize = 12;
constexpr size_t kLookupTableHeaderSize = 32;

void ClearBoardIdentification(uint8_t* bytes);
void ClearVersionRecord(uint8_t* bytes);
void ClearStatusRecord(uint8_t* bytes);
void ClearTable85Record(uint8_t* bytes);
void ClearIoStimulationValues(uint8_t* bytes);
void ClearIoStimulationWord(uint8_t* bytes);
void ClearIoStimulationFlags(uint32_t& flags);

// Which functions a drive offers: 200 numbered bits.
class FeatureSet {
public:
    static constexpr unsigned kBits = 200;
    void ClearAll() { m_bits.fill(0); }
    bool Set(unsigned bit, bool on);
    bool Test(unsigned bit) const;

private:
    std::array<uint8_t, kBits / 8> m_bits{};
};

// The application board type of a connected drive.
enum class ApplBoardType : uint8_t { GA = 1, GD = 2, GDS = 3, GAOld = 0xFF };

// Device character fields (8-bit code page, zero-padded, not always terminated).
// At most 63 characters, as a record's text field holds; texts the drive keeps
// longer (the PROFINET station name) give their own limit.
constexpr size_t kMaxFieldText = 63;
void CharsToString(const char* chars, size_t length, wxString& text, size_t maxChars = kMaxFieldText);
void StringToChars(const wxString& text, char* chars, size_t length);
void GetLookupTableHeaderName(const uint8_t* header, wxString& text);

// BCD and version numbers.
bool BcdToString(uint8_t bcd, wxString& text);
bool BcdArrayToString(const uint8_t* bytes, size_t count, wxString& text);
void VersionToString(const uint8_t version[2], wxString& text, wxChar separator);
int BcdToInt(uint8_t bcd);
int Bcd2ToInt(const uint8_t bytes[2]);
int32_t GetVersionNumber(uint16_t word);
int32_t MakeVersionNumber(uint32_t major, uint32_t minor);
int32_t ParseVersionText(const wxString& text);

// Texts of the board identification.
void GetSerialNumber(const uint8_t* boardIdentification, wxString& text);
void GetTypeDesignation(const uint8_t* boardIdentification, wxString& text);
void ApplBoardTypeToString(uint8_t boardType, wxString& text);
// The board type a drive's identification names: 0xFF ("GA/GB", older first
// boards) is the first control-unit family, 1; any other type is itself.
uint32_t ApplBoardFamily(uint32_t boardType);
// Whether bit boardType of the mask is set, for the board types 0..8 (0xFF
// counts as 1). Any other type is a software fault: it is reported and counts
// as matching.
bool MatchesApplBoardType(uint32_t boardType, uint32_t mask);

// Numbers held in doubles.
wxString SecondsToString(uint32_t seconds);
double UIntToDouble(uint32_t value);
uint32_t DoubleToUInt(double value);
wxString Ipv4ToString(double address);
double StringToIpv4(const wxString& text);

bool IsGroupNameFilterGroup(int filterGroup);

// CRC-16/ARC.
uint16_t Crc16(const uint8_t* bytes, size_t count);
bool CheckCrc16(const uint8_t* bytes, size_t count, uint16_t expected);

// The access level passed to device writes for a program access level.
int GetDeviceAccessLevel(int programAccessLevel);

// The message for a failed connect to the port named by portText: names the
// serial port and bus address, or the IP address. Result 0, or a port of
// neither kind, leaves the message unchanged.
void GetConnectErrorText(const wxString& portText, wxString& message, int result);

} // namespace ZSP
