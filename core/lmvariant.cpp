#include "core/lmvariant.h"

#include "core/lmformat.h"
#include "core/lmnumbertext.h"
#include "core/lmnumeric.h"
#include "core/lmparse.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace lm {

// Constant-initialised: it exists before any start-up code runs.
Variant Variant::s_null;

namespace {

// Cleared at the start of a conversion, so that afterwards these two flags describe that
// conversion alone, even when it is refused.
constexpr uint32_t kLastChangeFlags = Variant::kFlagChanged | Variant::kFlagTypeChanged;
// Each store drops these before it sets new ones. kFlagModified is left out on purpose: it stays
// set across later stores until the flags are reset or replaced.
constexpr uint32_t kTransientFlags = Variant::kFlagOutOfRange | kLastChangeFlags;
constexpr uint32_t kValueChanged = Variant::kFlagModified | Variant::kFlagChanged;
constexpr uint32_t kTypeChanged = kValueChanged | Variant::kFlagTypeChanged;

// 2^63 and 2^64: the first doubles above the 64-bit ranges.
constexpr double kTwoPow63 = 9223372036854775808.0;
// UINT64_MAX has no exact double and would round up to this value, so range tests use >= against
// the power of two and not > against the maximum.
constexpr double kTwoPow64 = 18446744073709551616.0;

// One row per type. digits10 is the number of decimal digits that fit whatever they are: 2 for
// int8, since 99 fits but 999 does not. Names must be lower case and typeBit a separate bit for
// each row.
struct TypeInfo {
    Variant::Type type;
    const wchar_t* name;
    int digits10;
    int hexDigits;
    int bitWidth;
    uint32_t typeBit;
};

// In the order in which names are looked up.
constexpr TypeInfo kTypes[] = {
    {Variant::kBool, L"bool", 0, 0, 1, 0x8},
    {Variant::kDouble, L"double", 15, 0, 64, 0x2000},
    {Variant::kError, L"error", 19, 16, 64, 0x4000},
    {Variant::kFloat, L"float", 6, 0, 32, 0x1000},
    {Variant::kInt8, L"int8", 2, 2, 8, 0x10},
    {Variant::kInt16, L"int16", 4, 4, 16, 0x20},
    {Variant::kLong, L"long", 9, 8, 32, 0x40},
    {Variant::kInt64, L"int64", 18, 16, 64, 0x80},
    {Variant::kNull, L"null", 0, 0, 0, 0x2},
    {Variant::kString, L"string", 0, 0, 0, 0x4},
    {Variant::kUInt8, L"uint8", 2, 2, 8, 0x100},
    {Variant::kUInt16, L"uint16", 4, 4, 16, 0x200},
    {Variant::kULong, L"ulong", 9, 8, 32, 0x400},
    {Variant::kUInt64, L"uint64", 19, 16, 64, 0x800},
};

constexpr size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

// For each lower-case letter, where the first name beginning with it stands in
// kTypes (kTypeCount for none): a lookup by name starts there, not at the top.
struct FirstOfLetter {
    // Indexed by letter minus 'a'; the value kTypeCount makes a scan that starts there end at
    // once.
    size_t index[26];
};

// Runs at compile time, so the index follows kTypes whenever rows are added or moved.
constexpr FirstOfLetter MakeFirstOfLetter()
{
    FirstOfLetter first{};
    for (size_t letter = 0; letter < 26; ++letter) {
        first.index[letter] = kTypeCount;
        // Walking backwards leaves the lowest match as the last one written. For 'i' it writes 7
        // (int64), then 5 (int16), then 4 (int8), and 4 remains.
        for (size_t i = kTypeCount; i-- > 0;) {
            if (static_cast<size_t>(kTypes[i].name[0] - L'a') == letter)
                first.index[letter] = i;
        }
    }
    return first;
}

constexpr FirstOfLetter kFirstOfLetter = MakeFirstOfLetter();

// Returns null for a type without a row; the callers turn that into their own fallback value.
const TypeInfo* FindType(Variant::Type type)
{
    for (const TypeInfo& info : kTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

// Type names are ASCII; folding only ASCII keeps the match independent of the locale.
bool EqualsAsciiNoCase(const wchar_t* text, const wchar_t* name)
{
    size_t i = 0;
    for (; text[i] && name[i]; ++i) {
        wchar_t c = text[i];
        // Only the given text is folded, so the table's name has to be lower case already.
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != name[i])
            return false;
    }
    // Both must end together, otherwise "int" would match "int8".
    return text[i] == 0 && name[i] == 0;
}

// These are the kinds that a number can be stored under; conversions refuse the remaining kinds
// apart from null and text.
bool IsNumericKind(Variant::Kind kind)
{
    return kind == Variant::kKindSigned || kind == Variant::kKindUnsigned || kind == Variant::kKindFloating;
}

// Rounded to the nearest integer, halves upward; 0 with kOutOfRange outside the
// signed 64-bit range (2^63 itself is outside). NaN gives 0.
int64_t RoundToInt64(double x, Variant::Status& status)
{
    status = Variant::kSuccess;
    // NaN fails both range comparisons below and would reach the integer cast, where the result is
    // undefined.
    if (std::isnan(x))
        return 0;
    const double rounded = RoundHalfUp(x);
    // The bounds are uneven because -2^63 is a valid int64_t while 2^63 is not.
    if (rounded < -kTwoPow63 || rounded >= kTwoPow63) {
        status = Variant::kOutOfRange;
        return 0;
    }
    return static_cast<int64_t>(rounded);
}

// Same scheme as RoundToInt64 for the range 0 up to, but not including, 2^64; NaN gives 0 with
// success.
uint64_t RoundToUnsigned(double x, Variant::Status& status)
{
    status = Variant::kSuccess;
    if (std::isnan(x))
        return 0;
    const double rounded = RoundHalfUp(x);
    // The sign is tested before rounding: -0.3 would round to 0 but is still reported as out of
    // range.
    if (x < 0 || rounded >= kTwoPow64) {
        status = Variant::kOutOfRange;
        return 0;
    }
    return static_cast<uint64_t>(rounded);
}

// The text rules shared by the three text readings.
template <typename Number, typename Result>
Number ReadTextNumber(const Result& result, bool strict, bool hasText, Variant::Status& status)
{
    status = Variant::kSuccess;
    // An empty text reads as 0; only a strict reading reports it as a failure.
    if (!hasText) {
        if (strict)
            status = Variant::kEmptyText;
        return 0;
    }
    // A parse error is reported in both modes and comes before the test for leftover characters.
    if (result.error) {
        status = Variant::kTextOutOfRange;
        return 0;
    }
    // Without strict, a text that was read only in part still succeeds with the number found so
    // far.
    if (strict && !result.complete) {
        status = Variant::kNotWholeText;
        return 0;
    }
    return result.value;
}

// The three text readings of a stored text (null for the empty text).
int64_t TextToInt64(const wchar_t* text, bool hasText, bool strict, Variant::Status& status)
{
    return ReadTextNumber<int64_t>(ParseInt64(text, 10, 0), strict, hasText, status);
}

uint64_t TextToUInt64(const wchar_t* text, bool hasText, bool strict, Variant::Status& status)
{
    return ReadTextNumber<uint64_t>(ParseUInt64(text, 10, 0), strict, hasText, status);
}

double TextToDouble(const wchar_t* text, bool hasText, bool strict, Variant::Status& status)
{
    return ReadTextNumber<double>(ParseDouble(text, 0.0, kParseWords | kParseHashWords), strict, hasText, status);
}

// Sets a number of the kind read strictly from a text in place: a reader's values
// need no copy of their text on the way to a number.
Variant::Status SetNumberFromText(Variant& target, Variant::Kind kind, Variant::Type type, const wchar_t* text)
{
    // A null pointer and an empty text are treated alike: the reader gets null and the strict
    // rules report kEmptyText.
    const bool hasText = text && *text;
    const wchar_t* digits = hasText ? text : nullptr;
    Variant::Status conversion = Variant::kSuccess;
    Variant::Status stored;
    switch (kind) {
    case Variant::kKindSigned: stored = target.SetInt64(TextToInt64(digits, hasText, true, conversion), type); break;
    case Variant::kKindUnsigned:
        stored = target.SetUInt64(TextToUInt64(digits, hasText, true, conversion), type);
        break;
    default: stored = target.SetDouble(TextToDouble(digits, hasText, true, conversion), type); break;
    }
    // The store happens even when reading failed, so the target takes the new type with the value
    // 0. The reading status is returned first because it tells why the value is 0.
    return conversion != Variant::kSuccess ? conversion : stored;
}

// The three numbers are views of one payload, and each type looks only at the view of its own
// kind. The 64-bit types fall to the default because each payload fits them.
bool InRange(Variant::Type type, int64_t i, uint64_t u, double d)
{
    switch (type) {
    case Variant::kInt8: return i >= INT8_MIN && i <= INT8_MAX;
    case Variant::kUInt8: return u <= UINT8_MAX;
    case Variant::kInt16: return i >= INT16_MIN && i <= INT16_MAX;
    case Variant::kUInt16: return u <= UINT16_MAX;
    case Variant::kLong: return i >= INT32_MIN && i <= INT32_MAX;
    case Variant::kULong: return u <= UINT32_MAX;
    // NaN is a valid float, but an infinity is counted as out of range.
    case Variant::kFloat: return std::isnan(d) || (d >= -FLT_MAX && d <= FLT_MAX);
    default: return true;
    }
}

// A code point as the first UTF-16 code unit that encodes it, so that texts
// order as sequences of 16-bit code units.
uint32_t FirstUtf16Unit(wchar_t c)
{
    const uint32_t code = static_cast<uint32_t>(c);
    // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, which orders below U+FF21 although its code
    // point is higher. Where wchar_t has 16 bits the value passes through unchanged.
    return code >= 0x10000 && code <= 0x10FFFF ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

int CompareUtf16(const wchar_t* a, const wchar_t* b)
{
    // Null stands for the empty text, which is how ReplaceText stores it.
    a = a ? a : L"";
    b = b ? b : L"";
    // Stops at the first difference or at the common end; if one text is a prefix of the other,
    // its terminator 0 makes it the smaller one.
    for (; *a && *a == *b; ++a, ++b) {
    }
    if (*a == *b)
        return 0;
    const uint32_t ua = FirstUtf16Unit(*a);
    const uint32_t ub = FirstUtf16Unit(*b);
    if (ua != ub)
        return ua < ub ? -1 : 1;
    // Same lead surrogate: the trail units order like the code points.
    return static_cast<uint32_t>(*a) < static_cast<uint32_t>(*b) ? -1 : 1;
}

// Returns null for a kind that holds no number, which Compare turns into kNotComparable.
std::unique_ptr<NumberComparator> LeftComparator(Variant::Type type, double d, int64_t i, uint64_t u)
{
    // A float's payload is held as a double, so it is narrowed back here and must be picked out
    // before the switch on kind.
    if (type == Variant::kFloat)
        return NewFloatComparator(DoubleToFloat(d));
    switch (Variant::KindOf(type)) {
    case Variant::kKindSigned: return NewInt64Comparator(i);
    case Variant::kKindUnsigned: return NewUInt64Comparator(u);
    case Variant::kKindFloating: return NewDoubleComparator(d);
    default: return nullptr;
    }
}

} // namespace

Variant::Variant(Payload value, Type type) : m_value(value), m_type(type), m_flags(0) {}
// The braces fill the signed member of the payload. The smaller unsigned types widen to a
// non-negative int64_t, so the unsigned view reads the same number.
Variant::Variant(bool value) : Variant(Payload{value ? 1 : 0}, kBool) {}
Variant::Variant(int8_t value) : Variant(Payload{value}, kInt8) {}
Variant::Variant(int16_t value) : Variant(Payload{value}, kInt16) {}
Variant::Variant(int32_t value) : Variant(Payload{value}, kLong) {}
Variant::Variant(int64_t value) : Variant(Payload{value}, kInt64) {}
Variant::Variant(long long value) : Variant(Payload{static_cast<int64_t>(value)}, kInt64) {}
Variant::Variant(uint8_t value) : Variant(Payload{value}, kUInt8) {}
Variant::Variant(uint16_t value) : Variant(Payload{value}, kUInt16) {}
Variant::Variant(uint32_t value) : Variant(Payload{value}, kULong) {}

// Set through the unsigned member, since bracing a uint64_t into the signed one would be a
// narrowing conversion.
Variant::Variant(uint64_t value) : m_value{0}, m_type(kUInt64), m_flags(0) { m_value.u = value; }
Variant::Variant(unsigned long long value) : Variant(static_cast<uint64_t>(value)) {}
// Widening a float to double is exact; only the type tag has to be corrected afterwards.
Variant::Variant(float value) : Variant(static_cast<double>(value)) { m_type = kFloat; }
Variant::Variant(double value) : m_value{0}, m_type(kDouble), m_flags(0) { m_value.d = value; }

Variant::Variant(const std::wstring& text) : Variant(text, 0u) {}

// A null pointer gives an empty string value, not a null value.
Variant::Variant(const wchar_t* text) : m_value{0}, m_type(kString), m_flags(0)
{
    if (text)
        ReplaceText(text, std::wcslen(text));
}

Variant::Variant(const std::wstring& text, uint32_t flags) : m_value{0}, m_type(kString), m_flags(flags)
{
    // The length is measured up to the first terminator, so a text with an embedded zero is cut
    // there.
    ReplaceText(text.c_str(), std::wcslen(text.c_str()));
}

// The text is duplicated, so the two values never share a buffer; the flags are copied as well.
Variant::Variant(const Variant& other) : m_value(other.m_value), m_type(other.m_type), m_flags(other.m_flags)
{
    if (other.m_text)
        ReplaceText(other.m_text.get(), std::wcslen(other.m_text.get()));
}

Variant::Variant(const Variant& other, uint32_t flags) : Variant(other) { m_flags = flags; }

Variant::Variant(Variant&& other) noexcept : Variant()
{
    // Taking the fields would write to the source, and the shared null must not change, so it is
    // copied instead.
    if (other.IsSharedNull())
        CopyFrom(other);
    else
        TakeFields(other);
}

Variant::~Variant() = default;

Variant& Variant::operator=(const Variant& other)
{
    // Assigning to the shared null is silently ignored.
    if (this != &other && IsNotSharedNull())
        CopyFrom(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this == &other || IsSharedNull())
        return *this;
    if (other.IsSharedNull())
        CopyFrom(other);
    else
        TakeFields(other);
    return *this;
}

// Replaces all four fields, flags included. Callers have to rule out the shared null as the
// target.
void Variant::CopyFrom(const Variant& other)
{
    m_value = other.m_value;
    m_type = other.m_type;
    m_flags = other.m_flags;
    if (other.m_text)
        ReplaceText(other.m_text.get(), std::wcslen(other.m_text.get()));
    else
        m_text.reset();
}

// Takes payload, text, type and flags; the other becomes an empty null with flags 0.
void Variant::TakeFields(Variant& other)
{
    // The source is emptied at the end, so calling this with the value itself would erase it; the
    // callers check for that.
    m_value = other.m_value;
    m_text = std::move(other.m_text);
    m_type = other.m_type;
    m_flags = other.m_flags;
    other.m_value.i = 0;
    other.m_type = kNull;
    other.m_flags = 0;
}

// A text that cannot be allocated leaves the value without text.
bool Variant::ReplaceText(const wchar_t* text, size_t length)
{
    // Empty text is held as no buffer at all, so code that reads the text has to expect a null
    // pointer.
    if (length == 0) {
        m_text.reset();
        return true;
    }
    // The text may lie inside the buffer it replaces: copy before freeing.
    std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[length + 1]);
    if (!copy)
        return false;
    std::wmemcpy(copy.get(), text, length);
    // Only length characters were copied, so the terminator is written separately.
    copy[length] = 0;
    m_text = std::move(copy);
    return true;
}

// Exchanges the flags too and marks nothing as changed. If either side is the shared null, neither
// is touched.
bool Variant::Swap(Variant& other)
{
    if (IsSharedNull() || other.IsSharedNull())
        return false;
    std::swap(m_value, other.m_value);
    std::swap(m_text, other.m_text);
    std::swap(m_type, other.m_type);
    std::swap(m_flags, other.m_flags);
    return true;
}

bool Variant::MoveFrom(Variant& other)
{
    if (IsSharedNull() || other.IsSharedNull())
        return false;
    // Moving a value onto itself succeeds and leaves it as it is.
    if (this != &other)
        TakeFields(other);
    return true;
}

bool Variant::MoveFrom(Variant& other, uint32_t flags)
{
    if (!MoveFrom(other))
        return false;
    // The flags that came with the source are replaced, but only once the move has taken place.
    m_flags = flags;
    return true;
}

// The status decides whether the result counts: some failures return 0, others a number that must
// not be used. The strict argument matters only for text.
int64_t Variant::ToInt64(Status& status, bool strict) const
{
    status = kSuccess;
    switch (GetKind()) {
    case kKindNull: status = kSourceNull; return 0;
    case kKindSigned: return m_value.i;
    case kKindUnsigned:
        // The bits are still returned: UINT64_MAX comes back as -1 together with kOutOfRange.
        if (m_value.u > static_cast<uint64_t>(INT64_MAX))
            status = kOutOfRange;
        return static_cast<int64_t>(m_value.u);
    case kKindFloating: return RoundToInt64(m_value.d, status);
    case kKindText:
        return TextToInt64(m_text.get(), !IsEmptyText(), strict, status);
    default: status = kNoConversion; return 0;
    }
}

uint64_t Variant::ToUInt64(Status& status, bool strict) const
{
    status = kSuccess;
    switch (GetKind()) {
    case kKindNull: status = kSourceNull; return 0;
    case kKindUnsigned: return m_value.u;
    case kKindSigned:
        // The unsigned view of the same payload is returned in any case: -1 reads as UINT64_MAX
        // with kOutOfRange.
        if (m_value.i < 0)
            status = kOutOfRange;
        return m_value.u;
    case kKindFloating: return RoundToUnsigned(m_value.d, status);
    case kKindText:
        return TextToUInt64(m_text.get(), !IsEmptyText(), strict, status);
    default: status = kNoConversion; return 0;
    }
}

double Variant::ToDouble(Status& status, bool strict) const
{
    status = kSuccess;
    switch (GetKind()) {
    case kKindNull: status = kSourceNull; return 0.0;
    // Integers beyond 2^53 may lose their low digits here without a failure status: 2^53 + 1
    // becomes 2^53.
    case kKindSigned: return static_cast<double>(m_value.i);
    case kKindUnsigned: return static_cast<double>(m_value.u);
    case kKindFloating: return m_value.d;
    case kKindText:
        return TextToDouble(m_text.get(), !IsEmptyText(), strict, status);
    default: status = kNoConversion; return 0.0;
    }
}

int64_t Variant::ToInt64InRange(Status& status, int64_t lowest, int64_t highest) const
{
    const int64_t number = ToInt64(status, true);
    // The range is tested only where no other failure is already recorded, so a kSourceNull or
    // kNoConversion is not overwritten. The value 300 against int8 limits becomes kOutOfRange, yet
    // 300 is still returned.
    if ((status == kSuccess || status == kNotWholeText) && (number < lowest || number > highest))
        status = kOutOfRange;
    return number;
}

// No lower bound is needed, because ToUInt64 has already reported negative sources.
uint64_t Variant::ToUInt64InRange(Status& status, uint64_t highest) const
{
    const uint64_t number = ToUInt64(status, true);
    if ((status == kSuccess || status == kNotWholeText) && number > highest)
        status = kOutOfRange;
    return number;
}

bool Variant::GetBool(bool defaultValue) const
{
    switch (GetKind()) {
    case kKindSigned: return m_value.i != 0;
    // Magnitudes up to DBL_MIN count as zero. The negated form makes NaN true, since both
    // comparisons fail for it.
    case kKindFloating: return !(m_value.d >= -DBL_MIN && m_value.d <= DBL_MIN);
    default: {
        Status status;
        // Text counts as a bool only if it reads strictly as a whole number; empty text gives the
        // default.
        const int64_t number = ToInt64(status, true);
        return status == kSuccess ? number != 0 : defaultValue;
    }
    }
}

int8_t Variant::GetInt8(int8_t defaultValue) const
{
    Status status;
    const int64_t number = ToInt64InRange(status, INT8_MIN, INT8_MAX);
    return status == kSuccess ? static_cast<int8_t>(number) : defaultValue;
}

namespace {

// Every typed getter converts with one status and falls back to its default
// when the conversion does not succeed.
template <typename T, typename Convert> T ConvertedOr(T defaultValue, Convert convert)
{
    Variant::Status status;
    const auto number = convert(status);
    // The cast loses nothing as long as the conversion has already checked the limits of T.
    return status == Variant::kSuccess ? static_cast<T>(number) : defaultValue;
}

} // namespace

int16_t Variant::GetInt16(int16_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToInt64InRange(s, INT16_MIN, INT16_MAX); });
}

int32_t Variant::GetInt32(int32_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToInt64InRange(s, INT32_MIN, INT32_MAX); });
}

int32_t Variant::GetInt(int32_t defaultValue) const { return GetInt32(defaultValue); }
int32_t Variant::GetLong(int32_t defaultValue) const { return GetInt32(defaultValue); }

int64_t Variant::GetInt64(int64_t defaultValue) const
{
    // No range step is needed, as ToInt64 itself reports what does not fit into 64 bits.
    return ConvertedOr(defaultValue, [this](Status& s) { return ToInt64(s, true); });
}

uint8_t Variant::GetUInt8(uint8_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToUInt64InRange(s, UINT8_MAX); });
}

uint16_t Variant::GetUInt16(uint16_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToUInt64InRange(s, UINT16_MAX); });
}

wchar_t Variant::GetWChar(wchar_t defaultValue) const
{
    // Limited to one 16-bit unit even where wchar_t is wider. Text is read as a number, so "65"
    // gives the character with code 65, not '6'.
    return ConvertedOr(defaultValue, [this](Status& s) { return ToUInt64InRange(s, UINT16_MAX); });
}

uint32_t Variant::GetUInt32(uint32_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToUInt64InRange(s, UINT32_MAX); });
}

uint32_t Variant::GetUInt(uint32_t defaultValue) const { return GetUInt32(defaultValue); }
uint32_t Variant::GetULong(uint32_t defaultValue) const { return GetUInt32(defaultValue); }

uint64_t Variant::GetUInt64(uint64_t defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToUInt64(s, true); });
}

double Variant::GetDouble(double defaultValue) const
{
    return ConvertedOr(defaultValue, [this](Status& s) { return ToDouble(s, true); });
}

float Variant::GetFloat(float defaultValue) const
{
    Status status;
    const double number = ToDouble(status, true);
    if (status != kSuccess)
        return defaultValue;
    // Narrowing can fail after a successful conversion, for example for 1e300, so there is a
    // second way to the default.
    bool overflow = false;
    const float narrowed = DoubleToFloat(number, &overflow);
    return overflow ? defaultValue : narrowed;
}

std::wstring Variant::ToString(const std::wstring& defaultValue) const
{
    switch (GetKind()) {
    case kKindSigned:
    case kKindUnsigned:
    case kKindFloating: {
        NumberTextBuffer buffer;
        const size_t length = NumberToText(*this, buffer);
        return std::wstring(buffer, length);
    }
    // An empty text is a value of its own and is returned as such; the default is for kinds with
    // neither number nor text.
    case kKindText: return m_text ? std::wstring(m_text.get()) : std::wstring();
    default: return defaultValue;
    }
}

size_t NumberToText(const Variant& value, NumberTextBuffer& buffer)
{
    switch (value.GetKind()) {
    case Variant::kKindSigned: return Int64ToText(Variant::PayloadAsInt64(&value), buffer);
    case Variant::kKindUnsigned: return UInt64ToText(Variant::PayloadAsUInt64(&value), buffer);
    case Variant::kKindFloating: return DoubleToText(Variant::PayloadAsDouble(&value), buffer);
    // The buffer is terminated even when there is no number, so it can be read as an empty text.
    default: buffer[0] = L'\0'; return 0;
    }
}

// Text is not parsed for a sign; like null it gives the default.
int Variant::GetSign(int defaultValue) const
{
    switch (GetKind()) {
    case kKindSigned: return SignInt64(m_value.i);
    case kKindUnsigned: return m_value.u != 0 ? 1 : 0;
    case kKindFloating: {
        // Floating values within the tolerance around zero have sign 0, and NaN gives the default.
        const int sign = GetSignTolerant(DoubleTolerance(), m_value.d);
        return sign == kNotComparable ? defaultValue : sign;
    }
    default: return defaultValue;
    }
}

Variant::Status Variant::SetNull()
{
    if (IsSharedNull())
        return kUnchangeable;
    // Works on a copy of the flags that is written back at the end; flags outside the transient
    // set survive.
    uint32_t flags = m_flags & ~kTransientFlags;
    // Setting null on a null value is no change: it only clears the transient flags.
    if (m_type != kNull) {
        m_text.reset();
        m_value.i = 0;
        m_type = kNull;
        flags |= kTypeChanged;
    }
    m_flags = flags;
    return kSuccess;
}

Variant::Status Variant::SetText(const wchar_t* text)
{
    if (IsSharedNull())
        return kUnchangeable;
    uint32_t flags = m_flags & ~kTransientFlags;
    if (m_type == kString) {
        // Storing an equal text keeps the buffer and leaves the change flags clear. Null and empty
        // text count as equal here.
        if (CompareUtf16(m_text.get(), text) != 0) {
            ReplaceText(text, text ? std::wcslen(text) : 0);
            flags |= kValueChanged;
        }
    } else {
        ReplaceText(text, text ? std::wcslen(text) : 0);
        m_type = kString;
        // A change of type counts as a change of value too, whatever the old and new contents are.
        flags |= kTypeChanged;
    }
    m_flags = flags;
    return kSuccess;
}

Variant::Status Variant::SetText(const std::wstring& text) { return SetText(text.c_str()); }

// Stores a payload already in the representation of the type's kind.
Variant::Status Variant::StorePayload(Payload number, Type type)
{
    if (IsSharedNull())
        return kUnchangeable;
    uint32_t flags = m_flags & ~kTransientFlags;
    if (type == m_type) {
        bool differs;
        // Floating values within tolerance of each other, or both NaN, do not count as a change.
        // NaN against a number does, because kNotComparable is not 0.
        if (KindOf(type) == kKindFloating)
            differs = !(std::isnan(number.d) && std::isnan(m_value.d)) &&
                      CompareTolerant(DoubleTolerance(), m_value.d, number.d) != 0;
        else
            differs = number.u != m_value.u;
        if (differs)
            flags |= kValueChanged;
    } else {
        m_text.reset();
        m_type = type;
        flags |= kTypeChanged;
    }
    // The number is stored even if it was judged unchanged, so small steps within the tolerance
    // are not lost.
    m_value = number;
    const bool fits = InRange(type, number.i, number.u, number.d);
    // A number outside the type's range is kept unclipped and flagged: 300 stored as int8 stays
    // 300 and the call returns kOutOfRange.
    m_flags = fits ? flags : flags | kFlagOutOfRange;
    return fits ? kSuccess : kOutOfRange;
}

Variant::Status Variant::SetInt64(int64_t number, Type type)
{
    Payload payload{number};
    switch (KindOf(type)) {
    // Both integer kinds share the payload bits, and InRange then reads the view that fits the
    // type: -1 under uint8 reads as a huge unsigned number and is out of range.
    case kKindSigned:
    case kKindUnsigned: return StorePayload(payload, type);
    case kKindFloating: payload.d = static_cast<double>(number); return StorePayload(payload, type);
    // The shared null is reported ahead of the unsuitable type, the same order as in StorePayload.
    default: return IsSharedNull() ? kUnchangeable : kNoConversion;
    }
}

Variant::Status Variant::SetUInt64(uint64_t number, Type type)
{
    Payload payload{0};
    payload.u = number;
    switch (KindOf(type)) {
    case kKindSigned:
    case kKindUnsigned: return StorePayload(payload, type);
    case kKindFloating: payload.d = static_cast<double>(number); return StorePayload(payload, type);
    default: return IsSharedNull() ? kUnchangeable : kNoConversion;
    }
}

Variant::Status Variant::SetDouble(double number, Type type)
{
    Payload payload{0};
    Status conversion = kSuccess;
    switch (KindOf(type)) {
    case kKindFloating: payload.d = number; break;
    // Rounded before storing: 2.5 is stored as 3 under an integer type. If rounding fails, the 0
    // it returns is stored.
    case kKindSigned: payload.i = RoundToInt64(number, conversion); break;
    case kKindUnsigned: payload.u = RoundToUnsigned(number, conversion); break;
    default: return IsSharedNull() ? kUnchangeable : kNoConversion;
    }
    const Status stored = StorePayload(payload, type);
    // A failure to store comes first; the rounding status is passed on only when the store
    // succeeded.
    return stored == kSuccess ? conversion : stored;
}

// Reads the source as a number of the target kind and stores it under the type.
Variant::Status Variant::SetNumberOfKind(Kind kind, Type type, const Variant& source, bool strict)
{
    Status conversion = kSuccess;
    Status stored;
    // Reading in the target's own kind keeps 64-bit integers exact; a detour through double would
    // lose digits above 2^53.
    switch (kind) {
    case kKindSigned: {
        const int64_t number = source.ToInt64(conversion, strict);
        stored = SetInt64(number, type);
        break;
    }
    case kKindUnsigned: {
        const uint64_t number = source.ToUInt64(conversion, strict);
        stored = SetUInt64(number, type);
        break;
    }
    default: {
        const double number = source.ToDouble(conversion, strict);
        stored = SetDouble(number, type);
        break;
    }
    }
    // The store is carried out even when the conversion failed: a null source turns the target
    // into 0 of the new type and returns kSourceNull.
    return conversion != kSuccess ? conversion : stored;
}

// Must not be given the target itself as the source, since the setters overwrite it. The strict
// argument has no effect on null and text targets.
Variant::Status Variant::ConvertFrom(Type type, const Variant& source, bool strict)
{
    const Kind kind = KindOf(type);
    if (kind == kKindNull)
        return SetNull();
    if (kind == kKindText)
        return SetText(source.ToString());
    // The value is left as it was here, unlike in SetFromText, which sets it to null in this case.
    if (!IsNumericKind(kind))
        return kNoConversion;
    return SetNumberOfKind(kind, type, source, strict);
}

Variant::Status Variant::SetConverted(Type type, const Variant& source, bool strict)
{
    // ChangeType works from a copy and reads strictly, whatever was passed for strict.
    if (&source == this)
        return ChangeType(type);
    if (IsSharedNull())
        return kUnchangeable;
    m_flags &= ~kLastChangeFlags;
    return ConvertFrom(type, source, strict);
}

Variant::Status Variant::ChangeType(Type type)
{
    if (IsSharedNull())
        return kUnchangeable;
    m_flags &= ~kLastChangeFlags;
    // Keeping the type succeeds without a store, so only the last-change flags are cleared.
    if (type == m_type)
        return kSuccess;
    // Read from a copy: the setter overwrites what the conversion reads.
    const Variant source(*this);
    return ConvertFrom(type, source, true);
}

Variant::Status Variant::SetFromText(Type type, const std::wstring& text) { return SetFromText(type, text.c_str()); }

Variant::Status Variant::SetFromText(Type type, const wchar_t* text)
{
    if (IsSharedNull())
        return kUnchangeable;
    m_flags &= ~kLastChangeFlags;
    const Kind kind = KindOf(type);
    if (kind == kKindNull)
        return SetNull();
    if (kind == kKindText)
        return SetText(text);
    if (!IsNumericKind(kind)) {
        // A type that cannot take a number from text leaves a null value behind, not the old
        // contents.
        SetNull();
        return kNoConversion;
    }
    return SetNumberFromText(*this, kind, type, text);
}

Variant Variant::FromTypeAndText(const std::wstring& typeName, const std::wstring& text)
{
    return FromTypeAndText(typeName.c_str(), text.c_str());
}

Variant Variant::FromTypeAndText(const wchar_t* typeName, const wchar_t* text)
{
    // Has to start as false, because TypeFromName writes to it only when the lookup fails.
    bool notFound = false;
    const Type type = TypeFromName(typeName, &notFound);
    Variant value;
    if (notFound)
        return value;
    value.SetFromText(type, text);
    // A newly built value carries no change history. The status is dropped as well, so an
    // unreadable number yields 0 of the named type.
    value.m_flags = 0;
    return value;
}

// Takes over the source's type and passes false for strict, so partly readable text is accepted.
Variant::Status Variant::SetValue(const Variant& source) { return SetConverted(source.m_type, source, false); }

// Keeps the target's type and converts the source to it.
Variant::Status Variant::SetValueKeepType(const Variant& source, bool strict)
{
    return SetConverted(m_type, source, strict);
}

Variant::Status Variant::AssignWithMode(const Variant& source, uint32_t mode)
{
    if (IsSharedNull())
        return kUnchangeable;
    m_flags &= ~kLastChangeFlags;
    const uint32_t kind = AssignModeKind(mode);
    // Kind 1 succeeds without assigning, kinds 2 and 6 refuse. They are settled before the types
    // are compared, so a type mismatch does not alter their result.
    if (kind == 1)
        return kSuccess;
    if (kind == 2 || kind == 6)
        return kUnchangeable;
    if (AssignModeSameTypeOnly(mode) && source.m_type != m_type)
        return kNoConversion;
    Status status;
    // Kind 5 converts to the target's own type, while kinds 3 and 4 adopt the source's type.
    if (kind == 5)
        status = SetConverted(m_type, source, AssignModeStrict(mode));
    else if (kind == 3 || kind == 4)
        status = SetConverted(source.m_type, source, false);
    else
        return kUnchangeable;
    // Done last, because the setters write the flags themselves; the copied flags replace the
    // change marks just made.
    if (status == kSuccess && AssignModeCopiesFlags(mode))
        m_flags = source.m_flags;
    return status;
}

template <typename T, typename Getter> bool Variant::UpdateWith(T& variable, bool* changed, Getter get) const
{
    if (IsSharedNull())
        return false;
    // The current content serves as the default, so a failed conversion leaves the variable as it
    // was.
    const T updated = get(variable);
    // Plain comparison on purpose: a NaN always counts as a change.
    const bool differs = !(updated == variable);
    variable = updated;
    // The flag is only ever raised, so one flag can collect the result of several updates; the
    // caller clears it beforehand.
    if (differs && changed)
        *changed = true;
    return differs;
}

bool Variant::Update(bool& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](bool d) { return GetBool(d); });
}
bool Variant::Update(int8_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](int8_t d) { return GetInt8(d); });
}
bool Variant::Update(int16_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](int16_t d) { return GetInt16(d); });
}
bool Variant::Update(int32_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](int32_t d) { return GetInt32(d); });
}
bool Variant::Update(int64_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](int64_t d) { return GetInt64(d); });
}
bool Variant::Update(uint8_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](uint8_t d) { return GetUInt8(d); });
}
bool Variant::Update(uint16_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](uint16_t d) { return GetUInt16(d); });
}
bool Variant::Update(uint32_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](uint32_t d) { return GetUInt32(d); });
}
bool Variant::Update(uint64_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](uint64_t d) { return GetUInt64(d); });
}
bool Variant::Update(wchar_t& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](wchar_t d) { return GetWChar(d); });
}
bool Variant::Update(float& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](float d) { return GetFloat(d); });
}
bool Variant::Update(double& v, bool* changed) const
{
    return UpdateWith(v, changed, [this](double d) { return GetDouble(d); });
}
bool Variant::Update(std::wstring& v, bool* changed) const
{
    // An empty text replaces the string, while a null value keeps it.
    return UpdateWith(v, changed, [this](const std::wstring& d) { return ToString(d); });
}

int Variant::Compare(const Variant& other) const
{
    // Two nulls are equal, but null has no order against other values.
    if (GetKind() == kKindNull)
        return other.GetKind() == kKindNull ? 0 : kNotComparable;
    if (other.GetKind() == kKindNull)
        return kNotComparable;
    // Text is compared only with text; it is not parsed to match a number.
    if (GetKind() == kKindText)
        return other.GetKind() == kKindText ? CompareUtf16(m_text.get(), other.m_text.get()) : kNotComparable;
    if (other.GetKind() == kKindText)
        return kNotComparable;
    const std::unique_ptr<NumberComparator> left = LeftComparator(m_type, m_value.d, m_value.i, m_value.u);
    if (!left)
        return kNotComparable;
    // The right side is narrowed like the left one, so that a float is compared as a float and not
    // as its wider payload.
    if (other.m_type == kFloat)
        return left->CompareFloat(DoubleToFloat(other.m_value.d));
    switch (other.GetKind()) {
    case kKindSigned: return left->CompareInt64(other.m_value.i);
    case kKindUnsigned: return left->CompareUInt64(other.m_value.u);
    case kKindFloating: return left->CompareDouble(other.m_value.d);
    default: return kNotComparable;
    }
}

bool Variant::operator<=(const Variant& other) const
{
    const int result = Compare(other);
    // If the values are not comparable, both <= and >= are false, so one cannot be derived by
    // negating an opposite comparison.
    return result == -1 || result == 0;
}

bool Variant::operator>=(const Variant& other) const
{
    const int result = Compare(other);
    // The results are listed one by one because kNotComparable is a large positive number and
    // would pass a test for >= 0.
    return result == 1 || result == 0;
}

bool Variant::IsIdentical(const Variant& other) const
{
    // Flags take part, so equal numbers with different change marks are not identical. Floating
    // values still match within tolerance, and NaN is not identical even to itself.
    return m_type == other.m_type && m_flags == other.m_flags && Compare(other) == 0;
}

bool Variant::IsEmptyText() const { return m_type == kString && (!m_text || m_text[0] == 0); }

// Counts UTF-16 units whatever the width of wchar_t: "A" followed by U+1F600 stored as one
// character gives 3.
size_t Variant::GetTextLength() const
{
    if (GetKind() != kKindText || !m_text)
        return 0;
    size_t units = 0;
    for (const wchar_t* p = m_text.get(); *p; ++p)
        units += static_cast<uint32_t>(*p) >= 0x10000 ? 2 : 1;
    return units;
}

bool Variant::EqualsText(const std::wstring& text) const
{
    return GetKind() == kKindText && CompareUtf16(m_text.get(), text.c_str()) == 0;
}

bool Variant::EqualsTextNoCase(const std::wstring& text) const
{
    if (GetKind() != kKindText)
        return false;
    const wchar_t* own = m_text ? m_text.get() : L"";
    const wchar_t* given = text.c_str();
    for (; *own && *given; ++own, ++given) {
        // Folds character by character under the current C locale, unlike the ASCII folding used
        // for type names.
        if (std::towlower(static_cast<wint_t>(*own)) != std::towlower(static_cast<wint_t>(*given)))
            return false;
    }
    return *own == 0 && *given == 0;
}

bool Variant::ClearText()
{
    if (IsSharedNull() || GetKind() != kKindText)
        return false;
    const bool wasEmpty = IsEmptyText();
    // The type stays string; only the buffer is released.
    m_text.reset();
    if (wasEmpty)
        return false;
    const uint32_t before = m_flags;
    m_flags |= kValueChanged;
    // Tells whether the flags changed, not whether text was removed: the result is false if both
    // marks were already set.
    return m_flags != before;
}

bool Variant::ResetFlags()
{
    if (IsSharedNull())
        return false;
    // The result reports whether there was anything to clear.
    const bool wasSet = m_flags != 0;
    m_flags = 0;
    return wasSet;
}

bool Variant::SetFlags(uint32_t mask)
{
    if (IsSharedNull())
        return false;
    const uint32_t before = m_flags;
    m_flags |= mask;
    return m_flags != before;
}

bool Variant::ClearFlags(uint32_t mask)
{
    if (IsSharedNull())
        return false;
    const uint32_t before = m_flags;
    m_flags &= ~mask;
    return m_flags != before;
}

bool Variant::ToggleFlags(uint32_t mask)
{
    if (IsSharedNull())
        return false;
    m_flags ^= mask;
    // Flipping a non-empty mask changes at least one bit, so no comparison with the old flags is
    // needed.
    return mask != 0;
}

void Variant::ResetLastChange()
{
    if (IsNotSharedNull())
        m_flags &= ~kLastChangeFlags;
}

std::wstring Variant::TypeName(Type type) { return TypeNameText(type); }

const wchar_t* Variant::TypeNameText(Type type)
{
    const TypeInfo* info = FindType(type);
    // The pointer refers to a string literal: it stays valid for the whole run and must not be
    // freed.
    return info ? info->name : L"";
}

Variant::Type Variant::TypeFromName(const std::wstring& name, bool* notFound)
{
    return TypeFromName(name.c_str(), notFound);
}

Variant::Type Variant::TypeFromName(const wchar_t* name, bool* notFound)
{
    if (!name)
        name = L"";
    // The names' first letters tell most of them apart without a full comparison.
    const wchar_t first = static_cast<wchar_t>(name[0] | 0x20);
    // Setting bit 0x20 folds A-Z onto a-z. An empty name becomes a space and fails this test, so
    // it is reported as not found.
    if (first >= L'a' && first <= L'z') {
        // The scan runs to the end because names with one first letter are not all adjacent.
        // "INT64" starts at index 4, fails on int8 and int16, skips long and matches at 7.
        for (size_t i = kFirstOfLetter.index[first - L'a']; i < kTypeCount; ++i) {
            if (kTypes[i].name[0] == first && EqualsAsciiNoCase(name, kTypes[i].name))
                return kTypes[i].type;
        }
    }
    // The result kNull is also the answer for the valid name "null", so only this flag tells the
    // two apart. It is not cleared on success.
    if (notFound)
        *notFound = true;
    return kNull;
}

int Variant::Digits10(Type type)
{
    const TypeInfo* info = FindType(type);
    return info ? info->digits10 : 0;
}

int Variant::HexDigits(Type type)
{
    const TypeInfo* info = FindType(type);
    return info ? info->hexDigits : 0;
}

int Variant::BitWidth(Type type)
{
    const TypeInfo* info = FindType(type);
    return info ? info->bitWidth : 0;
}

uint32_t Variant::TypeBit(Type type)
{
    const TypeInfo* info = FindType(type);
    // The fallback 1 is a bit that no row of the table uses, so an unknown type cannot be mistaken
    // for a known one.
    return info ? info->typeBit : 1;
}

Variant Variant::MinValue(Type type)
{
    switch (type) {
    case kInt64: return Variant(INT64_MIN);
    case kUInt64: return Variant(uint64_t(0));
    // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive normal number.
    case kDouble: return Variant(-DBL_MAX);
    case kBool: return Variant(false);
    // The casts select the constructor and with it the type tag; a plain INT8_MIN is an int and
    // would give a long.
    case kInt8: return Variant(int8_t(INT8_MIN));
    case kUInt8: return Variant(uint8_t(0));
    case kInt16: return Variant(int16_t(INT16_MIN));
    case kUInt16: return Variant(uint16_t(0));
    case kLong: return Variant(int32_t(INT32_MIN));
    case kULong: return Variant(uint32_t(0));
    case kFloat: return Variant(-FLT_MAX);
    default: return Variant();
    }
}

Variant Variant::MaxValue(Type type)
{
    switch (type) {
    case kInt64: return Variant(INT64_MAX);
    case kUInt64: return Variant(UINT64_MAX);
    case kDouble: return Variant(DBL_MAX);
    case kBool: return Variant(true);
    case kInt8: return Variant(int8_t(INT8_MAX));
    case kUInt8: return Variant(uint8_t(UINT8_MAX));
    case kInt16: return Variant(int16_t(INT16_MAX));
    case kUInt16: return Variant(uint16_t(UINT16_MAX));
    case kLong: return Variant(int32_t(INT32_MAX));
    case kULong: return Variant(uint32_t(UINT32_MAX));
    case kFloat: return Variant(FLT_MAX);
    // Types without a numeric range, such as string, give a null value.
    default: return Variant();
    }
}

// Every type except float gets the double limits, integer types included.
double Variant::MinPositive(Type type) { return type == kFloat ? FLT_MIN : DBL_MIN; }
double Variant::Epsilon(Type type) { return type == kFloat ? FLT_EPSILON : DBL_EPSILON; }

// Reads the raw payload without conversion, so the value's kind must match the accessor: the
// double view of an integer gives its bits, not its number.
double Variant::PayloadAsDouble(const Variant* value) { return value ? value->m_value.d : 0.0; }
// A null pointer gives INT64_MIN here, whereas the other two number accessors give 0.
int64_t Variant::PayloadAsInt64(const Variant* value) { return value ? value->m_value.i : INT64_MIN; }
uint64_t Variant::PayloadAsUInt64(const Variant* value) { return value ? value->m_value.u : 0; }
// Also null for an empty text. The buffer still belongs to the value and is gone once its text is
// replaced or the value destroyed.
const wchar_t* Variant::TextOf(const Variant* value) { return value ? value->m_text.get() : nullptr; }

} // namespace lm
