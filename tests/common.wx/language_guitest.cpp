#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxrestext.h"
#include "tests/support/tempdir.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/config.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct SeenDialog {
    wxString title;
    int preselected = -2;
};

// Answers the language dialog once it runs modally: picks a choice and presses OK.
void AnswerLanguageDialog(SeenDialog& seen, int choice, int attemptsLeft = 100)
{
    wxTheApp->CallAfter([&seen, choice, attemptsLeft] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(window);
            if (dialog && dialog->IsModal()) {
                seen.title = dialog->GetTitle();
                seen.preselected = dialog->GetSelection();
                dialog->SetSelection(choice);
                dialog->EndModal(wxID_OK);
                return;
            }
        }
        if (attemptsLeft > 0)
            AnswerLanguageDialog(seen, choice, attemptsLeft - 1);
    });
}

std::string Utf16File(const wxString& text)
{
    std::string bytes = "\xFF\xFE";
    const wxCharBuffer encoded = text.mb_str(wxMBConvUTF16LE());
    bytes.append(encoded.data(), encoded.length());
    return bytes;
}

} // namespace

TEST(LanguageDialog, ChoosingALanguageStoresItsCode)
{
    lmtest::TempDir resources;
    ASSERT_TRUE(lmtest::WriteFileBytes(resources.File("de.text.csv"),
                                       Utf16File(wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\r\n"))));
    lmx::SetResourcesDir(wxString::FromUTF8(resources.Path()));
    wxConfigBase::Get()->DeleteEntry(wxT("/LanguageId"));

    // Sorted by name: "Deutsch ..." before "English ..."; the current language is preselected.
    SeenDialog seen;
    AnswerLanguageDialog(seen, 0);
    EXPECT_TRUE(lmx::SelectLanguage(nullptr));
    EXPECT_EQ(seen.title, wxT("Select language"));
    EXPECT_EQ(seen.preselected, 1);
    EXPECT_EQ(lmx::GetConfiguredLanguageId(), wxT("de_DE"));

    AnswerLanguageDialog(seen, 0);
    EXPECT_FALSE(lmx::SelectLanguage(nullptr));

    wxConfigBase::Get()->DeleteEntry(wxT("/LanguageId"));
    lmx::SetResourcesDir(wxEmptyString);
}

// The stored code is read as it was written: "$" and "%" are part of it, so a
// choice of the same code is no change.
TEST(LanguageSetting, TheStoredCodeIsReadAsItWasWritten)
{
    for (const wxString code : {wxT("de_$HOME"), wxT("de_%HOME%")}) {
        SCOPED_TRACE(code.ToStdString());
        lmx::SetLanguageId(code);
        EXPECT_EQ(lmx::GetConfiguredLanguageId(), code);
        EXPECT_FALSE(lmx::StoreChosenLanguage(wxT("Deutsch|") + code));
    }
    wxConfigBase::Get()->DeleteEntry(wxT("/LanguageId"));
}
