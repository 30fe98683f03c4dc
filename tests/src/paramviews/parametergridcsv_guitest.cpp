// The grid's CSV export: the exact bytes of the file (UTF-16LE with byte-order
// mark, CR LF, the separator of the chosen file type, quoting), the settings
// kept for the next export and the report of a file that cannot be written.
#include "src/paramviews/parametergrid.h"

#include "src/base/appservices.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/filefault.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/testfamilydocument.h"
#include "tests/support/parameterput.h"

#include "common.wx/lmxwindowpos.h"

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


void Set(lmtest::TestFamilyDocument& doc, lmx::ParameterId id, const wchar_t* key, const lm::Variant& value)
{
    lmtest::PutProperty(doc, id, key, value);
}

// A readable parameter of filter group 1, accepted when the drive is ready.
void AddParameter(lmtest::TestFamilyDocument& doc, lmx::ParameterId id, const wchar_t* number, const wchar_t* label,
                  double value, const wchar_t* unit)
{
    Set(doc, id, L"filter_group", lm::Variant(int32_t{1}));
    Set(doc, id, L"group_index", lm::Variant(static_cast<int32_t>(id & 0xFF)));
    Set(doc, id, L"pwl_rd", lm::Variant(int32_t{1}));
    Set(doc, id, L"dravon_id", lm::Variant(number));
    Set(doc, id, L"label", lm::Variant(label));
    Set(doc, id, L"value", lm::Variant(value));
    Set(doc, id, L"status", lm::Variant(int32_t{1}));
    if (unit)
        Set(doc, id, L"unit", lm::Variant(unit));
}

std::string ReadBytes(const wxString& path)
{
    return lmtest::ReadFileBytes(path.ToStdString(wxConvFile));
}

// What the file must hold: the byte-order mark FF FE and the text in UTF-16LE.
std::string Utf16LeWithMark(const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

class GridCsvTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(2);
        AddParameter(doc, 0x20001, L"1.001", L"Voltage", 1234.5, L"V");
        AddParameter(doc, 0x20002, L"1.002", L"IP address", 3232235550.0, L"ipv4");
        AddParameter(doc, 0x20003, L"1.003", L"Speed, max", 50.0, L"Hz");
        AddParameter(doc, 0x20004, L"1.004", L"Motor's \"type\"", 2.0, nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, wxT("grid host"), wxDefaultPosition, wxSize(900, 400));
        grid = new ParameterGrid(frame, wxID_ANY);
        grid->InitParValue(&doc, -1);
        frame->Show();
    }
    void TearDown() override
    {
        grid->SetDocument(nullptr);
        frame->Destroy();
        lmtest::DeliverPostedEvents();
    }

    wxString PathOf(const char* name) const { return wxString::FromUTF8(folder.File(name)); }

    lmtest::TestFamilyDocument doc;
    wxFrame* frame = nullptr;
    ParameterGrid* grid = nullptr;
    lmtest::TempDir folder;
};

TEST_F(GridCsvTest, TheFileHoldsPlainCellTextsWithUnitsInFieldsOfTheirOwn)
{
    // Field texts; the separator of each file type goes between them.
    const std::vector<std::vector<std::wstring>> lines = {
        {L"Number", L"Name", L"Value", L"Unit", L"Acceptance"},
        {L"1.001", L"Voltage", L"1234.5", L"V", L"Ready"},
        {L"1.002", L"IP address", L"192.168.0.30", L"", L"Ready"},
        {L"1.003", L"\"Speed, max\"", L"50", L"Hz", L"Ready"},
        {L"1.004", L"\"Motor's \"\"type\"\"\"", L"2", L"", L"Ready"},
    };
    const struct {
        int filter;
        std::wstring separator;
    } types[] = {{0, L"\t"}, {1, L","}, {2, L","}};
    for (const auto& type : types) {
        SCOPED_TRACE(type.filter);
        std::wstring expected;
        for (const auto& fields : lines) {
            for (size_t i = 0; i < fields.size(); ++i)
                expected += (i ? type.separator : L"") + fields[i];
            expected += L"\r\n";
        }
        // With TAB as separator the comma needs no quotes.
        if (type.separator == L"\t") {
            const std::wstring quoted = L"\"Speed, max\"";
            expected.replace(expected.find(quoted), quoted.size(), L"Speed, max");
        }
        const wxString path = PathOf("values.csv");
        lmtest::MessageRecorder recorder;
        grid->ExportCsvTo(path, type.filter);
        EXPECT_EQ(recorder.Count(), 0u);
        EXPECT_EQ(ReadBytes(path), Utf16LeWithMark(expected));

        // The folder and the type are offered again next time.
        wxString storedPath;
        uint32_t storedFilter = 99;
        EXPECT_TRUE(lmx::ReadWindowSetting(grid, wxT("ExportPath"), storedPath));
        EXPECT_TRUE(lmx::ReadWindowSetting(grid, wxT("ExportFilter"), storedFilter));
        EXPECT_EQ(storedPath, wxString::FromUTF8(folder.Path()));
        EXPECT_EQ(storedFilter, static_cast<uint32_t>(type.filter));
    }
    // The grid itself shows the number with digit groups and the unit in the cell.
    EXPECT_EQ(grid->GetCellValue(0, 2), wxT("1 234.5 V"));
}

TEST_F(GridCsvTest, AnExportThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    const wxString path = PathOf("kept.csv");
    wxFFile(path, wxT("w")).Write(wxT("old"));
    // A folder of the target's name cannot be replaced by a file.
    const wxString blocked = PathOf("blocked.csv");
    wxFileName::Mkdir(blocked);
    const wxString missingFolder = PathOf("missing/values.csv");
    for (const wxString& target : {blocked, missingFolder}) {
        lmtest::MessageRecorder recorder;
        EXPECT_FALSE(grid->WriteCsv(target, wxT(",")));
        grid->ExportCsvTo(target, 1);
        ASSERT_EQ(recorder.Count(), 1u) << target;
        EXPECT_EQ(recorder.LastMessage(), wxT("E10202 Unable to create file '") + target + wxT("'!"));
    }
    {
        // The disk fills while the export replaces an older file of that name.
        lmtest::MessageRecorder recorder;
        lmtest::FileSizeLimit full(16);
        grid->ExportCsvTo(path, 1);
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.LastMessage(), wxT("E10202 Unable to create file '") + path + wxT("'!"));
    }
    EXPECT_EQ(ReadBytes(path), "old");
    // Nothing was left behind in the folder but what the test made.
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(folder.Path()), &files, wxEmptyString, wxDIR_FILES);
    EXPECT_EQ(files.size(), 1u);
}

TEST_F(GridCsvTest, TheSaveDialogOffersTheLastFolderAndTypeAndACancelKeepsThem)
{
    const struct {
        uint32_t stored;
        int offered;
    } cases[] = {{2, 2}, {1, 1}, {7, 0}};
    for (const auto& c : cases) {
        lmx::WriteWindowSetting(grid, wxT("ExportPath"), wxString::FromUTF8(folder.Path()));
        lmx::WriteWindowSetting(grid, wxT("ExportFilter"), c.stored);
        lmtest::CanceledFileDialog dialog;
        grid->ExportCsv();
        ASSERT_EQ(dialog.opened, 1);
        EXPECT_EQ(dialog.title, wxT("Select export file name"));
        EXPECT_EQ(dialog.directory, wxString::FromUTF8(folder.Path()));
        EXPECT_EQ(dialog.filterIndex, c.offered);
        EXPECT_TRUE(dialog.style & wxFD_SAVE);
        EXPECT_TRUE(dialog.style & wxFD_OVERWRITE_PROMPT);
        uint32_t stored = 99;
        lmx::ReadWindowSetting(grid, wxT("ExportFilter"), stored);
        EXPECT_EQ(stored, c.stored);
    }
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(folder.Path()), &files);
    EXPECT_TRUE(files.empty());
}

} // namespace
