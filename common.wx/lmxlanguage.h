// Language files: tab-separated UTF-16 tables in the resources folder, one row
// per resource text (text type, group, key) and one column per language.
//
// Three kinds are told apart by the end of the file name: "text.csv" (the
// program's texts), "customtext.csv" (an installation's own texts) and
// "brand.csv" (group "Brand"). A language entry names one column of one file:
// "name|code|column|path"; the built-in English entry "English (United States)|en_US|-|-"
// stands for the default texts.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

namespace lmx {

class CsvFile;

// Entries of every file in the resources folder whose name ends in "." + suffix
// (in any letter case), the built-in English entry last when no file offers English.
wxArrayString GetAvailableLanguages(const wxString& suffix);
// The entry (lower-cased) whose code fits: exact, then the language part alone
// ("de_AT" fits "de"), then the same language part ("de_AT" fits "de_DE").
wxString FindLanguageFile(const wxString& code, const wxString& suffix, bool quiet);
wxString GetLanguageFilePath(const wxString& entry);
bool ReadLanguageFile(const wxString& entry, wxWindow* parent, bool custom);
void ClearTranslations();
void ClearBrandTranslations();
void ReportMissingTranslations(const wxString& entry, wxWindow* parent);
void ReportMissingBrandTranslations(const wxString& entry, wxWindow* parent);
bool LoadLanguageFiles(const wxString& code, wxWindow* parent);
// The built-in language, whose texts are the defaults.
extern const wxChar* const kEnglishLanguageId;
// Both the program's texts and the brand texts have a column that fits the code.
bool IsLanguageInstalled(const wxString& code);
bool LoadLanguage(wxWindow* parent);
void ReloadBrandTexts();
// The language dialog; true when the user chose a code other than the configured one.
bool SelectLanguage(wxWindow* parent);

// The dialog's choices: the "text.csv" entries sorted by name, and the entry of the
// current language to preselect (-1 when none).
wxArrayString GetLanguageChoices(int& current);
// Stores the code of a chosen entry as "LanguageId"; true when it differs from the stored one.
bool StoreChosenLanguage(const wxString& entry);

void SetLanguageId(wxString code);
wxString GetConfiguredLanguageId();
const wxString& GetLanguageId();
const wxString& GetLanguageName();

// Exports every registered text (group "Brand" excepted) into "<program>.text.csv"
// in the working folder, keeping the rows of sourcePath when one is given.
void WriteLanguageFile(const wxString& sourcePath, wxWindow* parent);
bool LoadLanguageFileRows(const wxString& path, wxWindow* parent);
void WriteLanguageFileRow(size_t textIndex, CsvFile& writer);

} // namespace lmx
