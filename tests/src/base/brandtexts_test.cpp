/*
 * Checks the brand texts against the global registry of resource texts. One helper filters that
 * registry by group, and the tests compare keys, built-in defaults and the brand file from the
 * source resources. Loading the file changes state shared by the whole process, so that test puts
 * it back at its end.
 */
#include "tests/support/testpaths.h"
#include "src/base/brandtexts.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "tests/support/messagerecorder.h"

#include <gtest/gtest.h>

namespace {

// Keeps registry order and does not drop duplicates, so a key registered twice lengthens the list.
wxArrayString RegisteredBrandKeys()
{
    wxArrayString keys;
    for (const lmx::ResText* text : lmx::GetResTextRegistry()) {
        if (text->GetGroup() == wxT("Brand"))
            keys.Add(text->GetKey());
    }
    return keys;
}

} // namespace

TEST(BrandTexts, EveryKeyIsRegisteredOnceInItsOrder)
{
    const wxChar* const expected[] = {
        wxT("Vendor"), wxT("VendorLong"), wxT("Name"), wxT("Product"), wxT("Device"), wxT("FileExtension"),
        wxT("files"), wxT("MotorFileExtension"), wxT("motorfiles"), wxT("DownloadFiles"),
        wxT("DownloadFileExtension"), wxT("ScopeFiles"), wxT("ScopeFileExtension"), wxT("Device2"), wxT("Device3"),
        wxT("FileExtension2"), wxT("FileExtension3"), wxT("Files2"), wxT("Files3"), wxT("vendor url"),
        wxT("product url"), wxT("update url"),
    };
    const wxArrayString keys = RegisteredBrandKeys();
    // The loop below indexes expected with the positions of keys, so a longer list has to stop
    // here.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], expected[i]);
}

TEST(BrandTexts, DefaultsMakeTheEditionWithoutTheSecondFamily)
{
    EXPECT_EQ(brand::Text(brand::kName), wxT("Inverter"));
    EXPECT_EQ(brand::Text(brand::kProduct), wxT("Inverter"));
    EXPECT_EQ(brand::Text(brand::kFileExtension), wxT("drv"));
    EXPECT_EQ(brand::Text(brand::kScopeFileExtension), wxT("drvscope"));
    EXPECT_TRUE(brand::Text(brand::kFiles2).empty());
    EXPECT_TRUE(brand::Text(brand::kFiles3).empty());
    EXPECT_TRUE(brand::Text(brand::kVendorUrl).empty());
    EXPECT_FALSE(brand::Text(brand::kVendor).empty());
    // An unknown key also reads as empty, so an empty text does not prove that its key exists.
    EXPECT_TRUE(brand::Text(wxT("NoSuchKey")).empty());
}

TEST(BrandTexts, ShippedBrandFileGivesEveryTextItsDefaultWithoutComplaint)
{
    lmtest::MessageRecorder recorder;
    lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
    lmx::ReloadBrandTexts();
    EXPECT_EQ(recorder.Count(), 0u) << recorder.LastMessage();
    for (const lmx::ResText* text : lmx::GetResTextRegistry()) {
        if (text->GetGroup() == wxT("Brand") && !text->GetDefaultText().empty()) {
            EXPECT_EQ(text->GetTranslation(), text->GetDefaultText()) << text->GetKey();
        }
    }
    // The checks above are EXPECTs, so a failure still reaches this cleanup and later tests see
    // the defaults.
    lmx::ClearBrandTranslations();
    lmx::SetResourcesDir(wxEmptyString);
}
