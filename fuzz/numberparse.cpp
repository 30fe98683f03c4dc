// Feeds arbitrary texts to the number readers and the digit utilities, and checks
// that what a reader accepts is written back and read again to the same value.
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxnumberparse.h"

#include <wx/init.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Uses abort rather than assert, so the checks also stop the run in builds that define NDEBUG.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// FromUTF8 returns an empty string for invalid UTF-8. Non-empty input is then read as ISO 8859-1,
// one character per byte, so the lone byte 0xB5 becomes U+00B5 instead of being lost.
wxString ToText(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    wxString text = wxString::FromUTF8(bytes, size);
    if (text.empty() && size > 0)
        text = wxString(bytes, wxConvISO8859_1, size);
    return text;
}

void CheckIntegerReaders(const wxString& text)
{
    bool failed = false;
    // The fallback 12345 must come back unchanged on failure, which the check below relies on.
    const uint32_t value = lmx::ParseULong(text, 12345, &failed);
    if (failed) {
        Require(value == 12345);
    } else {
        bool again = false;
        // The flag is checked too, because a failed read would return the fallback 0 and pass for
        // a correctly read 0.
        Require(lmx::ParseULong(lmx::FormatUInt64(value), 0, &again) == value && !again);
        Require(lmx::ParseULong(lmx::FormatHexUInt64(-1, value, wxT("#"), wxString()), 0, &again) == value &&
                !again);
    }
    bool failed16 = false;
    const uint16_t small = lmx::ParseUInt16(text, &failed16);
    // The 16-bit reader must accept exactly what the 32-bit one accepts up to 0xFFFF: 65535 is
    // returned as it is, while 65536 must fail and give 0.
    Require(failed16 == (failed || value > 0xFFFF));
    Require(failed16 ? small == 0 : small == value);

    const int32_t signedValue = lmx::ParseLong(text);
    // No failure flag is asked for, so whatever ParseLong returned, even for unreadable text, has
    // to survive being written and read.
    Require(lmx::ParseLong(lmx::FormatInt64(signedValue)) == signedValue);
}

void CheckFloatingReaders(const wxString& text, int decimals)
{
    bool ok = false;
    const double value = lmx::TextToDouble(text, &ok);
    lmx::TextToFloat(text, &ok);
    const double parsed = lmx::ParseDouble(text, 0.5);
    // ParseDouble must agree with TextToDouble or return its fallback 0.5. NaN equals nothing,
    // itself included, so it is let through first.
    Require(std::isnan(parsed) || std::isnan(value) || parsed == value || parsed == 0.5);
    // The fuzzed number is passed in each of the two digit arguments in turn, with -1 in the
    // other.
    lmx::FormatDouble(value, decimals, -1, wxT("1/min"), wxT(" "), wxT(" "), wxString());
    lmx::FormatDouble(value, -1, decimals, wxString(), wxT(" "), wxT(" "), wxString());
}

void CheckUtilities(const wxString& text, unsigned groupSize)
{
    const wxString grouped = lmx::GroupDigits(text, wxT(" "), wxT("--"), groupSize);
    Require(grouped.length() >= text.length());
    Require(lmx::TrimTrailingZeros(text, true).length() <= text.length());
    wxArrayString tokens;
    const int count = lmx::SplitString(tokens, text, wxT(",;"));
    Require(static_cast<size_t>(count) == tokens.size());
    wxString base = text;
    lmx::GetNumberBase(base);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    // A first byte with its top bit set takes the decimals from the next four
    // bytes, so that every int a parameter file can hold is tried.
    int decimals = static_cast<int>(data[0] % 24) - 4;
    // Counts the leading bytes that aren't part of the text. With one byte, decimals runs from -4
    // to 19: 0x80 is 128, 128 % 24 = 8, minus 4 gives 4. That value also stays when the top bit is
    // set but fewer than five bytes arrived.
    size_t skip = 1;
    if ((data[0] & 0x80) && size >= 5) {
        uint32_t wide = 0;
        // Most significant byte first, built unsigned so that the shifts can't overflow a signed
        // type: 00 00 01 00 gives 256, FF FF FF FF becomes -1.
        for (size_t i = 1; i < 5; ++i)
            wide = (wide << 8) | data[i];
        decimals = static_cast<int32_t>(wide);
        skip = 5;
    }
    const wxString text = ToText(data + skip, size - skip);
    CheckIntegerReaders(text);
    CheckFloatingReaders(text, decimals);
    // The group size runs from 0 to 4, so grouping by zero digits is tried as well.
    CheckUtilities(text, data[0] % 5);
    return 0;
}
