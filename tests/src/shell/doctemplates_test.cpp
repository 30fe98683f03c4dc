/*
 * Checks which document template the manager picks for a path or port text, and how templates and
 * file filters depend on the access level and the brand texts. Templates bundles a document
 * manager with a session that registers the program's templates in it, and Match asks the manager
 * for the result. Brand texts are set through BrandOverride, as a rule before the session is
 * created, since the templates take their texts at that point. A later change needs
 * ApplyBrandTexts.
 */
#include "src/shell/appsession.h"
#include "src/base/brandtexts.h"
#include "src/shell/doctemplates.h"
#include "tests/src/shell/brandoverride_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A document manager with the program's templates at an access level.
struct Templates {
    // The manager is declared before the session, so it is created first and destroyed last. The
    // session holds on to the plain pointer it is given here.
    explicit Templates(int level = 2) : manager(std::make_unique<wxDocManager>()), session(manager.get())
    {
        session.GetTemplates().FollowAccessLevel(level);
    }

    // The template the manager picks for the path, by its document type name; "-" for none.
    wxString Match(const wxString& path)
    {
        // Returns the document type name rather than the template, so an expected result can be
        // written as text and a failure is readable.
        wxDocTemplate* found = manager->FindTemplateForPath(path);
        return found ? found->GetDocumentName() : wxString(wxT("-"));
    }

    std::unique_ptr<wxDocManager> manager;
    AppSession session;
};

} // namespace

TEST(DocTemplates, PathsAndPortTextsFindTheirTemplate)
{
    struct Case {
        const wxChar* path;
        const wxChar* level2;
        const wxChar* level3;
    };
    // The columns are the path and the expected type at levels 2 and 3. Only the download file
    // differs between the levels. Extensions match in any case, as "a.DRV" shows. Without a second
    // family or the vendor set, the axleassist port and the old scope extension find nothing.
    const Case cases[] = {
        {wxT("serial.auto:COM1"), wxT("Inverter"), wxT("Inverter")},
        {wxT("serial.zsp:COM7"), wxT("Inverter"), wxT("Inverter")},
        {wxT("tcp.zsp:?192.168.0.10"), wxT("Inverter"), wxT("Inverter")},
        {wxT("serial.axleassist:COM1"), wxT("-"), wxT("-")},
        {wxT("simulator.zsp:"), wxT("-"), wxT("-")},
        {wxT("/data/a.DRV"), wxT("Inverter"), wxT("Inverter")},
        {wxT("m.drvmot"), wxT("Motor"), wxT("Motor")},
        {wxT("s.DrvScope"), wxT("Oscilloscope"), wxT("Oscilloscope")},
        {wxT("u.drvdownload"), wxT("-"), wxT("Download")},
        {wxT("s.dravonscope"), wxT("-"), wxT("-")},
        {wxT("notes.txt"), wxT("-"), wxT("-")},
    };
    Templates level2(2);
    for (const Case& c : cases)
        EXPECT_EQ(level2.Match(c.path), c.level2) << c.path;
    // The level changes on the same session, so this also shows that existing templates follow it
    // and don't have to be created anew.
    level2.session.GetTemplates().FollowAccessLevel(3);
    for (const Case& c : cases)
        EXPECT_EQ(level2.Match(c.path), c.level3) << c.path;
}

TEST(DocTemplates, AllFilesFilterFollowsLevelAndBrand)
{
    // Level 3 adds the download files at the end, and level 5 adds nothing more.
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(2), wxT("*.drv;*.drvmot;*.drvscope"));
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(3), wxT("*.drv;*.drvmot;*.drvscope;*.drvdownload"));
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(5), wxT("*.drv;*.drvmot;*.drvscope;*.drvdownload"));

    lmtest::BrandOverride brand;
    brand.Set(brand::kVendor, wxT("HALBEK"));
    // This vendor brings in the legacy scope extension, directly after the current one.
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(2), wxT("*.drv;*.drvmot;*.drvscope;*.DRAVONScope"));
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(3), wxT("*.drv;*.drvmot;*.drvscope;*.DRAVONScope;*.drvdownload"));
    brand.Set(brand::kFileExtension2, wxT("sol"));
    // The second family's place depends on the level: at 2 it comes before the scope files, at 3
    // after them and before the download files. The comparison is of whole strings, so a change of
    // order fails here.
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(2), wxT("*.drv;*.drvmot;*.sol;*.drvscope;*.DRAVONScope"));
    EXPECT_EQ(AppTemplates::BuildAllFilesFilter(3),
              wxT("*.drv;*.drvmot;*.drvscope;*.DRAVONScope;*.sol;*.drvdownload"));
}

TEST(DocTemplates, TheLegacyScopeExtensionOpensForItsVendorInAnyCase)
{
    lmtest::BrandOverride brand;
    // Set before the templates are created, since they are built with the brand texts of that
    // moment.
    brand.Set(brand::kVendor, wxT("HALBEK"));
    Templates templates;
    EXPECT_EQ(templates.Match(wxT("s.DRAVONScope")), wxT("Oscilloscope"));
    EXPECT_EQ(templates.Match(wxT("s.dravonscope")), wxT("Oscilloscope"));
    // The old extension is only accepted for opening. The default extension stays the current one.
    EXPECT_EQ(templates.session.GetTemplates().GetScope()->GetDefaultExtension(), wxT("drvscope"));
}

TEST(DocTemplates, SecondFamilyTemplatesFollowTheBrandTexts)
{
    {
        // Without brand texts for them, the templates of the second and third product don't exist
        // and their getters return null.
        Templates plain;
        EXPECT_EQ(plain.session.GetTemplates().GetProduct2(), nullptr);
        EXPECT_EQ(plain.session.GetTemplates().GetProduct3(), nullptr);
        EXPECT_FALSE(plain.session.IsSolmaraSupported());
    }
    {
        lmtest::BrandOverride brand;
        brand.Set(brand::kFiles2, wxT("sol files"));
        brand.Set(brand::kFileExtension2, wxT("sol"));
        brand.Set(brand::kFiles3, wxT("sol3 files"));
        brand.Set(brand::kFileExtension3, wxT("sol3"));
        Templates both;
        EXPECT_TRUE(both.session.IsSolmaraSupported());
        // Both products are there, and the port goes to Product2. The files are told apart by
        // their extensions, again in any case.
        EXPECT_EQ(both.Match(wxT("serial.axleassist:COM1")), wxT("Product2"));
        EXPECT_EQ(both.Match(wxT("x.SOL")), wxT("Product2"));
        EXPECT_EQ(both.Match(wxT("x.sol3")), wxT("Product3"));
        EXPECT_EQ(both.session.GetTemplates().GetProduct2()->GetFileFilter(), wxT("*.sol"));
    }
    {
        lmtest::BrandOverride brand;
        brand.Set(brand::kFiles3, wxT("sol3 files"));
        brand.Set(brand::kFileExtension3, wxT("sol3"));
        // With the third product alone, the same port falls to Product3, yet IsSolmaraSupported
        // stays false, as it doesn't count this one.
        Templates onlyThird;
        EXPECT_FALSE(onlyThird.session.IsSolmaraSupported());
        EXPECT_EQ(onlyThird.Match(wxT("serial.axleassist:COM1")), wxT("Product3"));
    }
}

TEST(DocTemplates, TemplatesAreCreatedWithTheBrandTexts)
{
    lmtest::BrandOverride brand;
    brand.Set(brand::kFiles2, wxT("sol files"));
    brand.Set(brand::kFileExtension2, wxT("sol"));
    brand.Set(brand::kFiles3, wxT("sol3 files"));
    brand.Set(brand::kFileExtension3, wxT("sol3"));
    Templates templates;
    const AppTemplates& all = templates.session.GetTemplates();
    struct Case {
        wxDocTemplate* docTemplate;
        const wxChar* description;
        const wxChar* filter;
        const wxChar* extension;
    };
    const Case cases[] = {
        {all.GetDevice(), wxT("drv files"), wxT("*.drv"), wxT("drv")},
        {all.GetMotor(), wxT("drvmot files"), wxT("*.drvmot"), wxT("drvmot")},
        {all.GetScope(), wxT("oscilloscope files"), wxT("*.drvscope"), wxT("drvscope")},
        {all.GetUpdate(), wxT("parameter download files"), wxT("*.drvdownload"), wxT("drvdownload")},
        {all.GetProduct2(), wxT("sol files"), wxT("*.sol"), wxT("sol")},
        {all.GetProduct3(), wxT("sol3 files"), wxT("*.sol3"), wxT("sol3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Stops the test here, as the calls below would go through a null pointer.
        ASSERT_NE(c.docTemplate, nullptr);
        EXPECT_EQ(c.docTemplate->GetDescription(), c.description);
        EXPECT_EQ(c.docTemplate->GetFileFilter(), c.filter);
        EXPECT_EQ(c.docTemplate->GetDefaultExtension(), c.extension);
    }
}

TEST(DocTemplates, AllFilesTemplateOnlyNamesTheFileTypes)
{
    Templates templates;
    wxDocTemplate* allFiles = templates.session.GetTemplates().GetAllFiles();
    EXPECT_EQ(allFiles->GetDescription(), wxT("all Inverter files"));
    EXPECT_EQ(allFiles->GetFileFilter(), wxT("*.drv;*.drvmot;*.drvscope"));
    // It matches no file and creates no document, so a path is left to the template of its own
    // type. It is visible all the same, because its combined filter is meant to be seen.
    EXPECT_FALSE(allFiles->FileMatchesTemplate(wxT("a.drv")));
    EXPECT_EQ(allFiles->CreateDocument(wxT("a.drv")), nullptr);
    EXPECT_TRUE(allFiles->IsVisible());
}

TEST(DocTemplates, BrandTextsAreAppliedAgainAfterAChange)
{
    // Unlike in the other tests, the templates come first and start with the old texts. The brand
    // changes afterwards, and ApplyBrandTexts has to carry the change into them.
    Templates templates;
    lmtest::BrandOverride brand;
    brand.Set(brand::kName, wxT("Drive Tool"));
    brand.Set(brand::kFileExtension, wxT("dev"));
    brand.Set(brand::kFiles, wxT("dev files"));
    templates.session.ApplyBrandTexts();
    wxDocTemplate* device = templates.session.GetTemplates().GetDevice();
    EXPECT_EQ(device->GetDescription(), wxT("dev files"));
    EXPECT_EQ(device->GetFileFilter(), wxT("*.dev"));
    EXPECT_EQ(device->GetDefaultExtension(), wxT("dev"));
    // The description of this template is put together from the brand's name, which was "Inverter"
    // before the change.
    EXPECT_EQ(templates.session.GetTemplates().GetAllFiles()->GetDescription(), wxT("all Drive Tool files"));
    // The new extension also takes effect in matching, while the document type name remains
    // "Inverter" whatever the brand is called.
    EXPECT_EQ(templates.Match(wxT("x.dev")), wxT("Inverter"));
}
