// Feeds arbitrary texts to every syntax checker and the time grammar, and checks that
// the checkers agree with each other: a well-formed text consists of characters that
// may be typed, and a text that one kind accepts is accepted by the wider kinds.
#include "common.wx/lmxsyntaxchecker.h"

#include <wx/datetime.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool AllCharsTypable(const lmx::SyntaxChecker& checker, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (!checker.IsValidChar(static_cast<int>((*it).GetValue())))
            return false;
    }
    return true;
}

// Bytes as text: UTF-8 when they are valid, otherwise one character per byte.
wxString ToText(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    wxString text = wxString::FromUTF8(bytes, size);
    if (text.empty() && size > 0)
        text = wxString(bytes, wxConvISO8859_1, size);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer wx;
    if (size == 0)
        return 0;
    const int timeFlags = data[0] & 0xF;
    const wxString text = ToText(data + 1, size - 1);

    const lmx::SyntaxChecker plain;
    const lmx::SyntaxCheckerDouble real;
    const lmx::SyntaxCheckerDecimal decimal;
    const lmx::SyntaxCheckerUnsignedDecimal unsignedDecimal;
    const lmx::SyntaxCheckerInt integer;
    const lmx::SyntaxCheckerUnsignedInt unsignedInteger;
    const lmx::SyntaxCheckerHex hex;
    const lmx::SyntaxCheckerTime time(timeFlags);
    const lmx::SyntaxChecker* const checkers[] = {&real, &decimal, &unsignedDecimal, &integer,
                                                  &unsignedInteger, &hex, &time};

    Require(plain.IsValidText(text));
    for (const lmx::SyntaxChecker* checker : checkers) {
        if (checker->IsValidText(text))
            Require(!text.empty() && AllCharsTypable(*checker, text));
    }
    if (unsignedDecimal.IsValidText(text)) {
        Require(decimal.IsValidText(text) && unsignedInteger.IsValidText(text) && hex.IsValidText(text) &&
                real.IsValidText(text));
    }
    if (decimal.IsValidText(text))
        Require(integer.IsValidText(text) && real.IsValidText(text));
    if (unsignedInteger.IsValidText(text))
        Require(integer.IsValidText(text));

    wxDateTime parsed(1, wxDateTime::Jan, 2000);
    const bool valid = lmx::ParseTime(text, parsed, timeFlags);
    Require(valid == lmx::IsValidTimeText(text, timeFlags));
    if (valid) {
        Require(parsed.GetHour() <= 23 && parsed.GetMinute() <= 59 && parsed.GetSecond() <= 59);
        // Widening the allowed parts never refuses a text that was valid.
        Require(lmx::IsValidTimeText(text, lmx::SyntaxCheckerTime::AllParts));
    }
    return 0;
}
