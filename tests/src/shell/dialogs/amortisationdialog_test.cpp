/*
 * Checks how ReadAmortisationChoices turns a choices file into a list, without a dialog. Read
 * writes the given XML into a temporary folder and passes the path on, so every case but the
 * nonexistent file goes through a real file. A missing file or list counts as no choices, whereas
 * a malformed file also fills the error text.
 */
#include "src/shell/dialogs/amortisationdialog.h"

#include "tests/support/tempdir.h"

#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The temporary folder lasts until the function returns, and the choices are returned by value, so
// the caller needs no file afterwards.
std::vector<QuarnAmortisationChoice> Read(const std::string& xml, wxString* error)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("choices.xml");
    EXPECT_TRUE(lmtest::WriteFileBytes(path, xml));
    return ReadAmortisationChoices(wxString(path), error);
}

// Supplies the text that the "resource:Text|AmortisationTest|pump" load name in the first test is
// resolved to.
lmx::ResText g_loadName(wxT("AmortisationTest"), wxT("pump"), wxT("Pump"));

} // namespace

TEST(AmortisationChoices, NamesCountInAnyCaseAndPowersReadUnderTheCLocale)
{
    // A locale with a decimal comma must not change how "7.5" is read or shown.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    wxString error;
    const std::vector<QuarnAmortisationChoice> choices = Read(
        "<amortisation><CHOICES>"
        "<Choice LOAD=\"resource:Text|AmortisationTest|pump\" Type=\"A\" Power=\"7.5\" FILE=\"@SIMULATOR@_a.drv\""
        " MachineParameter=\"m.xml\" loadparameter=\"l.xml\"/>"
        "<choice load=\"Fan\" type=\"B\"/>"
        "<other load=\"ignored\"/>"
        "</CHOICES></amortisation>",
        &error);
    // Restored before the checks, so even a failing one leaves the usual locale behind.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(error.empty()) << error;
    // The "other" element is skipped, which leaves the two choices.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].load, wxT("Pump"));
    EXPECT_EQ(choices[0].machineType, wxT("A"));
    EXPECT_DOUBLE_EQ(choices[0].power, 7.5);
    EXPECT_EQ(choices[0].powerText, wxT("7.50 kW"));
    EXPECT_EQ(choices[0].file, wxT("@SIMULATOR@_a.drv"));
    EXPECT_EQ(choices[0].machineParameterFile, wxT("m.xml"));
    EXPECT_EQ(choices[0].loadParameterFile, wxT("l.xml"));
    // Missing attributes: empty texts and the power 0.
    EXPECT_EQ(choices[1].powerText, wxT("0.00 kW"));
    EXPECT_TRUE(choices[1].file.empty());
}

TEST(AmortisationChoices, AMissingFileOrListGivesNoneAndABrokenFileE1001)
{
    wxString error;
    EXPECT_TRUE(ReadAmortisationChoices(wxT("/nonexistent/choices.xml"), &error).empty());
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(Read("<Amortisation/>", &error).empty());
    EXPECT_TRUE(error.empty());
    // The first text breaks off with its elements open. The second is well formed but has the
    // wrong root element, which is reported in the same way, with the file's name.
    for (const char* broken : {"<Amortisation><Choices>", "<Other/>"}) {
        SCOPED_TRACE(broken);
        error.clear();
        EXPECT_TRUE(Read(broken, &error).empty());
        EXPECT_TRUE(error.StartsWith(wxT("E1001 Error in line "))) << error;
        EXPECT_NE(error.Find(wxT("choices.xml")), wxNOT_FOUND);
    }
}
