/*
 * Checks how a file version such as "2, 5, 0, 100" becomes the program version and build number
 * shown to users, and that the running program's values come from the build constants. The first
 * test feeds fixed strings to the two format functions. The second follows the real string from
 * GetVersionInfoString through the same formatting.
 */
#include "common.wx/lmxversion.h"

#include "lmbuildinfo.h"

#include <gtest/gtest.h>

namespace {
// Version and build fail independently of each other, so each has its own fallback text: "2, 5"
// has no usable version but still gives build 5.
const wxString kNoVersion = wxString::FromUTF8("Version nicht verfügbar!");
const wxString kNoBuild = wxString::FromUTF8("Buildnummer nicht verfügbar!");
} // namespace

TEST(Version, FileVersionTextsAsShown)
{
    // The minor number is padded to two digits. The third number picks the suffix: 1 to 26 give a
    // to z, 105 gives alpha and 5, 230 gives beta and 30, and 326 gives z again. 27 and 300 give
    // no suffix. The Greek cases split the literal because a hex escape would otherwise swallow
    // the digit that follows.
    const struct {
        const wchar_t* fileVersion;
        wxString version;
        wxString build;
    } cases[] = {
        {L"2, 5, 0, 100", wxT("2.05"), wxT("100")},
        {L"3, 20, 2, 7", wxT("3.20b"), wxT("7")},
        {L"1, 0, 1, 9", wxT("1.00a"), wxT("9")},
        {L"1, 0, 26, 9", wxT("1.00z"), wxT("9")},
        {L"1, 0, 326, 9", wxT("1.00z"), wxT("9")},
        {L"1, 0, 105, 9", wxT("1.00\x03B1" L"5"), wxT("9")},
        {L"1, 0, 100, 9", wxT("1.00\x03B1" L"0"), wxT("9")},
        {L"1, 0, 230, 9", wxT("1.00\x03B2" L"30"), wxT("9")},
        {L"1, 0, 27, 9", wxT("1.00"), wxT("9")},
        {L"1, 0, 300, 9", wxT("1.00"), wxT("9")},
        // A negative stage must never append a control character.
        {L"1, 0, -96, 9", wxT("1.00"), wxT("9")},
        {L"12,345,0,1", wxT("12.345"), wxT("1")},
        {L"2.5.0.100", kNoVersion, kNoBuild},
        {L"2, 5", kNoVersion, wxT("5")},
        {L"2, 5, 0", wxT("2.05"), wxT("0")},
        {L"2 , 5, 0, 1", kNoVersion, wxT("1")},
        {L"2, 5, 0, 99999999999", wxT("2.05"), kNoBuild},
        {L"", kNoVersion, kNoBuild},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lmx::FormatProgramVersion(c.fileVersion), c.version) << wxString(c.fileVersion).utf8_str().data();
        EXPECT_EQ(lmx::FormatBuildNumber(c.fileVersion), c.build) << wxString(c.fileVersion).utf8_str().data();
    }
}

TEST(Version, ComesFromTheBuild)
{
    EXPECT_EQ(lmx::GetVersionInfoString(wxT("FileVersion")),
              wxString::Format(wxT("%d, %d, %d, %d"), LM_VERSION_MAJOR, LM_VERSION_MINOR, LM_VERSION_PATCH,
                               LM_BUILD_NUMBER));
    EXPECT_EQ(lmx::GetProgramVersion(), lmx::FormatProgramVersion(lmx::GetVersionInfoString(wxT("FileVersion"))));
    EXPECT_EQ(lmx::GetBuildNumber(), wxString::Format(wxT("%d"), LM_BUILD_NUMBER));
    // A key without an entry returns the version fallback text, not an empty string.
    EXPECT_EQ(lmx::GetVersionInfoString(wxT("CompanyName")), kNoVersion);
}
