/*
 * Takes translation files through their whole course: finding them by suffix in the resources
 * directory, picking the column that fits a language code, reading rows into the program's texts,
 * storing the chosen code and exporting the texts again. An entry string of the form
 * name|code|column|path links the steps: the listing and search functions produce it and
 * ReadLanguageFile takes it. Translations and the resources directory are shared by the whole
 * process, so the fixture resets them around each test. Faults show up as message boxes, which a
 * MessageRecorder collects so that their wording can be compared.
 */
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "tests/support/cp1252bytes.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Rows of a file reach these objects by type, domain and key alone; no test hands them to the
// reader. They live at file scope so that they exist for the searches, the reports and the export
// in every test.
lmx::ResText g_greeting(wxT("LanguageTest"), wxT("greeting"), wxT("Hello"));
lmx::ResTextMenu g_menu(wxT("LanguageTest"), wxT("menu.item"), wxT("&Item"));
// Texts of the Brand domain are handled apart: they come from the brand files, and both the report
// on a standard file and the export leave them out.
lmx::ResText g_brandName(wxT("Brand"), wxT("AppName"), wxT("DRAVONpc"));

// Puts the byte order mark FF FE before the little-endian text. The length is passed to append
// because UTF-16 text holds zero bytes, at which a plain C string would end.
std::string Utf16File(const wxString& text)
{
    std::string bytes = "\xFF\xFE";
    const wxCharBuffer encoded = text.mb_str(wxMBConvUTF16LE());
    bytes.append(encoded.data(), encoded.length());
    return bytes;
}

// Index compares whole lines with their case, so a detail has to match in full.
bool Contains(const lmx::MessageBoxRequest& box, const wxString& line)
{
    return box.details.Index(line) != wxNOT_FOUND;
}

// Each test gets an empty resources directory of its own and starts with the built-in texts.
class LanguageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(m_resources.Path()));
        lmx::ClearTranslations();
        lmx::ClearBrandTranslations();
    }
    void TearDown() override
    {
        lmx::ClearTranslations();
        lmx::ClearBrandTranslations();
        // The temporary directory goes away with the fixture, so the process-wide setting must not
        // keep pointing to it.
        lmx::SetResourcesDir(wxEmptyString);
    }

    // Returns the path in the form in which the messages quote it. A failed write is reported with
    // EXPECT because the ASSERT macros work only in functions that return void.
    wxString Write(const std::string& name, const wxString& text)
    {
        EXPECT_TRUE(lmtest::WriteFileBytes(m_resources.File(name), Utf16File(text)));
        return wxString::FromUTF8(m_resources.File(name));
    }

    lmtest::TempDir m_resources;
};

// The first three columns identify a text, and the heading of a language column is name|code. The
// last row names a key that no text has, which the reader passes over without a report.
const wxString kGermanText = wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\r\n"
                                 "Text\tLanguageTest\tgreeting\tHallo\r\n"
                                 "Menu\tLanguageTest\tmenu.item\t&Eintrag\r\n"
                                 "Text\tLanguageTest\tunknown\tignoriert\r\n");

// The built-in entry has "-" in place of both column and path. The last argument of
// FindLanguageFile set to true keeps a failed search quiet; with an empty code no box appears even
// when it is false.
TEST_F(LanguageFiles, WithoutFilesOnlyTheBuiltInEnglishIsOffered)
{
    const wxArrayString entries = lmx::GetAvailableLanguages(wxT("text.csv"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], wxT("English (United States)|en_US|-|-"));
    EXPECT_EQ(lmx::GetLanguageFilePath(entries[0]), wxT("-"));

    lmtest::MessageRecorder recorder;
    EXPECT_EQ(lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), true), wxString());
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), false), wxString());
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E10100 No language file '*.text.csv' for language 'de_DE' found!"));
    EXPECT_EQ(lmx::FindLanguageFile(wxString(), wxT("text.csv"), false), wxString());
    EXPECT_EQ(recorder.Count(), 1u);
}

TEST_F(LanguageFiles, EnglishWithoutFilesShowsDefaultsAndListsMissingBrandTexts)
{
    // Planted so that the load has to put the default back; a load that skipped English without
    // files would leave "stale" in place.
    g_greeting.SetTranslation(wxT("stale"));
    lmtest::MessageRecorder recorder;
    EXPECT_TRUE(lmx::LoadLanguageFiles(wxT("en_US"), nullptr));
    EXPECT_EQ(g_greeting.GetText(), wxT("Hello"));
    EXPECT_EQ(g_greeting.GetTranslation(), wxT("Hello"));
    // The standard kind needs no report; the brand kind lists its texts as missing.
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("Errors in file '-':\n"));
    EXPECT_TRUE(Contains(recorder.Messages()[0], wxT("E10105 Missing entry type='Text', domain='Brand', key='AppName'!")));
    // The mask checks that both flags are set and ignores other style bits.
    EXPECT_EQ(recorder.Messages()[0].style & (lmx::MD_ICON_ERROR | lmx::MD_CLOSE), lmx::MD_ICON_ERROR | lmx::MD_CLOSE);

    recorder.Clear();
    // A missing standard file does not end the load: the search goes on to the brand files, and
    // the second box is about them.
    EXPECT_FALSE(lmx::LoadLanguageFiles(wxT("de_DE"), nullptr));
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.Messages()[1].message, wxT("E10100 No language file '*.brand.csv' for language 'de_DE' found!"));
}

TEST_F(LanguageFiles, CodesMatchInThreePasses)
{
    // Under the suffix text.csv there are three language columns: de_DE, en_GB and de. French
    // exists only under another suffix, so a search for text.csv must not find it.
    Write("a.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\tEnglish|en_GB\r\n"));
    Write("b.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch|de\r\n"));
    // The literal is split because the hexadecimal escape would otherwise take the following "a"
    // as one more digit.
    Write("c.other.csv", wxT("Text Type\tDomain\tKey\tFran\x00E7" L"ais|fr_FR\r\n"));
    // An exact code wins, then one that differs only in case, then one that shares the language.
    // So de_AT gets the plain "de" rather than de_DE, and en_US gets en_GB because no closer
    // column exists.
    const struct {
        const wchar_t* code;
        const wchar_t* fittingCode;
    } cases[] = {
        {L"de_DE", L"de_de"}, {L"DE_de", L"de_de"}, {L"de_AT", L"de"}, {L"de", L"de"},
        {L"en_US", L"en_gb"}, {L"fr_FR", L""},
    };
    for (const auto& c : cases) {
        const wxString entry = lmx::FindLanguageFile(c.code, wxT("text.csv"), true);
        // The code is the second field, cut out between the first two bars.
        EXPECT_EQ(entry.AfterFirst(wxT('|')).BeforeFirst(wxT('|')), c.fittingCode) << wxString(c.code).utf8_str().data();
        // Everything before the path has to be in lower case already, which is why the expected
        // codes are too.
        EXPECT_EQ(entry.BeforeLast(wxT('|')), entry.BeforeLast(wxT('|')).Lower());
    }
    // An English column suppresses the built-in entry.
    EXPECT_EQ(lmx::GetAvailableLanguages(wxT("text.csv")).size(), 3u);
}

TEST_F(LanguageFiles, LanguageMissingItsLanguagePartFallsBackToTheSameLanguage)
{
    Write("only.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\r\n"));
    const wxArrayString entries = lmx::GetAvailableLanguages(wxT("text.csv"));
    ASSERT_EQ(entries.size(), 2u);
    // Columns count from 0, so 3 is the first one after type, domain and key. The listing keeps
    // the case of the heading, while the search below returns it in lower case.
    EXPECT_EQ(entries[0], wxT("Deutsch (Deutschland)|de_DE|3|") + m_resources.Path() + wxT("/only.text.csv"));
    EXPECT_EQ(entries[1], wxT("English (United States)|en_US|-|-"));
    EXPECT_EQ(lmx::FindLanguageFile(wxT("de_AT"), wxT("text.csv"), true).BeforeFirst(wxT('|')), wxT("deutsch (deutschland)"));
}

// A language counts as installed when both the program's texts and the brand
// texts have a column for it; asking never shows a box.
TEST_F(LanguageFiles, ALanguageIsInstalledWhenBothKindsOfFilesHaveIt)
{
    Write("p.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\tFran\x00E7" L"ais|fr_FR\r\n"));
    Write("p.brand.csv", wxT("Text Type\tDomain\tKey\tDeutsch (Deutschland)|de_DE\r\n"));
    lmtest::MessageRecorder recorder;
    // de_AT counts as installed through the de_DE columns, and en_US through the built-in texts
    // without any column. French has program texts but no brand texts, so it does not count.
    const struct {
        const wchar_t* code;
        bool installed;
    } cases[] = {
        {L"de_DE", true}, {L"de_AT", true}, {L"en_US", true}, {L"fr_FR", false}, {L"it_IT", false}, {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::IsLanguageInstalled(c.code), c.installed) << wxString(c.code).utf8_str().data();
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(LanguageFiles, FilesAreFoundWhateverTheCaseOfTheirNames)
{
    // The suffix is searched in lower case and the file has it in capitals. The path in the entry
    // must keep the capitals, or opening it would fail on a file system that tells case apart.
    Write("German.TEXT.CSV", kGermanText);
    const wxString entry = lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), true);
    ASSERT_FALSE(entry.empty());
    // The entry is lower-cased except for its path, which keeps the file's own letters.
    EXPECT_TRUE(entry.EndsWith(wxT("/German.TEXT.CSV")));
    lmtest::MessageRecorder recorder;
    EXPECT_TRUE(lmx::ReadLanguageFile(entry, nullptr, false));
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(g_greeting.GetText(), wxT("Hallo"));
    EXPECT_EQ(g_menu.GetText(), wxT("&Eintrag"));
    // Code and name come from the header, in its own case.
    EXPECT_EQ(lmx::GetLanguageId(), wxT("de_DE"));
    EXPECT_EQ(lmx::GetLanguageName(), wxT("Deutsch (Deutschland)"));
}

TEST_F(LanguageFiles, RowErrorsAreListedUnderTheFile)
{
    const wxString path = Write("x.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch|de_DE\r\n"
                                                  "Text\tLanguageTest\tgreeting\tHallo\r\n"
                                                  "\r\n"
                                                  "Text\tLanguageTest\r\n"
                                                  "Text\tLanguageTest\tgreeting\tGr\x00FC\x00DF Gott\r\n"
                                                  "Text\tLanguageTest\tmenu.item\r\n"));
    lmtest::MessageRecorder recorder;
    EXPECT_TRUE(lmx::ReadLanguageFile(lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), true), nullptr, false));
    ASSERT_EQ(recorder.Count(), 1u);
    const lmx::MessageBoxRequest& box = recorder.Messages()[0];
    EXPECT_EQ(box.message, wxT("Errors in file '") + path + wxT("':\n"));
    const wxString expected[] = {
        wxT("E10103 Format error in line 4: too few fields!"),
        wxT("E10107 Line 5: duplicate text entry type='Text', domain='LanguageTest', key='greeting'!"),
        wxT("E10103 Format error in line 6: too few fields!"),
    };
    // All faults of one file are gathered in a single box, in the order of their lines.
    ASSERT_EQ(box.details.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(box.details[i], expected[i]);
    EXPECT_EQ(g_greeting.GetText(), wxT("Gr\x00FC\x00DF Gott"));
}

// A file saved by an 8-bit editor holds Windows-1252: 0x80 is the euro sign.
TEST_F(LanguageFiles, AnEightBitFileReadsAsWindows1252)
{
    const std::string path = m_resources.File("eight.text.csv");
    // Without a byte order mark the bytes cannot be taken for UTF-16, and the appended high bytes
    // have to come out as their Windows-1252 characters.
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "Text Type\tDomain\tKey\tDeutsch|de_DE\r\n"
                                             "Text\tLanguageTest\tgreeting\t" +
                                                 lmtest::Cp1252HighBytes() + "\r\n"));
    lmtest::MessageRecorder recorder;
    // The entry is put together by hand here, so this test depends on the reader alone and not on
    // the search.
    EXPECT_TRUE(lmx::ReadLanguageFile(wxT("Deutsch|de_DE|3|") + wxString::FromUTF8(path), nullptr, false));
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(g_greeting.GetText(), wxString(lmtest::Cp1252HighChars()));
}

TEST_F(LanguageFiles, CustomRowsOverrideSilentlyAndCreateTexts)
{
    // The greeting occurs twice, which would be reported in a standard file; here the last row
    // wins without a word. No text object exists for site.name, so reading the row has to create
    // one.
    Write("site.customtext.csv", wxT("Text Type\tDomain\tKey\tDeutsch|de_DE\r\n"
                                     "Text\tLanguageTest\tgreeting\tServus\r\n"
                                     "Text\tLanguageTest\tgreeting\tGr\x00FC\x00DF dich\r\n"
                                     "Text\tSiteTexts\tsite.name\tWerk 2\r\n"));
    lmtest::MessageRecorder recorder;
    // The last argument marks the file as a custom one, which allows both the repeated row and the
    // new text.
    EXPECT_TRUE(lmx::ReadLanguageFile(lmx::FindLanguageFile(wxT("de"), wxT("customtext.csv"), true), nullptr, true));
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(g_greeting.GetText(), wxT("Gr\x00FC\x00DF dich"));
    EXPECT_EQ(lmx::GetResourceText(wxT("Text"), wxT("SiteTexts"), wxT("site.name")), wxT("Werk 2"));
}

TEST_F(LanguageFiles, BadEntriesAndMissingFilesAreReported)
{
    // A heading with two bars yields an entry with one field too many, so it can no longer be
    // split into name, code, column and path.
    Write("bars.text.csv", wxT("Text Type\tDomain\tKey\tA|b|c\r\n"));
    // The entries are sorted by name, so "A" stands before the built-in English.
    const wxString barred = lmx::GetAvailableLanguages(wxT("text.csv"))[0];
    const wxString missing = wxT("Deutsch|de_DE|3|") + m_resources.Path() + wxT("/gone.text.csv");
    // The hand-made entries fail for different reasons: column 0 holds the text type and cannot be
    // a language, one entry has an empty path, and the last is well formed but its file does not
    // exist.
    const struct {
        wxString entry;
        wxString message;
    } cases[] = {
        {barred, wxT("E10101 Resource description invalid: '") + barred + wxT("'!")},
        {wxT("Deutsch|de_DE|0|/x.text.csv"), wxT("E10101 Resource description invalid: 'Deutsch|de_DE|0|/x.text.csv'!")},
        {wxT("Deutsch|de_DE|3|"), wxT("E10101 Resource description invalid: 'Deutsch|de_DE|3|'!")},
        {missing, wxT("E10102 File '") + missing.AfterLast(wxT('|')) + wxT("' not found!")},
    };
    for (const auto& c : cases) {
        // A new recorder in each round lets the count start at zero.
        lmtest::MessageRecorder recorder;
        EXPECT_FALSE(lmx::ReadLanguageFile(c.entry, nullptr, false));
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.LastMessage(), c.message);
    }
    lmtest::MessageRecorder recorder;
    // An empty entry, which is what a failed search returns, is refused without a second
    // complaint.
    EXPECT_FALSE(lmx::ReadLanguageFile(wxEmptyString, nullptr, false));
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(LanguageFiles, AFileThatLostTheColumnSinceListingLeavesTheLanguageAlone)
{
    Write("de.text.csv", kGermanText);
    const wxString entry = lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), true);
    ASSERT_TRUE(lmx::ReadLanguageFile(entry, nullptr, false));
    // The file is replaced while the entry from the earlier search still points to column 3, which
    // is no longer there.
    Write("de.text.csv", wxT("Text Type\tDomain\tKey\r\nText\tLanguageTest\tgreeting\r\n"));
    // Removes the "Hallo" of the first read, so that the default seen below proves the second read
    // set nothing.
    lmx::ClearTranslations();
    lmtest::MessageRecorder recorder;
    // The read still succeeds as a whole. The heading offers no new name or code, so the language
    // of the first read stays, and the row is reported as too short.
    EXPECT_TRUE(lmx::ReadLanguageFile(entry, nullptr, false));
    EXPECT_EQ(lmx::GetLanguageId(), wxT("de_DE"));
    EXPECT_EQ(lmx::GetLanguageName(), wxT("Deutsch (Deutschland)"));
    EXPECT_EQ(g_greeting.GetText(), wxT("Hello"));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Messages()[0].details[0], wxT("E10103 Format error in line 2: too few fields!"));
}

TEST_F(LanguageFiles, ColumnsBeyondTheFirst4095CharactersAreNotOffered)
{
    // With 17 characters before it, the padding ends at 4017 and the German heading at 4031. The
    // filler of 100 crosses the limit of 4095, so the French heading lies wholly beyond it.
    const wxString padding(wxT('x'), 4000);
    Write("long.text.csv", wxT("Text Type\tDomain\t") + padding + wxT("\tDeutsch|de_DE\t") + wxString(wxT('y'), 100) +
                               wxT("\tFran\x00E7" L"ais|fr_FR\r\n"));
    const wxArrayString entries = lmx::GetAvailableLanguages(wxT("text.csv"));
    // What remains is German and the built-in English; the filler has no name|code form and is no
    // language.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].StartsWith(wxT("Deutsch|de_DE|3|")));
}

TEST_F(LanguageFiles, MissingTranslationsAndSplitCellsAreReported)
{
    const wxString path = Write("x.text.csv", wxT("Text Type\tDomain\tKey\tDeutsch|de_DE\r\n"
                                                  "Text\tLanguageTest\tgreeting\tHallo\r\n"
                                                  "Text\tApplication\tTest\ttest.\r\n"));
    lmtest::MessageRecorder recorder;
    const wxString entry = lmx::FindLanguageFile(wxT("de_DE"), wxT("text.csv"), true);
    ASSERT_TRUE(lmx::ReadLanguageFile(entry, nullptr, false));
    // Works on the state the read left behind, so it has to follow ReadLanguageFile for the same
    // entry.
    lmx::ReportMissingTranslations(entry, nullptr);
    ASSERT_EQ(recorder.Count(), 1u);
    const lmx::MessageBoxRequest& box = recorder.Messages()[0];
    EXPECT_TRUE(Contains(box, wxT("E10105 Missing entry type='Menu', domain='LanguageTest', key='menu.item'!")));
    EXPECT_TRUE(Contains(box, wxT("E10105 Missing entry type='Button', domain='Application', key='Ok'!")));
    // The greeting was translated by the file and must not be listed. The brand name is
    // untranslated as well but does not belong to a standard file.
    EXPECT_FALSE(Contains(box, wxT("E10105 Missing entry type='Text', domain='LanguageTest', key='greeting'!")));
    EXPECT_FALSE(Contains(box, wxT("E10105 Missing entry type='Text', domain='Brand', key='AppName'!")));
    EXPECT_EQ(box.details.Last(), wxT("E10114 Format error!"));
}

TEST_F(LanguageFiles, LoadingAllKindsSetsTheLanguageOfTheLastFileRead)
{
    Write("de.text.csv", kGermanText);
    // The standard file offers only de_DE, which de_AT falls back to, while the brand file has
    // de_AT itself. The brand file is read last, so its code and name remain as the current
    // language.
    Write("de.brand.csv", wxT("Text Type\tDomain\tKey\tDeutsch (\x00D6sterreich)|de_AT\r\n"
                              "Text\tBrand\tAppName\tDRAVON Werkzeug\r\n"));
    lmtest::MessageRecorder recorder;
    EXPECT_TRUE(lmx::LoadLanguageFiles(wxT("de_AT"), nullptr));
    EXPECT_EQ(g_greeting.GetText(), wxT("Hallo"));
    EXPECT_EQ(g_brandName.GetText(), wxT("DRAVON Werkzeug"));
    EXPECT_EQ(lmx::GetLanguageId(), wxT("de_AT"));
    EXPECT_EQ(lmx::GetLanguageName(), wxT("Deutsch (\x00D6sterreich)"));
    // Only the standard file leaves texts untranslated.
    ASSERT_EQ(recorder.Count(), 1u);

    // The brand texts alone are read again for the current language.
    g_brandName.SetTranslation(wxEmptyString);
    // Serves as a marker: a reload that also read the standard file would turn it back into
    // "Hallo".
    g_greeting.SetTranslation(wxT("kept"));
    recorder.Clear();
    // Takes no language code; it has to find the brand file through the current language, de_AT.
    lmx::ReloadBrandTexts();
    EXPECT_EQ(g_brandName.GetText(), wxT("DRAVON Werkzeug"));
    EXPECT_EQ(g_greeting.GetText(), wxT("kept"));
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(LanguageFiles, LanguageIdLivesAtTheConfigurationRoot)
{
    wxConfigBase* config = wxConfigBase::Get();
    ASSERT_NE(config, nullptr);
    // The configuration is shared with other tests, so the code is removed before the test and
    // again at its end.
    config->DeleteEntry(wxT("/LanguageId"));
    EXPECT_EQ(lmx::GetConfiguredLanguageId(), wxString());

    Write("de.text.csv", kGermanText);
    int current = -2;
    const wxArrayString choices = lmx::GetLanguageChoices(current);
    // One choice comes from the German column and one is the built-in English, sorted by name.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(choices[0].StartsWith(wxT("Deutsch (Deutschland)|")));
    // Without a stored code, choosing even the current language counts as a change.
    EXPECT_TRUE(lmx::StoreChosenLanguage(choices[1]));
    // The return value tells whether the stored code changed: English a second time does not,
    // German after it does.
    EXPECT_FALSE(lmx::StoreChosenLanguage(choices[1]));
    EXPECT_TRUE(lmx::StoreChosenLanguage(choices[0]));

    // Moves the current path away from the root, so that a lookup relative to it would miss the
    // code.
    config->SetPath(wxT("/LastRun/Wnd"));
    EXPECT_EQ(lmx::GetConfiguredLanguageId(), wxT("de_DE"));
    EXPECT_EQ(config->Read(wxT("/LanguageId"), wxString()), wxT("de_DE"));

    lmtest::MessageRecorder recorder;
    // One missing kind makes the result false, but the standard file has been read all the same,
    // as the next line shows.
    EXPECT_FALSE(lmx::LoadLanguage(nullptr)); // no brand file for de_DE
    EXPECT_EQ(g_greeting.GetText(), wxT("Hallo"));
    config->DeleteEntry(wxT("/LanguageId"));
}

// The export writes to the current directory under the name of the running program, so the tests
// work in a temporary directory: a program called "tests" writes tests.text.csv there.
class LanguageExport : public LanguageFiles {
protected:
    void SetUp() override
    {
        LanguageFiles::SetUp();
        // The working directory belongs to the whole process and has to be put back by TearDown.
        m_oldCwd = wxGetCwd();
        wxSetWorkingDirectory(wxString::FromUTF8(m_work.Path()));
        m_output = m_work.File(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName().ToStdString() +
                               ".text.csv");
    }
    void TearDown() override
    {
        // Leaves the temporary directory before it is removed along with the fixture.
        wxSetWorkingDirectory(m_oldCwd);
        LanguageFiles::TearDown();
    }

    // Returns the export as rows of fields, with the heading as row 0. wxConvAuto recognises the
    // encoding by the byte order mark, and rows may differ in length.
    std::vector<std::vector<wxString>> ReadOutput()
    {
        lmx::CsvTextFile file(wxString::FromUTF8(m_output));
        EXPECT_TRUE(file.Open(wxConvAuto()));
        std::vector<std::vector<wxString>> rows;
        wxArrayString fields;
        while (!file.Eof() && file.ReadFields(fields))
            rows.emplace_back(fields.begin(), fields.end());
        return rows;
    }

    lmtest::TempDir m_work;
    wxString m_oldCwd;
    std::string m_output;
};

TEST_F(LanguageExport, WritesEveryTextApplicationFirstWithoutBrand)
{
    lmtest::MessageRecorder recorder;
    // No source is given, so nothing is merged and the file gets a single language column. SetUp
    // cleared the translations, so that column holds the built-in texts.
    lmx::WriteLanguageFile(wxEmptyString, nullptr);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("Text resources written to file '") + wxString::FromUTF8(m_output) + wxT("'."));
    EXPECT_EQ(recorder.Messages()[0].style, lmx::MD_ICON_WARNING | lmx::MD_OK);

    const std::string bytes = lmtest::ReadFileBytes(m_output);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const auto rows = ReadOutput();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][0], wxT("Text Type"));
    // The new column is headed with the current language in the same name|code form that the
    // reader expects.
    EXPECT_EQ(rows[0][3], lmx::GetLanguageName() + wxT("|") + lmx::GetLanguageId());
    size_t applicationRows = 0;
    // Once a row of another domain has been seen, no Application row may follow, which proves that
    // they form one block at the start.
    bool otherGroupSeen = false;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_NE(rows[i][1], wxT("Brand"));
        if (rows[i][1] == wxT("Application")) {
            EXPECT_FALSE(otherGroupSeen) << "Application texts come first";
            ++applicationRows;
        } else {
            otherGroupSeen = true;
        }
    }
    EXPECT_GT(applicationRows, 100u);
    const std::vector<wxString> ok = {wxT("Button"), wxT("Application"), wxT("Ok"), wxT("&Ok")};
    // The search ends after the heading and the Application rows. That position is also what find
    // returns on failure, so the text has to lie inside the block.
    EXPECT_NE(std::find(rows.begin(), rows.begin() + 1 + applicationRows, ok), rows.begin() + 1 + applicationRows);
    const std::vector<wxString> greeting = {wxT("Text"), wxT("LanguageTest"), wxT("greeting"), wxT("Hello")};
    EXPECT_NE(std::find(rows.begin(), rows.end(), greeting), rows.end());
}

TEST_F(LanguageExport, NeverOverwritesAnExistingFile)
{
    // The content stands for someone's edits; it has to be byte for byte the same after the
    // refused export.
    ASSERT_TRUE(lmtest::WriteFileBytes(m_output, "translator's work"));
    lmtest::MessageRecorder recorder;
    lmx::WriteLanguageFile(wxEmptyString, nullptr);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.LastMessage(), wxT("E10111 File '") + wxString::FromUTF8(m_output) + wxT("' already exists!"));
    EXPECT_EQ(lmtest::ReadFileBytes(m_output), "translator's work");
}

TEST_F(LanguageExport, MergedExportKeepsTheRowsOfTheSource)
{
    const wxString source = Write("old.text.csv", wxT("Text Type\tDomain\tKey\tEnglish|en_US\tDeutsch|de_DE\r\n"
                                                      "Text\tLanguageTest\tgreeting\tHello\tHallo\r\n"
                                                      "Text\tshort\r\n"));
    lmtest::MessageRecorder recorder;
    lmx::WriteLanguageFile(source, nullptr);
    // The first box lists the faults of the source, the second reports the written file; a bad row
    // does not stop the export.
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.Messages()[0].details[0], wxT("E10103 Format error in line 3: too few fields!"));
    const auto rows = ReadOutput();
    ASSERT_FALSE(rows.empty());
    // The heading comes from the source, so both language columns survive even though only one
    // language is current.
    EXPECT_EQ(rows[0], (std::vector<wxString>{wxT("Text Type"), wxT("Domain"), wxT("Key"), wxT("English|en_US"),
                                              wxT("Deutsch|de_DE")}));
    const std::vector<wxString> merged = {wxT("Text"), wxT("LanguageTest"), wxT("greeting"), wxT("Hello"), wxT("Hallo")};
    EXPECT_NE(std::find(rows.begin(), rows.end(), merged), rows.end());
    // A text that the source lacks is added with its built-in wording alone, so its row has four
    // fields, one fewer than the merged rows.
    const std::vector<wxString> fresh = {wxT("Menu"), wxT("LanguageTest"), wxT("menu.item"), wxT("&Item")};
    EXPECT_NE(std::find(rows.begin(), rows.end(), fresh), rows.end());
}

TEST_F(LanguageExport, AnEightBitSourceIsMergedAsWindows1252)
{
    const std::string source = m_resources.File("old.text.csv");
    // The file has no byte order mark, so its high bytes must be converted from Windows-1252
    // before they go into the UTF-16 export.
    ASSERT_TRUE(lmtest::WriteFileBytes(source, "Text Type\tDomain\tKey\tEnglish|en_US\tDeutsch|de_DE\r\n"
                                               "Menu\tLanguageTest\tmenu.item\t&Item\t" +
                                                   lmtest::Cp1252HighBytes() + "\r\n"));
    lmtest::MessageRecorder recorder;
    lmx::WriteLanguageFile(wxString::FromUTF8(source), nullptr);
    const auto rows = ReadOutput();
    // The comparison covers the whole row, so the German cell has to sit in its own column next to
    // the unchanged "&Item".
    const std::vector<wxString> merged = {wxT("Menu"), wxT("LanguageTest"), wxT("menu.item"), wxT("&Item"),
                                          wxString(lmtest::Cp1252HighChars())};
    EXPECT_NE(std::find(rows.begin(), rows.end(), merged), rows.end());
}

} // namespace
