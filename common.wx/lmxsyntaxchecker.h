// Syntax checkers: for one kind of value, whether a typed character may be entered at all
// and whether a complete text has the right form. Limits are the validators' business.
#pragma once

#include <wx/string.h>

class wxDateTime;

namespace lmx {

// Accepts every character and every text.
class SyntaxChecker {
public:
    SyntaxChecker() = default;
    virtual ~SyntaxChecker() = default;

    // keyCode: the key code of a character event.
    virtual bool IsValidChar(int keyCode) const;
    virtual bool IsValidText(const wxString& text) const;
    // A new checker of the same class with the same data, owned by the caller.
    virtual SyntaxChecker* Clone() const;

protected:
    SyntaxChecker(const SyntaxChecker&) = default;
    SyntaxChecker& operator=(const SyntaxChecker&) = default;
};

// A floating-point number; "." and "," are both taken as decimal separator here, the
// validator's conversion decides which one the locale uses.
class SyntaxCheckerDouble : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// An optional sign and decimal digits.
class SyntaxCheckerDecimal : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// Decimal digits only.
class SyntaxCheckerUnsignedDecimal : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// "0x" and hexadecimal digits, or an optional sign and decimal digits.
class SyntaxCheckerInt : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// "0x" and hexadecimal digits, or decimal digits.
class SyntaxCheckerUnsignedInt : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// Hexadecimal digits without prefix.
class SyntaxCheckerHex : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;
};

// A time of day: hours ":" minutes, optionally ":" seconds and "." milliseconds, optionally
// an "AM"/"PM" suffix; the flags say which parts are allowed.
class SyntaxCheckerTime : public SyntaxChecker {
public:
    enum Flags : int {
        AmPm = 0x1,
        Hours24 = 0x2,
        Seconds = 0x4,
        Milliseconds = 0x8,
        AllParts = AmPm | Hours24 | Seconds | Milliseconds,
    };

    explicit SyntaxCheckerTime(int flags = AllParts) : m_flags(flags) {}

    bool IsValidChar(int keyCode) const override;
    bool IsValidText(const wxString& text) const override;
    SyntaxChecker* Clone() const override;

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }

private:
    int m_flags;
};

// The time grammar of SyntaxCheckerTime with the given flags.
bool IsValidTimeText(const wxString& text, int flags);
// Runs the time grammar and, for a valid text, sets time with wxDateTime::Set (hour, minute,
// second, millisecond); false and time unchanged otherwise.
bool ParseTime(const wxString& text, wxDateTime& time, int flags);

} // namespace lmx
