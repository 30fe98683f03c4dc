/*
 * Finds, loads, chooses and writes the translation tables of the program's texts. Language files
 * in the resources folder are listed as entries "name|code|column|path", and the lookup, the
 * readers and the choice dialog pass such entries to each other. Loading puts the cells of one
 * column into the text registry and notes the language in a shared state; the code in the
 * configuration is separate and takes effect when LoadLanguage reads it. Writing goes the other
 * way, from the registry and an optional source file to a new file.
 */
#include "common.wx/lmxlanguage.h"

#include "common.wx/lmxcp1252conv.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "core/lmwstring.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <vector>

namespace lmx {

namespace {

// Texts of this group are cleared and checked for gaps separately from all others.
const wxString kBrandGroup = wxT("Brand");
// The path "-" marks the built-in language: ReadLanguageFile then takes the default texts and
// opens no file.
const wxString kEnglishEntry = wxT("English (United States)|en_US|-|-");
const wxString kLanguageIdKey = wxT("/LanguageId");
const MessageStyle kErrorBoxStyle = MD_ICON_ERROR | MD_CLOSE;
// The first line of a file is looked for in this many bytes.
const size_t kHeaderBytes = 8192;

// The stored code as it was written: "$" and "%" are part of it.
wxString ReadLanguageId(wxConfigBase& config)
{
    wxString code;
    ReadConfigText(config, kLanguageIdKey, code);
    return code;
}
// A column index beyond any real header; stops the digit parse from overflowing.
const size_t kMaxColumnDigits = 6;

// The code and name come from the header of the language file read last; until one is read they
// are the English defaults.
struct LanguageState {
    wxString code = wxT("en_US");
    wxString name = wxT("English (United States)");
    // Rows of the source file for WriteLanguageFile, with its header as the first element. Each
    // row has at least four fields, which the reader checks before adding it.
    std::vector<wxArrayString> mergeRows;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

// The n-th "|"-separated part of an entry and everything after it when `rest` is set.
wxString EntryPart(const wxString& entry, int index, bool rest)
{
    // For "Deutsch|de_DE|3|/res/a.text.csv", index 1 gives "de_DE", and index 3 with rest gives
    // the whole path, even if the path itself contains a bar. An entry with too few bars gives an
    // empty text.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t bar = entry.find(wxT('|'), start);
        if (bar == wxString::npos)
            return wxString();
        start = bar + 1;
    }
    if (rest)
        return entry.substr(start);
    const size_t end = entry.find(wxT('|'), start);
    return entry.substr(start, end == wxString::npos ? wxString::npos : end - start);
}

wxString EntryCode(const wxString& entry)
{
    return EntryPart(entry, 1, false);
}

// Entries are matched in lower case, but file names are case-sensitive here,
// so the path keeps its own letters.
wxString LowerBeforePath(const wxString& entry)
{
    const wxString path = EntryPart(entry, 3, true);
    // The path is the tail of the entry, so cutting its length off the end leaves exactly the
    // name, code and column. An entry without a path is lowered as a whole.
    return entry.substr(0, entry.length() - path.length()).Lower() + path;
}

wxString LanguagePart(const wxString& code)
{
    return code.BeforeFirst(wxT('_'));
}

// The leading decimal digits of the entry's column part; 0 when there are none.
size_t EntryColumn(const wxString& entry)
{
    const wxString part = EntryPart(entry, 2, true);
    size_t column = 0;
    // The part still has the path behind it, as in "3|/res/a.text.csv"; the digits stop at the bar
    // and give 3. The "-" of the built-in entry gives 0. Six digits at most keep the result at or
    // below 999999.
    for (size_t i = 0; i < part.length() && i < kMaxColumnDigits && wxIsdigit(part[i]); ++i)
        column = column * 10 + static_cast<size_t>(part[i].GetValue() - wxT('0'));
    return column;
}

// The first line of a language file, read as raw UTF-16LE; false when unreadable.
bool ReadHeaderLine(const wxString& path, wxString& line)
{
    wxLogNull quiet;
    wxFile file;
    if (!file.Open(path, wxFile::read))
        return false;
    std::vector<char> bytes(kHeaderBytes);
    const ssize_t read = file.Read(bytes.data(), bytes.size());
    if (read == wxInvalidOffset)
        return false;
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
    // At most 4096 UTF-16 units are decoded, so in a longer header the columns past the cut are
    // not listed. Without a line break the whole decoded text counts as the header.
    line = wxString(lm::DecodeUtf16LE(units, static_cast<size_t>(read))).BeforeFirst(wxT('\n'));
    return true;
}

// Files of the resources folder whose name ends in "." + suffix, whatever the letter case.
wxArrayString ListLanguageFiles(const wxString& suffix)
{
    wxArrayString paths;
    const wxString folder = GetResourcesDir();
    wxLogNull quiet;
    wxDir dir;
    if (!wxDir::Exists(folder) || !dir.Open(folder))
        return paths;
    // The leading dot keeps the kinds of file apart: "app.customtext.csv" ends in "text.csv" but
    // not in ".text.csv", so custom files do not turn up among the standard ones.
    const wxString ending = (wxT(".") + suffix).Lower();
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name)) {
        if (name.Lower().EndsWith(ending))
            paths.Add(folder + wxFILE_SEP_PATH + name);
    }
    return paths;
}

// A path whose components may differ from the real ones in letter case (entries are
// handed round in lower case); each missing component is looked up case-insensitively.
wxString ResolvePathIgnoringCase(const wxString& path)
{
    if (path.empty() || wxFileName::Exists(path))
        return path;
    wxFileName name(path);
    // The walk starts at the root or the volume and adds one component at a time, so each
    // directory searched is already in its real spelling.
    wxString resolved = name.GetVolume().empty() ? wxString(wxT("/")) : name.GetVolume();
    wxArrayString parts = name.GetDirs();
    parts.Add(name.GetFullName());
    wxLogNull quiet;
    for (const wxString& part : parts) {
        const wxString exact = wxFileName(resolved, part).GetFullPath();
        if (wxFileName::Exists(exact)) {
            resolved = exact;
            continue;
        }
        wxDir dir;
        wxString found;
        if (!dir.Open(resolved))
            return path;
        wxString candidate;
        for (bool more = dir.GetFirst(&candidate, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = dir.GetNext(&candidate)) {
            if (candidate.CmpNoCase(part) == 0) {
                found = candidate;
                break;
            }
        }
        // Giving back the path as it came leaves the failure to the caller, whose own existence
        // test then reports it.
        if (found.empty())
            return path;
        resolved = wxFileName(resolved, found).GetFullPath();
    }
    return resolved;
}

void ShowFileErrors(const wxString& path, const wxArrayString& errors, wxWindow* parent)
{
    if (!errors.empty())
        ShowErrorMessage(parent, stdtext::ReadLangErrorFile.Format(path), &errors, kErrorBoxStyle);
}

void ShowError(wxWindow* parent, const wxString& message)
{
    ShowErrorMessage(parent, message, nullptr, kErrorBoxStyle);
}

ResText* FindRegisteredText(const wxString& textType, const wxString& group, const wxString& key)
{
    // A text is identified by type, group and key together; the same key may occur in several
    // groups. Null means that no registered text fits.
    for (ResText* text : GetResTextRegistry()) {
        if (text->GetKey() == key && text->GetGroup() == group && text->GetTextType() == textType)
            return text;
    }
    return nullptr;
}

void SetDefaultsAsTranslations()
{
    for (ResText* text : GetResTextRegistry()) {
        if (text->GetGroup() != kBrandGroup)
            text->SetTranslation(text->GetDefaultText());
    }
}

// Reads the rows of an open language file into the translations of one column.
void ReadTranslationRows(CsvTextFile& file, size_t column, bool custom, wxArrayString& errors)
{
    wxArrayString fields;
    // Counting starts at 2 because the caller has already consumed the header. A row that cannot
    // be read or is too short is noted with its number and skipped, and the rest of the file is
    // still loaded.
    for (int line = 2; !file.Eof(); ++line) {
        if (!file.ReadFields(fields)) {
            errors.Add(stdtext::ReadLangErrorFields.Format(wxString::Format(wxT("%d"), line)));
            continue;
        }
        if (fields.empty())
            continue;
        if (fields.size() <= column) {
            errors.Add(stdtext::ReadLangErrorFields.Format(wxString::Format(wxT("%d"), line)));
            continue;
        }
        const wxString& cell = fields[column];
        ResText* text = fields.size() >= 3 ? FindRegisteredText(fields[0], fields[1], fields[2]) : nullptr;
        if (text) {
            // A translation that is already there means a second row for the same text, which
            // holds only because the translations were cleared before loading. Custom files are
            // meant to replace translations, so for them this is no error. In both cases the later
            // row wins.
            if (!custom && !text->GetTranslation().empty())
                errors.Add(stdtext::ReadLangErrorDuplicateEntry.Format(wxString::Format(wxT("%d"), line), fields[0],
                                                                        fields[1], fields[2]));
            text->SetTranslation(cell);
        } else if (custom && fields.size() >= 3) {
            // A custom file may bring texts that the program has not registered; they are created
            // with the cell as their default text. In other files unknown rows are ignored.
            GetDynamicResText(fields[1], fields[2], cell)->SetTranslation(cell);
        }
    }
}

wxConfigBase* GetConfig()
{
    return wxConfigBase::Get(true);
}

void ShowWritten(const wxString& path, wxWindow* parent)
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    ShowMessageDialog(parent, stdtext::WriteLangFileWritten.Format(path), app ? app->GetAppDisplayName() : wxString(),
                      MD_ICON_WARNING | MD_OK);
}

void WriteHeader(CsvFile& writer)
{
    const std::vector<wxArrayString>& rows = State().mergeRows;
    // With a source file its header is repeated with all its language columns, so it matches the
    // copied rows. Otherwise there is a single language column, headed for example "English
    // (United States)|en_US".
    if (!rows.empty()) {
        for (const wxString& field : rows.front())
            writer.AddField(field);
    } else {
        writer.AddField(wxT("Text Type"));
        writer.AddField(wxT("Domain"));
        writer.AddField(wxT("Key"));
        writer.AddField(GetLanguageName() + wxT("|") + GetLanguageId());
    }
    writer.NewLine();
}

} // namespace

wxArrayString GetAvailableLanguages(const wxString& suffix)
{
    wxArrayString entries;
    for (const wxString& path : ListLanguageFiles(suffix)) {
        wxString header;
        if (!ReadHeaderLine(path, header))
            continue;
        wxArrayString fields;
        CsvString::Split(header, fields, wxEmptyString, DefaultCsvQuote());
        // The first three columns hold type, domain and key, so languages start at index 3. A file
        // can hold several: a fourth field "Deutsch|de_DE" in /res/a.text.csv becomes the entry
        // "Deutsch|de_DE|3|/res/a.text.csv".
        for (size_t i = 3; i < fields.size(); ++i) {
            if (!fields[i].empty() && fields[i].Find(wxT('|')) != wxNOT_FOUND)
                entries.Add(wxString::Format(wxT("%s|%zu|%s"), fields[i], i, path));
        }
    }
    bool hasEnglish = false;
    for (const wxString& entry : entries)
        hasEnglish = hasEnglish || LanguagePart(EntryCode(entry)) == wxT("en");
    // The result is therefore never empty: when no file offers a kind of English, the built-in
    // entry stands in for it.
    if (!hasEnglish)
        entries.Add(kEnglishEntry);
    return entries;
}

wxString FindLanguageFile(const wxString& code, const wxString& suffix, bool quiet)
{
    if (code.empty())
        return wxString();
    const wxArrayString entries = GetAvailableLanguages(suffix);
    const wxString wanted = code.Lower();
    const wxString wantedLanguage = LanguagePart(wanted);
    auto find = [&entries](auto fits) -> wxString {
        for (const wxString& entry : entries) {
            // The match ignores case, and the returned entry is in lower case up to its path. Its
            // code is therefore fit for lookup but not for storing or for comparing with
            // GetLanguageId.
            if (fits(EntryCode(entry).Lower()))
                return LowerBeforePath(entry);
        }
        return wxString();
    };
    // Three passes go from the closest match to the loosest: the full code, the bare language,
    // then any region of that language. With only de_DE present, "de_AT" fails as "de_at" and as
    // "de" and is found by the last pass. Within a pass the first listed entry wins.
    wxString found = find([&](const wxString& entryCode) { return entryCode == wanted; });
    if (found.empty())
        found = find([&](const wxString& entryCode) { return entryCode == wantedLanguage; });
    if (found.empty())
        found = find([&](const wxString& entryCode) { return LanguagePart(entryCode) == wantedLanguage; });
    if (found.empty() && !quiet)
        ShowError(nullptr, stdtext::ReadLangErrorResource.Format(suffix, code));
    return found;
}

wxString GetLanguageFilePath(const wxString& entry)
{
    return EntryPart(entry, 3, true);
}

bool ReadLanguageFile(const wxString& entry, wxWindow* parent, bool custom)
{
    if (GetResTextRegistry().empty() || entry.empty())
        return false;
    const wxString path = GetLanguageFilePath(entry);
    if (path == wxT("-")) {
        if (!custom)
            SetDefaultsAsTranslations();
        return true;
    }
    const size_t column = EntryColumn(entry);
    // Column 0 stands for a column part without leading digits as well as for a real 0, which
    // holds the text types and not a translation.
    if (path.empty() || column == 0) {
        ShowError(parent, stdtext::ReadLangErrorResourceFormat.Format(entry));
        return false;
    }
    const wxString filePath = ResolvePathIgnoringCase(path);
    if (!wxFileExists(filePath)) {
        ShowError(parent, stdtext::ReadLangErrorFileNotFound.Format(path));
        return false;
    }
    CsvTextFile file(filePath, wxEmptyString, DefaultCsvQuote());
    if (!file.Open(Cp1252FallbackConv())) {
        ShowError(parent, stdtext::WriteLangErrorFileOpen.Format(path) + file.RefusalReason());
        return false;
    }

    wxArrayString header;
    // The header must be taken off first: it supplies the language below, and the row reader
    // expects to start at the second line.
    file.ReadFields(header);
    wxArrayString errors;
    ReadTranslationRows(file, column, custom, errors);
    // A file that changed since it was listed may lack the column: the language stays as it was.
    if (column < header.size()) {
        // A header cell "Deutsch|de_DE" gives the code "de_DE" and the name "Deutsch". The code
        // keeps the letter case of the file, unlike the one in an entry from FindLanguageFile.
        State().code = header[column].AfterFirst(wxT('|'));
        State().name = header[column].BeforeFirst(wxT('|'));
    }
    ShowFileErrors(path, errors, parent);
    return true;
}

void ClearTranslations()
{
    for (ResText* text : GetResTextRegistry()) {
        if (text->GetGroup() != kBrandGroup)
            text->SetTranslation(wxEmptyString);
    }
}

void ClearBrandTranslations()
{
    for (ResText* text : GetResTextRegistry()) {
        if (text->GetGroup() == kBrandGroup)
            text->SetTranslation(wxEmptyString);
    }
}

namespace {

// E10105 for every text of (or outside) group "Brand" left without translation.
wxArrayString ListMissingTranslations(bool brand)
{
    wxArrayString missing;
    for (const ResText* text : GetResTextRegistry()) {
        // A text whose default is empty has nothing to translate and is not reported. The
        // comparison with brand selects either the brand group or everything outside it.
        if ((text->GetGroup() == kBrandGroup) == brand && text->GetTranslation().empty() &&
            !text->GetDefaultText().empty())
            missing.Add(stdtext::ReadLangErrorMissingEntry.Format(text->GetTextType(), text->GetGroup(), text->GetKey()));
    }
    return missing;
}

} // namespace

void ReportMissingTranslations(const wxString& entry, wxWindow* parent)
{
    const wxString path = GetLanguageFilePath(entry);
    if (GetResTextRegistry().empty() || path == wxT("-"))
        return;
    wxArrayString errors = ListMissingTranslations(false);
    // A file whose cells were split at commas or semicolons loses them from this text.
    const wxString& test = stdtext::FormatTest.GetText();
    if (test.Find(wxT(',')) == wxNOT_FOUND || test.Find(wxT(';')) == wxNOT_FOUND)
        errors.Add(stdtext::ReadLangErrorFileTest.GetText());
    ShowFileErrors(path, errors, parent);
}

void ReportMissingBrandTranslations(const wxString& entry, wxWindow* parent)
{
    if (GetResTextRegistry().empty())
        return;
    ShowFileErrors(GetLanguageFilePath(entry), ListMissingTranslations(true), parent);
}

const wxChar* const kEnglishLanguageId = wxT("en_US");

bool IsLanguageInstalled(const wxString& code)
{
    // Both lookups accept another region of the same language, so "de_AT" counts as installed when
    // only de_DE files exist. Since English is listed in any case, "en" codes are always found.
    return !FindLanguageFile(code, wxT("text.csv"), true).empty() &&
           !FindLanguageFile(code, wxT("brand.csv"), true).empty();
}

bool LoadLanguageFiles(const wxString& code, wxWindow* parent)
{
    const wxString standardEntry = FindLanguageFile(code, wxT("text.csv"), false);
    // Old translations must go before the new file is read; otherwise each of its rows would count
    // as a duplicate, and texts it lacks would stay in the previous language.
    ClearTranslations();
    const bool standardRead = ReadLanguageFile(standardEntry, parent, false);

    // The custom file is optional, hence the quiet lookup and the ignored result. It comes after
    // the standard file so that its rows override, and before the check for gaps so that texts it
    // supplies are not reported missing.
    ReadLanguageFile(FindLanguageFile(code, wxT("customtext.csv"), true), parent, true);

    const wxString brandEntry = FindLanguageFile(code, wxT("brand.csv"), false);
    // This also removes brand translations that the standard or the custom file may have set, so
    // they come from the brand file alone.
    ClearBrandTranslations();
    const bool brandRead = ReadLanguageFile(brandEntry, parent, false);

    // Gaps are listed only for a file that was read; after a failed read every text would be
    // missing and bury the real error.
    if (standardRead)
        ReportMissingTranslations(standardEntry, parent);
    if (brandRead)
        ReportMissingBrandTranslations(brandEntry, parent);
    return standardRead && brandRead;
}

bool LoadLanguage(wxWindow* parent)
{
    wxConfigBase* config = GetConfig();
    if (!config)
        return false;
    config->SetPath(wxT("/"));
    wxString code = ReadLanguageId(*config);
    if (code.empty()) {
        // With nothing stored, the current code is the fallback. The locale's name replaces it
        // only when a brand file fits it, so an unsupported locale does not lead to an error about
        // missing files.
        code = GetLanguageId();
        if (const wxLocale* locale = wxGetLocale()) {
            const wxString localeName = locale->GetCanonicalName();
            if (!FindLanguageFile(localeName, wxT("brand.csv"), true).empty())
                code = localeName;
        }
    }
    return LoadLanguageFiles(code, parent);
}

void ReloadBrandTexts()
{
    // Without clearing first, every brand row would meet its own earlier translation and be
    // reported as a duplicate.
    ClearBrandTranslations();
    const wxString entry = FindLanguageFile(GetLanguageId(), wxT("brand.csv"), false);
    ReadLanguageFile(entry, nullptr, false);
    ReportMissingBrandTranslations(entry, nullptr);
}

wxArrayString GetLanguageChoices(int& current)
{
    wxArrayString entries = GetAvailableLanguages(wxT("text.csv"));
    // Entries begin with the language name, so this orders the list by name. It must precede the
    // search for the current entry, whose index refers to the sorted list.
    entries.Sort();
    current = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (EntryCode(entries[i]) == GetLanguageId())
            current = static_cast<int>(i);
    }
    return entries;
}

bool StoreChosenLanguage(const wxString& entry)
{
    wxConfigBase* config = GetConfig();
    if (!config)
        return false;
    config->SetPath(wxT("/"));
    // The old code has to be read before SetLanguageId overwrites it, since the result tells
    // whether the stored code changed. On a first choice the old code is empty, so even choosing
    // the running language gives true.
    const wxString old = ReadLanguageId(*config);
    const wxString chosen = EntryCode(entry);
    SetLanguageId(chosen);
    return old != chosen;
}

bool SelectLanguage(wxWindow* parent)
{
    int current = -1;
    const wxArrayString entries = GetLanguageChoices(current);
    wxArrayString names;
    // One name is added per entry in the same order, so the dialog's selection can be used
    // directly as an index into the entries.
    for (const wxString& entry : entries)
        names.Add(entry.BeforeFirst(wxT('|')));
    wxSingleChoiceDialog dialog(parent, stdtext::LanguageDlgMessage.GetText(), stdtext::LanguageDlgTitle.GetText(),
                                names);
    SetAppIcon(&dialog);
    PlaceNearParent(&dialog);
    if (current >= 0)
        dialog.SetSelection(current);
    if (dialog.ShowModal() != wxID_OK || dialog.GetSelection() < 0)
        return false;
    // Only the configuration is updated here; the texts on screen stay in the loaded language. A
    // cancelled dialog gives false, just like choosing the stored language again.
    return StoreChosenLanguage(entries[static_cast<size_t>(dialog.GetSelection())]);
}

void SetLanguageId(wxString code)
{
    wxConfigBase* config = GetConfig();
    if (!config)
        return;
    config->SetPath(wxT("/"));
    config->Write(kLanguageIdKey, code);
    config->Flush();
}

wxString GetConfiguredLanguageId()
{
    wxConfigBase* config = GetConfig();
    if (!config)
        return wxString();
    config->SetPath(wxT("/"));
    return ReadLanguageId(*config);
}

const wxString& GetLanguageId()
{
    // This is the language loaded now, while GetConfiguredLanguageId gives the stored one; the two
    // differ between a new choice and the next load.
    return State().code;
}

const wxString& GetLanguageName()
{
    return State().name;
}

bool LoadLanguageFileRows(const wxString& path, wxWindow* parent)
{
    if (!wxFileExists(path)) {
        ShowError(parent, stdtext::ReadLangErrorFileNotFound.Format(path));
        return false;
    }
    CsvTextFile file(path, wxEmptyString, DefaultCsvQuote());
    if (!file.Open(Cp1252FallbackConv())) {
        ShowError(parent, stdtext::WriteLangErrorFileOpen.Format(path) + file.RefusalReason());
        return false;
    }
    wxArrayString errors;
    wxArrayString fields;
    // Unlike in ReadTranslationRows the header is kept as a row, so counting starts at 1. Blank
    // lines are passed over but still counted.
    for (int line = 1; !file.Eof(); ++line) {
        const bool read = file.ReadFields(fields);
        if (read && fields.empty())
            continue;
        // Fewer than four fields means no language column. Leaving such rows out also lets
        // WriteLanguageFileRow index the first three fields without a test of its own.
        if (!read || fields.size() < 4)
            errors.Add(stdtext::ReadLangErrorFields.Format(wxString::Format(wxT("%d"), line)));
        else
            State().mergeRows.push_back(fields);
    }
    ShowFileErrors(path, errors, parent);
    return true;
}

void WriteLanguageFileRow(size_t textIndex, CsvFile& writer)
{
    const ResText& text = *GetResTextRegistry().at(textIndex);
    const std::vector<wxArrayString>& rows = State().mergeRows;
    const wxString textType = text.GetTextType();
    // Row 0 is the header and is skipped. The first row that fits is copied with all its columns,
    // which preserves the translations into every language of the source file.
    for (size_t i = 1; i < rows.size(); ++i) {
        const wxArrayString& row = rows[i];
        if (row[0] == textType && row[1] == text.GetGroup() && row[2] == text.GetKey()) {
            for (const wxString& field : row)
                writer.AddTextField(field);
            writer.NewLine();
            return;
        }
    }
    // A text that the source file does not know gets a new row with its default text in the first
    // language column.
    writer.AddField(textType);
    writer.AddField(text.GetGroup());
    writer.AddField(text.GetKey());
    writer.AddTextField(text.GetDefaultText());
    writer.NewLine();
}

void WriteLanguageFile(const wxString& sourcePath, wxWindow* parent)
{
    if (!sourcePath.empty() && !LoadLanguageFileRows(sourcePath, parent))
        return;

    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    // A program named "viewer" gives "viewer.text.csv" in the current directory, not in the
    // resources folder where language files are looked up.
    wxFileName output(wxFileName::GetCwd(), program.GetName() + wxT(".text.csv"));
    const wxString path = output.GetFullPath();
    // An existing file is never overwritten.
    if (output.Exists()) {
        ShowError(parent, stdtext::WriteLangErrorFileExists.Format(path));
        return;
    }
    CsvFileSequential writer(wxT("\t"), DefaultCsvQuote());
    // A file that appears while the rows are written is not replaced either.
    writer.SetKeepExisting(true);
    // A failure because the file appeared meanwhile is told as such.
    const auto failed = [&] {
        ShowError(parent, (output.Exists() ? stdtext::WriteLangErrorFileExists : stdtext::WriteLangErrorFileOpen)
                              .Format(path));
    };
    if (!writer.Create(path)) {
        failed();
        return;
    }
    WriteHeader(writer);
    const std::vector<ResText*>& registry = GetResTextRegistry();
    // The registry drives the output: the "Application" texts come first, then the other groups
    // except the brand texts. Rows of the source file that match no registered text are therefore
    // not carried over.
    for (size_t i = 0; i < registry.size(); ++i) {
        if (registry[i]->GetGroup() == wxT("Application"))
            WriteLanguageFileRow(i, writer);
    }
    for (size_t i = 0; i < registry.size(); ++i) {
        if (registry[i]->GetGroup() != wxT("Application") && registry[i]->GetGroup() != kBrandGroup)
            WriteLanguageFileRow(i, writer);
    }
    // Closing can still fail, for instance when the file has appeared in the meantime, so success
    // is announced only after it.
    if (!writer.Close()) {
        failed();
        return;
    }
    ShowWritten(path, parent);
}

} // namespace lmx
