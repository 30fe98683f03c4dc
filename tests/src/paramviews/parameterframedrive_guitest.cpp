// The parameter window on a drive: the fake drive on a pseudo-terminal takes
// what the Write tool and the automatic write send.
#include "src/paramviews/parameterframe.h"

#include "src/paramviews/parametergrid.h"
#include "src/shell/appservices.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxrestext.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr lmx::ParameterId kDrive = 0x20045;

// Clicks a tool of the frame's tool bar.
void ClickTool(wxFrame* frame, int id)
{
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->GetToolEnabled(id)) << id;
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
}

class FrameOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxT(LM_SOURCE_RESOURCES_DIR));
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        // Room for the values the tests write: the document refuses what lies outside the limits.
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f), 0.0, 1000.0}});
        ASSERT_FALSE(HasFatalFailure());
        m_frame = new ParameterFrame(ParameterFrame::ParValue, -1, m_document.get(), nullptr, nullptr, wxString());
        lmtest::Settle();
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        lmtest::Settle();
        DisconnectDocument();
        lmx::SetResourcesDir(wxString());
    }

    // A value changed in the document only, as a file or the administration would.
    void ChangeInDocument(double value)
    {
        ASSERT_EQ(m_document->SetParameterProperty(kDrive, wxT("value"), lm::Variant(value), false, nullptr, -1), 0);
        ASSERT_TRUE(m_document->IsPropertyModified(kDrive, wxT("value")));
    }

    lmtest::MessageRecorder m_messages{wxID_NO};
    ParameterFrame* m_frame = nullptr;
};

TEST_F(FrameOnADrive, TheWriteToolSendsTheChangedValues)
{
    ASSERT_NE(m_frame->GetGrid()->FindRow(kDrive), -1);
    ChangeInDocument(42.0);
    ClickTool(m_frame, ParameterFrame::kWriteId);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 42.0f; })) << DriveValue();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(FrameOnADrive, SwitchingAutoWriteOnSendsWhatWasChangedAtOnce)
{
    ChangeInDocument(43.0);
    wxCheckBox* box = m_frame->GetAutoWriteBox();
    ASSERT_NE(box, nullptr);
    box->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(1);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(m_document->IsAutoWrite());
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 43.0f; })) << DriveValue();
    lmtest::SaveScreenshot(m_frame, wxT("parameterframe_autowrite_on_drive"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

} // namespace
