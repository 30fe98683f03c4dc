/*
 * Turns the version numbers compiled in from the build header into display texts for the program
 * version and the build number. The numbers are first joined into one comma-separated text and
 * then parsed back out of it, so a text handed in by a caller takes the same path as the program's
 * own. The first three fields make up the version and the last one is the build; a field that is
 * no whole 32-bit number yields a "nicht verfügbar" text.
 */
#include "common.wx/lmxversion.h"

#include "lmbuildinfo.h"

#include <cstdint>
#include <limits>
#include <wx/wxcrt.h>

namespace lmx {

namespace {

const wxString kVersionUnavailable = wxString::FromUTF8("Version nicht verfügbar!");
const wxString kBuildUnavailable = wxString::FromUTF8("Buildnummer nicht verfügbar!");

// A whole decimal 32-bit number; leading blanks are allowed, nothing may follow.
bool ParseInt32(const wxString& text, int32_t& value)
{
    size_t i = 0;
    while (i < text.length() && wxIsspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == wxT('+') || text[i] == wxT('-')))
        negative = text[i++] == wxT('-');
    if (i == text.length())
        return false;
    int64_t number = 0;
    for (; i < text.length(); ++i) {
        if (!wxIsdigit(text[i]))
            return false;
        number = number * 10 + (text[i].GetValue() - wxT('0'));
        // One above the int32 maximum is let through so that "-2147483648" parses; the check after
        // the sign rejects the positive 2147483648. Testing at every digit also keeps the 64-bit
        // sum from overflowing.
        if (number > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
    }
    number = negative ? -number : number;
    if (number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// The release stage: 1..26 (also 301..326 and so on) a letter, 100..199 alpha, 200..299 beta.
wxString StageSuffix(int32_t stage)
{
    // Stage 302 leaves 2 and gives "b" (96 + 2 = 98).
    const int32_t letter = stage % 300;
    if (letter >= 1 && letter <= 26)
        return wxString(wxUniChar(static_cast<unsigned>(96 + letter)));
    if (stage >= 100 && stage <= 199)
        return wxString::Format(wxT("\x03B1%d"), stage - 100);
    if (stage >= 200 && stage <= 299)
        return wxString::Format(wxT("\x03B2%d"), stage - 200);
    return wxString();
}

} // namespace

wxString GetVersionInfoString(const wxString& key)
{
    if (key != wxT("FileVersion"))
        return kVersionUnavailable;
    return wxString::Format(wxT("%d, %d, %d, %d"), LM_VERSION_MAJOR, LM_VERSION_MINOR, LM_VERSION_PATCH, LM_BUILD_NUMBER);
}

wxString FormatProgramVersion(const wxString& fileVersion)
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t stage = 0;
    const wxString afterFirst = fileVersion.AfterFirst(wxT(','));
    const wxString afterSecond = afterFirst.AfterFirst(wxT(','));
    // AfterFirst returns an empty text when no comma is left, so "2, 5" fails at the third field,
    // while "2, 5, 302, 100" becomes "2.05b".
    if (fileVersion.empty() || !ParseInt32(fileVersion.BeforeFirst(wxT(',')), major) ||
        !ParseInt32(afterFirst.BeforeFirst(wxT(',')), minor) || !ParseInt32(afterSecond.BeforeFirst(wxT(',')), stage))
        return kVersionUnavailable;
    return wxString::Format(wxT("%d.%02d"), major, minor) + StageSuffix(stage);
}

wxString FormatBuildNumber(const wxString& fileVersion)
{
    int32_t build = 0;
    if (fileVersion.empty() || !ParseInt32(fileVersion.AfterLast(wxT(',')), build))
        return kBuildUnavailable;
    return wxString::Format(wxT("%d"), build);
}

wxString GetProgramVersion()
{
    return FormatProgramVersion(GetVersionInfoString(wxT("FileVersion")));
}

wxString GetBuildNumber()
{
    return FormatBuildNumber(GetVersionInfoString(wxT("FileVersion")));
}

} // namespace lmx
