// A value typed into the parameter grid of a connected first-family document
// travels to the drive: the fake drive on a pseudo-terminal shows the write,
// and the grid shows the value the document reports back; the simulated drive
// confirms it the same way. The administration view changes only the document.
#include "src/paramviews/parametergrid.h"

#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/paramviews/drivedocument_support.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
#include "common.wx/lmxrestext.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/shell/appservices.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using drivetest::kDrive;

class GridOnADrive : public testing::Test, public zsptest::DriveHarness {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(4);
        m_document = drivetest::ConnectDocument(*this);
        ASSERT_NE(m_document, nullptr);
        // Room for the typed value: the popup refuses what lies outside the limits.
        const std::pair<const wxChar*, double> limits[] = {{wxT("limit_lo"), 0.0}, {wxT("limit_hi"), 1000.0}};
        for (const auto& [key, limit] : limits)
            m_document->GetParameterVector()->SetProperty(kDrive, key, lm::Variant(limit),
                                                         lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("grid on a drive"), wxDefaultPosition, wxSize(700, 300));
        m_grid = new ParameterGrid(m_frame, wxID_ANY);
        m_frame->Show();
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        m_grid->SetDocument(nullptr);
        m_frame->Destroy();
        lmtest::Settle();
        m_document.reset();
        SetAccessLevel(2);
    }

    // The value the drive holds for the parameter.
    float DriveValue() const { return drivetest::DriveValue(m_drive); }

    void TypeAndEnter(const wxString& text)
    {
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, m_grid->FindRow(kDrive), m_grid->FindColumn(wxT("value")), text));
    }

    std::string ValueCell() const
    {
        return m_grid->GetCellValue(m_grid->FindRow(kDrive), m_grid->FindColumn(wxT("value"))).ToStdString();
    }

    lmtest::MessageRecorder m_messages;
    std::unique_ptr<drivetest::ConnectedDocument> m_document;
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

// The program's own first-family document on the shipped simulator file.
class SimulatedDrive : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

// A plain number cell whose value the test can change within the limits.
lmx::ParameterId FindEditableNumber(ParameterGrid& grid, InverterDocument& document, double& newValue)
{
    const int col = grid.FindColumn(wxT("value"));
    for (int row = 0; row < grid.GetNumberRows() && static_cast<size_t>(row) < grid.GetIds().size(); ++row) {
        const lmx::ParameterId id = grid.GetIds()[static_cast<size_t>(row)];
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
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administration" : "value list");
        if (admin)
            grid->InitParAdmin(&document, -1);
        else
            grid->InitParValue(&document, -1);
        double typed = 0;
        const lmx::ParameterId id = FindEditableNumber(*grid, document, typed);
        ASSERT_NE(id, 0u);
        document.GetParameterVector()->MarkAllUnmodified(nullptr);
        ASSERT_TRUE(gridtest::TypeAndEnter(grid, grid->FindRow(id), grid->FindColumn(wxT("value")),
                                           wxString::Format(wxT("%g"), typed)));
        EXPECT_DOUBLE_EQ(document.GetPropertyDouble(id, wxT("value"), 0.0), typed);
        if (admin) {
            // Only the document holds the change: it stays marked for a later write.
            EXPECT_TRUE(document.IsPropertyModified(id, wxT("value")));
        } else {
            // The simulated drive's confirmation clears the mark.
            EXPECT_TRUE(lmtest::DeliverUntil([&] { return !document.IsPropertyModified(id, wxT("value")); }));
        }
    }
    grid->SetDocument(nullptr);
    SetAccessLevel(2);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

} // namespace
