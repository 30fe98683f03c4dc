// Validators of the numeric and text entry fields: they refuse characters that cannot
// belong to their kind of value while the user types, grade a complete text with a
// validation result, and show the matching message when a dialog validates them.
//
// The form of the text is judged by the syntax checker that a validator owns; the
// conversion and the limits are the validator's. Floating-point limits are compared with
// a tolerance, and every numeric kind except the hexadecimal one may accept one extra
// value outside its limits (the tolerable value).
#pragma once

#include "common.wx/lmxsyntaxchecker.h"

#include <wx/valtext.h>

#include <cfloat>
#include <cstdint>
#include <limits>

class wxKeyEvent;
class wxWindow;

namespace lmx {

class TextValidator : public wxTextValidator {
public:
    enum ValidationResult : int {
        ResultOk = 0,
        ResultInvalidNumber = 1,
        ResultTooSmall = 2,
        ResultTooLarge = 3,
        ResultTooLong = 4,
    };

    // Owns a clone of the checker, or a checker that accepts everything when none is given.
    explicit TextValidator(const SyntaxChecker* checker = nullptr);
    // The same with the toolkit's value pointer, which the transfer operations fill.
    TextValidator(const SyntaxChecker& checker, wxString* valueString);
    TextValidator(const TextValidator& other);
    TextValidator& operator=(const TextValidator&) = delete;
    ~TextValidator() override;

    bool Copy(const TextValidator& other);
    wxObject* Clone() const override;
    // True for a valid text; otherwise shows the result's message in the error box.
    bool Validate(wxWindow* parent) override;

    // The checker's character test.
    bool IsValidChar(int keyCode) const;
    // The result for the text now in the validator's window; a disabled window is always valid.
    int GetValidationResult() const;
    // ResultInvalidNumber when the checker refuses the text's form, else CheckLimits.
    int GetValidationResult(const wxString& text) const;
    // The result of the window's validator when that is a TextValidator, else ResultOk.
    static int GetValidationResult(wxWindow* window);
    // The current translation of a result's message.
    static wxString GetResultText(int result);

protected:
    // The result for a text whose form the checker has accepted.
    virtual int CheckLimits(const wxString& text) const;

    const SyntaxChecker* GetChecker() const { return m_checker; }
    SyntaxChecker* GetChecker() { return m_checker; }
    // Replaces the checker by a clone of the given one.
    void SetChecker(const SyntaxChecker& checker);

private:
    void OnChar(wxKeyEvent& event);

    SyntaxChecker* m_checker;

    wxDECLARE_DYNAMIC_CLASS(TextValidator);
    wxDECLARE_EVENT_TABLE();
};

// Limits of an integer kind with its one tolerable value.
template <typename T>
struct IntegerLimits {
    T min;
    T max;
    bool hasTolerable = false;
    T tolerable = 0;

    void SetRange(T low, T high)
    {
        min = low;
        max = high;
    }
    void SetTolerable(T value)
    {
        hasTolerable = true;
        tolerable = value;
    }

    int Check(T value) const
    {
        if (hasTolerable && value == tolerable)
            return TextValidator::ResultOk;
        if (value < min)
            return TextValidator::ResultTooSmall;
        if (value > max)
            return TextValidator::ResultTooLarge;
        return TextValidator::ResultOk;
    }
};

// The range and tolerable value that the integer kinds check a number against.
template <typename T>
class IntegerTextValidator : public TextValidator {
public:
    void SetRange(T min, T max) { m_limits.SetRange(min, max); }
    void SetTolerable(T value) { m_limits.SetTolerable(value); }

protected:
    IntegerTextValidator(const SyntaxChecker& checker, T min, T max)
        : TextValidator(checker, nullptr), m_limits{min, max}
    {
    }

    IntegerLimits<T> m_limits;
};

// Free text up to a number of characters.
class TextValidatorString : public TextValidator {
public:
    explicit TextValidatorString(int maxLength = std::numeric_limits<int32_t>::max());
    wxObject* Clone() const override { return new TextValidatorString(*this); }

    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    int m_maxLength;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorString);
};

// A floating-point number in the current locale, limits compared with the tolerance
// |limit| * relativeEpsilon + absoluteEpsilon.
class TextValidatorDouble : public TextValidator {
public:
    TextValidatorDouble(double min = std::numeric_limits<double>::lowest(),
                        double max = std::numeric_limits<double>::max(), double relativeEpsilon = DBL_EPSILON,
                        double absoluteEpsilon = DBL_MIN);
    wxObject* Clone() const override { return new TextValidatorDouble(*this); }

    void SetRange(double min, double max);
    void SetTolerable(double value);
    void SetEpsilons(double relative, double absolute);
    // The single-precision epsilon and smallest normal value.
    void SetFloatEpsilons();
    double GetRelativeEpsilon() const { return m_relativeEpsilon; }
    double GetAbsoluteEpsilon() const { return m_absoluteEpsilon; }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    double m_min;
    double m_max;
    double m_relativeEpsilon;
    double m_absoluteEpsilon;
    bool m_hasTolerable = false;
    double m_tolerable = 0;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorDouble);
};

// A signed decimal number.
class TextValidatorDecimal : public IntegerTextValidator<int32_t> {
public:
    TextValidatorDecimal(int32_t min = std::numeric_limits<int32_t>::min(),
                         int32_t max = std::numeric_limits<int32_t>::max());
    wxObject* Clone() const override { return new TextValidatorDecimal(*this); }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(TextValidatorDecimal);
};

// An unsigned decimal number.
class TextValidatorUnsignedDecimal : public IntegerTextValidator<uint32_t> {
public:
    TextValidatorUnsignedDecimal(uint32_t min = 0, uint32_t max = std::numeric_limits<uint32_t>::max());
    wxObject* Clone() const override { return new TextValidatorUnsignedDecimal(*this); }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(TextValidatorUnsignedDecimal);
};

// A signed number, hexadecimal after "0x", octal after a leading "0", else decimal.
class TextValidatorInt : public IntegerTextValidator<int32_t> {
public:
    TextValidatorInt(int32_t min = std::numeric_limits<int32_t>::min(),
                     int32_t max = std::numeric_limits<int32_t>::max());
    wxObject* Clone() const override { return new TextValidatorInt(*this); }

    // Reads texts in the hexadecimal form of ParseHexadecimalBits, as the integer
    // fields that show their value in hexadecimal do; off: the form above.
    void SetHexadecimal(bool hexadecimal);
    bool IsHexadecimal() const { return m_hexadecimal; }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    bool m_hexadecimal = false;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorInt);
};

// An unsigned number, hexadecimal after "0x", octal after a leading "0", else decimal.
class TextValidatorUnsignedInt : public IntegerTextValidator<uint32_t> {
public:
    TextValidatorUnsignedInt(uint32_t min = 0, uint32_t max = std::numeric_limits<uint32_t>::max());
    wxObject* Clone() const override { return new TextValidatorUnsignedInt(*this); }

    // Reads texts in the hexadecimal form of ParseHexadecimalBits, as the integer
    // fields that show their value in hexadecimal do; off: the form above.
    void SetHexadecimal(bool hexadecimal);
    bool IsHexadecimal() const { return m_hexadecimal; }

protected:
    int CheckLimits(const wxString& text) const override;

private:
    bool m_hexadecimal = false;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorUnsignedInt);
};

// Hexadecimal digits without prefix; no tolerable value.
class TextValidatorHex : public TextValidator {
public:
    TextValidatorHex(uint32_t min = 0, uint32_t max = std::numeric_limits<uint32_t>::max());
    wxObject* Clone() const override { return new TextValidatorHex(*this); }

    void SetRange(uint32_t min, uint32_t max);

protected:
    int CheckLimits(const wxString& text) const override;

private:
    IntegerLimits<uint32_t> m_limits;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorHex);
};

// A time of day; the checker's text test is the whole check.
class TextValidatorTime : public TextValidator {
public:
    TextValidatorTime(int flags = SyntaxCheckerTime::AllParts, wxString* valueString = nullptr);
    wxObject* Clone() const override { return new TextValidatorTime(*this); }

    // The checker's flags (SyntaxCheckerTime::Flags); 0 without a time checker.
    int GetTimeFlags() const;
    void SetTimeFlags(int flags);

private:
    wxDECLARE_DYNAMIC_CLASS(TextValidatorTime);
};

// The hexadecimal form of the integer fields: hexadecimal digits, either with a
// trailing "h" or "H" ("FFh", as the fields show it) or after "0x" or "0X", or bare.
// The digits are a 64-bit pattern; more significant digits than that fail.
bool ParseHexadecimalBits(const wxString& text, uint64_t& bits);

} // namespace lmx
