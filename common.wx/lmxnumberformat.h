// Numbers turned into the texts that editing controls, tool tips, instruments
// and lists show: floating-point values in a fixed or an automatic form, units,
// limit lines, 64-bit integers and time spans.
//
// The decimal point is the one the toolkit's locale information gives for
// numbers; the C library's "%f" conversion writes the decimal point of its own
// current locale, so both must be the same locale (they follow the thread's
// locale here).
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace lmx {

// How FormatDuration writes a time span.
struct DurationFormat {
    // 0 chooses by the unit range, 1 seconds with unit, 2 (or any other value) clock form.
    int mode = 0;
    // Decimals of the seconds in the unit form and in the clock form.
    int unitDecimals = 2;
    int clockDecimals = 0;
    wxString unitText = wxT(" s");
    // Between hours, minutes and seconds in the clock form.
    wxString separator = wxT(":");
    // The automatic mode takes the unit form strictly between these bounds (milliseconds).
    int unitRangeLow = -60000;
    int unitRangeHigh = 60000;
};

// The toolkit's decimal point for numbers in the current locale ("." when it gives none).
wxString GetLocaleDecimalPoint();

// Decimals and field widths come from parameter files: larger ones are cut to these
// before any arithmetic (a double has no more digits to show, and no field is wider).
constexpr int kMaxFormatDecimals = 100;
constexpr int kMaxFormatWidth = 255;
int ClampFormatDecimals(int decimals); // negative stays negative (automatic)
int ClampFormatWidth(int width);       // negative stays negative (no width)

// decimals >= 0: FormatDoubleFixed; decimals < 0: the automatic form (about seven
// significant digits, digit groups split by groupSeparator when it is not empty, an
// engineering exponent from 1e10 up), followed by FormatUnit when the unit is not empty.
wxString FormatDouble(double value, int decimals, int width, const wxString& unit,
                      const wxString& groupSeparator, const wxString& beforeUnit,
                      const wxString& afterUnit);
// Empty for NaN; otherwise FormatDouble without unit and without digit groups.
wxString FormatDoublePlain(double value, int decimals, int width);
// Fixed-point text, then the unit text when the unit is not empty; empty for NaN.
wxString FormatDoubleFixed(double value, int decimals, int width, const wxString& unit,
                           const wxString& beforeUnit, const wxString& afterUnit);
// beforeUnit + unit + afterUnit; the unit in square brackets when it begins with a digit.
wxString FormatUnit(const wxString& unit, const wxString& beforeUnit, const wxString& afterUnit);
// The format string of a fixed-point conversion: "%f", "%8.f", "%.3f" or "%8.3f".
wxString MakeFixedFormat(int decimals, int width);

// True when index lies inside the text and the character there is '0'..'9'.
bool IsDigitAt(const wxString& text, size_t index);
// Appends the separator to a text that is not empty; false (nothing appended) for an empty text.
bool AppendIfNotEmpty(wxString& text, const wxString& separator);
// Index of the blank nearest to the middle of the text (the later one on a tie); -1 without blank.
int FindMiddleBlank(const wxString& text);
// Splits the text at its middle blank (dropped); without a blank first is the text, second empty.
void SplitAtMiddleBlank(const wxString& text, wxString& first, wxString& second);
// Every '0'..'9' becomes '8', so that measuring the text reserves the widest number of that shape.
void ReplaceDigitsWith8(wxString& text);

// Limit lines ("Min value = ...", "Max value = ...", "Tolerable value = ...") joined by line
// breaks; only limits that narrow the type's full range, and a tolerable value outside the
// limits, get a line. The unit follows each number directly.
wxString FormatDoubleLimits(const wxString& unit, double min, double max, double tolerable, int decimals);
wxString FormatLongLimits(int32_t min, int32_t max, int32_t tolerable, const wxString& unit);
wxString FormatULongLimits(uint32_t min, uint32_t max, uint32_t tolerable, const wxString& unit);

wxString FormatInt64(int64_t value);
wxString FormatUInt64(uint64_t value);
// prefix + upper-case hexadecimal digits + suffix; digits -1 writes no leading zeros,
// any other count at least that many digits.
wxString FormatHexUInt64(int digits, uint64_t value, const wxString& prefix, const wxString& suffix);
// FormatHexUInt64 of the value's two's complement bit pattern.
wxString FormatHexInt64(int digits, int64_t value, const wxString& prefix, const wxString& suffix);

// A time span in milliseconds as seconds with unit or in clock form; usedMode (when given)
// receives the mode applied.
wxString FormatDuration(int milliseconds, const DurationFormat& format, int* usedMode);
// Seconds with 0 to 3 decimals (a negative count means 3), rounded half up, never "-0".
wxString FormatSeconds(int milliseconds, int decimals, bool leadingZero);
// The same for a time in units of 100 ns, with up to 7 decimals.
wxString FormatDuration64(int64_t ticks, const DurationFormat& format, int* usedMode);
wxString FormatSeconds64(int64_t ticks, int decimals, bool leadingZero);

// "1" or "0".
wxString BoolToText(bool value);

} // namespace lmx
