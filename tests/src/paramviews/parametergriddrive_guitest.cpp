// A value typed into the parameter grid of a connected first-family document
// travels to the drive: the fake drive on a pseudo-terminal shows the write,
// and the grid shows the value the document reports back; the simulated drive
// confirms it the same way. The administration view changes only the document.
#include "src/paramviews/parametergrid.h"

#include "tests/src/paramviews/parametergrid_support.h"

#include "src/comm/zspdatatypes.h"
#include "common.wx/lmxdragdata.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/paramviews/admincsvimport.h"
#include "src/paramviews/writeparametersdialog.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zsptest::WrittenValue;

constexpr lmx::ParameterId kDrive = 0x20045;

class GridOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        // Room for the typed value: the popup refuses what lies outside the limits.
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f), 0.0, 1000.0}});
        ASSERT_FALSE(HasFatalFailure());
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("grid on a drive"), wxDefaultPosition, wxSize(700, 300));
        m_grid = new ParameterGrid(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override
    {
        if (m_grid)
            m_grid->SetDocument(nullptr);
        if (m_frame)
            m_frame->Destroy();
        lmtest::Settle();
        DisconnectDocument();
    }

    void TypeAndEnter(const wxString& text)
    {
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(kDrive), m_grid->FindColumn(wxT("value")), text));
    }

    std::string ValueCell() const
    {
        return m_grid->GetCellValue(m_grid->FindRow(kDrive), m_grid->FindColumn(wxT("value"))).ToStdString();
    }

    lmtest::MessageRecorder m_messages;
    wxFrame* m_frame = nullptr;
    ParameterGrid* m_grid = nullptr;
};

TEST_F(GridOnADrive, AValueTypedIntoTheValueListIsWrittenToTheDrive)
{
    m_grid->InitParValue(m_document.get(), -1);
    ASSERT_GE(m_grid->FindRow(kDrive), 0);
    TypeAndEnter(wxT("42"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 42.0f; })) << DriveValue();
    EXPECT_FALSE(zsptest::ExchangesOf(m_drive).empty());
    // The reply clears the modified mark; the row shows the stored value.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !m_document->IsPropertyModified(kDrive, wxT("value")); }));
    EXPECT_EQ(ValueCell().rfind("42", 0), 0u) << ValueCell();
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_written_to_drive"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(GridOnADrive, TheAdministrationChangesOnlyTheDocument)
{
    m_grid->InitParAdmin(m_document.get(), -1);
    ASSERT_GE(m_grid->FindRow(kDrive), 0);
    TypeAndEnter(wxT("42"));
    EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kDrive, wxT("value"), 0.0), 42.0);
    EXPECT_FALSE(m_drive.WaitForRequests(1, 200)) << "nothing went on the wire";
    EXPECT_EQ(DriveValue(), 5.0f);
    EXPECT_EQ(ValueCell().rfind("42", 0), 0u) << ValueCell();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The drive's record carries both data sets: a value typed for one goes with
// the other as the document holds it. A second value that the parameter cannot
// take (here one of a parameter an administrator's definition file brought in,
// which changes only the document) stops the write of the typed value too:
// nothing reaches the wire, and the grid names the parameter.
TEST_F(GridOnADrive, AValueTheOtherDataSetCannotTakeStopsTheRecordItTravelsIn)
{
    constexpr lmx::ParameterId kDefined = 0x20046;
    // A drive with two data sets: each of its parameters holds two values.
    m_document->GetParameterVector()->CreateAndSetProperty(InverterDocument::kIdDataSetSelector, wxT("value"),
                                                           lm::Variant(int32_t{1}),
                                                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    ASSERT_TRUE(m_document->HasTwoDataSets());
    // The drive holds the parameter the file defines for the document.
    m_drive.SetTableRecords(kParameterTable, {{0x45, zsptest::RecordBytes(zsptest::MakeParameter(0x45, "Drive", 5.0f))},
                                              {0x46, zsptest::RecordBytes(zsptest::MakeParameter(0x46, "Defined", 5.0f))}});
    lmtest::TempDir dir;
    const std::string path = dir.File("definition.csv");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "PLK definition;a;b;c;d;e;f;g;h;i;j;k;l;m\n"
                                             "0;3;1;2;1;0;7;Name;User;rpm;0;100;4;5\n"
                                             "70;3;1;2;1;0;8;Defined;Defined;rpm;0;1000;5000;5\n"));
    ASSERT_TRUE(admincsv::ImportFile(m_frame, *m_document, 2, wxString::FromUTF8(path)));
    ASSERT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    ASSERT_DOUBLE_EQ(m_document->GetPropertyDouble(kDefined, wxT("value_2"), 0.0), 5000.0);
    m_drive.ClearLog();

    m_grid->InitParValue(m_document.get(), -1);
    ASSERT_GE(m_grid->FindRow(kDefined), 0);
    ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(kDefined), m_grid->FindColumn(wxT("value")),
                                       wxT("42")));
    lmtest::DeliverUntil([&] { return m_messages.Count() > 0 || !WrittenRecords().empty(); });
    lmtest::YieldUntil([] { return false; }, 200);
    for (const ZSP::ParameterRecord& written : WrittenRecords())
        ADD_FAILURE() << "written: value " << written.GetFloat(ZSP::RecordBase::kValue) << ", second value "
                      << written.GetFloat(ZSP::RecordBase::kValue2);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(),
              m_document->GetParameterErrorText(InverterDocument::ErrorInvalidValue, kDefined));
    lmtest::SaveScreenshot(m_frame, wxT("parametergrid_other_data_set_refused"));
}

// An operating-panel entry typed in the administration goes to the drive only
// inside its own limits: 99 into an entry of 0..10 is refused before anything
// is sent, naming the entry; 7 is written.
TEST_F(GridOnADrive, APanelEntryBeyondItsOwnLimitsIsNeverSent)
{
    constexpr lmx::ParameterId kPanel = 0xE0000;
    constexpr uint16_t kPanelTable = 90;
    // The panel entries' columns are edited at the developers' level.
    SetAccessLevel(5);
    m_messages.SetAnswer(wxID_ABORT);
    struct Case {
        const wxChar* typed;
        std::optional<uint32_t> written; // none: refused
    };
    const Case cases[] = {{wxT("99"), std::nullopt}, {wxT("7"), 7u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.typed).ToStdString());
        m_messages.Clear();
        ZSP::MMIRecord record;
        record.Clear();
        record.SetIndexWord(0, 0, false);
        record.SetAccess(1, 1, 1);
        record.SetDefaultName(wxT("Panel"));
        record.SetDword(ZSP::RecordBase::kLimitLo, 0);
        record.SetDword(ZSP::RecordBase::kLimitHi, 10);
        record.SetDword(ZSP::RecordBase::kValue2, 5);
        record.SetDword(ZSP::RecordBase::kValue, 5);
        m_document->Vector().ImportMMIData(record, nullptr);
        m_document->Vector().MarkAllUnmodified(nullptr);
        m_grid->InitMMIAdmin(m_document.get(), -1);
        ASSERT_GE(m_grid->FindRow(kPanel), 0);
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(kPanel), m_grid->FindColumn(wxT("mmi_value")),
                                           c.typed));
        // The administration changes the document; the write takes it to the drive.
        ASSERT_EQ(m_document->GetPropertyULong(kPanel, wxT("mmi_value"), 0), wxAtoi(c.typed));
        m_drive.ClearLog();
        const int result = m_document->WriteParameters(m_frame, InverterDocument::WriteModifiedParametersAndMMI, nullptr);
        lmtest::Settle();
        std::optional<uint32_t> written;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op != 'w' || exchange.where != kPanelTable || exchange.payload.size() < ZSP::RecordBase::kSize)
                continue;
            ZSP::MMIRecord sent;
            std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, sent.Bytes());
            written = sent.GetDword(ZSP::RecordBase::kValue);
        }
        EXPECT_EQ(written, c.written);
        if (c.written) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
            continue;
        }
        EXPECT_EQ(result, wxID_CANCEL);
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("E201"))) << m_messages.LastMessage();
        EXPECT_TRUE(m_messages.LastMessage().Contains(InverterDocument::GetParameterName(m_document->GetParameterVector(), kPanel)))
            << m_messages.LastMessage();
        lmtest::SaveScreenshot(m_frame, wxT("parametergrid_panel_entry_refused"));
    }
}

// The program's own first-family document on the shipped simulator file.
class SimulatedDrive : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

// A plain number cell whose value the test can change within the limits.
lmx::ParameterId FindEditableNumber(ParameterGrid& grid, InverterDocument& document, double& newValue,
                                    lmx::ParameterId other = 0)
{
    const int col = grid.FindColumn(wxT("value"));
    for (int row = 0; row < grid.GetNumberRows() && static_cast<size_t>(row) < grid.GetIds().size(); ++row) {
        const lmx::ParameterId id = grid.GetIds()[static_cast<size_t>(row)];
        if (id == other)
            continue;
        const wxString unit = document.GetPropertyText(id, wxT("unit"), wxString());
        if (grid.IsReadOnly(row, col) || document.HasProperty(id, wxT("value_table")) || unit == wxT("ipv4") ||
            unit == wxT("int") || !document.HasPropertyType(id, wxT("value"), lm::Variant::kDouble))
            continue;
        const double low = document.GetPropertyDouble(id, wxT("limit_lo"), 0.0);
        const double high = document.GetPropertyDouble(id, wxT("limit_hi"), 0.0);
        const double value = document.GetPropertyDouble(id, wxT("value"), 0.0);
        if (!(high > low) || high - low < 2 || std::fabs(low) > 1e6 || std::fabs(high) > 1e6)
            continue;
        newValue = std::floor(low) + 1 != value ? std::floor(low) + 1 : std::floor(low) + 2;
        return id;
    }
    return 0;
}

TEST(GridOnTheSimulator, ATypedValueIsConfirmedByTheSimulatedDriveAndTheAdministrationKeepsItHome)
{
    lmtest::MessageRecorder messages;
    wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
    SetAccessLevel(5);
    SimulatedDrive document;
    ASSERT_TRUE(document.OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return document.IsConnected(); }));
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("grid on the simulator"), wxDefaultPosition, wxSize(700, 400));
    // The window goes before the document, also when a check ends the test early.
    const std::unique_ptr<wxFrame, void (*)(wxFrame*)> closer(frame, [](wxFrame* window) {
        window->Destroy();
        lmtest::Settle();
    });
    auto* grid = new ParameterGrid(frame, wxID_ANY);
    frame->Show();
    document.GetParameterVector()->MarkAllUnmodified(nullptr);
    // The administration edits first: the value list's later round trip to the
    // simulated drive shows whether the first edit went there too.
    lmx::ParameterId adminId = 0;
    for (bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "administration" : "value list");
        if (admin)
            grid->InitParAdmin(&document, -1);
        else
            grid->InitParValue(&document, -1);
        double typed = 0;
        const lmx::ParameterId id = FindEditableNumber(*grid, document, typed, adminId);
        ASSERT_NE(id, 0u);
        ASSERT_GE(grid->FindColumn(wxT("value")), 0);
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, grid->FindRow(id), grid->FindColumn(wxT("value")),
                                           wxString::Format(wxT("%g"), typed)));
        EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, wxT("value"), 0.0), typed);
        if (admin) {
            adminId = id;
        } else {
            // The simulated drive's confirmation clears the mark.
            EXPECT_TRUE(lmtest::DeliverUntil([&] { return !document.IsPropertyModified(id, wxT("value")); }));
        }
    }
    // Only the document holds the administration's change: it stays marked for a later write.
    EXPECT_TRUE(document.IsPropertyModified(adminId, wxT("value")));
    grid->SetDocument(nullptr);
    SetAccessLevel(2);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// ---- Copies, drops and edits of values that a drive must not get ----

constexpr lmx::ParameterId kCount = 0x20046;
constexpr int kCopyCompareToValue = 6031;
constexpr int kCopyAllCompareToValue = 6029;

ZSP::ParameterRecord WholeNumberRecord()
{
    ZSP::ParameterRecord record = zsptest::MakeParameter(0x46, "Count", 3.0f);
    record.SetUnit(wxT("int"));
    return record;
}

// A connected document with a number limited to 0..1000 and a whole number
// limited to 0..100, both written to the fake drive as they change.
class ValuesIntoADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f), 0.0, 1000.0}, {WholeNumberRecord(), 0.0, 100.0}});
        ASSERT_FALSE(HasFatalFailure());
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("values into a drive"), wxDefaultPosition, wxSize(900, 300));
        m_grid = new ParameterGrid(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override
    {
        m_grid->SetDocument(nullptr);
        m_frame->Destroy();
        lmtest::Settle();
        DisconnectDocument();
    }

    void SetCompare(lmx::ParameterId id, const lm::Variant& value)
    {
        // A compare file's value replaces the earlier one whole, type and all.
        m_document->GetParameterVector()->RemoveProperty(id, wxT("compare_value"));
        m_document->GetParameterVector()->SetProperty(id, wxT("compare_value"), value,
                                                      lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }

    wxPoint CellCentre(lmx::ParameterId id) const
    {
        const wxRect rect = m_grid->CellToRect(m_grid->FindRow(id), m_grid->FindColumn(wxT("value")));
        return m_grid->CalcScrolledPosition(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    }

    // A refused value: one box naming the parameter with E201, nothing on the
    // wire, and the document keeps its value.
    void ExpectRefused(lmx::ParameterId id, double before)
    {
        lmtest::Settle();
        ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
        // The box names it in its text or, for a whole column, in its detail lines.
        const lmx::MessageBoxRequest& box = m_messages.Messages().back();
        const wxString shown = box.message + wxT("\n") + wxJoin(box.details, wxT('\n'));
        EXPECT_TRUE(shown.Contains(m_document->GetParameterErrorText(InverterDocument::ErrorInvalidValue, id)))
            << shown;
        EXPECT_FALSE(m_drive.WaitForRequests(1, 300)) << "something went on the wire";
        EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(id, wxT("value"), 0.0), before);
    }

    lmtest::MessageRecorder m_messages;
    wxFrame* m_frame = nullptr;
    ParameterGrid* m_grid = nullptr;
};

// Copy Compare to Value, for one cell and for the whole column, checks the
// compare values exactly as a typed value: the column is copied only when
// every value passes, and then each goes into the drive as it is.
TEST_F(ValuesIntoADrive, ACompareValueIsCopiedIntoTheDriveOnlyWhenItPassesTheCheck)
{
    struct Case {
        const char* name;
        int command;
        lm::Variant driveCompare;
        lm::Variant countCompare;
        std::optional<float> driveWritten; // a good row: what the drive then holds for each
        std::optional<float> countWritten;
        lmx::ParameterId refused; // a refused row: the parameter the box names
    };
    const std::vector<Case> cases = {
        {"text", kCopyCompareToValue, lm::Variant(L"fast"), lm::Variant(1.0), {}, {}, kDrive},
        {"NaN", kCopyCompareToValue, lm::Variant(std::nan("")), lm::Variant(1.0), {}, {}, kDrive},
        {"above the limit", kCopyCompareToValue, lm::Variant(2000.0), lm::Variant(1.0), {}, {}, kDrive},
        {"all, with a fraction in a whole-number cell", kCopyAllCompareToValue, lm::Variant(42.0), lm::Variant(2.5),
         {}, {}, kCount},
        {"one good value", kCopyCompareToValue, lm::Variant(42.0), lm::Variant(1.0), 42.0f, {}, 0},
        {"all good values", kCopyAllCompareToValue, lm::Variant(43.0), lm::Variant(8.0), 43.0f, 8.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        SetCompare(kDrive, c.driveCompare);
        SetCompare(kCount, c.countCompare);
        m_grid->InitParValue(m_document.get(), -1);
        const double drive = m_document->GetPropertyDouble(kDrive, wxT("value"), 0.0);
        const double count = m_document->GetPropertyDouble(kCount, wxT("value"), 0.0);
        m_drive.ClearLog();
        m_grid->SetContextCell(m_grid->FindRow(kDrive), m_grid->FindColumn(wxT("value")));
        wxCommandEvent copy(wxEVT_MENU, c.command);
        m_grid->ProcessWindowEvent(copy);
        if (c.refused != 0) {
            ExpectRefused(c.refused, c.refused == kDrive ? drive : count);
            EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kDrive, wxT("value"), 0.0), drive);
            continue;
        }
        ASSERT_TRUE(lmtest::DeliverUntil([&] {
            return WrittenValue(m_drive, 0x45) == c.driveWritten && WrittenValue(m_drive, 0x46) == c.countWritten;
        })) << WrittenValue(m_drive, 0x45).value_or(-1) << " " << WrittenValue(m_drive, 0x46).value_or(-1);
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    }
}

// A dropped value is checked as a typed one, and the drive's refusal of a
// value it was sent is shown as for a typed value.
TEST_F(ValuesIntoADrive, ADroppedValueIsCheckedAndTheDrivesRefusalIsShown)
{
    struct Case {
        const char* name;
        lmx::ParameterId id;
        const wxChar* unit;
        double value;
        uint8_t driveRefusal; // the drive's answer to the write; 0: taken
        bool refused;         // refused before anything is sent
    };
    const Case cases[] = {
        {"NaN", kDrive, wxT(""), std::nan(""), 0, true},
        {"infinite", kDrive, wxT(""), HUGE_VAL, 0, true},
        {"above the limit", kDrive, wxT(""), 2000.0, 0, true},
        {"a fraction into a whole-number cell", kCount, wxT("int"), 2.5, 0, true},
        {"a whole number", kCount, wxT("int"), 9.0, 0, false},
        {"a value the drive refuses", kDrive, wxT(""), 44.0, 3, false},
        {"a good value", kDrive, wxT(""), 45.0, 0, false},
    };
    m_grid->InitParValue(m_document.get(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        m_drive.SetTableWriteError(kParameterTable, c.driveRefusal);
        const double before = m_document->GetPropertyDouble(c.id, wxT("value"), 0.0);
        m_drive.ClearLog();
        const wxPoint at = CellCentre(c.id);
        EXPECT_EQ(m_grid->OnValueDrop(at.x, at.y, lmx::DataObjectValue(c.unit, c.value)), wxDragCopy);
        if (c.refused) {
            ExpectRefused(c.id, before);
            continue;
        }
        ASSERT_TRUE(m_drive.WaitForRequests(1, 2000));
        if (c.driveRefusal == 0) {
            ASSERT_TRUE(lmtest::DeliverUntil([&] { return WrittenValue(m_drive, c.id & 0xFFFF) == float(c.value); }));
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        } else {
            // The drive's refusal comes back as a box, as for a typed value.
            EXPECT_TRUE(lmtest::DeliverUntil([&] { return m_messages.Count() > 0; }));
            EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("E232"))) << m_messages.LastMessage();
        }
    }
    m_drive.SetTableWriteError(kParameterTable, 0);
}

// A whole-number cell takes whole numbers only: a fraction typed into it is
// refused with E201 and never reaches the drive, as a value outside its limits
// would be; a whole number goes in as typed.
TEST_F(ValuesIntoADrive, AFractionTypedIntoAWholeNumberCellIsRefused)
{
    struct Case {
        const char* name;
        lmx::ParameterId id;
        const wxChar* typed;
        std::optional<float> written; // null: refused
    };
    const Case cases[] = {
        {"a fraction", kCount, wxT("2.5"), std::nullopt},
        {"a whole number", kCount, wxT("7"), 7.0f},
        {"a fraction where fractions belong", kDrive, wxT("2.5"), 2.5f},
    };
    m_grid->InitParValue(m_document.get(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        const double before = m_document->GetPropertyDouble(c.id, wxT("value"), 0.0);
        m_drive.ClearLog();
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(c.id), m_grid->FindColumn(wxT("value")), c.typed));
        if (!c.written) {
            ExpectRefused(c.id, before);
            continue;
        }
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return WrittenValue(m_drive, c.id & 0xFFFF) == c.written; }))
            << WrittenValue(m_drive, c.id & 0xFFFF).value_or(-1);
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    }
}

// Limits are read one way by every path a value takes to the drive: a value
// typed into the grid's editor, dropped on the cell, copied from the compare
// column and downloaded from a file is taken or refused alike for the same
// limits. Limits of 0 and 0 are the range 0..0 like any equal pair, a limit
// that is no number lets nothing through, and missing limits bound nothing.
TEST_F(ValuesIntoADrive, LimitsGiveTheSameAnswerToTheEditorTheDropTheCopyAndTheDownload)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::optional<double> low; // none: the parameter has no such limit
        std::optional<double> high;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {"0 and 0 hold 0", 0.0, 0.0, 0.0, true},
        {"0 and 0 refuse 5", 0.0, 0.0, 5.0, false},
        {"equal limits hold their value", 5.0, 5.0, 5.0, true},
        {"equal limits refuse another", 5.0, 5.0, 6.0, false},
        {"a NaN upper limit", 0.0, nan, 1.0, false},
        {"a NaN lower limit", nan, 10.0, 1.0, false},
        {"no limits", std::nullopt, std::nullopt, 5000.0, true},
        {"no upper limit", 0.0, std::nullopt, 5000.0, true},
        {"no lower limit refuses above the upper one", std::nullopt, 10.0, 11.0, false},
    };
    enum class Path { Editor, Drop, Copy, Download };
    const std::pair<Path, const char*> paths[] = {
        {Path::Editor, "editor"}, {Path::Drop, "drop"}, {Path::Copy, "copy"}, {Path::Download, "download"}};
    m_messages.SetAnswer(wxID_ABORT);
    m_grid->InitParValue(m_document.get(), -1);
    const int row = m_grid->FindRow(kDrive);
    const int col = m_grid->FindColumn(wxT("value"));
    ASSERT_GE(row, 0);
    auto setLimits = [](InverterParameterObjectVector& vector, const Case& c) {
        for (const auto& [key, limit] : {std::pair(L"limit_lo", c.low), std::pair(L"limit_hi", c.high)}) {
            vector.RemoveProperty(kDrive, key);
            if (limit)
                vector.SetProperty(kDrive, key, lm::Variant(*limit), lmx::PropertyMap::SetMode::AssignOrCreate,
                                   nullptr);
        }
    };
    for (const Case& c : cases) {
        for (const auto& [path, pathName] : paths) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << pathName);
            m_messages.Clear();
            // A value the case does not test stands in the cell first.
            m_document->GetParameterVector()->SetProperty(kDrive, wxT("value"), lm::Variant(-1.0),
                                                          lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
            setLimits(*m_document->GetParameterVector(), c);
            m_grid->FillRow(kDrive);
            m_drive.ClearLog();
            int downloaded = wxID_NONE;
            bool refusedInPopup = false;
            switch (path) {
            case Path::Editor: {
                ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, row, col, wxString::Format(wxT("%g"), c.value)));
                // The editor that refuses a value stays open on it: the user gives up.
                auto* editor = dynamic_cast<lmx::GridCellPopupEditor*>(m_grid->GetCellEditor(row, col));
                ASSERT_NE(editor, nullptr);
                auto* popup = wxDynamicCast(editor->GetOpenPopup(), lmx::TextEditWithUnitPopupWindow);
                editor->DecRef();
                if (popup != nullptr) {
                    refusedInPopup = true;
                    if (std::string(c.name) == "0 and 0 refuse 5")
                        lmtest::SaveScreenshot(m_frame, wxT("parametergrid_limits_refused_in_editor"));
                    wxKeyEvent escape(wxEVT_KEY_DOWN);
                    escape.m_keyCode = WXK_ESCAPE;
                    escape.SetEventObject(popup->GetTextCtrl());
                    popup->GetTextCtrl()->ProcessWindowEvent(escape);
                    lmtest::Settle();
                }
                break;
            }
            case Path::Drop: {
                const wxPoint at = CellCentre(kDrive);
                m_grid->OnValueDrop(at.x, at.y, lmx::DataObjectValue(wxT(""), c.value));
                break;
            }
            case Path::Copy: {
                SetCompare(kDrive, lm::Variant(c.value));
                m_grid->SetContextCell(row, col);
                wxCommandEvent copy(wxEVT_MENU, kCopyCompareToValue);
                m_grid->ProcessWindowEvent(copy);
                break;
            }
            case Path::Download: {
                DravonParameterObjectVector file;
                file.ImportParameter(zsptest::MakeParameter(0x45, "Drive", float(c.value)), nullptr);
                setLimits(file, c);
                for (const wchar_t* key : {L"value", L"value_2"})
                    file.SetProperty(kDrive, key, lm::Variant(c.value), lmx::PropertyMap::SetMode::AssignOrCreate,
                                     nullptr);
                WriteParametersRequest request;
                request.parameters = &file;
                request.ids = {kDrive};
                request.accessLevel = 4;
                downloaded = ShowWriteParametersDialog(m_document.get(), m_frame, request);
                break;
            }
            }
            lmtest::Settle();
            if (c.taken) {
                EXPECT_TRUE(lmtest::DeliverUntil([&] { return WrittenValue(m_drive, 0x45) == float(c.value); }))
                    << WrittenValue(m_drive, 0x45).value_or(-1);
                EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
                if (path == Path::Download) {
                    EXPECT_EQ(downloaded, wxID_OK);
                }
            } else {
                EXPECT_FALSE(m_drive.WaitForRequests(1, 300)) << "something went on the wire";
                EXPECT_FALSE(WrittenValue(m_drive, 0x45).has_value());
                EXPECT_DOUBLE_EQ(m_document->GetPropertyDouble(kDrive, wxT("value"), 0.0), -1.0);
                // Each path says why: the editor under the typed value, the others in a box.
                EXPECT_TRUE(m_messages.Count() >= 1u || refusedInPopup);
                if (path == Path::Download) {
                    EXPECT_EQ(downloaded, wxID_CANCEL);
                }
            }
        }
    }
}

} // namespace
