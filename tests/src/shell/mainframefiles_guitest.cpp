// The main frame's save commands as a user runs them from the menu, their file
// dialogs answered in-process.
#include "common.wx/lmxwindowpos.h"
#include "src/shell/menurules.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>

#include <gtest/gtest.h>

namespace {

using lmtest::MainFrameTest;
using lmtest::TestFamilyDocument;

// Cancels the next file dialogs without showing them and keeps what each was
// opened with. (The toolkit's save dialog has no path to answer with unless a
// person typed one.)
class CancelledFileDialogs : public wxModalDialogHook {
public:
    struct Seen {
        wxString title;
        wxString wildcard;
        wxString directory;
    };
    CancelledFileDialogs() { Register(); }
    ~CancelledFileDialogs() override { Unregister(); }
    std::vector<Seen> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (files == nullptr)
            return wxID_NONE;
        seen.push_back({files->GetMessage(), files->GetWildcard(), files->GetDirectory()});
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class MainFrameFilesTest : public MainFrameTest {
protected:
    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }
    static wxString Setting(MainFrame* frame, const wxChar* key)
    {
        wxString value;
        lmx::ReadWindowSetting(frame, key, value);
        return value;
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
};

// Each save command opens its dialog in the folder last confirmed for it, with
// its own file kind; Cancel writes nothing and keeps the folder as it was.
TEST_F(MainFrameFilesTest, ACancelledSaveWritesNothingAndKeepsTheRememberedFolder)
{
    TestFamilyDocument* doc = OpenDocument();
    SetWritableValues(doc, {{0x20014u, 42}});
    MainFrame* frame = FrameOf(doc);
    struct Case {
        int command;
        const wxChar* folderKey;
        const wxChar* extension;
    };
    const Case cases[] = {
        {cmd::SaveMotorData, wxT("PathMotorParameter"), wxT("*.drvmot")},
        {cmd::SaveParaUpdate, wxT("PathParameterUpdate"), wxT("*.drvdownload")},
        {cmd::SaveEthercatFile, wxT("PathEtherCATFile"), wxT("*.xml")},
        {cmd::NeedsDocument1, wxT("PathDebugXMLFile"), wxT("*.xml")},
        {cmd::NeedsDocument2, wxT("PathDebugXMLFile"), wxT("*.xml")},
    };
    const wxString start = wxString::FromUTF8(m_dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderKey);
        ASSERT_TRUE(lmx::WriteWindowSetting(frame, c.folderKey, start));
        CancelledFileDialogs cancel;
        Command(frame, c.command);
        ASSERT_EQ(cancel.seen.size(), 1u);
        EXPECT_EQ(cancel.seen[0].directory, start);
        EXPECT_NE(cancel.seen[0].wildcard.Find(c.extension), wxNOT_FOUND) << cancel.seen[0].wildcard;
        EXPECT_EQ(Setting(frame, c.folderKey), start);
    }
    wxArrayString written;
    EXPECT_EQ(wxDir::GetAllFiles(start, &written), 0u);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    wxConfigBase::Get()->DeleteGroup(lmx::GetWindowConfigPath(frame));
}

} // namespace
