// Numbers read from texts typed by the user or stored in files, the system's
// message for an error code, and small text utilities.
//
// Hexadecimal numbers are written with a "#" or "0x" prefix or an "H" suffix.
// None of the readers throws or shows anything.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace lm {
class Variant;
}

namespace lmx {

// The standard text-to-number conversions for 32-bit values: leading white space and a sign
// are accepted, the whole remaining text must be consumed, an empty text and a value out of
// range fail. Base 0 reads "0x" as hexadecimal and a leading "0" as octal. For the unsigned
// conversion a leading minus negates modulo 2^32 ("-1" is 4294967295).
bool ConvertToInt32(const wxString& text, int base, int32_t& value);
bool ConvertToUInt32(const wxString& text, int base, uint32_t& value);
// The whole text as a double in the current locale.
bool ConvertToDouble(const wxString& text, double& value);

// 16 when the upper-cased text starts with "#" or "0X" or ends with "H" (the text becomes
// the upper-cased text without that mark), else 10 (the text stays unchanged).
int GetNumberBase(wxString& text);
// The number, or defaultValue when the text is not one; *error (when given) is set on failure
// and never cleared.
uint32_t ParseULong(const wxString& text, uint32_t defaultValue, bool* error);
// The number, or 0 when the text is not one (no error report).
int32_t ParseLong(const wxString& text);
// ParseULong with default 0; a failure or a value above 65535 gives 0 and sets *error.
uint16_t ParseUInt16(const wxString& text, bool* error);
// The whole text in the current locale, or defaultValue.
double ParseDouble(const wxString& text, double defaultValue);
// Also reads the special texts such as "1.#INF", "-1.#IND", "1.#QNAN", "1.#SNAN"; an empty
// text is a quiet NaN. *ok (when given) tells whether the text was read.
double TextToDouble(const wxString& text, bool* ok);
float TextToFloat(const wxString& text, bool* ok);
// 0..15 for a hexadecimal digit of either case, else defaultValue.
unsigned char HexDigitValue(wchar_t ch, unsigned char defaultValue);
// Replace the first "." by the locale's decimal point, and back.
void DecimalPointToLocale(wxString& text);
void DecimalPointFromLocale(wxString& text);

// The operating system's message for an error code in the user's language, trailing white
// space cut; empty when the system has no message for the code.
wxString GetSystemErrorText(uint32_t code);

// Appends count copies of ch to a text that is not empty; false for an empty text.
bool AppendCharsIfNotEmpty(wxString& text, wchar_t ch, size_t count);
// Separators between groups of groupSize digits: the integer part counted leftwards from the
// decimal point (a sign or padding ends it), the fraction part rightwards. A separator that is
// empty or equal to the decimal point, or a group size 0, leaves its part alone.
wxString GroupDigits(const wxString& text, const wxString& integerSeparator,
                     const wxString& fractionSeparator, unsigned groupSize);
// GroupDigits without the checks against the decimal point, which the caller gives.
wxString InsertDigitGroups(const wxString& text, const wxString& decimalPoint,
                           const wxString& integerSeparator, const wxString& fractionSeparator,
                           unsigned groupSize);
// Drops the trailing "0" characters after the decimal point, and the decimal point when
// nothing is left after it (or keeps one "0" after it when keepOneZero is set).
wxString TrimTrailingZeros(const wxString& text, bool keepOneZero);
wxString JoinStrings(const wxString& separator, const wxArrayString& items);
// Cuts the text at every delimiter character, keeping empty tokens; returns the number of
// tokens appended to items.
int SplitString(wxArrayString& items, const wxString& text, const wxString& delimiters);
int CountEqual(const wxArrayString& items, const wxString& text, bool caseSensitive);
// Removes and returns the last item; empty for an empty list.
wxString PopLast(wxArrayString& items);
wxString RemovePrefix(const wxString& text, const wxString& prefix, bool caseSensitive);

// Both values read as 32-bit signed integers with default 0 are equal; the grid editors use it
// to decide whether an edit changed a value.
bool EqualAsLong(const lm::Variant& a, const lm::Variant& b);

} // namespace lmx
