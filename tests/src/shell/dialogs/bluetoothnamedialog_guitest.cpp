/*
 * Tests the rule for Bluetooth names and the dialog that reads and writes such a name through a
 * document. The fixture pairs the dialog with a fake document that records requests and writes and
 * lets a test announce parameter changes. Write replies arrive later as events, which Reply
 * imitates, so a write can fail at once or afterwards. Error boxes are collected by the message
 * recorder and counted.
 */
#include "src/shell/dialogs/bluetoothnamedialog.h"

#include "tests/support/eventpump.h"
#include "tests/support/fakenamedocument.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <memory>

TEST(BluetoothNameRule, AcceptsUpToTenLettersDigitsHyphensBlanksAndUnderscores)
{
    struct Row {
        const wchar_t* name;
        bool invalid;
    };
    // The limits are tested from both sides: ten characters pass and eleven fail. Letters outside
    // ASCII are refused, and so is "nicht verwendet", the text the dialog itself writes for an
    // empty field, because it has fifteen characters.
    const Row rows[] = {
        {L"", false},
        {L"Ab-9_ x Z ", false}, // ten characters, mixed case, trailing blank
        {L"drive", false},
        {L"Ab-9_ x Z 1", true}, // eleven
        {L"drive.1", true},
        {L"drive\u00e9", true},
        {L"\u00c4x", true},
        {L"nicht verwendet", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsInvalidBluetoothName(row.name), row.invalid) << wxString(row.name);
}

namespace {

class BluetoothNameDialogTest : public testing::Test {
protected:
    void Open(bool withDocument = true)
    {
        // Without a document the dialog gets a null pointer, a case it must survive with an error
        // message.
        m_dialog = std::make_unique<BluetoothNameDialog>(withDocument ? &m_document : nullptr, nullptr,
                                                         wxT("Bluetooth Name : DRAVONpc"), wxT("frame"));
        m_dialog->Show();
        lmtest::Settle();
    }
    wxTextCtrl* Name() { return static_cast<wxTextCtrl*>(m_dialog->FindWindow(BluetoothNameDialog::ID_NAME)); }
    wxButton* WriteButton()
    {
        return static_cast<wxButton*>(m_dialog->FindWindow(BluetoothNameDialog::ID_WRITE));
    }
    wxString Status() { return static_cast<wxStatusBar*>(m_dialog->FindWindow(wxT("statusBar")))->GetStatusText(0); }
    // Imitates the reply to a write: the event's integer holds the parameter id and its extra long
    // the result, with 0 for success.
    void Reply(int result)
    {
        wxCommandEvent reply(wxEVT_TEXT_ENTER, BluetoothNameDialog::ID_WRITE_REPLY);
        reply.SetInt(static_cast<int>(BluetoothNameDialog::kNameParameterId));
        reply.SetExtraLong(result);
        m_dialog->GetEventHandler()->ProcessEvent(reply);
    }

    lmtest::FakeNameDocument m_document{BluetoothNameDialog::kNameParameterId, wxT("usr_name")};
    lmtest::MessageRecorder m_messages;
    // Declared last and therefore destroyed first, while the document it is registered with as
    // listener still exists.
    std::unique_ptr<BluetoothNameDialog> m_dialog;
};

TEST_F(BluetoothNameDialogTest, ReadsTheNameAndShowsOnlyItsOwnNotifications)
{
    Open();
    // Opening alone registers the dialog as listener and asks once for the name.
    EXPECT_EQ(m_document.listener, m_dialog.get());
    EXPECT_EQ(m_document.listenerEventId, BluetoothNameDialog::ID_NAME_NOTIFIED);
    EXPECT_EQ(m_document.requested, std::vector<uint32_t>{0x200BDu});

    m_document.driveName = wxT("line-4 left");
    // The id differs by one from the name's, so the field must stay empty although the drive's
    // name is already set.
    m_document.Notify(0x200BE);
    EXPECT_EQ(Name()->GetValue(), wxString());
    m_document.Notify(0x200BD);
    EXPECT_EQ(Name()->GetValue(), wxT("line-4 left"));
    // "line-4 left" has eleven characters. It is shown as the drive sent it, but marked invalid
    // and barred from being written.
    EXPECT_EQ(Status(), wxT("Invalid Bluetooth name"));
    EXPECT_FALSE(WriteButton()->IsEnabled());
    lmtest::SaveScreenshot(m_dialog.get(), wxT("bluetoothnamedialog"));

    lmtest::PressButton(m_dialog.get(), BluetoothNameDialog::ID_READ);
    EXPECT_EQ(m_document.requested.size(), 2u);
    // Destroying the dialog has to withdraw it as listener, or the document would keep a pointer
    // to a window that is gone.
    m_dialog.reset();
    EXPECT_EQ(m_document.listener, nullptr);
}

TEST_F(BluetoothNameDialogTest, TypingStopsAtTenCharacters)
{
    Open();
    // A key that the dialog keeps from the field is not passed on to the field's own handling.
    const auto keptBack = [this](int key) {
        // The event is sent by hand because the test is about its skipped flag: a handler that
        // skips lets the field insert the character, one that doesn't swallows the key.
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = key;
        typed.m_uniChar = key < WXK_START ? static_cast<wxChar>(key) : static_cast<wxChar>(WXK_NONE);
        typed.SetEventObject(Name());
        Name()->GetEventHandler()->ProcessEvent(typed);
        return !typed.GetSkipped();
    };
    // Nine characters, so one more is allowed. ChangeValue sets the text without sending a text
    // event.
    Name()->ChangeValue(wxT("abcdefghi"));
    Name()->SetInsertionPointEnd();
    EXPECT_FALSE(keptBack('j'));
    Name()->ChangeValue(wxT("abcdefghij"));
    Name()->SetInsertionPointEnd();
    EXPECT_TRUE(keptBack('k'));
    EXPECT_TRUE(keptBack(' '));
    // Keys that insert nothing must pass even when the field is full, or the user could no longer
    // shorten the name.
    for (int key : {int{WXK_BACK}, int{WXK_DELETE}, int{WXK_LEFT}})
        EXPECT_FALSE(keptBack(key)) << key;
    // A typed character replaces a selection.
    Name()->SetSelection(0, 2);
    // Two of the ten characters are selected, so typing one leaves 10 - 2 + 1 = 9.
    EXPECT_FALSE(keptBack('k'));
}

TEST_F(BluetoothNameDialogTest, WritesThroughTheDocumentAndShowsErrors)
{
    Open();
    // SetValue, unlike ChangeValue, sends a text event, so the dialog sees the new text as if it
    // had been typed.
    Name()->SetValue(wxT("Hall 3"));
    lmtest::PressButton(m_dialog.get(), BluetoothNameDialog::ID_WRITE);
    ASSERT_EQ(m_document.written.size(), 1u);
    EXPECT_EQ(m_document.written[0].parameterId, 0x200BDu);
    EXPECT_EQ(m_document.written[0].key, wxT("usr_name"));
    EXPECT_EQ(m_document.written[0].value, wxT("Hall 3"));
    EXPECT_TRUE(m_document.written[0].writeToDevice);
    EXPECT_EQ(m_document.written[0].replyHandler, m_dialog.get());
    EXPECT_EQ(m_document.written[0].replyId, 6050);
    EXPECT_EQ(m_messages.Count(), 0u);

    // A successful reply stays silent, while result 5 brings up a box that names the parameter.
    Reply(0);
    EXPECT_EQ(m_messages.Count(), 0u);
    Reply(5);
    EXPECT_EQ(m_messages.LastMessage(), wxT("error 5 of parameter 0x200bd"));

    // Now the write call itself fails, without waiting for a reply. That is the second box in all,
    // and the field keeps the user's text.
    m_document.writeResult = 3;
    lmtest::PressButton(m_dialog.get(), BluetoothNameDialog::ID_WRITE);
    EXPECT_EQ(m_messages.Count(), 2u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("error 3 of parameter 0x200bd"));
    EXPECT_EQ(Name()->GetValue(), wxT("Hall 3"));
}

TEST_F(BluetoothNameDialogTest, AnEmptyFieldWritesTheUnusedName)
{
    Open();
    lmtest::PressButton(m_dialog.get(), BluetoothNameDialog::ID_WRITE);
    ASSERT_EQ(m_document.written.size(), 1u);
    EXPECT_EQ(m_document.written[0].value, wxT("nicht verwendet"));
    EXPECT_EQ(Name()->GetValue(), wxT("nicht verwendet"));
    // Fifteen characters: marked invalid until the text changes.
    EXPECT_EQ(Status(), wxT("Invalid Bluetooth name"));
    EXPECT_FALSE(WriteButton()->IsEnabled());
}

TEST_F(BluetoothNameDialogTest, WithoutADocumentReadAndWriteReportAnInternalError)
{
    Open(false);
    for (int id : {int{BluetoothNameDialog::ID_READ}, int{BluetoothNameDialog::ID_WRITE}})
        lmtest::PressButton(m_dialog.get(), id);
    // One message for each button, and the dialog carries on after the first.
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E99999")));
}

} // namespace
