/*
 * These tests run the PROFINET name dialog against a fake document that records what the dialog
 * asks of it. Opening the dialog registers it as listener and requests the name; notifications,
 * edits and button presses are then sent as events. The effects are read from the fake's records,
 * the status bar and the recorded messages. The document must outlive the dialog, which detaches
 * from it when it is deleted or told to exit.
 */
#include "src/kit/profinetnamedialog.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/comm/inverterdocumentinterface.h"

#include "tests/support/screenshot.h"
#include "tests/support/fakenamedocument.h"
#include "tests/support/messagerecorder.h"

#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class ProfinetNameDialogTest : public testing::Test {
protected:
    void Open()
    {
        m_dialog = new ProfinetNameDialog(&m_document, nullptr, wxT("PROFINET Name : DRAVONpc"), wxT("frame"));
        m_dialog->Show();
    }
    // The dialog is deleted while m_document still exists, because its destructor takes the
    // listener off the document.
    void TearDown() override
    {
        if (m_dialog)
            delete m_dialog;
    }
    wxTextCtrl* NameText() { return static_cast<wxTextCtrl*>(m_dialog->FindWindow(ProfinetNameDialog::ID_NAME)); }
    wxButton* WriteButton() { return static_cast<wxButton*>(m_dialog->FindWindow(ProfinetNameDialog::ID_WRITE)); }
    wxString StatusText()
    {
        return static_cast<wxStatusBar*>(m_dialog->FindWindow(wxT("statusBar")))->GetStatusText(0);
    }
    void Press(int id)
    {
        // The event is sent straight to the button and handled before Press returns, so its
        // effects can be checked on the next line.
        wxWindow* button = m_dialog->FindWindow(id);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    // The fake is built for the one parameter and key the dialog works with, and it is declared
    // before the dialog pointer.
    lmtest::FakeNameDocument m_document{ProfinetNameDialog::kNameParameterId, wxT("value")};
    ProfinetNameDialog* m_dialog = nullptr;
    lmtest::MessageRecorder m_messages;
};

TEST_F(ProfinetNameDialogTest, WatchesAndReadsTheNameAtOnce)
{
    Open();
    EXPECT_EQ(m_document.listener, m_dialog);
    EXPECT_EQ(m_document.listenerEventId, ProfinetNameDialog::ID_NAME_NOTIFIED);
    EXPECT_EQ(m_document.listenerParameterId, 0x160001u);
    // Exactly one request is recorded, so opening the dialog reads the name without a press of
    // Read.
    EXPECT_EQ(m_document.requested, std::vector<uint32_t>{0x160001u});
    EXPECT_FALSE(WriteButton()->IsEnabled());
    EXPECT_EQ(m_dialog->GetClassInfo()->GetClassName(), wxString(wxT("ProfinetNameDialog")));

    m_document.driveName = wxT("press-line.hall-3");
    m_document.Notify(0x160002); // another parameter: ignored
    // The drive name is already set in the document, so an empty field shows that the notification
    // for 0x160002 was filtered by its id.
    EXPECT_EQ(NameText()->GetValue(), wxString());
    m_document.Notify(0x160001);
    EXPECT_EQ(NameText()->GetValue(), wxT("press-line.hall-3"));
    EXPECT_EQ(StatusText(), wxString());

    Press(ProfinetNameDialog::ID_READ);
    // The first request came from opening the dialog and the second from the button.
    EXPECT_EQ(m_document.requested.size(), 2u);

    delete m_dialog;
    m_dialog = nullptr;
    EXPECT_EQ(m_document.listener, nullptr);
}

TEST_F(ProfinetNameDialogTest, WriteFollowsValidationAndTheFeatureFlags)
{
    struct Case {
        std::set<std::wstring> features;
        const char* name;
        bool writeEnabled;
        bool statusEmpty;
    };
    // Write needs both the write feature and a valid name. The extended feature makes an empty
    // name valid but does not enable writing. The status line reports only on the name, so it
    // stays empty for "abc" even where Write is disabled.
    const Case cases[] = {
        {{L"FeatureWriteProfiNetName"}, "abc", true, true},
        {{}, "abc", false, true},
        {{L"FeatureWriteProfiNetName"}, "Abc", false, false},
        {{L"FeatureWriteProfiNetName"}, "", false, false},
        {{L"FeatureWriteProfiNetName", L"FeatureProfiNetNameExtended"}, "", true, true},
        {{L"FeatureProfiNetNameExtended"}, "", false, true},
    };
    for (const Case& c : cases) {
        m_document.features = c.features;
        Open();
        NameText()->SetValue(wxT("x")); // a first edit, so that the case's text is a change
        NameText()->SetValue(wxString::FromUTF8(c.name));
        EXPECT_EQ(WriteButton()->IsEnabled(), c.writeEnabled) << c.name;
        EXPECT_EQ(StatusText().empty(), c.statusEmpty) << c.name;
        delete m_dialog;
        m_dialog = nullptr;
    }

    // A valid name after an invalid one clears the message and enables Write again.
    m_document.features = {L"FeatureWriteProfiNetName"};
    Open();
    NameText()->SetValue(wxT("a..b"));
    // The status bar shows the rule's own text, here for the empty label between the two dots.
    EXPECT_EQ(StatusText(), g_textProfinetInvalidSubstring.GetText());
    EXPECT_FALSE(WriteButton()->IsEnabled());
    EXPECT_FALSE(lmtest::SaveScreenshot(m_dialog, wxT("profinetnamedialog")).empty());
    NameText()->SetValue(wxT("a.b"));
    EXPECT_EQ(StatusText(), wxString());
    EXPECT_TRUE(WriteButton()->IsEnabled());
}

TEST_F(ProfinetNameDialogTest, WritesThroughTheDocumentAndReportsFailures)
{
    m_document.features = {L"FeatureWriteProfiNetName"};
    Open();
    NameText()->SetValue(wxT("conveyor-7"));
    Press(ProfinetNameDialog::ID_WRITE);
    // The test stops unless there is exactly one write, since the next line reads the first
    // element.
    ASSERT_EQ(m_document.written.size(), 1u);
    const lmtest::FakeNameDocument::Write& write = m_document.written[0];
    EXPECT_EQ(write.parameterId, 0x160001u);
    EXPECT_EQ(write.key, wxT("value"));
    EXPECT_EQ(write.value, wxT("conveyor-7"));
    EXPECT_TRUE(write.writeToDevice);
    EXPECT_EQ(write.replyHandler, m_dialog);
    EXPECT_EQ(write.replyId, ProfinetNameDialog::ID_WRITE_REPLY);
    EXPECT_EQ(m_messages.Count(), 0u);

    // The drive's reply: success shows nothing, a failure an error box.
    wxCommandEvent reply(wxEVT_TEXT_ENTER, ProfinetNameDialog::ID_WRITE_REPLY);
    reply.SetInt(0);
    m_dialog->ProcessWindowEvent(reply);
    EXPECT_EQ(m_messages.Count(), 0u);
    reply.SetInt(3);
    m_dialog->ProcessWindowEvent(reply);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("error 3 of parameter 0x160001"));
    EXPECT_EQ(m_messages.Messages()[0].style, lmx::MD_ICON_ERROR | lmx::MD_CLOSE);

    // The document refuses at once; the text stays as typed.
    m_document.writeResult = 7;
    Press(ProfinetNameDialog::ID_WRITE);
    // The count is cumulative: one box from the failed reply and one from this refusal.
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("error 7 of parameter 0x160001"));
    EXPECT_EQ(NameText()->GetValue(), wxT("conveyor-7"));
}

TEST_F(ProfinetNameDialogTest, AfterExitReadAndWriteReportAnInternalError)
{
    Open();
    // Exit detaches the dialog from the document, but the object and its buttons are still there
    // to be pressed.
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    m_dialog->ProcessWindowEvent(exit);
    EXPECT_EQ(m_document.listener, nullptr);
    Press(ProfinetNameDialog::ID_READ);
    Press(ProfinetNameDialog::ID_WRITE);
    // Read and Write each report once, and neither reaches the document.
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E99999")));
    EXPECT_TRUE(m_messages.LastMessage().Contains(wxT("src/profinetnamedialog")));
    // The single request is the one made when the dialog opened.
    EXPECT_EQ(m_document.requested.size(), 1u);
    EXPECT_TRUE(m_document.written.empty());
}

} // namespace
