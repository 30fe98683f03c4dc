// The value type of the system: one value of one of fourteen types, with
// conversions, text forms, tolerant comparison and change flags.
#pragma once

#include "core/lmtolerance.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lm {

class Variant {
public:
    // A type code: low byte the kind, bits 8 to 11 the width, bit 12 the error type.
    enum Type : int32_t {
        kNull = 0,
        kInt64 = 1,
        kUInt64 = 2,
        kDouble = 3,
        kString = 4,
        kBool = 0x101,
        kInt8 = 0x201,
        kUInt8 = 0x202,
        kInt16 = 0x301,
        kUInt16 = 0x302,
        kLong = 0x401,  // 32 bits, whatever the platform's long
        kULong = 0x402, // 32 bits
        kFloat = 0x403,
        kError = 0x1001,
    };

    enum Kind : int32_t { kKindNull = 0, kKindSigned = 1, kKindUnsigned = 2, kKindFloating = 3, kKindText = 4 };

    // Bits of the flag word; all others belong to the owner of the value.
    enum Flags : uint32_t {
        kFlagModified = 0x100,
        kFlagOutOfRange = 0x200,
        kFlagChanged = 0x400,
        kFlagTypeChanged = 0x800,
    };

    // Result of conversions and setters; callers test for kSuccess only.
    enum Status : int32_t {
        kSuccess = 0,
        kNotWholeText = 1,      // strict reading: the number does not use the whole text
        kEmptyText = 2,         // strict reading: no text
        kNoConversion = 3,      // no conversion between these kinds
        kSourceNull = 4,        // the source is null
        kOutOfRange = 5,        // outside the target's range
        kTextOutOfRange = 6,    // the number in the text is beyond what can be represented
        kUnchangeable = 7,      // the shared null, or an assignment mode that refuses
    };

    // Mode word of AssignWithMode: bits 8 to 11 the kind, plus option bits.
    enum AssignMode : uint32_t {
        kAssignKeep = 0x100,
        kAssignRefuse = 0x200,
        kAssignSourceType = 0x300,
        kAssignSourceTypeToo = 0x400,
        kAssignOwnType = 0x500,
        kAssignRefuseToo = 0x600,
        kAssignSameTypeOnly = 0x2000,
        kAssignStrict = 0x4000,
        kAssignCopyFlags = 0x8000,
    };

    // The one shared null value; every modifying operation on it fails.
    static Variant s_null;

    constexpr Variant() : m_value{0}, m_type(kNull), m_flags(0) {}
    Variant(bool value);
    Variant(int8_t value);
    Variant(int16_t value);
    Variant(int32_t value);
    Variant(int64_t value);
    Variant(long long value);
    Variant(uint8_t value);
    Variant(uint16_t value);
    Variant(uint32_t value);
    Variant(uint64_t value);
    Variant(unsigned long long value);
    Variant(float value);
    Variant(double value);
    Variant(const std::wstring& text);
    Variant(const wchar_t* text);
    Variant(const char* text) = delete; // would silently become a bool
    Variant(const Variant& other);
    Variant(const Variant& other, uint32_t flags);
    Variant(const std::wstring& text, uint32_t flags);
    Variant(Variant&& other) noexcept;
    ~Variant();
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    bool IsSharedNull() const { return this == &s_null; }
    bool IsNotSharedNull() const { return this != &s_null; }
    bool Swap(Variant& other);
    bool MoveFrom(Variant& other);
    bool MoveFrom(Variant& other, uint32_t flags);

    Type GetType() const { return m_type; }
    Kind GetKind() const { return KindOf(m_type); }
    bool IsNull() const { return GetKind() == kKindNull; }
    // The text of a string value; null when there is none (the empty text).
    const wchar_t* GetText() const { return m_text.get(); }

    // Getters give the default whenever the conversion does not succeed.
    bool GetBool(bool defaultValue = false) const;
    int8_t GetInt8(int8_t defaultValue = 0) const;
    int16_t GetInt16(int16_t defaultValue = 0) const;
    int32_t GetInt(int32_t defaultValue = 0) const;
    int32_t GetInt32(int32_t defaultValue = 0) const;
    int32_t GetLong(int32_t defaultValue = 0) const;
    int64_t GetInt64(int64_t defaultValue = 0) const;
    uint8_t GetUInt8(uint8_t defaultValue = 0) const;
    uint16_t GetUInt16(uint16_t defaultValue = 0) const;
    wchar_t GetWChar(wchar_t defaultValue = 0) const;
    uint32_t GetUInt(uint32_t defaultValue = 0) const;
    uint32_t GetUInt32(uint32_t defaultValue = 0) const;
    uint32_t GetULong(uint32_t defaultValue = 0) const;
    uint64_t GetUInt64(uint64_t defaultValue = 0) const;
    float GetFloat(float defaultValue = 0.0f) const;
    double GetDouble(double defaultValue = 0.0) const;
    std::wstring ToString(const std::wstring& defaultValue = std::wstring()) const;
    int GetSign(int defaultValue = 0) const;

    int64_t ToInt64(Status& status, bool strict) const;
    uint64_t ToUInt64(Status& status, bool strict) const;
    double ToDouble(Status& status, bool strict) const;
    int64_t ToInt64InRange(Status& status, int64_t lowest, int64_t highest) const;
    uint64_t ToUInt64InRange(Status& status, uint64_t highest) const;

    Status SetNull();
    Status SetText(const std::wstring& text);
    Status SetText(const wchar_t* text);
    // Store the number under the type code (converted to the type's kind), then check the range.
    Status SetInt64(int64_t number, Type type);
    Status SetUInt64(uint64_t number, Type type);
    Status SetDouble(double number, Type type);
    Status ChangeType(Type type);
    Status SetConverted(Type type, const Variant& source, bool strict);
    Status SetFromText(Type type, const std::wstring& text);
    Status SetFromText(Type type, const wchar_t* text);
    static Variant FromTypeAndText(const std::wstring& typeName, const std::wstring& text);
    // The same for zero-terminated texts (a null text reads as the empty one): no copies.
    static Variant FromTypeAndText(const wchar_t* typeName, const wchar_t* text);
    Status SetValue(const Variant& source);
    Status SetValueKeepType(const Variant& source, bool strict);
    Status AssignWithMode(const Variant& source, uint32_t mode);
    static uint32_t AssignModeKind(uint32_t mode) { return (mode >> 8) & 0xF; }
    static bool AssignModeSameTypeOnly(uint32_t mode) { return (mode & kAssignSameTypeOnly) != 0; }
    static bool AssignModeStrict(uint32_t mode) { return (mode & kAssignStrict) != 0; }
    static bool AssignModeCopiesFlags(uint32_t mode) { return (mode & kAssignCopyFlags) != 0; }

    // Reads the value into a variable with the variable as default; true (and
    // *changed set, never cleared) when the variable changed.
    bool Update(bool& variable, bool* changed = nullptr) const;
    bool Update(int8_t& variable, bool* changed = nullptr) const;
    bool Update(int16_t& variable, bool* changed = nullptr) const;
    bool Update(int32_t& variable, bool* changed = nullptr) const;
    bool Update(int64_t& variable, bool* changed = nullptr) const;
    bool Update(uint8_t& variable, bool* changed = nullptr) const;
    bool Update(uint16_t& variable, bool* changed = nullptr) const;
    bool Update(uint32_t& variable, bool* changed = nullptr) const;
    bool Update(uint64_t& variable, bool* changed = nullptr) const;
    bool Update(wchar_t& variable, bool* changed = nullptr) const;
    bool Update(float& variable, bool* changed = nullptr) const;
    bool Update(double& variable, bool* changed = nullptr) const;
    bool Update(std::wstring& variable, bool* changed = nullptr) const;

    // -1, 0, 1, or kNotComparable (null against non-null, text against number, NaN).
    int Compare(const Variant& other) const;
    bool operator==(const Variant& other) const { return Compare(other) == 0; }
    bool operator!=(const Variant& other) const { return Compare(other) != 0; }
    bool operator<(const Variant& other) const { return Compare(other) == -1; }
    bool operator>(const Variant& other) const { return Compare(other) == 1; }
    bool operator<=(const Variant& other) const;
    bool operator>=(const Variant& other) const;
    bool IsIdentical(const Variant& other) const;

    bool IsEmptyText() const;
    // Length in UTF-16 code units, as the text has in files and on the wire.
    size_t GetTextLength() const;
    bool EqualsText(const std::wstring& text) const;
    bool EqualsTextNoCase(const std::wstring& text) const;
    bool ClearText();

    uint32_t GetFlags() const { return m_flags; }
    bool ResetFlags();
    bool SetFlags(uint32_t mask);
    bool ClearFlags(uint32_t mask);
    bool ToggleFlags(uint32_t mask);
    void ResetLastChange();
    uint32_t GetPersistentFlags() const { return m_flags & ~(kFlagOutOfRange | kFlagChanged | kFlagTypeChanged); }

    static Kind KindOf(Type type) { return static_cast<Kind>(type & 0xFF); }
    static std::wstring TypeName(Type type);
    // The name without a copy; the empty text for an unknown type.
    static const wchar_t* TypeNameText(Type type);
    static Type TypeFromName(const std::wstring& name, bool* notFound = nullptr);
    static Type TypeFromName(const wchar_t* name, bool* notFound = nullptr);
    static int Digits10(Type type);
    static int HexDigits(Type type);
    static int BitWidth(Type type);
    static uint32_t TypeBit(Type type);
    static bool IsTypeInSet(Type type, uint32_t set) { return (TypeBit(type) & set) != 0; }
    static Variant MinValue(Type type);
    static Variant MaxValue(Type type);
    static double MinPositive(Type type);
    static double Epsilon(Type type);

    // Reads through a pointer to a value that may be missing.
    static double PayloadAsDouble(const Variant* value);
    static int64_t PayloadAsInt64(const Variant* value);
    static uint64_t PayloadAsUInt64(const Variant* value);
    static const wchar_t* TextOf(const Variant* value);

private:
    union Payload {
        int64_t i;
        uint64_t u;
        double d;
    };

    Variant(Payload value, Type type);
    void CopyFrom(const Variant& other);
    void TakeFields(Variant& other);
    bool ReplaceText(const wchar_t* text, size_t length);
    Status StorePayload(Payload number, Type type);
    Status ConvertFrom(Type type, const Variant& source, bool strict);
    Status SetNumberOfKind(Kind kind, Type type, const Variant& source, bool strict);
    template <typename T, typename Getter> bool UpdateWith(T& variable, bool* changed, Getter get) const;

    Payload m_value;
    std::unique_ptr<wchar_t[]> m_text; // null for no text, which reads as the empty text
    Type m_type;
    uint32_t m_flags;
};

} // namespace lm
