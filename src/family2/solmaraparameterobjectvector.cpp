/*
 * Turns the drive's records into parameter objects and stored values back into 16-bit words.
 * DecodeValue first offers a record to the special decoder of the variant chosen by m_e; what that
 * declines, DecodeScaledValue stores with its factor, decimals and limits. EncodeValue reverses
 * this from the stored properties, so factor and decimals must stay in step with the shown value.
 * Speeds need a second step: ApplySpeedUnit uses the rated values held in this same vector to
 * choose between Hz and 1/min, and can be repeated when those change.
 */
#include "src/family2/solmaraparameterobjectvector.h"

#include "src/params/solmaraids.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace {

using lm::Variant;
using lmx::ParameterId;
using lmx::ParameterObjectObserver;
using Record = Solmara::ParameterRecord;
using SetMode = lmx::PropertyMap::SetMode;

const wxString kValue = wxS("value");
const wxString kLimitLo = wxS("limit_lo");
const wxString kLimitHi = wxS("limit_hi");
const wxString kScalingFactor = wxS("scalingfactor");
const wxString kPhysSlop = wxS("phys slop");
const wxString kPrec = wxS("prec");
const wxString kUnit = wxS("unit");
const wxString kLabel = wxS("label");
const wxString kGroup = wxS("group");
const wxString kReadLevel = wxS("pwl_rd");
const wxString kWriteLevel = wxS("pwl_wr");

// Group 2 objects get limits and can be encoded for the drive; group 6 objects get a stamp and a
// slop of one step instead, and EncodeValue refuses them.
constexpr uint32_t kParameterGroup = 2;
constexpr uint32_t kActualValueGroup = 6;

// Values the drive counts in its speed steps; they show in Hz or 1/min. The skip
// band (standard 0x2001A width and 0x2001B speed, E bands 1 and 2 at 0x200D8/0x200D9
// and 0x200DB/0x200DC) is counted as the speeds beside it are, and so is the
// standard DC injection speed 0x2003A, which the maximum speed bounds.
constexpr ParameterId kStandardSpeedIds[] = {0x20001, 0x20002, 0x20014, 0x20015, 0x20016, 0x20017,
                                             0x2001A, 0x2001B, 0x2003A, 0x60003, 0x70101};
constexpr ParameterId kESpeedIds[] = {0x20065, 0x20066, 0x200C9, 0x200CA, 0x200CB, 0x200CC, 0x200CD, 0x200CE,
                                      0x200CF, 0x200D0, 0x200D1, 0x200D2, 0x200D8, 0x200D9, 0x200DB, 0x200DC,
                                      0x2013A, 0x2032A, 0x20331, 0x20332, 0x60004, 0x60006, 0x60007, 0x60019,
                                      0x6003B, 0x6003F, 0x70101};
// Speed set-points whose limits follow the maximum speed 0x20065 in both directions.
constexpr ParameterId kSymmetricLimitIds[] = {0x200C9, 0x200CA, 0x200CB, 0x200CC,
                                              0x200CD, 0x200CE, 0x200CF, 0x200D0, 0x2032A};

constexpr ParameterId kStandardRatedSpeedId = 0x2000A;
constexpr ParameterId kERatedSpeedId = 0x2006E;
constexpr ParameterId kStandardRatedFrequencyId = 0x20009;
constexpr ParameterId kERatedFrequencyId = 0x2006D;
constexpr ParameterId kEMaximumSpeedId = 0x20065;
constexpr ParameterId kSpeedId = 0x70101;
// The value the drive variables record carries in its word 0, in tenths.
constexpr ParameterId kDriveVariableValueId = 0x70102;
constexpr ParameterId kFirstErrorId = 0xB0000;

// The standard variant's parameter list covers parameters 1..60.
constexpr size_t kStandardListLength = 60;
// The E variant's list: index 0 is not used, the walk ends after 247.
constexpr size_t kELastListIndex = 247;

// The ranges are sorted by their inclusive last index, so the first one whose last is not below i
// is the right one. Index 26 gives 26 + 100 = 126, or 0x2007E, while index 27 gives 27 + 174 =
// 201, or 0x200C9.
struct ListRange {
    size_t last;
    int32_t offset;
};
// Index i up to last stands for parameter 0x20000 + i + offset (menus 1..9).
constexpr ListRange kEListRanges[] = {{26, 100}, {67, 174},  {88, 233},  {109, 312}, {130, 391},
                                      {161, 470}, {182, 539}, {203, 618}, {247, 697}};

// The largest value as a 32-bit float, the open limits of a new parameter.
constexpr double kOpenLimit = static_cast<double>(FLT_MAX);

// What the drive's 16-bit word can hold, signed or unsigned.
constexpr double kLowestWord = -32768;
// The range joins both readings, so 40000 and -25536 both pass although they share the bits
// 0x9C40; IsWordWithinDriveLimits settles the sign from the drive's minimum.
constexpr double kHighestWord = 65535;
// How far from a whole number a scaled value may lie and still be the word's,
// relative to it: the few units in the last place that scaling in binary leaves,
// never a decimal the word does not hold (655.3403 is no 655.34).
constexpr double kWordTolerance = 16 * DBL_EPSILON;

bool Contains(std::initializer_list<ParameterId> ids, ParameterId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

template <size_t N> bool Contains(const ParameterId (&ids)[N], ParameterId id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Products of drive words as a 32-bit machine forms them: wrapped, never overflowing.
int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Element 4 of a four-word value: words 4, 3 and 5 packed into one number.
int32_t PackedFourthWord(const Record& r)
{
    // Widening to 64 bits before multiplying keeps the sum from overflowing; Wrap32 then cuts it.
    // Extra 1, Decimals 2 and UnitCode 3 give 4096 + 512 + 3 = 4611.
    return Wrap32(int64_t{r[Record::Extra]} * 4096 + int64_t{r[Record::Decimals]} * 256 + r[Record::UnitCode]);
}

Variant TextValue(const wxString& text)
{
    return Variant(text.ToStdWstring());
}

} // namespace

// One piece of a packed parameter: the bits of the packed word it holds.
struct SolmaraParameterObjectVector::PackedPiece {
    ParameterId id;
    // Applied before shifting down when decoding and after shifting up when encoding, so its
    // lowest set bit must sit at the shift.
    uint32_t mask;
    uint32_t shift;
};

struct SolmaraParameterObjectVector::PackedParameter {
    ParameterId id;
    PackedPiece pieces[3];
    size_t count;
};

// The masks within one word do not overlap, which lets EncodeValue join the pieces with OR. For
// 0x2001E the word 0x3A12 splits into 0x12 (18), 0xA (10) and 3.
const SolmaraParameterObjectVector::PackedParameter SolmaraParameterObjectVector::kPackedParameters[] = {
    {0x2001E, {{0x20406, 0x00FF, 0}, {0x207EE, 0x0F00, 8}, {0x20BD6, 0xF000, 12}}, 3},
    {0x20020, {{0x20408, 0x00FF, 0}, {0x207F0, 0xFF00, 8}}, 2},
    {0x20024, {{0x2040C, 0x00FF, 0}, {0x207F4, 0x0F00, 8}, {0x20BDC, 0xF000, 12}}, 3},
    {0x20028, {{0x20410, 0x3FFF, 0}, {0x207F8, 0xC000, 14}}, 2},
    {0x2003C, {{0x20424, 0x000F, 0}, {0x2080C, 0x00F0, 4}}, 2},
};

const SolmaraParameterObjectVector::PackedParameter* SolmaraParameterObjectVector::FindPackedParameter(ParameterId id)
{
    for (const PackedParameter& packed : kPackedParameters)
        if (packed.id == id)
            return &packed;
    return nullptr;
}

const SolmaraParameterObjectVector::PackedPiece* SolmaraParameterObjectVector::FindPackedPiece(ParameterId id)
{
    for (const PackedParameter& packed : kPackedParameters)
        for (size_t i = 0; i < packed.count; ++i)
            if (packed.pieces[i].id == id)
                return &packed.pieces[i];
    return nullptr;
}

bool SolmaraParameterObjectVector::CommandsAnAction(ParameterId id) const
{
    return id == (m_e ? Solmara::kSelfCommissioningEId : Solmara::kSelfCommissioningStandardId);
}

// A special decoder returning true has dealt with the record completely, even where it stores
// nothing, as for 0x60003 in the E variant; false sends the record on to the scaled decoding.
bool SolmaraParameterObjectVector::DecodeValue(ParameterId id, const Record& record, ParameterObjectObserver* observer)
{
    const bool special =
        m_e ? DecodeESpecial(id, record, observer) : DecodeStandardSpecial(id, record, observer);
    if (!special)
        DecodeScaledValue(id, record, observer);
    return true;
}

// Stores the word times its factor: with two decimals 1234 shows as 12.34, and with -1 decimals 12
// shows as 120. WordOf later divides by the stored factor, so value and factor must be written
// together.
void SolmaraParameterObjectVector::DecodeScaledValue(ParameterId id, const Record& r, ParameterObjectObserver* observer)
{
    Create(id, observer);
    const bool speed = IsSpeedId(id);
    int32_t decimals = r[Record::Decimals];
    const double factor = speed ? GetBaseSpeedFactor() : 1.0 / std::pow(10.0, decimals);
    // This unit's values are whole numbers whatever decimals the drive names.
    if (m_e && r[Record::UnitCode] == 109)
        decimals = 0;
    SetProperty(id, wxS("rawvalue"), Variant(r[Record::Value]), SetMode::AssignOrCreate, nullptr);
    SetProperty(id, kPrec, Variant(decimals), SetMode::AssignOrCreate, nullptr);
    SetProperty(id, kScalingFactor, Variant(factor), SetMode::AssignOrCreate, nullptr);
    if (IdGroup(id) == kActualValueGroup) {
        Stamp(id, observer);
        SetProperty(id, kPhysSlop, Variant(factor), SetMode::AssignOrCreate, nullptr);
    }
    // A speed always carries its factor, so that its value goes back to the drive unchanged;
    // a value without decimals stays a whole number.
    const bool scaled = decimals != 0 || speed;
    // Where decimals were forced to 0 above, the factor is still stored but not applied, neither
    // here nor in IsScaled, unless the id is a speed.
    const auto shown = [scaled, factor](int32_t word) { return scaled ? Variant(word * factor) : Variant(word); };
    SetProperty(id, kValue, shown(r[Record::Value]), SetMode::ConvertOrCreate, observer);
    if (IdGroup(id) == kParameterGroup) {
        SetProperty(id, kLimitLo, shown(r[Record::Minimum]), SetMode::AssignOrCreate, nullptr);
        SetProperty(id, kLimitHi, shown(r[Record::Maximum]), SetMode::AssignOrCreate, nullptr);
    }
    // The template texts come before the speed unit because copying a template overwrites
    // properties of the same name, which may include the unit and decimals that ApplySpeedUnit
    // sets.
    ApplyTemplateTexts(id);
    if (speed)
        ApplySpeedUnit(id, nullptr);
}

bool SolmaraParameterObjectVector::DecodeStandardSpecial(ParameterId id, const Record& record,
                                                         ParameterObjectObserver* observer)
{
    if (const PackedParameter* packed = FindPackedParameter(id)) {
        DecodePacked(*packed, record, observer);
    } else if (id == 0x60001 || id == 0x60002) {
        Record scaled = record;
        // Multiplying in 64 bits avoids overflow, and the division truncates toward zero: 1000
        // gives 125000 / 512 = 244. The limits stay unconverted, but group 6 stores none.
        scaled[Record::Value] = static_cast<int32_t>(int64_t{record[Record::Value]} * 125 / 512);
        DecodeScaledValue(id, scaled, observer);
    } else if (Contains({0x6000A, 0x6000B, 0x6000C, 0x6000E, 0x60017, 0x60018, 0x6001B, 0x6002B}, id)) {
        DecodeTimeText(id, record, observer);
    } else if (id == 0x6000D) {
        DecodeErrorBytes(record, observer);
    } else if (id == 0x60015 || id == 0x60016) {
        DecodeFourWords(id, record, observer);
    } else if (id == 0x6001A) {
        Record first = record;
        first[Record::Decimals] = 1;
        DecodeTwoValues(0x60402, 0x607EA, first, 0, observer);
    } else if (id == 0x6001E) {
        DecodeDigitGroupText(id, record, observer);
    } else if (id == 0x6001F) {
        Record both = record;
        both[Record::Decimals] = 1;
        DecodeTwoValues(0x60407, 0x607EF, both, 1, observer);
    } else if (Contains({0x603F5, 0x607DD, 0x60BC5, 0x60FAD}, id)) {
        DecodeErrorTime(id, record, observer);
    } else {
        return false;
    }
    return true;
}

bool SolmaraParameterObjectVector::DecodeESpecial(ParameterId id, const Record& record,
                                                  ParameterObjectObserver* observer)
{
    if (id == 0x60003) {
        // The E drives report this value elsewhere; the record is not stored.
    } else if (Contains({0x60008, 0x60009, 0x6000A, 0x6000C}, id)) {
        Record scaled = record;
        // Scales by 1000/4096, so 2048 gives 2048000 >> 12 = 500. The product fits 32 bits for
        // words up to 65535.
        scaled[Record::Value] = static_cast<int32_t>((static_cast<uint32_t>(record[Record::Value]) * 1000u) >> 12);
        DecodeScaledValue(id, scaled, observer);
    } else if (id == 0x6000D) {
        DecodeErrorBytes(record, observer);
    } else if (Contains({0x60017, 0x60018, 0x6001F, 0x60020, 0x60021, 0x60022, 0x60041}, id)) {
        DecodeTimeText(id, record, observer);
    } else if (Contains({0x6001A, 0x6001B, 0x60023, 0x60035, 0x60036, 0x60039, 0x6004D, 0x6004E}, id)) {
        // The two values land 1000 and 2000 above the record's own id, so 0x6001A fills 0x60402
        // and 0x607EA, and both use the decimals the record names.
        DecodeTwoValues(id + 1000, id + 2000, record, record[Record::Decimals], observer);
    } else if (id == 0x6001E) {
        DecodeDigitGroupText(id, record, observer);
    } else if (id == 0x60033 || id == 0x60034) {
        DecodeFourWords(id, record, observer);
    } else if (id == 0x60049) {
        DecodeMinutesText(id, record, observer);
    } else if (id == 0x6004F) {
        DecodeVersionTexts(record, observer);
    } else if (Contains({0x603F5, 0x607DD, 0x60BC5, 0x60FAD}, id)) {
        DecodeErrorTime(id, record, observer);
    } else {
        return false;
    }
    return true;
}

// Cuts value and limits with the same mask and stores each piece under its own id; the packed id
// gets no object here. A value of 0xC005 for 0x20028 gives 5 in 0x20410 and 3 in 0x207F8.
void SolmaraParameterObjectVector::DecodePacked(const PackedParameter& packed, const Record& record,
                                                ParameterObjectObserver* observer)
{
    for (size_t i = 0; i < packed.count; ++i) {
        const PackedPiece& piece = packed.pieces[i];
        Record part = record;
        for (size_t word : {Record::Value, Record::Maximum, Record::Minimum})
            part[word] = static_cast<int32_t>((static_cast<uint32_t>(record[word]) & piece.mask) >> piece.shift);
        part[Record::Decimals] = 0;
        DecodeScaledValue(piece.id, part, observer);
    }
}

void SolmaraParameterObjectVector::SetDecodedValue(ParameterId id, const Variant& value,
                                                   ParameterObjectObserver* observer)
{
    Create(id, observer);
    SetProperty(id, kValue, value, SetMode::ConvertOrCreate, observer);
}

void SolmaraParameterObjectVector::SetStampedValue(ParameterId id, const Variant& value,
                                                   ParameterObjectObserver* observer)
{
    SetDecodedValue(id, value, observer);
    Stamp(id, observer);
    ApplyTemplateTexts(id);
}

// Value holds the hours and Maximum the seconds within the hour: 5 and 754 give 5:12:34, since 754
// is 12 * 60 + 34.
void SolmaraParameterObjectVector::DecodeTimeText(ParameterId id, const Record& r, ParameterObjectObserver* observer)
{
    const int32_t seconds = r[Record::Maximum];
    SetStampedValue(id, TextValue(wxString::Format(wxS("%d:%02d:%02d"), r[Record::Value], seconds / 60, seconds % 60)),
                    observer);
}

void SolmaraParameterObjectVector::DecodeMinutesText(ParameterId id, const Record& r, ParameterObjectObserver* observer)
{
    const int32_t minutes = r[Record::Value];
    SetStampedValue(id, TextValue(wxString::Format(wxS("%02d:%02d"), minutes / 60, minutes % 60)), observer);
}

// One record holds two versions in hundredths: a Value of 312 gives 3.12 and a Maximum of 205
// gives 2.05, where the padding keeps the zero.
void SolmaraParameterObjectVector::DecodeVersionTexts(const Record& r, ParameterObjectObserver* observer)
{
    const std::pair<ParameterId, int32_t> versions[] = {{0x60437, r[Record::Value]}, {0x6081F, r[Record::Maximum]}};
    for (const auto& [id, version] : versions) {
        SetDecodedValue(id, TextValue(wxString::Format(wxS("%d.%02d"), version / 100, version % 100)), observer);
        ApplyTemplateTexts(id);
    }
}

void SolmaraParameterObjectVector::DecodeErrorBytes(const Record& r, ParameterObjectObserver* observer)
{
    // The low byte comes first in each word: Value 0x0305 and Maximum 0x0002 give 5, 3, 2 and 0
    // for 0xB0000 to 0xB0003.
    const int32_t bytes[] = {r[Record::Value] & 0xFF, r[Record::Value] >> 8, r[Record::Maximum] & 0xFF,
                             r[Record::Maximum] >> 8};
    for (size_t i = 0; i < std::size(bytes); ++i)
        SetDecodedValue(kFirstErrorId + static_cast<ParameterId>(i), Variant(bytes[i]), observer);
}

void SolmaraParameterObjectVector::DecodeErrorTime(ParameterId id, const Record& r, ParameterObjectObserver* observer)
{
    // Element 1 belongs to the first entry, hence the minus 1. The time joins the value
    // DecodeErrorBytes stores on the same object; both methods call Create, so neither record has
    // to arrive first.
    const ParameterId entry = kFirstErrorId + static_cast<ParameterId>(Solmara::ElementOf(id) - 1);
    Create(entry, observer);
    const int32_t seconds = Wrap32(int64_t{r[Record::Value]} * 3600 + r[Record::Maximum]);
    SetProperty(entry, wxS("time_stamp"), Variant(seconds), SetMode::ConvertOrCreate, observer);
}

void SolmaraParameterObjectVector::DecodeFourWords(ParameterId id, const Record& r, ParameterObjectObserver* observer)
{
    const int32_t words[] = {r[Record::Value], r[Record::Maximum], r[Record::Minimum], PackedFourthWord(r)};
    for (size_t i = 0; i < std::size(words); ++i)
        SetStampedValue(id + 1000 * static_cast<ParameterId>(i + 1), Variant(words[i]), observer);
}

// Joins the words to one digit string: 3, 42, 7 and a packed word of 5 give 03004207005. The
// widths are minimums, so a packed word of 4611 makes the text longer.
void SolmaraParameterObjectVector::DecodeDigitGroupText(ParameterId id, const Record& r,
                                                        ParameterObjectObserver* observer)
{
    SetDecodedValue(id,
                    TextValue(wxString::Format(wxS("%02d%04d%02d%03d"), r[Record::Value], r[Record::Maximum],
                                               r[Record::Minimum], PackedFourthWord(r))),
                    observer);
    ApplyTemplateTexts(id);
}

// Maximum is the second value here, not a limit. The ids passed in are all in group 6, for which
// DecodeScaledValue stores no limits, so the copied limit words are not used.
void SolmaraParameterObjectVector::DecodeTwoValues(ParameterId first, ParameterId second, const Record& record,
                                                   int32_t secondDecimals, ParameterObjectObserver* observer)
{
    DecodeScaledValue(first, record, observer);
    Record other = record;
    other[Record::Value] = record[Record::Maximum];
    other[Record::Decimals] = secondDecimals;
    DecodeScaledValue(second, other, observer);
}

bool SolmaraParameterObjectVector::DecodeDriveInfo(const Solmara::DriveInfoRecord& record,
                                                   ParameterObjectObserver* observer)
{
    static const wchar_t* const kVoltageClasses[] = {L"115 V/115 V", L"115 V/230 V",
                                                     L"230 V/230 V", L"400 V/400 V",
                                                     L"460 V (400 V)/460 V (400 V)", L"525 V/525 V",
                                                     L"600 V/600 V"};
    SetValueULong(0x50033, record.driveWord, observer);
    SetValueString(0x50034, record.voltageClass < std::size(kVoltageClasses) ? kVoltageClasses[record.voltageClass] : L"",
                   observer);
    SetValueDouble(0x50035, static_cast<float>(record.power * 0.01), observer);
    SetProperty(0x50035, kUnit, Variant(record.powerUnit == 1 ? L"HP" : L"kW"), SetMode::AssignOrCreate, nullptr);
    SetValueULong(0x50037, record.phaseCount, observer);
    SetProperty(0x50037, kUnit, Variant(L"ph"), SetMode::AssignOrCreate, nullptr);
    const auto hex = [](uint16_t word) { return wxString::Format(wxS("0x%04X"), unsigned{word}); };
    const auto version = [](uint16_t word) { return wxString::Format(wxS("v%2d.%02d"), word / 100, word % 100); };
    SetValueString(0x50038, hex(record.hexA), observer);
    SetValueString(0x50039, version(record.versionA), observer);
    SetValueString(0x5003A, hex(record.hexB), observer);
    SetValueString(0x5003B, version(record.versionB), observer);
    SetValueString(0x5003C, hex(record.hexC), observer);
    return true;
}

bool SolmaraParameterObjectVector::DecodeDriveStatus(const Solmara::DriveStatusRecord& record,
                                                     ParameterObjectObserver* observer)
{
    constexpr uint32_t kFaultState = 2;
    SetValueULong(0x70058, record.stateWord, observer);
    // The fault code counts only in the fault state; any other state stores 0, which replaces the
    // code of an earlier fault.
    SetValueULong(0x70077, record.stateWord == kFaultState ? record.faultCode : 0, observer);
    SetValueDouble(kSpeedId, record.speed, observer);
    // The record's speed is raw, so the factor is reset to 1 before ApplySpeedUnit divides by it;
    // the factor left from the previous status would distort the new speed. A raw 3000 with a new
    // factor of 1/60 shows as 50 Hz.
    SetProperty(kSpeedId, kScalingFactor, Variant(1.0), SetMode::AssignOrCreate, nullptr);
    Stamp(kSpeedId, observer);
    SetProperty(kSpeedId, kPhysSlop, Variant(1.0), SetMode::AssignOrCreate, nullptr);
    ApplyTemplateTexts(kSpeedId);
    ApplySpeedUnit(kSpeedId, nullptr);
    const uint32_t inputCount = m_e ? 3 : 4;
    const uint32_t outputCount = m_e ? 2 : 1;
    // Each bit has its own object, counted from bit 0: input bits of 5 set 0x30100 and 0x30102 to
    // true.
    for (uint32_t bit = 0; bit < inputCount; ++bit)
        SetValueBool(0x30100 + bit, (record.inputBits >> bit & 1) != 0, observer);
    for (uint32_t bit = 0; bit < outputCount; ++bit)
        SetValueBool(0x80100 + bit, (record.outputBits >> bit & 1) != 0, observer);
    return true;
}

bool SolmaraParameterObjectVector::DecodeDriveVariables(const Solmara::DriveVariablesRecord& record,
                                                        ParameterObjectObserver* observer)
{
    SetValueDouble(kDriveVariableValueId, record.words[0] * 0.1, observer);
    Stamp(kDriveVariableValueId, observer);
    SetProperty(kDriveVariableValueId, kPhysSlop, Variant(0.1), SetMode::AssignOrCreate, nullptr);
    ApplyTemplateTexts(kDriveVariableValueId);
    // Ids follow the position in this list, not the word's index: words 5 to 8 are left out, so
    // word 9 goes to 0x170006. Inserting a word in the middle would shift the ids after it.
    const size_t words[] = {0, 1, 2, 3, 4, 9, 10};
    for (size_t i = 0; i < std::size(words); ++i)
        SetValueULong(0x170001 + static_cast<ParameterId>(i), static_cast<uint32_t>(record.words[words[i]]),
                      observer);
    return true;
}

// Builds the word from the stored objects: an ordinary parameter from its own, a packed one from
// its pieces. One piece that is missing or cannot be written fails the whole word, and out then
// stays 0.
bool SolmaraParameterObjectVector::EncodeValue(ParameterId id, uint16_t& out) const
{
    out = 0;
    if (IdGroup(id) != kParameterGroup)
        return false;
    const PackedParameter* packed = m_e ? nullptr : FindPackedParameter(id);
    if (packed == nullptr)
        return EncodeWord(id, out);
    uint32_t combined = 0;
    for (size_t i = 0; i < packed->count; ++i) {
        const PackedPiece& piece = packed->pieces[i];
        uint16_t word = 0;
        if (!EncodeWord(piece.id, word))
            return false;
        // Shifting up and masking undoes DecodePacked: 18, 10 and 3 become 0x0012, 0x0A00 and
        // 0x3000, joined to 0x3A12. The mask keeps an oversized piece out of its neighbours' bits.
        combined |= (uint32_t{word} << piece.shift) & piece.mask;
    }
    out = static_cast<uint16_t>(combined);
    return true;
}

bool SolmaraParameterObjectVector::IsPacked(ParameterId id)
{
    return FindPackedParameter(id) != nullptr || FindPackedPiece(id) != nullptr;
}

bool SolmaraParameterObjectVector::IsWordWithinDriveLimits(ParameterId id, const Record& drive) const
{
    uint16_t word = 0;
    if (!EncodeValue(id, word))
        return false;
    // A negative minimum marks the parameter as signed, so 0xFFF6 is compared as -10; otherwise
    // the same word counts as 65526.
    const int32_t sent = drive[Record::Minimum] < 0 ? int32_t{static_cast<int16_t>(word)} : int32_t{word};
    return sent >= drive[Record::Minimum] && sent <= drive[Record::Maximum];
}

bool SolmaraParameterObjectVector::EncodeWord(ParameterId id, uint16_t& out) const
{
    const lmx::ParameterObject* object = Find(id);
    if (object == nullptr)
        return false;
    const Variant& value = object->GetProperties().GetValue(kValue);
    Variant::Status status = Variant::kSuccess;
    int32_t word = 0;
    if (!CanWriteValue(id, value) || !WordOf(id, value.ToDouble(status, true), word))
        return false;
    // A negative number the limits allow goes as two's complement.
    out = static_cast<uint16_t>(static_cast<uint32_t>(word) & 0xFFFF);
    return true;
}

// Undoes the scaling and accepts only whole words: with a factor of 0.01, 12.34 gives 1234, while
// 12.345 gives 1234.5 and is refused. The word is left untouched on failure. The tolerance is
// relative, but numbers below 1 get the tolerance of 1.
bool SolmaraParameterObjectVector::WordOf(ParameterId id, double value, int32_t& word) const
{
    const double number = IsScaled(id) ? value / GetPropertyDouble(id, kScalingFactor, 1.0) : value;
    const double nearest = std::floor(number + 0.5);
    // Scaling leaves a trace of rounding on a number the word holds; more is a
    // decimal the word does not hold, which is refused rather than rounded away.
    if (!(std::fabs(number - nearest) <= kWordTolerance * std::max(1.0, std::fabs(nearest))))
        return false;
    // Also false for NaN and infinities.
    if (!(nearest >= kLowestWord && nearest <= kHighestWord))
        return false;
    word = static_cast<int32_t>(nearest);
    return true;
}

double SolmaraParameterObjectVector::InDriveWord(ParameterId id, double value) const
{
    // The drive compares whole words: the value and its limits alike are the
    // nearest word to their number after scaling.
    const double number = IsScaled(id) ? value / GetPropertyDouble(id, kScalingFactor, 1.0) : value;
    return std::floor(number + 0.5);
}

// Must match the test in DecodeScaledValue, or a value would be divided by a factor it was never
// multiplied with. Speeds are tested by id because ApplySpeedUnit gives them 0 decimals in 1/min
// although they remain scaled.
bool SolmaraParameterObjectVector::IsScaled(ParameterId id) const
{
    // Any decimals, negative ones too, mean the value is shown scaled.
    return IsSpeedId(id) || GetPropertyLong(id, kPrec, 0) != 0;
}

// Adds to the inherited check that the value must be an exact word and, for a piece in the
// standard variant, fit its bits. With mask 0x00F0 and shift 4, 15 gives 0x00F0 and fits, but 16
// gives 0x0100 and does not. The 64-bit shift keeps high bits from being lost before the
// comparison.
bool SolmaraParameterObjectVector::FieldHolds(ParameterId id, double value) const
{
    int32_t word = 0;
    if (!InverterParameterObjectVector::FieldHolds(id, value) || !WordOf(id, value, word))
        return false;
    const PackedPiece* piece = m_e ? nullptr : FindPackedPiece(id);
    if (piece == nullptr)
        return true;
    // A piece holds only the bits of its field: more would spill into its neighbours.
    const uint64_t placed = uint64_t{static_cast<uint32_t>(word)} << piece->shift;
    return word >= 0 && (placed & piece->mask) == placed;
}

// Flags are positional and stand for different ids in each variant. In the standard variant index
// 0 means 0x20001, and a packed word passes its flag on to its pieces. A short list leaves the
// remaining parameters as they were.
bool SolmaraParameterObjectVector::ApplyParameterList(const std::vector<int32_t>& flags,
                                                      ParameterObjectObserver* observer)
{
    if (!m_e) {
        for (size_t i = 0; i < flags.size() && i < kStandardListLength; ++i) {
            const ParameterId id = 0x20001 + static_cast<ParameterId>(i);
            const bool listed = flags[i] != 0;
            const PackedParameter* packed = FindPackedParameter(id);
            if (packed == nullptr) {
                SetListAccess(id, observer, listed);
                continue;
            }
            for (size_t p = 0; p < packed->count; ++p)
                SetListAccess(packed->pieces[p].id, observer, listed);
        }
        return true;
    }
    for (size_t i = 1; i < flags.size() && i <= kELastListIndex; ++i) {
        // The search finds a range for every i, as the loop ends at 247, the last index of the
        // last range; the two must change together, or range would point past the table. Index 1
        // gives 0x20000 + 1 + 100 = 0x20065.
        const ListRange* range = std::find_if(std::begin(kEListRanges), std::end(kEListRanges),
                                              [i](const ListRange& r) { return i <= r.last; });
        const ParameterId id = 0x20000 + static_cast<ParameterId>(i) + static_cast<ParameterId>(range->offset);
        if (FindTemplate(id) != nullptr)
            SetListAccess(id, observer, flags[i] != 0);
    }
    return true;
}

void SolmaraParameterObjectVector::SetListAccess(ParameterId id, ParameterObjectObserver* observer, bool listed)
{
    Create(id, observer);
    const Variant level(int32_t{listed ? 3 : 2});
    SetProperty(id, kReadLevel, level, SetMode::ConvertOrCreate, observer);
    SetProperty(id, kWriteLevel, level, SetMode::ConvertOrCreate, observer);
    ApplyTemplateTexts(id);
}

bool SolmaraParameterObjectVector::IsSpeedId(ParameterId id) const
{
    return m_e ? Contains(kESpeedIds, id) : Contains(kStandardSpeedIds, id);
}

double SolmaraParameterObjectVector::GetRatedSpeed() const
{
    return GetPropertyDouble(m_e ? kERatedSpeedId : kStandardRatedSpeedId, kValue, 0.0);
}

// Gives Hz per speed step. In the E variant it is 1/60 up to and including 100 Hz rated frequency,
// 1/30 up to 200 Hz and 1/15 above, so 3000 steps mean 50, 100 or 200 Hz. A missing frequency
// reads as 0 and gives 1/60.
double SolmaraParameterObjectVector::GetBaseSpeedFactor() const
{
    if (!m_e)
        return 1.0 / 60;
    const double frequency = GetPropertyDouble(kERatedFrequencyId, kValue, 0.0);
    if (frequency > 200)
        return 1.0 / 15;
    if (frequency > 100)
        return 1.0 / 30;
    return 1.0 / 60;
}

// Turns steps into 1/min once the rated values are known. With 50 Hz and 1450 1/min the integer
// quotient is 3000 / 1450 = 2, so the factor is 1/60 * 60 / 2 = 0.5 and 3000 steps show as 1500.
// Returning the base unchanged makes ApplySpeedUnit stay with Hz.
double SolmaraParameterObjectVector::GetSpeedScalingFactor() const
{
    const double base = GetBaseSpeedFactor();
    if (!(GetRatedSpeed() > 0))
        return base;
    const int64_t frequency = GetPropertyLong(m_e ? kERatedFrequencyId : kStandardRatedFrequencyId, kValue, 0);
    const int64_t speed = GetPropertyLong(m_e ? kERatedSpeedId : kStandardRatedSpeedId, kValue, 0);
    // A rated speed that rounds to 0, or a quotient of 0, leaves the base factor.
    if (speed == 0)
        return base;
    const int64_t quotient = frequency * 60 / speed;
    if (quotient == 0)
        return base;
    return base * 60.0 / static_cast<double>(quotient);
}

// Divides the stored factor out and multiplies the new one in, so it can run repeatedly: 50 Hz at
// 1/60 is 3000 steps, which at 0.5 become 1500 1/min. The stored factor must therefore belong to
// the value stored at that moment.
void SolmaraParameterObjectVector::ApplySpeedUnit(ParameterId id, ParameterObjectObserver* observer)
{
    lmx::ParameterObject* object = Find(id);
    if (object == nullptr)
        return;
    // Unit and factor come from one decision: whenever the rated values leave the
    // base factor, the value is in the drive's own Hz steps and says so.
    const bool perMinute = GetSpeedScalingFactor() != GetBaseSpeedFactor();
    SetProperty(id, kPrec, Variant(int32_t{perMinute ? 0 : 1}), SetMode::AssignOrCreate, nullptr);
    SetProperty(id, kUnit, Variant(perMinute ? L"min" : L"Hz"), SetMode::AssignOrCreate, nullptr);
    // Without the factor of the shown value the drive's raw value is unknown:
    // value and limits stay as they are rather than becoming NaN.
    const double oldFactor = object->GetDouble(kScalingFactor, 0.0);
    if (oldFactor != 0.0 && std::isfinite(oldFactor)) {
        const double factor = GetSpeedScalingFactor();
        SetProperty(id, kScalingFactor, Variant(factor), SetMode::AssignOrCreate, nullptr);
        for (const wxString& key : {kValue, kLimitLo, kLimitHi}) {
            if (key == kValue || object->HasKey(key))
                SetProperty(id, key, Variant(object->GetDouble(key, 0.0) / oldFactor * factor),
                            SetMode::AssignOrCreate, nullptr);
        }
        if (object->HasKey(kPhysSlop))
            SetProperty(id, kPhysSlop, Variant(factor), SetMode::AssignOrCreate, nullptr);
    }
    if (observer != nullptr)
        observer->OnObjectModified(id, nullptr);
    MarkUnmodified(id);
}

void SolmaraParameterObjectVector::ApplySpeedUnits(ParameterObjectObserver* observer)
{
    const ParameterId* first = m_e ? std::begin(kESpeedIds) : std::begin(kStandardSpeedIds);
    const ParameterId* last = m_e ? std::end(kESpeedIds) : std::end(kStandardSpeedIds);
    for (const ParameterId* id = first; id != last; ++id)
        ApplySpeedUnit(*id, observer);
}

void SolmaraParameterObjectVector::ApplySymmetricLimits(ParameterObjectObserver* observer)
{
    if (!m_e)
        return;
    // The limits need no conversion, because the maximum speed and the set-points are all speed
    // ids of the E variant and share one factor once ApplySpeedUnits has run. A maximum of 1500
    // gives limits of -1500 and 1500.
    const double limit = GetPropertyDouble(kEMaximumSpeedId, kValue, 0.0);
    for (ParameterId id : kSymmetricLimitIds) {
        if (!Exists(id))
            return;
        SetProperty(id, kLimitLo, Variant(-limit), SetMode::AssignOrCreate, nullptr);
        SetProperty(id, kLimitHi, Variant(limit), SetMode::AssignOrCreate, nullptr);
        if (observer != nullptr)
            observer->OnObjectModified(id, nullptr);
        // Derived limits are no edit; a value the user edited still waits to be written.
        MarkPropertyUnmodified(id, kLimitLo);
        MarkPropertyUnmodified(id, kLimitHi);
    }
}

// Null both when no templates are set and when they do not hold the id, so callers need just one
// check.
const lmx::ParameterObject* SolmaraParameterObjectVector::FindTemplate(ParameterId id) const
{
    return GetTemplates() != nullptr ? GetTemplates()->GetTemplateVector().Find(id) : nullptr;
}

// The label marks an object that already has its template: only without one are the template's
// properties copied, overwriting those of the same name. The filter group is set again on each
// call, with -1 where the object has no group.
void SolmaraParameterObjectVector::ApplyTemplateTexts(ParameterId id)
{
    lmx::ParameterObject* object = Find(id);
    if (object == nullptr)
        return;
    if (!object->HasKey(kLabel))
        if (const lmx::ParameterObject* found = FindTemplate(id))
            object->SetProperties(found->GetProperties(), SetMode::AssignOrCreate, nullptr);
    if (IdGroup(id) == kParameterGroup) {
        // The filter and sort of parameter lists group a parameter by "filter_group".
        object->SetProperty(wxS("filter_group"), Variant(object->GetLong(kGroup, -1)), SetMode::AssignOrCreate,
                            nullptr);
        object->MarkUnmodified(wxS("filter_group"));
    }
}

// Takes label and value table from the templates even for objects that already have a label, which
// ApplyTemplateTexts would leave alone. Both are then marked unmodified, as they are no edits.
void SolmaraParameterObjectVector::ApplyValueTables()
{
    for (size_t i = 0; i < GetCount(); ++i) {
        const ParameterId id = GetIdAt(i);
        if (const lmx::ParameterObject* found = FindTemplate(id)) {
            const lmx::PropertyMap& templateProperties = found->GetProperties();
            SetPropertyFrom(id, kLabel, templateProperties);
            SetPropertyFrom(id, wxS("value_table"), templateProperties);
            MarkPropertyUnmodified(id, wxS("value_table"));
        }
        ApplyTemplateTexts(id);
        MarkPropertyUnmodified(id, kLabel);
    }
    // Once for all objects: the speed units depend on the rated speed only.
    ApplySpeedUnits(nullptr);
}

// Refuses an id of 0 and an id already present, so an existing object keeps its properties. Types
// other than 2 get an object without these defaults.
bool SolmaraParameterObjectVector::CreateParameter(uint32_t idType, uint32_t index, bool markModified)
{
    const ParameterId id = Solmara::IndexToId(idType, index);
    if (id == 0 || Exists(id))
        return false;
    Create(id, nullptr);
    if (idType == kParameterGroup) {
        // These defaults hold until a record for the parameter is decoded; DecodeScaledValue then
        // replaces value and limits.
        const std::pair<const wchar_t*, Variant> properties[] = {
            {L"unit", Variant(L"")},
            {L"group", Variant(int32_t{0})},
            {L"index", Variant(static_cast<uint16_t>(index))},
            {L"group_index", Variant(int32_t{0})},
            {L"pwl_rd", Variant(int32_t{5})},
            {L"pwl_wr", Variant(int32_t{5})},
            {L"value", Variant(0.0)},
            {L"limit_lo", Variant(-kOpenLimit)},
            {L"limit_hi", Variant(kOpenLimit)},
        };
        for (const auto& [key, value] : properties)
            SetProperty(id, key, value, SetMode::ConvertOrCreate, nullptr);
    }
    if (markModified)
        MarkModified(id);
    return true;
}
