#include "common.wx/lmxsyntaxchecker.h"

#include <wx/datetime.h>

#include <cwctype>

namespace lmx {

namespace {

bool IsDigitChar(wxUniChar ch)
{
    return std::iswdigit(static_cast<wint_t>(ch.GetValue())) != 0;
}

bool IsDigitKey(int keyCode)
{
    return keyCode >= 0 && std::iswdigit(static_cast<wint_t>(keyCode)) != 0;
}

bool IsHexLetter(wxUniChar ch)
{
    return (ch >= wxT('a') && ch <= wxT('f')) || (ch >= wxT('A') && ch <= wxT('F'));
}

bool IsOneOf(int keyCode, const wchar_t* characters)
{
    for (; *characters != L'\0'; ++characters) {
        if (keyCode == static_cast<int>(*characters))
            return true;
    }
    return false;
}

bool IsHexKey(int keyCode)
{
    return IsDigitKey(keyCode) || IsOneOf(keyCode, L"abcdefABCDEF");
}

bool IsSign(wxUniChar ch)
{
    return ch == wxT('+') || ch == wxT('-');
}

// Reads characters from position while they pass the test; returns how many were read.
template <typename Test>
size_t Skip(const wxString& text, size_t& position, Test test)
{
    const size_t start = position;
    while (position < text.length() && test(text[position]))
        ++position;
    return position - start;
}

bool AllDigits(const wxString& text, size_t position)
{
    return position < text.length() && Skip(text, position, IsDigitChar) > 0 && position == text.length();
}

bool IsHexText(const wxString& text, size_t position)
{
    const auto isHex = [](wxUniChar ch) { return IsDigitChar(ch) || IsHexLetter(ch); };
    return position < text.length() && Skip(text, position, isHex) > 0 && position == text.length();
}

bool HasHexPrefix(const wxString& text)
{
    return text.length() > 2 && text[0] == wxT('0') && (text[1] == wxT('x') || text[1] == wxT('X'));
}

bool IsSignedDecimalText(const wxString& text)
{
    const size_t start = !text.empty() && IsSign(text[0]) ? 1 : 0;
    return AllDigits(text, start);
}

bool IsDoubleText(const wxString& text)
{
    size_t position = 0;
    const size_t length = text.length();
    if (length == 0)
        return false;
    if (IsSign(text[position]) && ++position == length)
        return false;
    size_t digits = Skip(text, position, IsDigitChar);
    if (position == length)
        return digits > 0;
    if (text[position] == wxT('.') || text[position] == wxT(',')) {
        if (++position == length)
            return digits > 0;
    }
    digits += Skip(text, position, IsDigitChar);
    if (position == length)
        return digits > 0;
    if (digits == 0)
        return false;
    if (text[position] != wxT('e') && text[position] != wxT('E'))
        return false;
    if (++position == length)
        return false;
    if (IsSign(text[position]) && ++position == length)
        return false;
    Skip(text, position, IsDigitChar);
    return position == length;
}

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsAsciiDigit(wxUniChar ch)
{
    return ch >= wxT('0') && ch <= wxT('9');
}

// One field of up to three digits '0'..'9'; after the second and the third digit the value
// must not exceed the field's maximum.
bool ReadTimeField(const wxString& text, size_t& position, int maximum, int& value)
{
    if (position >= text.length() || !IsAsciiDigit(text[position]))
        return false;
    value = 0;
    for (int count = 0; count < 3 && position < text.length() && IsAsciiDigit(text[position]); ++count) {
        value = value * 10 + static_cast<int>(text[position].GetValue() - wxT('0'));
        ++position;
        if (count >= 1 && value > maximum)
            return false;
    }
    return true;
}

bool At(const wxString& text, size_t position, wxUniChar ch)
{
    return position < text.length() && text[position] == ch;
}

bool ReadTwelveHourSuffix(const wxString& text, size_t position, int flags, int& hour)
{
    if ((flags & SyntaxCheckerTime::AmPm) == 0 || hour < 1 || hour > 12)
        return false;
    Skip(text, position, [](wxUniChar ch) { return ch == wxT(' '); });
    if (At(text, position, wxT('a')) || At(text, position, wxT('A'))) {
        if (hour == 12)
            hour = 0;
    } else if (At(text, position, wxT('p')) || At(text, position, wxT('P'))) {
        if (hour < 12)
            hour += 12;
    } else {
        return false;
    }
    ++position;
    if (!At(text, position, wxT('m')) && !At(text, position, wxT('M')))
        return false;
    return position + 1 == text.length();
}

bool ReadTime(const wxString& text, int flags, TimeOfDay& time)
{
    size_t position = 0;
    const int maxHour = (flags & SyntaxCheckerTime::Hours24) != 0 ? 23 : 12;
    if (!ReadTimeField(text, position, maxHour, time.hour) || !At(text, position, wxT(':')))
        return false;
    ++position;
    if (!ReadTimeField(text, position, 59, time.minute))
        return false;
    if (At(text, position, wxT(':'))) {
        if ((flags & (SyntaxCheckerTime::Seconds | SyntaxCheckerTime::Milliseconds)) == 0)
            return false;
        ++position;
        if (!ReadTimeField(text, position, 59, time.second))
            return false;
        if (At(text, position, wxT('.'))) {
            if ((flags & SyntaxCheckerTime::Milliseconds) == 0)
                return false;
            ++position;
            // The digits count whole milliseconds: ".5" is 5 ms.
            if (!ReadTimeField(text, position, 999, time.millisecond))
                return false;
        }
    }
    if (position == text.length())
        return true;
    return ReadTwelveHourSuffix(text, position, flags, time.hour);
}

} // namespace

bool SyntaxChecker::IsValidChar(int) const
{
    return true;
}

bool SyntaxChecker::IsValidText(const wxString&) const
{
    return true;
}

SyntaxChecker* SyntaxChecker::Clone() const
{
    return new SyntaxChecker(*this);
}

bool SyntaxCheckerDouble::IsValidChar(int keyCode) const
{
    return IsDigitKey(keyCode) || IsOneOf(keyCode, L".,eE+-");
}

bool SyntaxCheckerDouble::IsValidText(const wxString& text) const
{
    return IsDoubleText(text);
}

SyntaxChecker* SyntaxCheckerDouble::Clone() const
{
    return new SyntaxCheckerDouble(*this);
}

bool SyntaxCheckerDecimal::IsValidChar(int keyCode) const
{
    return IsDigitKey(keyCode) || IsOneOf(keyCode, L"+-");
}

bool SyntaxCheckerDecimal::IsValidText(const wxString& text) const
{
    return IsSignedDecimalText(text);
}

SyntaxChecker* SyntaxCheckerDecimal::Clone() const
{
    return new SyntaxCheckerDecimal(*this);
}

bool SyntaxCheckerUnsignedDecimal::IsValidChar(int keyCode) const
{
    return IsDigitKey(keyCode);
}

bool SyntaxCheckerUnsignedDecimal::IsValidText(const wxString& text) const
{
    return AllDigits(text, 0);
}

SyntaxChecker* SyntaxCheckerUnsignedDecimal::Clone() const
{
    return new SyntaxCheckerUnsignedDecimal(*this);
}

bool SyntaxCheckerInt::IsValidChar(int keyCode) const
{
    return IsHexKey(keyCode) || IsOneOf(keyCode, L"+-xX");
}

bool SyntaxCheckerInt::IsValidText(const wxString& text) const
{
    // A sign and "0x" never combine.
    return HasHexPrefix(text) ? IsHexText(text, 2) : IsSignedDecimalText(text);
}

SyntaxChecker* SyntaxCheckerInt::Clone() const
{
    return new SyntaxCheckerInt(*this);
}

bool SyntaxCheckerUnsignedInt::IsValidChar(int keyCode) const
{
    return IsHexKey(keyCode) || IsOneOf(keyCode, L"xX");
}

bool SyntaxCheckerUnsignedInt::IsValidText(const wxString& text) const
{
    return HasHexPrefix(text) ? IsHexText(text, 2) : AllDigits(text, 0);
}

SyntaxChecker* SyntaxCheckerUnsignedInt::Clone() const
{
    return new SyntaxCheckerUnsignedInt(*this);
}

bool SyntaxCheckerHex::IsValidChar(int keyCode) const
{
    return IsHexKey(keyCode);
}

bool SyntaxCheckerHex::IsValidText(const wxString& text) const
{
    return IsHexText(text, 0);
}

SyntaxChecker* SyntaxCheckerHex::Clone() const
{
    return new SyntaxCheckerHex(*this);
}

bool SyntaxCheckerTime::IsValidChar(int keyCode) const
{
    if (IsDigitKey(keyCode) || keyCode == ':')
        return true;
    if (keyCode == '.')
        return (m_flags & Milliseconds) != 0;
    return (m_flags & AmPm) != 0 && IsOneOf(keyCode, L"aApPmM ");
}

bool SyntaxCheckerTime::IsValidText(const wxString& text) const
{
    return IsValidTimeText(text, m_flags);
}

SyntaxChecker* SyntaxCheckerTime::Clone() const
{
    return new SyntaxCheckerTime(*this);
}

bool IsValidTimeText(const wxString& text, int flags)
{
    TimeOfDay time;
    return ReadTime(text, flags, time);
}

bool ParseTime(const wxString& text, wxDateTime& time, int flags)
{
    TimeOfDay parsed;
    if (!ReadTime(text, flags, parsed))
        return false;
    time.Set(static_cast<wxDateTime::wxDateTime_t>(parsed.hour), static_cast<wxDateTime::wxDateTime_t>(parsed.minute),
             static_cast<wxDateTime::wxDateTime_t>(parsed.second),
             static_cast<wxDateTime::wxDateTime_t>(parsed.millisecond));
    return true;
}

} // namespace lmx
