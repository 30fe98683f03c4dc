/*
 * Converts between the raw bytes exchanged with a drive and the values and texts the program works
 * with. The lowest layer is the little-endian helpers and the bounds-checked transfer buffer, and
 * the record setters and word, dword and float accessors build on it. Above it, character, BCD and
 * version conversions feed the serial number and type designation, which are cut from fixed
 * offsets of the board identification. Failures come back as a result code, false, -1, NaN or a
 * neutral value such as 0, depending on the function, so callers must know which one applies. The
 * functions keep no state between calls; only the constant message texts at the end are shared.
 */
#include "src/comm/zspdatatypes.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrestext.h"
#include "core/lmwstring.h"
#include "src/comm/deviceport.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <limits>

namespace ZSP {

// Building the value from single bytes makes the result independent of the host's byte order and
// lets a field start at an odd offset. Bytes 34 12 (hex) give 0x1234.
uint16_t GetLE16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t GetLE32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void SetLE16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void SetLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

float BitsToFloat(uint32_t bits)
{
    float value;
    // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules, which a
    // pointer cast would do. 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t FloatToBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ---- TransferBuffer

void TransferBuffer::Clear()
{
    Fill(0);
}

// The used length drops to 0 as well, so the filled bytes count as content only after a later
// SetLength.
void TransferBuffer::Fill(uint8_t byte)
{
    m_length = 0;
    m_data.fill(byte);
}

void TransferBuffer::CopyFrom(const TransferBuffer& other)
{
    m_length = other.m_length;
    m_data = other.m_data;
}

// Only the used bytes are compared; leftovers behind the length don't make two buffers differ.
bool TransferBuffer::Equals(const TransferBuffer& other) const
{
    return m_length == other.m_length && std::memcmp(m_data.data(), other.m_data.data(), m_length) == 0;
}

// Refuses to hand out more than the used length, so stale bytes behind it never reach the caller.
// On refusal the destination is untouched.
int TransferBuffer::CopyTo(void* destination, size_t count) const
{
    if (!destination || count > m_length)
        return kResultBadLength;
    std::memcpy(destination, m_data.data(), count);
    return 0;
}

// Limited by the capacity, not by the used length, and it leaves the length as it was. The caller
// must follow with SetLength, or the accessors below go on judging by the old length.
int TransferBuffer::SetData(const void* source, size_t count)
{
    if (!source || count > kDataSize)
        return kResultBadLength;
    std::memcpy(m_data.data(), source, count);
    return 0;
}

// A null source is accepted only together with a count of 0, which makes the page empty. On
// refusal the previous content and length stay.
bool PageBytes::Assign(const uint8_t* source, size_t count)
{
    if (count > kMaxSize || (count > 0 && source == nullptr))
        return false;
    if (count > 0)
        std::memcpy(m_data.data(), source, count);
    m_length = static_cast<uint8_t>(count);
    return true;
}

TransferBuffer PageBytes::ToTransferBuffer() const
{
    TransferBuffer buffer;
    buffer.SetData(m_data.data(), m_length);
    // SetData doesn't touch the length, so without this call the new buffer would still count as
    // empty.
    buffer.SetLength(m_length);
    return buffer;
}

uint16_t TransferBuffer::GetWord(size_t i) const
{
    // The index limit comes first, which also keeps 2 * i + 2 from wrapping for a huge index. Word
    // 3 needs a used length of at least 8; a word only partly inside the length reads as 0.
    if (i > 124 || 2 * i + 2 > m_length)
        return 0;
    return GetLE16(&m_data[2 * i]);
}

// Shared bounds test of the dword and float accessors: all four bytes must lie inside the used
// length. Index 2 covers bytes 8 to 11 and so needs a length of 12.
bool TransferBuffer::HoldsDword(size_t i) const
{
    return i <= 61 && 4 * i + 4 <= m_length;
}

// A dword outside the used length reads as 0, the same as a stored 0; call HoldsDword first where
// the difference matters.
uint32_t TransferBuffer::GetDword(size_t i) const
{
    return HoldsDword(i) ? GetLE32(&m_data[4 * i]) : 0;
}

float TransferBuffer::GetFloat(size_t i) const
{
    return HoldsDword(i) ? BitsToFloat(GetLE32(&m_data[4 * i])) : 0.0f;
}

// Overwrites a dword already inside the used length and never extends it, so the length must be
// set before the values.
bool TransferBuffer::SetFloat(size_t i, float value)
{
    if (!HoldsDword(i))
        return false;
    SetLE32(&m_data[4 * i], FloatToBits(value));
    return true;
}

bool TransferBuffer::SetFirstDword(uint32_t value)
{
    if (m_length < 4)
        return false;
    SetLE32(m_data.data(), value);
    return true;
}

// ---- Records

void RecordBase::SetIndexWord(unsigned index, unsigned group, bool ucsel)
{
    // Index in bits 0 to 9, group in bits 10 to 14, the flag in bit 15. The masks cut off excess
    // bits so that a large index can't spill into the group. Index 5, group 2 with the flag set
    // gives 0x8805.
    const unsigned word = (index & 0x3FF) | ((group & 0x1F) << 10) | (ucsel ? 0x8000u : 0u);
    SetLE16(&m_bytes[kIndexWord], static_cast<uint16_t>(word));
}

void RecordBase::SetAccess(unsigned readLevel, unsigned writeLevel, unsigned status)
{
    // Read level in bits 0 to 2, write level in bits 3 to 5, status in bits 6 and 7. Levels 1 and
    // 2 with status 3 give 0xD1.
    m_bytes[kAccess] = static_cast<uint8_t>((readLevel & 0x7) | ((writeLevel & 0x7) << 3) | ((status & 0x3) << 6));
}

void RecordBase::GetDefaultName(wxString& text) const
{
    CharsToString(reinterpret_cast<const char*>(&m_bytes[kDefaultName]), kNameLength, text);
}

void RecordBase::GetUserName(wxString& text) const
{
    CharsToString(reinterpret_cast<const char*>(&m_bytes[kUserName]), kNameLength, text);
}

void RecordBase::GetUnit(wxString& text) const
{
    CharsToString(reinterpret_cast<const char*>(&m_bytes[kUnit]), kUnitLength, text);
}

void RecordBase::SetDefaultName(const wxString& text)
{
    StringToChars(text, reinterpret_cast<char*>(&m_bytes[kDefaultName]), kNameLength);
}

void RecordBase::SetUserName(const wxString& text)
{
    StringToChars(text, reinterpret_cast<char*>(&m_bytes[kUserName]), kNameLength);
}

void RecordBase::SetUnit(const wxString& text)
{
    StringToChars(text, reinterpret_cast<char*>(&m_bytes[kUnit]), kUnitLength);
}

bool ParameterRecord::IsIpv4() const
{
    // The unit text alone marks an address parameter, and the comparison is exact, including case.
    wxString unit;
    GetUnit(unit);
    return unit == wxT("ipv4");
}

void MMIRecord::Clear()
{
    m_bytes.fill(0);
    // An all-zero index word would name index 0 of group 0, so a cleared record gets all bits set
    // instead.
    SetLE16(&m_bytes[kIndexWord], 0xFFFF);
}

// The destination needs room for kNameLength + 1 bytes: a name filling the whole field has no
// terminator of its own, so one is added behind it.
void MMIRecord::CopyUserName(char* destination) const
{
    std::memcpy(destination, &m_bytes[kUserName], kNameLength);
    destination[kNameLength] = 0;
}

// The size isn't passed in, so the caller's array must hold the full record; the same goes for the
// other record clearing functions below.
void ClearBoardIdentification(uint8_t* bytes)
{
    std::memset(bytes, 0, kBoardIdentificationSize);
}

void ClearVersionRecord(uint8_t* bytes)
{
    std::memset(bytes, 0, kVersionRecordSize);
}

void ClearStatusRecord(uint8_t* bytes)
{
    std::memset(bytes, 0, kStatusRecordSize);
}

void ClearTable85Record(uint8_t* bytes)
{
    std::memset(bytes, 0, kTable85RecordSize);
}

void ClearIoStimulationValues(uint8_t* bytes)
{
    std::memset(bytes, 0, kIoStimulationValuesSize);
}

void ClearIoStimulationWord(uint8_t* bytes)
{
    std::memset(bytes, 0, kIoStimulationWordSize);
}

void ClearIoStimulationFlags(uint32_t& flags)
{
    flags = 0;
}

bool FeatureSet::Set(unsigned bit, bool on)
{
    if (bit >= kBits)
        return false;
    // Bit 10 lives in byte 1 under mask 0x04.
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    m_bits[bit / 8] = on ? (m_bits[bit / 8] | mask) : (m_bits[bit / 8] & ~mask);
    return true;
}

bool FeatureSet::Test(unsigned bit) const
{
    // A bit beyond the set reads as off and is never used to index the array.
    return bit < kBits && (m_bits[bit / 8] >> (bit % 8)) & 1;
}

// ---- Device characters: Windows-1252, the code page of the drives' 8-bit texts.

void CharsToString(const char* chars, size_t length, wxString& text, size_t maxChars)
{
    text.clear();
    // The text ends at the first zero byte, at the field's end or at maxChars, whichever comes
    // first. Control bytes below 32 are dropped and don't count towards maxChars.
    for (size_t i = 0; i < length && chars[i] != 0 && text.length() < maxChars; ++i) {
        const uint8_t byte = static_cast<uint8_t>(chars[i]);
        if (byte >= 32)
            text += lm::Cp1252ToChar(byte);
    }
}

void StringToChars(const wxString& text, char* chars, size_t length)
{
    size_t i = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end() && i < length; ++it, ++i)
        chars[i] = lm::CharToCp1252(*it);
    // Zeroing the rest removes what remains of a longer earlier text. A text that fills the field
    // completely is stored without a terminator, which CharsToString copes with because it is
    // given the length.
    for (; i < length; ++i)
        chars[i] = 0;
}

void GetLookupTableHeaderName(const uint8_t* header, wxString& text)
{
    CharsToString(reinterpret_cast<const char*>(header + 16), 16, text);
}

// ---- BCD and versions

namespace {
wxChar NibbleChar(unsigned nibble)
{
    return nibble <= 9 ? static_cast<wxChar>('0' + nibble) : wxT('X');
}
} // namespace

// Appends to the text instead of replacing it, which lets callers build up longer strings. An
// invalid nibble shows as X and yields false: 0x4B appends "4X".
bool BcdToString(uint8_t bcd, wxString& text)
{
    const unsigned high = bcd >> 4;
    const unsigned low = bcd & 0xF;
    text += NibbleChar(high);
    text += NibbleChar(low);
    return high <= 9 && low <= 9;
}

bool BcdArrayToString(const uint8_t* bytes, size_t count, wxString& text)
{
    bool valid = true;
    // The conversion stands left of the && so that every byte is appended, even after an invalid
    // one.
    for (size_t i = 0; i < count; ++i)
        valid = BcdToString(bytes[i], text) && valid;
    return valid;
}

void VersionToString(const uint8_t version[2], wxString& text, wxChar separator)
{
    // A high nibble of A to F in the first byte stands for a letter a to f: 0xB4 followed by 0x12
    // with a dot gives "b4.12". 0xFF is left out of the range and comes out as "XX".
    if (version[0] >= 0xA0 && version[0] <= 0xFE) {
        text += static_cast<wxChar>('a' + ((version[0] >> 4) - 0xA));
        text += NibbleChar(version[0] & 0xF);
    } else {
        BcdToString(version[0], text);
    }
    if (separator != 0)
        text += separator;
    BcdToString(version[1], text);
}

int BcdToInt(uint8_t bcd)
{
    // With the first test the high nibble can be at most 9, so valid results run from 0 to 99 and
    // -1 is unmistakable.
    if (bcd >= 0xA0 || (bcd & 0xF) > 9)
        return -1;
    return 10 * (bcd >> 4) + (bcd & 0xF);
}

int Bcd2ToInt(const uint8_t bytes[2])
{
    return 100 * BcdToInt(bytes[0]) + BcdToInt(bytes[1]);
}

// The high byte is the major and the low byte the minor, both BCD. 0xB412 loses its letter, giving
// major 4 and minor 12, hence 0x0004000C. An invalid digit in either byte gives -1.
int32_t GetVersionNumber(uint16_t word)
{
    uint8_t major = static_cast<uint8_t>(word >> 8);
    if (major >= 0xA0 && major <= 0xFE)
        major &= 0x0F; // the letter in the high nibble is not part of the number
    const int majorNumber = BcdToInt(major);
    const int minorNumber = BcdToInt(static_cast<uint8_t>(word));
    if (majorNumber < 0 || minorNumber < 0)
        return -1;
    return MakeVersionNumber(static_cast<uint32_t>(majorNumber), static_cast<uint32_t>(minorNumber));
}

int32_t MakeVersionNumber(uint32_t major, uint32_t minor)
{
    // Each part must fit its 16 bits, or the minor would spill into the major. Version 3.15
    // becomes 0x0003000F.
    if (major > 0xFFFF || minor > 0xFFFF)
        return -1;
    return static_cast<int32_t>((major << 16) | minor);
}

namespace {
bool ParseDecimal(const wxString& text, uint32_t& value)
{
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop can't overflow. Signs
    // and blanks are refused too.
    if (text.empty() || text.length() > 9)
        return false;
    value = 0;
    for (wxChar ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(ch - '0');
    }
    return true;
}
} // namespace

// The minor part may be missing: "5" and "5." both mean 5.0, while ".5" fails for want of a major.
// A second dot ends up in the minor text and is refused as a non-digit. The minor is a whole
// number, so "5.1" and "5.10" differ.
int32_t ParseVersionText(const wxString& text)
{
    const int dot = text.Find(wxT('.'));
    const wxString majorText = dot == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(dot));
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!ParseDecimal(majorText, major))
        return -1;
    if (dot != wxNOT_FOUND) {
        const wxString minorText = text.Mid(static_cast<size_t>(dot) + 1);
        if (!minorText.empty() && !ParseDecimal(minorText, minor))
            return -1;
    }
    return MakeVersionNumber(major, minor);
}

// ---- Board identification texts

void GetSerialNumber(const uint8_t* boardIdentification, wxString& text)
{
    wxString second;
    // The two parts are converted separately because zero padding ends a text: a short first part
    // must not hide the second.
    CharsToString(reinterpret_cast<const char*>(boardIdentification + 11), 5, text);
    CharsToString(reinterpret_cast<const char*>(boardIdentification + 16), 8, second);
    text += second;
}

void GetTypeDesignation(const uint8_t* boardIdentification, wxString& text)
{
    wxString serial;
    GetSerialNumber(boardIdentification, serial);
    text = wxT("SN") + serial + wxT("/3OS");
    // The version and BCD helpers append, so the order of these calls is the order in the text.
    // Their validity results are ignored; bad digits simply appear as X.
    VersionToString(boardIdentification + 7, text, 0);
    text += wxT("-");
    BcdToString(boardIdentification[6], text);
    text += wxT("/HW");
    BcdToString(boardIdentification[0], text);
    text += wxT("/SW");
    BcdToString(boardIdentification[2], text);
    text += wxT(".");
    BcdToString(boardIdentification[3], text);
}

void ApplBoardTypeToString(uint8_t boardType, wxString& text)
{
    switch (boardType) {
    case 1:
    case 0xFF:
        text = wxT("GA/GB");
        break;
    case 2:
        text = wxT("GD");
        break;
    case 3:
        text = wxT("GDS");
        break;
    default:
        text = wxT("???");
        break;
    }
}

uint32_t ApplBoardFamily(uint32_t boardType)
{
    return boardType == static_cast<uint32_t>(ApplBoardType::GAOld) ? static_cast<uint32_t>(ApplBoardType::GA)
                                                                     : boardType;
}

// Bit n of the mask admits board type n; mask 0x06 admits types 1 and 2. The old GA code is folded
// into GA first, so masks need no bit of their own for it. A type above 8 is reported and then
// accepted, not filtered out.
bool MatchesApplBoardType(uint32_t boardType, uint32_t mask)
{
    boardType = ApplBoardFamily(boardType);
    if (boardType <= 8)
        return ((mask >> boardType) & 1) != 0;
    lmx::ReportDefaultCase(boardType, "src/zspdatatypes", __LINE__);
    return true;
}

// ---- Numbers held in doubles

wxString SecondsToString(uint32_t seconds)
{
    // Hours aren't wrapped into days: 90061 seconds give "25:01:01".
    return wxString::Format(wxT("%u:%02u:%02u"), seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

double UIntToDouble(uint32_t value)
{
    return static_cast<double>(value);
}

uint32_t DoubleToUInt(double value)
{
    // Values from files and drives may be NaN or out of range: clamp instead of an undefined cast.
    const double rounded = value + 0.5;
    // The negated comparison also catches NaN, for which every ordered comparison is false;
    // written as rounded < 0.0 it would let NaN through to the cast.
    if (!(rounded >= 0.0))
        return 0;
    if (rounded >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rounded);
}

wxString Ipv4ToString(double address)
{
    uint32_t value = 0;
    if (address >= 0.0 && address < 4294967296.0)
        value = static_cast<uint32_t>(address);
    return wxString::Format(wxT("%d.%d.%d.%d"), (value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                            value & 0xFF);
}

// Returns NaN for anything but four decimal parts of 0 to 255, since 0 is itself a valid address.
// A double holds every 32-bit value exactly, so the result converts back without loss.
double StringToIpv4(const wxString& text)
{
    const double invalid = std::numeric_limits<double>::quiet_NaN();
    uint32_t address = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        size_t end = text.find(wxT('.'), start);
        // The last part must run to the end of the text, so a fifth part or a trailing dot is
        // refused. An empty part between two dots fails in ParseDecimal.
        if (part == 3) {
            if (end != wxString::npos)
                return invalid;
            end = text.length();
        } else if (end == wxString::npos) {
            return invalid;
        }
        uint32_t value = 0;
        if (!ParseDecimal(text.substr(start, end - start), value) || value > 255)
            return invalid;
        address = (address << 8) | value;
        start = end + 1;
    }
    return static_cast<double>(address);
}

bool IsGroupNameFilterGroup(int filterGroup)
{
    return filterGroup == 31 || filterGroup == 63;
}

// Bitwise CRC-16 with the reflected polynomial 0xA001 and start value 0, lowest bit first. No
// bytes give 0, and the single byte 0x01 gives 0xC0C1.
uint16_t Crc16(const uint8_t* bytes, size_t count)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

bool CheckCrc16(const uint8_t* bytes, size_t count, uint16_t expected)
{
    return Crc16(bytes, count) == expected;
}

int GetDeviceAccessLevel(int programAccessLevel)
{
    if (programAccessLevel <= 2)
        return 0;
    return programAccessLevel <= 4 ? 1 : 2;
}

// ---- Connection error messages

namespace {

const lmx::ResTextError kTextCannotOpen(wxT("Application"), wxT("E102"), wxT("E102 Cannot open serial port '$1'!"));
const lmx::ResTextError kTextCannotOpenTcp(wxT("Application"), wxT("E102TCP"),
                                           wxT("E102 Cannot open socket on IP address '$1'!"));
const lmx::ResTextError kTextNotOnline(wxT("Application"), wxT("E105"), wxT("E105 Not online '$1'!"));
const lmx::ResTextError kTextNotOnlineTcp(wxT("Application"), wxT("E105TCP"), wxT("E105 Not online '$1'!"));
const lmx::ResTextError kTextNoAnswer(wxT("Application"), wxT("E103"),
                                      wxT("E103 No answer received at serial port '$1'!"));
const lmx::ResTextError kTextNoAnswerTcp(wxT("Application"), wxT("E103TCP"),
                                         wxT("E103 No answer received at IP address '$1'!"));
const lmx::ResTextError kTextNotAccessible(wxT("Application"), wxT("E104"), wxT("E104 Address not accessible '$1'!"));
const lmx::ResTextError kTextNotAccessibleTcp(wxT("Application"), wxT("E104TCP"),
                                              wxT("E104 IP address not accessible '$1'!"));
const lmx::ResTextError kTextUnknown(wxT("Application"), wxT("E109"), wxT("E109 Unknown error $2 at serial port '$1'!"));
const lmx::ResTextError kTextUnknownTcp(wxT("Application"), wxT("E109TCP"),
                                        wxT("E109 Unknown error $2 at IP address '$1'!"));

// The reference stays valid because the texts are constants of static lifetime. A result without a
// text of its own falls to the unknown-error text, which is the one that shows the number.
const lmx::ResTextError& ConnectErrorText(int result, bool tcp)
{
    switch (result) {
    case 2: return tcp ? kTextCannotOpenTcp : kTextCannotOpen;
    case 3: return tcp ? kTextNotOnlineTcp : kTextNotOnline;
    case 7: return tcp ? kTextNoAnswerTcp : kTextNoAnswer;
    case 30: return tcp ? kTextNotAccessibleTcp : kTextNotAccessible;
    default: return tcp ? kTextUnknownTcp : kTextUnknown;
    }
}

} // namespace

// The message is left unchanged when the result is 0 or the port is neither serial nor TCP, so the
// caller should start with a text it is willing to keep.
void GetConnectErrorText(const wxString& portText, wxString& message, int result)
{
    if (result == 0)
        return;
    const DevicePort port(portText);
    wxString where;
    if (port.GetInterfaceType() == DevicePort::Serial)
        where = port.GetPortAndAddress();
    else if (port.GetInterfaceType() == DevicePort::Tcp)
        where = port.GetIpAddress();
    else
        return;
    // The result number is passed along for every text, though only the unknown-error ones have a
    // $2 to put it in.
    message = ConnectErrorText(result, port.GetInterfaceType() == DevicePort::Tcp)
                  .Format(where, wxString::Format(wxT("%d"), result));
}

} // namespace ZSP
