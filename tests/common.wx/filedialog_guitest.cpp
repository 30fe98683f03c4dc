/*
 * Runs the open and save dialog helpers without a person and checks the title, folder, file name,
 * wildcard and style they give the dialog. A modal hook on the stack catches the dialog before it
 * is shown, copies its settings and answers cancel, after which the test reads the copy. The
 * remembered folder is a window setting written for the fixture's frame, so the helper must get
 * that frame and the same key to find it.
 */
#include "common.wx/lmxfiledialog.h"
#include "common.wx/lmxwindowpos.h"
#include "tests/support/tempdir.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>


namespace {

// What the next file dialog was opened with; it answers without showing itself.
struct SeenDialog {
    wxString title;
    wxString directory;
    wxString file;
    wxString wildcard;
    long style = 0;
};

// Cancels the next file dialog without showing it and keeps what it was opened
// with. (The native dialog cannot be confirmed without a person choosing a file.)
class CancelFileDialog : public wxModalDialogHook {
public:
    // The hook is active from here until the object is destroyed, so it must be declared before
    // the helper is called.
    CancelFileDialog() { Register(); }
    ~CancelFileDialog() override { Unregister(); }
    SeenDialog seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        // wxID_NONE lets a modal dialog of another kind run as usual; any other result is what
        // ShowModal returns without showing the dialog.
        if (!files)
            return wxID_NONE;
        seen = {files->GetMessage(), files->GetDirectory(), files->GetFilename(), files->GetWildcard(),
                files->GetWindowStyle()};
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "files", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                            "fileTestFrame");
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    lmtest::TempDir folder;
};

TEST_F(FileDialogTest, StandardTitlesStylesAndWildcard)
{
    struct Case {
        bool save;
        const char* title;
        const char* wildcard;
        const char* expectedTitle;
        const char* expectedWildcard;
        long style;
    } const cases[] = {
        {false, "", "", "Open file", "All files (*.*)|*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST},
        {true, "", "", "Save as", "All files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
        {false, "Load values", "CSV (*.csv)|*.csv", "Load values", "CSV (*.csv)|*.csv",
         wxFD_OPEN | wxFD_FILE_MUST_EXIST},
    };
    for (const Case& c : cases) {
        CancelFileDialog cancel;
        const auto show = c.save ? lmx::ShowFileSaveDialog : lmx::ShowFileOpenDialog;
        EXPECT_EQ(show(frame, c.title, "", "", c.wildcard, "lmxFileDialog"), "");
        EXPECT_EQ(cancel.seen.title, c.expectedTitle);
        EXPECT_EQ(cancel.seen.wildcard, c.expectedWildcard);
        // The window style also holds general dialog bits, so the comparison is limited to the
        // four file dialog flags.
        EXPECT_EQ(cancel.seen.style & (wxFD_OPEN | wxFD_SAVE | wxFD_FILE_MUST_EXIST | wxFD_OVERWRITE_PROMPT),
                  c.style);
    }
}

TEST_F(FileDialogTest, ARememberedFolderIsWhereTheDialogStarts)
{
    const wxString remembered = wxString::FromUTF8(folder.Path());
    {
        CancelFileDialog cancel;
        lmx::ShowFileOpenDialog(frame, "", "PathLoad", "/elsewhere/x.csv", "", "");
        // Before the setting is written the dialog must start elsewhere, or the equality checked
        // below would prove nothing.
        EXPECT_NE(cancel.seen.directory, remembered);
    }
    ASSERT_TRUE(lmx::WriteWindowSetting(frame, "PathLoad", remembered));
    for (auto show : {lmx::ShowFileOpenDialog, lmx::ShowFileSaveDialog}) {
        CancelFileDialog cancel;
        show(frame, "", "PathLoad", "/elsewhere/x.csv", "", "");
        EXPECT_EQ(cancel.seen.directory, remembered);
        EXPECT_EQ(cancel.seen.file, "x.csv");
    }
    // Another key, or no parent, does not see that folder; cancelling stores nothing.
    for (wxWindow* parent : {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(nullptr)}) {
        CancelFileDialog cancel;
        // The round without a parent uses "PathLoad", the key that does hold the folder, so a
        // difference there comes from the missing parent.
        lmx::ShowFileSaveDialog(parent, "", parent ? "PathSave" : "PathLoad", "/elsewhere/y.csv", "", "");
        EXPECT_NE(cancel.seen.directory, remembered);
    }
    wxString stored;
    EXPECT_FALSE(lmx::ReadWindowSetting(frame, "PathSave", stored));
}

} // namespace
