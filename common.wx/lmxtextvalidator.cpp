/*
 * Checks text fields in two stages: a syntax checker filters typed characters and judges the form
 * of the whole text, then CheckLimits of the concrete validator converts the text and tests its
 * range. Validate runs both stages on the attached control and shows a message for the first
 * failure. Each validator owns a private clone of its checker, which is replaced when an integer
 * field switches between its own form and hexadecimal. The two stages must agree on the form, so
 * the checker and the hexadecimal flag change together.
 */
#include "common.wx/lmxtextvalidator.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxrestext.h"
#include "core/lmtolerance.h"

#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cfloat>
#include <limits>
#include <memory>

namespace lmx {

namespace {

ResTextError ResultOkText(wxT("TextValidator"), wxT("OK"), wxT("valid."));
ResTextError InvalidNumberText(wxT("TextValidator"), wxT("InvalidNumber"), wxT("Invalid number!"));
ResTextError TooSmallText(wxT("TextValidator"), wxT("ErrMin"), wxT("Value too small!"));
ResTextError TooLargeText(wxT("TextValidator"), wxT("ErrMax"), wxT("Value too large!"));
ResTextError TooLongText(wxT("TextValidator"), wxT("ErrLen"), wxT("Text too long!"));
// GetResultText puts the number of the unexpected result in place of $1.
ResTextError UnknownResultText(wxT("TextValidator"), wxT("Unknown"), wxT("Unknown error # $1!"));

// Programming errors are reported through the toolkit's assertions under this name.
const char* const ValidationResultFunction = "lmx::TextValidator::GetValidationResult";

// Characters below the blank, Delete, navigation and function keys always reach the control.
bool IsFilteredKey(int keyCode)
{
    // Codes outside this range pass without a check, so the filter is only a help while typing;
    // GetValidationResult still judges the complete text.
    return keyCode >= WXK_SPACE && keyCode <= 300 && keyCode != WXK_DELETE;
}

// Takes both letter cases, so 'f' and 'F' give 15; -1 marks a character that is no hexadecimal
// digit.
int HexDigit(wxUniChar ch)
{
    if (ch >= wxT('0') && ch <= wxT('9'))
        return static_cast<int>(ch - wxT('0'));
    if (ch >= wxT('a') && ch <= wxT('f'))
        return static_cast<int>(ch - wxT('a')) + 10;
    if (ch >= wxT('A') && ch <= wxT('F'))
        return static_cast<int>(ch - wxT('A')) + 10;
    return -1;
}

// The digits of the hexadecimal form without its "h" suffix or "0x" prefix;
// false when the text is not of that form.
bool HexadecimalDigits(const wxString& text, wxString& digits)
{
    digits = text;
    // Only one of the two marks is removed. "0x1Fh" loses its "h", keeps the "x" and fails the
    // digit test below. A lone "h" or "0x" leaves nothing and fails as well.
    if (digits.EndsWith(wxT("h")) || digits.EndsWith(wxT("H")))
        digits.RemoveLast();
    else if (digits.StartsWith(wxT("0x")) || digits.StartsWith(wxT("0X")))
        digits.Remove(0, 2);
    if (digits.empty())
        return false;
    for (wxUniChar ch : digits) {
        if (HexDigit(ch) < 0)
            return false;
    }
    return true;
}

// The form the integer fields show in hexadecimal mode ("FFh"); the conversion
// catches values too large for 64 bits.
class HexadecimalFormChecker : public SyntaxChecker {
public:
    bool IsValidChar(int keyCode) const override
    {
        // Negative codes are ruled out before the conversion to unsigned. The letters of suffix
        // and prefix are let through at any position, as a single key says nothing about its
        // place; IsValidText sorts that out.
        return (keyCode >= 0 && HexDigit(wxUniChar(static_cast<unsigned>(keyCode))) >= 0) ||
               keyCode == 'h' || keyCode == 'H' || keyCode == 'x' || keyCode == 'X';
    }
    bool IsValidText(const wxString& text) const override
    {
        wxString digits;
        return HexadecimalDigits(text, digits);
    }
    SyntaxChecker* Clone() const override { return new HexadecimalFormChecker(*this); }
};

// The checker of an integer kind: the hexadecimal form, or the kind's own.
template <typename OwnForm>
std::unique_ptr<SyntaxChecker> IntegerFormChecker(bool hexadecimal)
{
    if (hexadecimal)
        return std::make_unique<HexadecimalFormChecker>();
    return std::make_unique<OwnForm>();
}

} // namespace

// Leaves bits unchanged on failure, so the caller's value is only set by a complete conversion.
bool ParseHexadecimalBits(const wxString& text, uint64_t& bits)
{
    wxString digits;
    if (!HexadecimalDigits(text, digits))
        return false;
    uint64_t value = 0;
    for (wxUniChar ch : digits) {
        // Tested before the shift: if the top four bits are in use, another digit would push them
        // out. Sixteen F digits still fit, a seventeenth is refused, while leading zeros may be as
        // many as one likes.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            return false;
        value = (value << 4) | static_cast<uint64_t>(HexDigit(ch));
    }
    bits = value;
    return true;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidator, wxTextValidator);

wxBEGIN_EVENT_TABLE(TextValidator, wxTextValidator)
    EVT_CHAR(TextValidator::OnChar)
wxEND_EVENT_TABLE()

TextValidator::TextValidator(const SyntaxChecker* checker)
    : wxTextValidator(wxFILTER_NONE, nullptr),
      m_checker(checker != nullptr ? checker->Clone() : new SyntaxChecker())
{
}

TextValidator::TextValidator(const SyntaxChecker& checker, wxString* valueString)
    : wxTextValidator(wxFILTER_NONE, valueString), m_checker(checker.Clone())
{
}

// wxWindow::SetValidator keeps a clone of the validator it is given, so copies are routine. Each
// needs its own checker because each destructor deletes one.
TextValidator::TextValidator(const TextValidator& other)
    : wxTextValidator(other), m_checker(other.m_checker->Clone())
{
}

TextValidator::~TextValidator()
{
    delete m_checker;
}

bool TextValidator::Copy(const TextValidator& other)
{
    wxTextValidator::Copy(other);
    // The old checker is deleted before the other one is cloned, so copying a validator onto
    // itself has to be left out.
    if (&other != this) {
        delete m_checker;
        m_checker = other.m_checker->Clone();
    }
    return true;
}

wxObject* TextValidator::Clone() const
{
    return new TextValidator(*this);
}

void TextValidator::SetChecker(const SyntaxChecker& checker)
{
    // Cloned before the delete, so that even the validator's current checker may be passed in.
    SyntaxChecker* const replacement = checker.Clone();
    delete m_checker;
    m_checker = replacement;
}

// Returning false tells the toolkit that the field's content is not acceptable, which keeps a
// dialog from closing on OK.
bool TextValidator::Validate(wxWindow* parent)
{
    const int result = GetValidationResult();
    if (result == ResultOk)
        return true;
    ShowErrorMessage(parent, GetResultText(result), nullptr, MD_ICON_ERROR | MD_CLOSE);
    return false;
}

bool TextValidator::IsValidChar(int keyCode) const
{
    return m_checker->IsValidChar(keyCode);
}

// A missing or unsuitable window is a programming error: it raises an assertion but counts as
// ResultOk, so the user is not held up by something no input can correct.
int TextValidator::GetValidationResult() const
{
    if (m_validatorWindow == nullptr) {
        wxFAIL_COND_MSG_AT("m_validatorWindow != nullptr", "TextValidator::GetValidationResult() with m_validator = nullptr",
                           __FILE__, __LINE__, ValidationResultFunction);
        return ResultOk;
    }
    // The toolkit's kind-of test; its cast macro would convert before testing.
    if (!m_validatorWindow->IsKindOf(wxCLASSINFO(wxTextCtrl))) {
        wxFAIL_COND_MSG_AT("m_validatorWindow is a wxTextCtrl", "TextValidator::GetValidationResult() with m_validator* != wxTextCtrl",
                           __FILE__, __LINE__, ValidationResultFunction);
        return ResultOk;
    }
    const wxTextCtrl* const control = static_cast<const wxTextCtrl*>(m_validatorWindow);
    // A disabled field cannot be corrected by the user, so it always counts as valid.
    if (!control->IsEnabled())
        return ResultOk;
    return GetValidationResult(control->GetValue());
}

// The form is tested first, so CheckLimits is only reached from here with text the checker
// accepts. It can still report an invalid number when the conversion fails.
int TextValidator::GetValidationResult(const wxString& text) const
{
    if (!m_checker->IsValidText(text))
        return ResultInvalidNumber;
    return CheckLimits(text);
}

// Runs the check of whatever validator the window holds. The kind-of test has to precede the cast,
// since a window may carry any wxValidator or none.
int TextValidator::GetValidationResult(wxWindow* window)
{
    if (window == nullptr) {
        wxFAIL_COND_MSG_AT("window != nullptr", "TextValidator::GetValidationResult( window ) with window = nullptr",
                           __FILE__, __LINE__, ValidationResultFunction);
        return ResultOk;
    }
    const wxValidator* const validator = window->GetValidator();
    if (validator == nullptr || !validator->IsKindOf(wxCLASSINFO(TextValidator))) {
        wxFAIL_COND_MSG_AT("window->GetValidator() is an lmx::TextValidator",
                           "TextValidator::GetValidationResult() with GetValidator != lmx::TextValidator", __FILE__,
                           __LINE__, ValidationResultFunction);
        return ResultOk;
    }
    return static_cast<const TextValidator*>(validator)->GetValidationResult();
}

wxString TextValidator::GetResultText(int result)
{
    switch (result) {
    case ResultOk:
        return ResultOkText.GetText();
    case ResultInvalidNumber:
        return InvalidNumberText.GetText();
    case ResultTooSmall:
        return TooSmallText.GetText();
    case ResultTooLarge:
        return TooLargeText.GetText();
    case ResultTooLong:
        return TooLongText.GetText();
    default:
        return UnknownResultText.Format(wxString::Format(wxT("%d"), result));
    }
}

// The base class sets no limits; derived validators convert the text and test it here.
int TextValidator::CheckLimits(const wxString&) const
{
    return ResultOk;
}

void TextValidator::OnChar(wxKeyEvent& event)
{
    const int keyCode = event.GetKeyCode();
    if (m_validatorWindow != nullptr && IsFilteredKey(keyCode) && !m_checker->IsValidChar(keyCode)) {
        // Not skipped: the control never sees the character.
        if (!wxValidator::IsSilent())
            wxBell();
        return;
    }
    // Skipping passes the event on, so accepted characters and the unfiltered keys reach the
    // control.
    event.Skip();
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorString, TextValidator);

// The null pointer selects a plain SyntaxChecker, which accepts every text, leaving length as the
// only test.
TextValidatorString::TextValidatorString(int maxLength)
    : TextValidator(nullptr), m_maxLength(maxLength)
{
}

int TextValidatorString::CheckLimits(const wxString& text) const
{
    // The sign is tested before the cast, which would turn -1 into a huge limit. A negative
    // maximum thus reports every text as too long, even an empty one.
    return m_maxLength >= 0 && text.length() <= static_cast<size_t>(m_maxLength) ? ResultOk : ResultTooLong;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorDouble, TextValidator);

TextValidatorDouble::TextValidatorDouble(double min, double max, double relativeEpsilon, double absoluteEpsilon)
    : TextValidator(SyntaxCheckerDouble(), nullptr),
      m_min(min),
      m_max(max),
      m_relativeEpsilon(relativeEpsilon),
      m_absoluteEpsilon(absoluteEpsilon)
{
}

void TextValidatorDouble::SetRange(double min, double max)
{
    m_min = min;
    m_max = max;
}

// Names one value that is accepted even outside the range, and within the epsilons. With a range
// of 0 to 100 and -1 tolerable, "-1" is valid while "-2" is too small.
void TextValidatorDouble::SetTolerable(double value)
{
    m_hasTolerable = true;
    m_tolerable = value;
}

void TextValidatorDouble::SetEpsilons(double relative, double absolute)
{
    m_relativeEpsilon = relative;
    m_absoluteEpsilon = absolute;
}

// Suits fields whose value is kept as a float, where a limit may differ from the typed double by
// float rounding.
void TextValidatorDouble::SetFloatEpsilons()
{
    SetEpsilons(FLT_EPSILON, FLT_MIN);
}

int TextValidatorDouble::CheckLimits(const wxString& text) const
{
    double value = 0;
    // The checker allows both "." and "," as separator, so a text of valid form can still fail to
    // convert.
    if (!ConvertToDouble(text, value))
        return ResultInvalidNumber;
    // Must come before the range tests, which would reject a tolerable value lying outside the
    // limits.
    if (m_hasTolerable && lm::AlmostEqual(value, m_tolerable, m_relativeEpsilon, m_absoluteEpsilon))
        return ResultOk;
    if (!lm::GreaterOrAlmostEqual(value, m_min, m_relativeEpsilon, m_absoluteEpsilon))
        return ResultTooSmall;
    if (!lm::LessOrAlmostEqual(value, m_max, m_relativeEpsilon, m_absoluteEpsilon))
        return ResultTooLarge;
    return ResultOk;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorDecimal, TextValidator);

TextValidatorDecimal::TextValidatorDecimal(int32_t min, int32_t max)
    : IntegerTextValidator(SyntaxCheckerDecimal(), min, max)
{
}

int TextValidatorDecimal::CheckLimits(const wxString& text) const
{
    int32_t value = 0;
    // A number that does not convert to 32 bits is reported as invalid, not as too large; only
    // converted values meet the limits.
    return ConvertToInt32(text, 10, value) ? m_limits.Check(value) : ResultInvalidNumber;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorUnsignedDecimal, TextValidator);

TextValidatorUnsignedDecimal::TextValidatorUnsignedDecimal(uint32_t min, uint32_t max)
    : IntegerTextValidator(SyntaxCheckerUnsignedDecimal(), min, max)
{
}

int TextValidatorUnsignedDecimal::CheckLimits(const wxString& text) const
{
    uint32_t value = 0;
    return ConvertToUInt32(text, 10, value) ? m_limits.Check(value) : ResultInvalidNumber;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorInt, TextValidator);

TextValidatorInt::TextValidatorInt(int32_t min, int32_t max)
    : IntegerTextValidator(SyntaxCheckerInt(), min, max)
{
}

// Flag and checker must change together, because the same text means different values: "10" is 16
// in hexadecimal and 10 otherwise. SetChecker clones its argument, so the temporary checker may go
// at the end of the statement.
void TextValidatorInt::SetHexadecimal(bool hexadecimal)
{
    m_hexadecimal = hexadecimal;
    SetChecker(*IntegerFormChecker<SyntaxCheckerInt>(hexadecimal));
}

// In hexadecimal the digits are the pattern of the value sign-extended to 64
// bits, as the signed field shows a negative value.
int TextValidatorInt::CheckLimits(const wxString& text) const
{
    if (m_hexadecimal) {
        uint64_t bits = 0;
        if (!ParseHexadecimalBits(text, bits))
            return ResultInvalidNumber;
        // "FFFFFFFFFFFFFFFFh" has all 64 bits set and becomes -1. "FFFFFFFFh" is 4294967295,
        // beyond the 32-bit signed range, and is therefore invalid rather than -1.
        const auto value = static_cast<int64_t>(bits);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return ResultInvalidNumber;
        return m_limits.Check(static_cast<int32_t>(value));
    }
    int32_t value = 0;
    return ConvertToInt32(text, 0, value) ? m_limits.Check(value) : ResultInvalidNumber;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorUnsignedInt, TextValidator);

TextValidatorUnsignedInt::TextValidatorUnsignedInt(uint32_t min, uint32_t max)
    : IntegerTextValidator(SyntaxCheckerUnsignedInt(), min, max)
{
}

void TextValidatorUnsignedInt::SetHexadecimal(bool hexadecimal)
{
    m_hexadecimal = hexadecimal;
    SetChecker(*IntegerFormChecker<SyntaxCheckerUnsignedInt>(hexadecimal));
}

int TextValidatorUnsignedInt::CheckLimits(const wxString& text) const
{
    if (m_hexadecimal) {
        uint64_t bits = 0;
        // Without a sign, "FFFFFFFFh" is the largest value that passes on to the limits;
        // "100000000h" needs a 33rd bit and is invalid.
        if (!ParseHexadecimalBits(text, bits) || bits > std::numeric_limits<uint32_t>::max())
            return ResultInvalidNumber;
        return m_limits.Check(static_cast<uint32_t>(bits));
    }
    uint32_t value = 0;
    return ConvertToUInt32(text, 0, value) ? m_limits.Check(value) : ResultInvalidNumber;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorHex, TextValidator);

TextValidatorHex::TextValidatorHex(uint32_t min, uint32_t max)
    : TextValidator(SyntaxCheckerHex(), nullptr), m_limits{min, max}
{
}

void TextValidatorHex::SetRange(uint32_t min, uint32_t max)
{
    m_limits.SetRange(min, max);
}

// Always reads base 16 without prefix or suffix, so "10" is checked against the limits as 16.
int TextValidatorHex::CheckLimits(const wxString& text) const
{
    uint32_t value = 0;
    return ConvertToUInt32(text, 16, value) ? m_limits.Check(value) : ResultInvalidNumber;
}

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorTime, TextValidator);

TextValidatorTime::TextValidatorTime(int flags, wxString* valueString)
    : TextValidator(SyntaxCheckerTime(flags), valueString)
{
}

// SetChecker can install a checker of another kind, so the type is tested at run time; 0 then
// stands for no flags.
int TextValidatorTime::GetTimeFlags() const
{
    const auto* checker = dynamic_cast<const SyntaxCheckerTime*>(GetChecker());
    return checker != nullptr ? checker->GetFlags() : 0;
}

// Changes this validator's own checker only; copies made earlier keep their flags. With a checker
// of another kind nothing happens.
void TextValidatorTime::SetTimeFlags(int flags)
{
    auto* checker = dynamic_cast<SyntaxCheckerTime*>(GetChecker());
    if (checker != nullptr)
        checker->SetFlags(flags);
}

} // namespace lmx
