// The device state shown in a status-bar field.
#include "src/documents/dravondocument.h"

#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

// Shows a document's state value, stored under 0x70058, in a read-only text field and checks what
// the user would see. Each test stores a state, calls ShowActualState on the field, and then reads
// the field itself and the number of messages the recorder caught. The document needs no
// connection for this, so the tests cover the disconnected look and the handling of a state that
// has no text.
class StateField : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("State"));
        m_field = new wxTextCtrl(m_frame, 6043, wxString(), wxDefaultPosition, wxSize(160, -1), wxTE_READONLY);
        m_frame->Show();
    }
    // Destroying the frame also destroys the text control, which is its child, so m_field needs no
    // cleanup of its own.
    void TearDown() override { m_frame->Destroy(); }

    void SetState(uint32_t state)
    {
        m_document.GetParameterVector()->CreateAndSetProperty(0x70058, wxT("value"), lm::Variant(state),
                                                              lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    }

    lmtest::MessageRecorder m_messages;
    DravonDocument m_document;
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_field = nullptr;
};

// Without a connection the state text is grey on white with the disconnected tip.
TEST_F(StateField, ShowsTheStateTextGreyWhileDisconnected)
{
    SetState(3);
    m_document.ShowActualState(m_field);
    // A null field has to be accepted without a message, and the checks below still see what the
    // call before it wrote.
    m_document.ShowActualState(nullptr);
    EXPECT_EQ(m_field->GetValue(), m_document.GetParameterTemplates()->GetIndexText(3));
    EXPECT_EQ(m_field->GetForegroundColour(), *wxLIGHT_GREY);
    EXPECT_EQ(m_field->GetBackgroundColour(), *wxWHITE);
    ASSERT_NE(m_field->GetToolTip(), nullptr);
    lmtest::SaveScreenshot(m_frame, wxT("dravondocument_state"));
    EXPECT_EQ(m_messages.Count(), 0u);
}

// A state word out of range empties the field and is reported once per document.
TEST_F(StateField, AStateOutOfRangeIsReportedOnce)
{
    SetState(7);
    for (int refresh = 0; refresh < 3; ++refresh)
        m_document.ShowActualState(m_field);
    EXPECT_TRUE(m_field->GetValue().empty());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E99998"))) << m_messages.LastMessage();
    EXPECT_NE(m_messages.LastMessage().Find(wxT("value=7")), wxNOT_FOUND) << m_messages.LastMessage();

    // The recorder is not cleared, so the expected count of 2 is one message from each document.
    DravonDocument other;
    other.GetParameterVector()->CreateAndSetProperty(0x70058, wxT("value"), lm::Variant(uint32_t{9}),
                                                     lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    other.ShowActualState(m_field);
    EXPECT_EQ(m_messages.Count(), 2u);
}

} // namespace
