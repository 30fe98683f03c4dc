// A value typed into the parameter grid of a connected first-family document
// travels to the drive: the fake drive on a pseudo-terminal shows the write,
// and the grid shows the value the document reports back. The administration
// view changes only the document.
#include "src/paramviews/parametergrid.h"

#include "tests/src/paramviews/parametergrid_support.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravoncomthread.h"
#include "src/comm/zspdatatypes.h"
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

#include <memory>

namespace {

constexpr lmx::ParameterId kDrive = 0x20045;

class ConnectedDocument : public DravonDocument {
public:
    using InverterDocument::SetConnectionState;
    DravonParameterObjectVector& Vector() { return Parameters(); }
};

class GridOnADrive : public testing::Test, public zsptest::DriveHarness {
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(4);
        StartDrive(1, 0x0390);
        m_drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(0x45, "Drive", 5.0f)));
        auto connection = std::make_unique<zsptest::TestConnection>();
        Connect(*connection);
        auto* thread = new DravonComThread(std::move(connection));
        ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(thread->WaitUntilRunning(100, 10));
        m_document = std::make_unique<ConnectedDocument>();
        ASSERT_TRUE(m_document->Vector().ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
        // Room for the typed value: the popup refuses what lies outside the limits.
        for (const auto& [key, limit] : {std::pair<const wxChar*, double>{wxT("limit_lo"), 0.0}, {wxT("limit_hi"), 1000.0}})
            m_document->GetParameterVector()->SetProperty(kDrive, key, lm::Variant(limit),
                                                         lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        m_document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort)));
        m_document->SetConnectionState(InverterDocument::StateReady);
        m_document->AttachComThread(thread);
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
    float DriveValue() const
    {
        const fakedrive::Bytes table = m_drive.Table(9);
        ZSP::ParameterRecord stored;
        if (table.size() < ZSP::RecordBase::kSize)
            return -1.0f;
        std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
        return stored.GetFloat(ZSP::RecordBase::kValue);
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
    std::unique_ptr<ConnectedDocument> m_document;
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

} // namespace
