// The value blocks a first-family drive answers value requests with, read
// into the vector, and the stimulation records built from it. Blocks come from
// the drive or its simulator and may be short: every field is read only when it
// lies wholly inside the bytes received, and a missing field skips its own row.
#include "src/params/dravonparameterobjectvector.h"

#include "src/comm/zspdatatypes.h"

#include <cstring>

namespace {

using lmx::ParameterId;
using SetMode = lmx::PropertyMap::SetMode;

const wxString kValue = wxS("value");
const wxString kWriteLevel = wxS("pwl_wr");
// Write level put on the values of groups 24 and 25 as they are imported.
constexpr uint8_t kWriteLevelSettings = 2;

// Board-type masks: bit n stands for application board type n.
constexpr uint32_t Boards(std::initializer_list<unsigned> types)
{
    // Boards({0, 3, 4}) gives 1 + 8 + 16 = 0x19. The types must stay below 32, the width of the
    // mask.
    uint32_t mask = 0;
    for (unsigned type : types)
        mask |= 1u << type;
    return mask;
}
// Bits 0 to 8 set. The import code also compares with this exact value to leave out the board
// check, so such a row is taken even for a board type outside 0 to 8.
constexpr uint32_t kAnyBoard = 0x1FF;

// The length is compared with what remains after the offset, because offset + length could wrap
// around. The order of the tests keeps the subtraction from going below zero. With 24 bytes,
// offset 20 and length 4 fit; offset 22 and length 4 do not, as only 2 remain.
bool Holds(const DravonValueBlock& block, size_t offset, size_t length)
{
    return block.bytes != nullptr && offset <= block.size && length <= block.size - offset;
}

bool ReadU16(const DravonValueBlock& block, size_t offset, uint16_t& value)
{
    if (!Holds(block, offset, 2))
        return false;
    // Low byte first, whatever the byte order of the host: the bytes 34 12 become 0x1234.
    value = static_cast<uint16_t>(block.bytes[offset] | (block.bytes[offset + 1] << 8));
    return true;
}

// Low byte first like ReadU16. On a short block the caller's variable keeps its old content, so
// the result must be tested before the value is used.
bool ReadU32(const DravonValueBlock& block, size_t offset, uint32_t& value)
{
    if (!Holds(block, offset, 4))
        return false;
    value = 0;
    // The cast comes before the shift, since a byte promoted to int and shifted by 24 could run
    // into the sign bit.
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(block.bytes[offset + i]) << (8 * i);
    return true;
}

bool ReadFloat(const DravonValueBlock& block, size_t offset, double& value)
{
    uint32_t bits = 0;
    if (!ReadU32(block, offset, bits))
        return false;
    // The bits are copied rather than read through a float pointer: the block may be unaligned,
    // and a pointer cast would break the aliasing rules. The result is then widened to double
    // without loss.
    float number = 0;
    std::memcpy(&number, &bits, sizeof number);
    value = number;
    return true;
}

bool ReadDouble(const DravonValueBlock& block, size_t offset, double& value)
{
    if (!Holds(block, offset, 8))
        return false;
    // Put together byte by byte as in ReadU32, so neither the alignment of the block nor the
    // host's byte order matters.
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(block.bytes[offset + i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// 0..99 for a BCD byte, 0xFFFF for any other.
uint32_t BcdByteToNumber(uint8_t byte)
{
    const int number = ZSP::BcdToInt(byte);
    return number < 0 ? 0xFFFFu : static_cast<uint32_t>(number);
}

// A record is taken whole or not at all: a partial one would overwrite good values with zeros.
bool ReadRecord(const DravonValueBlock& block, ZSP::RecordBase& record)
{
    if (!Holds(block, 0, ZSP::RecordBase::kSize))
        return false;
    std::memcpy(record.Bytes(), block.bytes, ZSP::RecordBase::kSize);
    return true;
}

// The counterpart of ReadU32, low byte first. It checks no length, so the caller must provide four
// writable bytes.
void PutU32(uint8_t* bytes, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutFloat(uint8_t* bytes, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(bytes, bits);
}

bool IsExtended(uint32_t firmwareVersion, const wxString& deviceKind)
{
    // The version counts for "GA/GB" alone: there 0x30045 is not extended and 0x30046 is. Any
    // other device kind is extended at every version, and so is an empty kind.
    return firmwareVersion >= 0x30046 || deviceKind != wxS("GA/GB");
}

} // namespace

// One field of a status word: a single bit becomes a bool, a wider field an unsigned number.
struct DravonParameterObjectVector::BitRow {
    // Position of the lowest bit, counted from bit 0 of the little-endian word.
    uint8_t firstBit;
    // Must be at least 1 and below 32, because the field mask is made by shifting 1u by this
    // count.
    uint8_t bitCount;
    ParameterId id;
    // Mask from Boards, or kAnyBoard for a row that does not depend on the board.
    uint32_t boards;
    bool onlyExtended;
};


// Shared by the blocks that start with a status word. Rows that do not apply to the drive are
// skipped without a write, so their objects keep whatever they held before.
void DravonParameterObjectVector::ImportStatusBits(const DravonValueBlock& block, const BitRow* rows, size_t count,
                                                   bool extended, uint32_t boardType,
                                                   lmx::ParameterObjectObserver* observer)
{
    uint32_t word = 0;
    // With fewer than four bytes no row can be read, and nothing is changed.
    if (!ReadU32(block, 0, word))
        return;
    for (size_t i = 0; i < count; ++i) {
        const BitRow& row = rows[i];
        if (row.onlyExtended && !extended)
            continue;
        if (row.boards != kAnyBoard && !ZSP::MatchesApplBoardType(boardType, row.boards))
            continue;
        // For the row with first bit 8 and 6 bits the mask is 0x3F: a word of 0x1500 is shifted to
        // 0x15 and stored as 21.
        const uint32_t field = (word >> row.firstBit) & ((1u << row.bitCount) - 1);
        if (row.bitCount == 1)
            SetValueBool(row.id, field != 0, observer);
        else
            SetValueULong(row.id, field, observer);
    }
}

// A status word at offset 0, followed by three floats at 4, 8 and 12. The result is true even for
// a short or empty block; it tells that the type is handled, not that a value arrived.
bool DravonParameterObjectVector::ImportBlock3(const DravonValueBlock& block, uint32_t firmwareVersion,
                                               const wxString& deviceKind, uint32_t boardType,
                                               lmx::ParameterObjectObserver* observer)
{
    static const BitRow kRows[] = {
        {0, 1, 0x30001, Boards({0, 1, 2, 3, 4, 6}), false}, {1, 1, 0x30002, Boards({0, 1, 2, 3, 4, 6}), false},
        {2, 1, 0x30003, Boards({0, 3, 4, 6}), false},       {3, 1, 0x30004, Boards({0, 3, 4}), false},
        {14, 1, 0x3000F, Boards({3}), false},               {4, 1, 0x30005, Boards({0, 1, 2, 4, 5, 6}), false},
        {6, 1, 0x30007, Boards({0, 1, 2, 3, 4, 6}), true},  {7, 1, 0x30008, Boards({0, 3, 4}), true},
        {8, 6, 0x30009, Boards({1, 2, 3, 4}), true},
    };
    ImportStatusBits(block, kRows, std::size(kRows), IsExtended(firmwareVersion, deviceKind), boardType, observer);

    struct FloatRow {
        size_t offset;
        ParameterId id;
        uint32_t boards;
    };
    static const FloatRow kFloats[] = {
        {8, 0x30021, kAnyBoard}, {12, 0x30022, kAnyBoard}, {4, 0x30023, Boards({0, 1, 2, 3, 4})}};
    // Each float is tested on its own. A block of 8 bytes still delivers the one at offset 4, if
    // the board has it, and skips the other two.
    for (const FloatRow& row : kFloats) {
        double value = 0;
        if (!ReadFloat(block, row.offset, value))
            continue;
        if (row.boards == kAnyBoard || ZSP::MatchesApplBoardType(boardType, row.boards))
            SetValueDouble(row.id, value, observer);
    }
    return true;
}

bool DravonParameterObjectVector::ImportBlock8(const DravonValueBlock& block, uint32_t firmwareVersion,
                                               const wxString& deviceKind, uint32_t boardType,
                                               lmx::ParameterObjectObserver* observer)
{
    static const BitRow kRows[] = {
        {0, 1, 0x80001, Boards({0, 1, 2, 3, 4, 6}), false}, {1, 1, 0x80002, Boards({0, 3, 4}), false},
        {2, 1, 0x80003, Boards({0, 2, 4}), false},          {3, 1, 0x80004, Boards({0, 4}), false},
        {4, 1, 0x80005, kAnyBoard, true},
    };
    // This block is the status word alone; its last row applies to every board but needs the
    // extended form.
    ImportStatusBits(block, kRows, std::size(kRows), IsExtended(firmwareVersion, deviceKind), boardType, observer);
    return true;
}

bool DravonParameterObjectVector::ImportBlock21(const DravonValueBlock& block, uint32_t boardType,
                                                lmx::ParameterObjectObserver* observer)
{
    static const BitRow kRows[] = {
        {16, 1, 0x150011, Boards({3}), false},
        {17, 1, 0x150012, Boards({3}), false},
    };
    // No row in this table asks for the extended form, so the flag passed as false has no effect.
    // Both bits lie in the upper half of the word and belong to board type 3.
    ImportStatusBits(block, kRows, std::size(kRows), false, boardType, observer);
    return true;
}

// Seven consecutive four-byte fields. The kind of a row decides both how the bytes are read and
// how the value is stored: seconds end up as text, counts as unsigned numbers and the rest as
// doubles.
bool DravonParameterObjectVector::ImportBlock4(const DravonValueBlock& block, int32_t layoutVersion,
                                               lmx::ParameterObjectObserver* observer)
{
    enum Kind { Seconds, Unsigned, Float, Thousandths };
    struct Row {
        size_t offset;
        ParameterId id;
        Kind kind;
    };
    static const Row kRows[] = {
        {0, 0x40001, Seconds}, {4, 0x40002, Seconds}, {8, 0x40003, Unsigned},
        {12, 0x40004, Float},  {16, 0x40005, Float},  {20, 0x40006, Thousandths},
        {24, 0x40007, Float},
    };
    for (const Row& row : kRows) {
        // The short form of the block has no such field, so it is left out even if bytes are
        // present at that offset.
        if (row.id == 0x40007 && layoutVersion == 1)
            continue;
        uint32_t number = 0;
        double value = 0;
        if (row.kind == Seconds || row.kind == Unsigned) {
            if (!ReadU32(block, row.offset, number))
                continue;
            if (row.kind == Seconds)
                SetValueString(row.id, ZSP::SecondsToString(number), observer);
            else
                SetValueULong(row.id, number, observer);
        } else if (ReadFloat(block, row.offset, value)) {
            // A raw 1500 in the thousandths row is stored as 1.5.
            SetValueDouble(row.id, row.kind == Thousandths ? value / 1000 : value, observer);
        }
    }
    return true;
}

// The first two floats pass through SetUnscaledValue, which needs scaling properties and may also
// fill a derived value; the other two are stored as received. Its result is ignored here, so a
// missing slope does not stop the later fields.
bool DravonParameterObjectVector::ImportBlock9(const DravonValueBlock& block, int32_t layoutVersion,
                                               uint32_t boardType, lmx::ParameterObjectObserver* observer)
{
    const uint32_t kScaledBoards = Boards({0, 3, 4});
    double value = 0;
    if (ReadFloat(block, 0, value))
        SetUnscaledValue(value, 0x90001, observer);
    if (ReadFloat(block, 4, value) && ZSP::MatchesApplBoardType(boardType, kScaledBoards))
        SetUnscaledValue(value, 0x90002, observer);
    if (ReadFloat(block, 8, value) && ZSP::MatchesApplBoardType(boardType, kScaledBoards))
        SetValueDouble(0x90003, value, observer);
    if (layoutVersion != 1 && ReadFloat(block, 12, value))
        SetValueDouble(0x90004, value, observer);
    return true;
}

// Fields lie at fixed byte offsets, partly inside the range that the identification helpers read.
// Each has its own length check, so a short block still gives the fields at its front.
bool DravonParameterObjectVector::ImportDeviceInfo(const DravonValueBlock& block,
                                                   lmx::ParameterObjectObserver* observer)
{
    struct VersionRow {
        size_t offset;
        ParameterId id;
        wxChar separator;
    };
    static const VersionRow kVersions[] = {{0, 0x50001, '.'}, {2, 0x50002, '.'}, {4, 0x50003, '.'}};
    for (const VersionRow& row : kVersions) {
        if (!Holds(block, row.offset, 2))
            continue;
        wxString text;
        ZSP::VersionToString(block.bytes + row.offset, text, row.separator);
        SetValueString(row.id, text, observer);
    }
    if (Holds(block, 6, 1)) {
        wxString text;
        ZSP::BcdToString(block.bytes[6], text);
        SetValueString(0x50004, text, observer);
    }
    if (Holds(block, 7, 2)) {
        wxString text;
        ZSP::VersionToString(block.bytes + 7, text, 0);
        SetValueString(0x50005, text, observer);
    }
    constexpr size_t kIdentificationSize = 24; // serial number and type designation read up to here
    // The two helpers get a bare pointer from the start of the block and no size, so the length
    // has to be checked here before either is called.
    if (Holds(block, 0, kIdentificationSize)) {
        wxString text;
        ZSP::GetSerialNumber(block.bytes, text);
        SetValueString(0x50006, text, observer);
        ZSP::GetTypeDesignation(block.bytes, text);
        SetValueString(0x5000B, text, observer);
    }
    if (Holds(block, 28, 1)) {
        wxString text;
        ZSP::ApplBoardTypeToString(block.bytes[28], text);
        SetValueString(0x5000C, text, observer);
    }
    // Two BCD bytes form one number of four digits: 0x12 and 0x34 give 12 * 100 + 34 = 1234.
    if (Holds(block, 29, 2))
        SetValueULong(0x50008, BcdByteToNumber(block.bytes[29]) * 100 + BcdByteToNumber(block.bytes[30]), observer);
    if (Holds(block, 31, 1))
        SetValueULong(0x50009, BcdByteToNumber(block.bytes[31]), observer);
    return true;
}

bool DravonParameterObjectVector::ImportBlock10(const DravonValueBlock& block,
                                                lmx::ParameterObjectObserver* observer)
{
    static const std::pair<size_t, ParameterId> kRows[] = {{8, 0xA0003}, {4, 0xA0002}, {0, 0xA0001}};
    // The three floats are independent of each other; with 8 bytes the ones at offsets 4 and 0 are
    // set and the one at 8 is left alone.
    for (const auto& [offset, id] : kRows) {
        double value = 0;
        if (ReadFloat(block, offset, value))
            SetValueDouble(id, value, observer);
    }
    return true;
}

bool DravonParameterObjectVector::ImportBlock12(const DravonValueBlock& block,
                                                lmx::ParameterObjectObserver* observer)
{
    static const std::pair<size_t, ParameterId> kRows[] = {{0, 0xC0001}, {24, 0xC0002}, {8, 0xC0003}};
    for (const auto& [offset, id] : kRows) {
        if (!Holds(block, offset, 2))
            continue;
        // The drive stores these words with the version's first byte at the higher address.
        const uint8_t version[2] = {block.bytes[offset + 1], block.bytes[offset]};
        wxString text;
        ZSP::VersionToString(version, text, '.');
        // For this id a leading X is replaced by C before the text is stored; the rest of the text
        // and the other two ids are untouched.
        if (id == 0xC0002 && text.StartsWith(wxS("X")))
            text[0] = 'C';
        SetValueString(id, text, observer);
    }
    return true;
}

// Up to 63 counters of 16 bits, the first at byte 2, so a full block has 128 bytes. Each goes to
// its own object, with the position as the value and the number in the "count" property. Position
// 5 is read from byte 12 and goes to id 0x130006.
bool DravonParameterObjectVector::ImportBlock19(const DravonValueBlock& block,
                                                lmx::ParameterObjectObserver* observer)
{
    constexpr uint32_t kCounters = 63;
    for (uint32_t i = 0; i < kCounters; ++i) {
        uint16_t count = 0;
        // The offsets only rise, so after the first miss no later counter can fit. A block of 10
        // bytes fills four objects.
        if (!ReadU16(block, 2 + 2 * size_t{i}, count))
            break;
        // The object has to exist before the second property is added, which is why the first call
        // is the creating one.
        const ParameterId id = 0x130001 + i;
        CreateAndSetProperty(id, kValue, lm::Variant(i), SetMode::ConvertOrCreate, observer);
        SetProperty(id, wxS("count"), lm::Variant(count), SetMode::ConvertOrCreate, observer);
    }
    return true;
}

// The length of a row selects the reader: 2 and 4 are numbers, anything longer is a character
// field that must be there in full, so half a text is never stored.
bool DravonParameterObjectVector::ImportBlock24(const DravonValueBlock& block,
                                                lmx::ParameterObjectObserver* observer)
{
    struct Row {
        size_t offset;
        size_t length; // 2 or 4 for numbers, else characters
        ParameterId id;
    };
    static const Row kRows[] = {
        {0, 4, 0x180001}, {4, 2, 0x180002}, {6, 2, 0x180003}, {8, 4, 0x180004}, {12, 4, 0x180005}, {16, 16, 0x180006},
    };
    for (const Row& row : kRows) {
        uint16_t shortNumber = 0;
        uint32_t number = 0;
        if (row.length == 2 && ReadU16(block, row.offset, shortNumber)) {
            SetValueULong(row.id, shortNumber, observer);
        } else if (row.length == 4 && ReadU32(block, row.offset, number)) {
            SetValueULong(row.id, number, observer);
        } else if (row.length > 4 && Holds(block, row.offset, row.length)) {
            wxString text;
            ZSP::CharsToString(reinterpret_cast<const char*>(block.bytes + row.offset), row.length, text);
            SetValueString(row.id, text, observer);
        } else {
            // Skips the write level as well, so a field that was not received leaves its object
            // wholly unchanged.
            continue;
        }
        SetProperty(row.id, kWriteLevel, lm::Variant(kWriteLevelSettings), SetMode::ConvertOrCreate, observer);
    }
    return true;
}

// Unlike the other blocks, all fields become properties of the one object named by the id. Ids
// outside group 11 are refused before anything is created.
bool DravonParameterObjectVector::ImportErrorHistoryEntry(ParameterId id, const DravonValueBlock& block,
                                                          lmx::ParameterObjectObserver* observer)
{
    if (IdGroup(id) != 11)
        return false;
    struct Row {
        size_t offset;
        const wchar_t* key;
        bool isFloat;
    };
    static const Row kRows[] = {
        {0, L"value", false},         {4, L"time_stamp", false},     {8, L"drive_active", false},
        {60, L"visible_to_customer", false},
        {12, L"igbt_temp", true},     {16, L"f_soll", true},         {20, L"f_mech_filter", true},
        {24, L"u_zk", true},          {28, L"u_netz", true},         {32, L"i_motor", true},
        {36, L"u_motor", true},       {40, L"p_zk", true},           {44, L"innentemp", true},
        {48, L"f_soll_ramp", true},   {52, L"n_act", true},          {56, L"torque", true},
    };
    // Done before the fields are read, so even an empty block leaves an entry for this id, just
    // without new properties.
    Create(id, observer);
    for (const Row& row : kRows) {
        uint32_t number = 0;
        double value = 0;
        if (row.isFloat && ReadFloat(block, row.offset, value))
            SetProperty(id, row.key, lm::Variant(value), SetMode::ConvertOrCreate, observer);
        else if (!row.isFloat && ReadU32(block, row.offset, number))
            SetProperty(id, row.key, lm::Variant(number), SetMode::ConvertOrCreate, observer);
    }
    return true;
}

// One request is answered with a run of values, so the requested id serves to find the run and the
// values go to the ids that follow from it.
bool DravonParameterObjectVector::ImportBlock25(ParameterId id, const DravonValueBlock& block,
                                                lmx::ParameterObjectObserver* observer)
{
    if (IdGroup(id) != 25)
        return false;
    // Which words of the block hold which indexes, by the requested index.
    struct Span {
        size_t firstWord;
        uint32_t firstIndex;
        uint32_t count;
        bool isFloat;
    };
    // The low ten bits of the id are the index, enough for the highest target used here, 401 + 255
    // = 656.
    const uint32_t k = id & 0x3FF;
    Span span{};
    if (k == 81)
        span = {0, 81, 1, true};
    else if (k == 82)
        span = {1, 82, 1, true};
    else if (k <= 78)
        span = {2, k + 1, 8, true};
    else if (k == 100)
        span = {66, 101, 256, false};
    else if (k == 400)
        span = {322, 401, 256, false};
    else
        return false;

    for (uint32_t i = 0; i < span.count; ++i) {
        const size_t offset = 4 * (span.firstWord + i);
        uint32_t number = 0;
        double value = 0;
        // Stops at the first word that is not there. Values stored before it remain, and the
        // result is still true.
        if (span.isFloat ? !ReadFloat(block, offset, value) : !ReadU32(block, offset, number))
            break;
        const ParameterId target = (25u << 16) | (span.firstIndex + i);
        Create(target, observer);
        // Whole numbers are converted too, so every object of this group holds a double whichever
        // way its word was read.
        SetValueDouble(target, span.isFloat ? value : ZSP::UIntToDouble(number), observer);
        SetProperty(target, kWriteLevel, lm::Variant(kWriteLevelSettings), SetMode::ConvertOrCreate, observer);
    }
    return true;
}

// The group of the id selects the layout. Some groups use the id as the target of the value,
// others ignore it because their tables name the targets. For the single-value groups 6, 7 and 20
// a short block gives false and changes nothing, since the write comes after the && of a
// successful read.
bool DravonParameterObjectVector::ImportValueBlock(ParameterId id, const DravonValueBlock& block,
                                                   const DravonDriveState& drive,
                                                   lmx::ParameterObjectObserver* observer)
{
    // This id is answered with a single byte, unlike the rest of its group; read as four bytes, a
    // one-byte answer would be refused.
    constexpr ParameterId kDeviceStateWord = 0x70058;
    uint32_t number = 0;
    double value = 0;
    switch (IdGroup(id)) {
    case 2: {
        ZSP::ParameterRecord record;
        return ReadRecord(block, record) && ImportParameter(record, observer);
    }
    case 3:
        return ImportBlock3(block, drive.firmwareVersion, drive.deviceKind, drive.boardType, observer);
    case 4:
        return ImportBlock4(block, drive.layoutVersion, observer);
    case 5:
        return ImportDeviceInfo(block, observer);
    case 6:
        return ReadDouble(block, 0, value) && SetDoubleTimestamped(id, value, observer);
    case 7:
    case 20:
        if (id == kDeviceStateWord)
            return Holds(block, 0, 1) && SetValueTimestamped(id, block.bytes[0], observer);
        return ReadU32(block, 0, number) && SetValueTimestamped(id, number, observer);
    case 8:
        return ImportBlock8(block, drive.firmwareVersion, drive.deviceKind, drive.boardType, observer);
    case 9:
        return ImportBlock9(block, drive.layoutVersion, drive.boardType, observer);
    case 10:
        return ImportBlock10(block, observer);
    case 11:
        return ImportErrorHistoryEntry(id, block, observer);
    case 12:
        return ImportBlock12(block, observer);
    case 14: {
        ZSP::MMIRecord record;
        return ReadRecord(block, record) && ImportMMIData(record, observer);
    }
    case 19:
        return ImportBlock19(block, observer);
    case 21:
        return ImportBlock21(block, drive.boardType, observer);
    case 22: {
        wxString text;
        // A block without bytes gives an empty text, which is stored like any other and replaces
        // the former one.
        if (block.bytes != nullptr)
            ZSP::CharsToString(reinterpret_cast<const char*>(block.bytes), block.size, text);
        return SetValueString(id, text, observer);
    }
    case 24:
        return ImportBlock24(block, observer);
    case 25:
        return ImportBlock25(id, block, observer);
    default:
        return false;
    }
}

bool DravonParameterObjectVector::SetValueTimestamped(ParameterId id, uint32_t value,
                                                      lmx::ParameterObjectObserver* observer)
{
    // The value goes in first and the stamp second. The fixed true lets ImportValueBlock chain
    // this call behind a read, so that the read alone decides the result.
    SetValueULong(id, value, observer);
    Stamp(id, observer);
    return true;
}

bool DravonParameterObjectVector::SetDoubleTimestamped(ParameterId id, double value,
                                                       lmx::ParameterObjectObserver* observer)
{
    SetValueDouble(id, value, observer);
    Stamp(id, observer);
    return true;
}

// Keeps the raw number and computes the physical one as slope * x; with a slope of 0.5, x = 10
// gives 5. A true result means that a derived value was written too, so false can also follow a
// value that was stored.
bool DravonParameterObjectVector::SetUnscaledValue(double x, ParameterId id, lmx::ParameterObjectObserver* observer)
{
    Create(id, observer);
    SetProperty(id, wxS("unscaled_value"), lm::Variant(x), SetMode::AssignOrCreate, observer);
    const wxString kSlope = wxS("phys slop");
    // Without a slope just the raw number is kept; going on would store 0 as if it had been
    // measured.
    if (!HasProperty(id, kSlope))
        return false;
    SetValueDouble(id, GetPropertyDouble(id, kSlope, 0) * x, observer);

    ParameterId derived = 0;
    if (id == 0x90001)
        derived = 0x90005;
    else if (id == 0x90002)
        derived = 0x90006;
    else
        return false;
    // The derived object has a slope and an offset of its own: with slope 2 and offset -30, x = 10
    // gives -10. A positive lower limit then lifts this to 0, not to the limit itself.
    double value = GetPropertyDouble(derived, kSlope, 0) * x + GetPropertyDouble(derived, wxS("phys yintercept"), 0);
    if (GetPropertyDouble(derived, wxS("limit_lo"), 0) > 0)
        value = std::max(0.0, value);
    SetValueDouble(derived, value, observer);
    return true;
}

float DravonParameterObjectVector::AnalogInputToStimulus(int32_t analogInputType, float x)
{
    // Type 2 spans -20 to 20, every other type -10 to 10.
    const float lo = analogInputType == 2 ? -20.0f : -10.0f;
    const float hi = -lo;
    // The scale is inverted: the lower end maps to 5 and the upper end to 0. For type 1, x = 0
    // gives 5 * (-10) / (-20) = 2.5. Input beyond the range is not clamped, so x = 12 gives -0.5.
    return 5.0f * (x - hi) / (lo - hi);
}

// Fills both records and the mask from the stimulation objects in one pass over a table. The table
// ties each id to a place in a record and to the bit that marks it as overridden.
void DravonParameterObjectVector::BuildIOStimulation(uint32_t& overrideMask,
                                                     uint8_t (&inputRecord)[kInputRecordSize],
                                                     uint8_t (&outputRecord)[kOutputRecordSize]) const
{
    // Everything starts at zero, so objects that do not exist and bytes no row writes are sent as
    // zero instead of leftovers from the caller.
    overrideMask = 0;
    std::memset(inputRecord, 0, sizeof inputRecord);
    std::memset(outputRecord, 0, sizeof outputRecord);

    enum Target { AnalogIn8, AnalogIn12, DigitalInBit, AnalogOut4, OutputByte, RelayBit };
    struct Row {
        ParameterId id;
        Target target;
        uint8_t position; // bit or byte the value goes to
        // Bit in the override mask: inputs use the low bits, relays and outputs use 16 to 20. It
        // is independent of the position in the record.
        uint8_t overrideBit;
    };
    static const Row kRows[] = {
        {0xD0001, AnalogIn8, 0, 5},     {0xD0002, AnalogIn12, 0, 6},   {0xD000B, DigitalInBit, 0, 0},
        {0xD000C, DigitalInBit, 1, 1},  {0xD000D, DigitalInBit, 2, 2}, {0xD000E, DigitalInBit, 3, 3},
        {0xD0015, AnalogOut4, 0, 20},   {0xD001F, OutputByte, 2, 18},  {0xD0020, OutputByte, 3, 19},
        {0xD0029, RelayBit, 0, 16},     {0xD002A, RelayBit, 1, 17},
    };
    uint32_t digitalInputs = 0;
    for (const Row& row : kRows) {
        if (!Exists(row.id))
            continue;
        // The bit alone marks the override; the value is written to the record below whether or
        // not it is set.
        if (GetPropertyBool(row.id, wxS("manual override"), false))
            overrideMask |= 1u << row.overrideBit;
        // The value is fetched both as a switch state and as a number, and the target decides
        // which of the two is used.
        const bool on = GetPropertyBool(row.id, kValue, false);
        const float analog = GetPropertyFloat(row.id, kValue, 0);
        const int32_t inputType = GetPropertyLong(row.id, wxS("analog input type"), 1);
        switch (row.target) {
        case AnalogIn8:
            PutFloat(inputRecord + 8, AnalogInputToStimulus(inputType, analog));
            break;
        case AnalogIn12:
            PutFloat(inputRecord + 12, AnalogInputToStimulus(inputType, analog));
            break;
        case DigitalInBit:
            // Collected over several rows: with the first and third input on, the word becomes 1 +
            // 4 = 5.
            digitalInputs |= (on ? 1u : 0u) << row.position;
            break;
        case AnalogOut4:
            PutFloat(outputRecord + 4, analog);
            break;
        case OutputByte:
            outputRecord[row.position] = on ? 1 : 0;
            break;
        case RelayBit:
            // Both relays share byte 1, hence the OR; a plain assignment would erase the relay set
            // by the earlier row.
            outputRecord[1] |= static_cast<uint8_t>((on ? 1u : 0u) << row.position);
            break;
        }
    }
    // Written after the loop, when all four input bits are known, to the first four bytes of the
    // input record.
    PutU32(inputRecord, digitalInputs);
}
