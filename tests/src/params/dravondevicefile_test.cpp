#include "common.wx/lmxencodedfile.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"

#include "common.wx/lmxrestext.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

namespace {

// A device file saved through the encoded container opens into a first-family
// vector whose objects carry the labels of the built-in templates.
TEST(DravonDeviceFile, OpensWithTheTemplateLabels)
{
    // Without template files only the built-in set counts.
    lmtest::TempDir noTemplateFiles;
    lmx::SetResourcesDir(wxString::FromUTF8(noTemplateFiles.Path()));
    lmtest::MessageRecorder messages;
    DravonParameterTemplates::Invalidate();
    DravonParameterTemplates templates;

    DravonParameterObjectVector saved;
    saved.CreateAndSetProperty(0xD0001, wxS("value"), 2.5, lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    saved.CreateAndSetProperty(0x20101, wxS("def_name"), L"DE", lmx::PropertyMap::SetMode::ConvertOrCreate,
                               nullptr);
    lmxEncodedXMLFile file{lmxEncodedFile()};
    file.Reset();
    ASSERT_TRUE(lmtest::AddParameterList(file.GetDocument(), saved));
    const wxString path = wxFileName::CreateTempFileName(wxS("device"));
    ASSERT_EQ(file.Write(path).code, 0);

    lmxEncodedXMLFile opened{lmxEncodedFile()};
    ASSERT_EQ(opened.Read(path).code, 0);
    DravonParameterObjectVector vector;
    vector.SetTemplates(&templates);
    ASSERT_TRUE(vector.ReadXML(opened.GetDocument()));
    wxRemoveFile(path);
    EXPECT_EQ(vector.GetPropertyText(0xD0001, wxS("label"), wxString()), wxS("Set analog input 1"));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0xD0001, wxS("value"), 0), 2.5);
    EXPECT_FALSE(vector.IsPropertyModified(0xD0001, wxS("label")));
    EXPECT_EQ(vector.GetDeviceName(), wxS("DE"));

    // A new object starts from its template; the observer hears of the creation only.
    lmx::ModifiedCreatedCollector observer;
    EXPECT_TRUE(vector.Create(0xD0015, &observer));
    EXPECT_FALSE(vector.Create(0xD0015, &observer));
    EXPECT_DOUBLE_EQ(vector.GetPropertyDouble(0xD0015, wxS("limit_hi"), 0), 10.0);
    EXPECT_EQ(observer.m_created, (lmx::ParameterIdList{0xD0015}));
    EXPECT_TRUE(observer.m_modified.empty());
    EXPECT_TRUE(vector.Create(0x7FFFF, nullptr));
    EXPECT_EQ(vector.Find(0x7FFFF)->GetProperties().GetCount(), 0u);

    // Only the object without a template label is reported; hidden ones are not.
    vector.CreateAndSetProperty(0x7FFFE, wxS("pwl_rd"), int32_t{5}, lmx::PropertyMap::SetMode::ConvertOrCreate,
                                nullptr);
    vector.Create(0xB0001, nullptr);
    vector.Remove(0x20101);
    wxArrayString problems;
    vector.CollectMissingLanguageData(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], wxS("E541 Missing language data for #0007FFFF!"));
    DravonParameterTemplates::Invalidate();
    lmx::SetResourcesDir(wxString());
}

} // namespace
