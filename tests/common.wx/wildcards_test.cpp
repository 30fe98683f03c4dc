/*
 * Checks the filter text that FileWildcard builds for file dialogs and the id it remembers for
 * each filter. Each Add call appends a "label (patterns)|patterns" pair, and GetBitmapType later
 * maps the chosen filter index back to an id. The extensions come from translatable texts in a
 * global registry, which the last test changes and puts back.
 */
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwildcards.h"

#include <wx/gdicmn.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Group, key and text type must all match, since the key alone need not be unique. Returns null if
// no such text is registered.
lmx::ResText* FindText(const wxString& key)
{
    for (lmx::ResText* text : lmx::GetResTextRegistry()) {
        if (text->GetGroup() == wxT("Application") && text->GetKey() == key && text->GetTextType() == wxT("Text"))
            return text;
    }
    return nullptr;
}

} // namespace

TEST(FileWildcard, BuildsTheDialogTextAndRemembersIds)
{
    // The ids run parallel to the filters. Image types store their wxBITMAP_TYPE value,
    // AddExcelCsvSemicolon stores its argument, such as 7, and the other kinds store 0. A refused
    // Add must leave neither text nor id behind.
    const struct {
        const char* name;
        std::function<void(lmx::FileWildcard&)> build;
        const wchar_t* text;
        std::vector<int> ids;
    } cases[] = {
        {"images", [](lmx::FileWildcard& w) { w.AddImageType(wxBITMAP_TYPE_PNG); w.AddImageType(wxBITMAP_TYPE_BMP); },
         L"PNG Portale network graphics files (*.png)|*.png|BMP Windows bitmap files (*.bmp)|*.bmp",
         {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_BMP}},
        {"all image types", [](lmx::FileWildcard& w) {
             for (int type : {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_GIF}) w.AddImageType(type); },
         L"JPG files (*.jpg)|*.jpg|Tagged image file format files (*.tif)|*.tif|GIF files (*.gif)|*.gif",
         {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_GIF}},
        {"texts", [](lmx::FileWildcard& w) { w.AddExcelCsvTab(); w.AddCsv(); w.AddText(); },
         L"Excel CSV (Tab separated) files (*.csv)|*.csv|CSV text files (*.csv)|*.csv|Text files (*.txt)|*.txt", {0, 0, 0}},
        {"semicolon csv and xml", [](lmx::FileWildcard& w) { w.AddExcelCsvSemicolon(7); w.AddXml(); },
         L"Excel CSV (; separated) files (*.csv)|*.csv|XML EXtensible Markup Language files (*.xml)|*.xml", {7, 0}},
        {"all files", [](lmx::FileWildcard& w) { w.AddAllFiles(); }, L"All files (*.*)|*.*", {0}},
        {"two and three patterns", [](lmx::FileWildcard& w) {
             w.Add(wxT("Docs"), wxT("a"), wxT("b"));
             w.Add(wxT("More"), wxT("x"), wxT("y"), wxT("z")); },
         L"Docs (*.a;*.b)|*.a;*.b|More (*.x;*.y;*.z)|*.x;*.y;*.z", {0, 0}},
        {"array", [](lmx::FileWildcard& w) {
             wxArrayString extensions;
             extensions.Add(wxT("dvp"));
             extensions.Add(wxT("dvm"));
             EXPECT_TRUE(w.Add(wxT("Device files"), extensions)); },
         L"Device files (*.dvp;*.dvm)|*.dvp;*.dvm", {0}},
        {"nothing for an empty array or another image type", [](lmx::FileWildcard& w) {
             // Without an extension there is no pattern to write, so the call reports false and
             // adds nothing.
             EXPECT_FALSE(w.Add(wxT("None"), wxArrayString()));
             EXPECT_FALSE(w.AddImageType(wxBITMAP_TYPE_XPM)); },
         L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lmx::FileWildcard wildcard;
        c.build(wildcard);
        EXPECT_EQ(static_cast<const wxString&>(wildcard), c.text);
        // Must be fatal, because the loop below uses the same count as its index range.
        ASSERT_EQ(wildcard.GetCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(wildcard.GetBitmapType(static_cast<int>(i)), c.ids[i]);
        // An index just past the end gives PNG as the default, so the result alone does not show
        // whether the index was valid.
        EXPECT_EQ(wildcard.GetBitmapType(wildcard.GetCount()), wxBITMAP_TYPE_PNG);
    }
}

TEST(FileWildcard, CopiesAndClears)
{
    lmx::FileWildcard wildcard;
    wildcard.AddExcelCsvSemicolon(3);
    // The copy is taken before Clear and must keep its own text and id.
    lmx::FileWildcard copy = wildcard;
    wildcard.Clear();
    EXPECT_EQ(wildcard.GetText(), wxString());
    EXPECT_EQ(wildcard.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetBitmapType(0), 3);
}

TEST(FileWildcard, TranslatedExtensionIsUsedInBothHalves)
{
    lmx::ResText* extension = FindText(wxT("filecsv.extension"));
    ASSERT_NE(extension, nullptr);
    // This changes the registered text for the whole process, so it is put back right after use,
    // ahead of the check.
    extension->SetTranslation(wxT("tsv"));
    lmx::FileWildcard wildcard;
    wildcard.AddCsv();
    // The filter text was already built in AddCsv, so removing the translation no longer affects
    // it.
    extension->SetTranslation(wxEmptyString);
    // The extension occurs in the visible label and in the pattern; translating only one of them
    // would show a different type than the dialog filters.
    EXPECT_EQ(wildcard.GetText(), wxT("CSV text files (*.tsv)|*.tsv"));
}
