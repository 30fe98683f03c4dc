/*
 * Opens the access level dialog modally and checks what it shows and what closing it leaves
 * behind. Each test sets the level with SetAccessLevel, then hands Run a step that works on the
 * dialog while ShowModal blocks. Afterwards the level is read back from two places, GetAccessLevel
 * for the running program and StoredLevel for the configuration. Both are global state, so the
 * fixture installs a configuration file in a temporary folder before the session starts and
 * removes it afterwards.
 */
#include "src/shell/dialogs/accessleveldialog.h"

#include "src/base/appservices.h"
#include "src/shell/appsession.h"
#include "tests/support/eventpump.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/fileconf.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A session with a configuration file of its own, as the program has.
class AccessLevelDialogTest : public testing::Test {
protected:
    AccessLevelDialogTest()
    {
        // Set returns the configuration that was active before, which now belongs to the caller
        // and is deleted here. This comes before the session is created, so the session starts
        // with the test's own file.
        delete wxConfigBase::Set(new wxFileConfig(wxT("leveltest"), wxT("vendor"), m_dir.File("level.conf"),
                                                  wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
        m_session = std::make_unique<AppSession>(&m_manager);
    }
    ~AccessLevelDialogTest() override
    {
        // The session goes first, while the configuration is still installed. Deleting the file
        // configuration can write its file, which works because m_dir is a member and outlives
        // this body.
        m_session.reset();
        delete wxConfigBase::Set(nullptr);
        // The level outlives the fixture, so it is put back to 2 for the tests that follow.
        SetAccessLevel(2);
    }

    // The default of -1 is not a level, so a missing entry can't be mistaken for a stored one.
    static long StoredLevel() { return wxConfigBase::Get()->ReadLong(wxT("/LastRun/App/AccessLevel"), -1); }

    // Opens the dialog modally; the step runs inside it.
    int Run(lmtest::ModalDriver::Step step)
    {
        // The driver has to exist before ShowModal, which doesn't return until the step has closed
        // the dialog.
        lmtest::ModalDriver driver({std::move(step)});
        AccessLevelDialog dialog(nullptr, wxT("Access Level : DRAVONpc"), wxT("frame"));
        return dialog.ShowModal();
    }

    static wxComboBox* Levels(wxDialog* dialog)
    {
        return static_cast<wxComboBox*>(dialog->FindWindow(AccessLevelDialog::ID_LEVELS));
    }

    // Chooses an entry as the list does when the user picks it.
    static void Choose(wxDialog* dialog, int index)
    {
        wxComboBox* levels = Levels(dialog);
        // SetSelection sends no event, so the dialog would not hear of the choice without the one
        // built below.
        levels->SetSelection(index);
        wxCommandEvent picked(wxEVT_COMBOBOX, AccessLevelDialog::ID_LEVELS);
        picked.SetEventObject(levels);
        picked.SetInt(index);
        levels->GetEventHandler()->ProcessEvent(picked);
    }

    lmtest::TempDir m_dir;
    wxDocManager m_manager;
    std::unique_ptr<AppSession> m_session;
};

TEST_F(AccessLevelDialogTest, ListsTheLevelsAndOpensOnTheCurrentOne)
{
    for (int level : {2, 4}) {
        SCOPED_TRACE(level);
        SetAccessLevel(level);
        wxArrayString entries;
        int selected = -1;
        Run([&](wxDialog* dialog) {
            entries = Levels(dialog)->GetStrings();
            selected = Levels(dialog)->GetSelection();
            EXPECT_EQ(dialog->GetTitle(), wxT("Access Level : DRAVONpc"));
            lmtest::SaveScreenshot(dialog, wxT("accessleveldialog"));
            dialog->EndModal(wxID_CANCEL);
        });
        const std::vector<wxString> expected{wxT("2 : User"), wxT("3 : OEM"), wxT("4 : Application"),
                                             wxT("5 : Developer")};
        EXPECT_EQ(std::vector<wxString>(entries.begin(), entries.end()), expected);
        // The list starts at level 2, so level 2 is entry 0 and level 4 is entry 2.
        EXPECT_EQ(selected, level - 2);
    }
}

TEST_F(AccessLevelDialogTest, OkStoresTheChosenLevelAndCancelNothing)
{
    SetAccessLevel(2);
    EXPECT_EQ(Run([](wxDialog* dialog) {
                  // Entry 3 is "5 : Developer", hence the 5 expected in both places below.
                  Choose(dialog, 3);
                  lmtest::PressButton(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(GetAccessLevel(), 5);
    EXPECT_EQ(StoredLevel(), 5);

    for (int button : {int{wxID_CANCEL}, int{wxID_EXIT}}) {
        SCOPED_TRACE(button);
        Run([button](wxDialog* dialog) {
            // Entry 1 would be level 3. Both ways out must leave the 5 from the OK above, in
            // memory and in the configuration.
            Choose(dialog, 1);
            if (button == wxID_CANCEL) {
                lmtest::PressButton(dialog, wxID_CANCEL);
                return;
            }
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            dialog->GetEventHandler()->ProcessEvent(exit);
        });
        EXPECT_EQ(GetAccessLevel(), 5);
        EXPECT_EQ(StoredLevel(), 5);
    }
}

} // namespace
