// A value typed into an edit item of a connected first-family document goes
// to the fake drive on a pseudo-terminal, and the item shows what the document
// reports back; a drive that refuses the write gets one error box and keeps
// its value.
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemfactory.h"

#include "src/comm/deviceport.h"
#include "src/comm/dravoncomthread.h"
#include "src/documents/dravondocument.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/shell/appservices.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxparameterkeys.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr lmx::ParameterId kDrive = 0x20045;
constexpr uint16_t kParameterTable = 9;
constexpr uint8_t kRefused = 33;

class ConnectedDocument : public DravonDocument {
public:
    using InverterDocument::SetConnectionState;
    DravonParameterObjectVector& Vector() { return Parameters(); }
};

class ValueRowOnADrive : public testing::Test, public zsptest::DriveHarness {
protected:
    void SetUp() override
    {
        SetAccessLevel(4);
        StartDrive(1, 0x0390);
        m_drive.SetTable(kParameterTable, zsptest::RecordBytes(zsptest::MakeParameter(0x45, "Drive", 5.0f)));
        auto connection = std::make_unique<zsptest::TestConnection>();
        Connect(*connection);
        auto* thread = new DravonComThread(std::move(connection));
        ASSERT_EQ(thread->Start(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(thread->WaitUntilRunning(100, 10));
        m_document = std::make_unique<ConnectedDocument>();
        ASSERT_TRUE(m_document->Vector().ImportParameter(zsptest::MakeParameter(0x45, "Drive", 5.0f), nullptr));
        const std::pair<const wxChar*, double> limits[] = {{wxT("limit_lo"), 0.0}, {wxT("limit_hi"), 1000.0}};
        for (const auto& [key, limit] : limits)
            m_document->GetParameterVector()->SetProperty(kDrive, key, lm::Variant(limit),
                                                         lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        m_document->SetDevicePort(DevicePort(wxString::Format(wxT("serial.zsp:COM%d"), kComPort)));
        m_document->SetConnectionState(InverterDocument::StateReady);
        m_document->AttachComThread(thread);

        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("value row on a drive"), wxDefaultPosition, wxSize(400, 120));
        auto* panel = new wxPanel(m_frame);
        auto* column = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(column);
        lmx::PropertyMap attributes;
        attributes.Set(wxT("paramobjid"), lm::Variant(static_cast<uint32_t>(kDrive)),
                       lmx::PropertyMap::SetMode::AssignOrCreate);
        attributes.Set(wxT("layout"), lm::Variant(std::wstring(L"left")), lmx::PropertyMap::SetMode::AssignOrCreate);
        m_item = dynamic_cast<ControlItemWithEdit*>(CreateControlItem(
            wxT("EditwithLabel"), attributes, m_document.get(), panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
            0, wxT("ControlItem")));
        ASSERT_NE(m_item, nullptr);
        column->Add(m_item, 0, wxEXPAND);
        m_frame->Show();
        panel->Layout();
        lmtest::Settle();
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        lmtest::Settle();
        m_document.reset();
        SetAccessLevel(2);
    }

    // The value the drive holds for the parameter.
    float DriveValue() const
    {
        const fakedrive::Bytes table = m_drive.Table(kParameterTable);
        ZSP::ParameterRecord stored;
        if (table.size() < ZSP::RecordBase::kSize)
            return -1.0f;
        std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
        return stored.GetFloat(ZSP::RecordBase::kValue);
    }

    lmtest::MessageRecorder m_messages;
    std::unique_ptr<ConnectedDocument> m_document;
    wxFrame* m_frame = nullptr;
    ControlItemWithEdit* m_item = nullptr;
};

TEST_F(ValueRowOnADrive, ATypedValueReachesTheDriveAndTheItemShowsIt)
{
    valuerowtest::TypeAndEnter(m_item->GetField(), wxT("42"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 42.0f; })) << DriveValue();
    // The drive's reply clears the modified mark; the field shows the stored value.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return !m_document->IsPropertyModified(kDrive, lmx::kKeyValue); }));
    EXPECT_TRUE(m_item->GetField()->GetLabel().StartsWith(wxT("42"))) << m_item->GetField()->GetLabel();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    lmtest::SaveScreenshot(m_frame, wxT("controlitem_edit_written_to_drive"));
}

TEST_F(ValueRowOnADrive, ADriveThatRefusesTheWriteGivesOneBoxAndKeepsItsValue)
{
    m_drive.SetTableWriteError(kParameterTable, kRefused);
    valuerowtest::TypeAndEnter(m_item->GetField(), wxT("42"));
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_messages.Count() > 0; }));
    lmtest::Settle();
    EXPECT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E215"))) << m_messages.LastMessage();
    EXPECT_EQ(DriveValue(), 5.0f);
}

} // namespace
