/*
 * Runs the amortisation dialog against a temporary program folder with a small list of choices.
 * The fixture links the real data folders into it, adds a custom1 folder with choices.xml and a
 * copy of the device file, and only then creates the document manager and the session. The tests
 * look at how the combo boxes depend on each other, which files OpenChoice accepts, and which
 * document and side bar come out of OK. Errors are gathered by the message recorder, so their
 * number is part of what is checked.
 */
#include "src/shell/dialogs/amortisationdialog.h"

#include "src/documents/dravondevicedocument.h"
#include "src/kit/inverterview.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/recentfiles.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"

#include <wx/combobox.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

// Each entry serves a case. The second differs from the first in the case of its load, the third
// repeats the first but names a file that doesn't exist, and the fourth points out of the custom1
// folder.
const char* const kChoices = "<Amortisation><Choices>"
                             "<choice load=\"Pump\" type=\"Centrifugal\" power=\"5.5\" file=\"@SIMULATOR@_test.drv\""
                             " machineparameter=\"machine.xml\"/>"
                             "<choice load=\"PUMP\" type=\"Screw\" power=\"7.5\" file=\"@SIMULATOR@_test.drv\"/>"
                             "<choice load=\"Pump\" type=\"Centrifugal\" power=\"5.5\" file=\"missing.drv\"/>"
                             "<choice load=\"Fan\" type=\"Axial\" power=\"3\" file=\"../files/@SIMULATOR@.drv\"/>"
                             "</Choices></Amortisation>";

// A program folder of its own with the add-on's folder; the program's data
// (texts, templates, the simulator's device file) come from the real one.
class AmortisationDialogTest : public testing::Test {
protected:
    // The real data folder is remembered here, before the body redirects the program to the
    // temporary one.
    AmortisationDialogTest() : m_real(lmx::GetProgramDataDir())
    {
        // Links are enough for these folders, as the tests only read from them. The custom1 folder
        // is a real one, because files are written into it.
        for (const char* folder : {"resources", "files", "schematics"})
            symlink((m_real + wxT("/") + folder).utf8_str(), m_dir.File(folder).c_str());
        wxFileName::Mkdir(wxString(m_dir.File("custom1")));
        wxCopyFile(m_real + wxT("/files/@SIMULATOR@.drv"), wxString(m_dir.File("custom1/@SIMULATOR@_test.drv")));
        lmtest::WriteFileBytes(m_dir.File("custom1/choices.xml"), kChoices);
        // The redirection precedes the manager and the session, so whatever they load on creation
        // is looked up in the temporary folder.
        lmx::SetProgramDataDir(wxString(m_dir.Path()));
        m_manager = std::make_unique<lmx::DocManager>();
        m_session = std::make_unique<AppSession>(m_manager.get());
    }
    ~AmortisationDialogTest() override
    {
        // Documents are closed while the manager and the session still exist. The session was
        // built on a plain pointer to the manager, so it is destroyed before it.
        lmtest::CloseAllDocuments(*m_manager);
        lmtest::ForgetRecentFiles(*m_manager);
        m_session.reset();
        m_manager.reset();
        lmx::SetProgramDataDir(wxString());
    }

    static wxComboBox* Box(wxWindow* dialog, int id) { return static_cast<wxComboBox*>(dialog->FindWindow(id)); }
    static std::vector<wxString> Entries(wxWindow* dialog, int id)
    {
        const wxArrayString strings = Box(dialog, id)->GetStrings();
        return std::vector<wxString>(strings.begin(), strings.end());
    }
    // Sets the entry and then sends the event a user's choice would cause, since SetSelection
    // alone sends none and the dependent boxes would keep their old entries.
    static void Pick(wxWindow* dialog, int id, int index)
    {
        wxComboBox* box = Box(dialog, id);
        box->SetSelection(index);
        wxCommandEvent picked(wxEVT_COMBOBOX, id);
        picked.SetEventObject(box);
        picked.SetInt(index);
        box->GetEventHandler()->ProcessEvent(picked);
    }

    lmtest::TempDir m_dir;
    wxString m_real;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    // As a member it is constructed before the constructor's body runs and outlives the
    // destructor's body, so messages raised while the session starts or documents close are
    // recorded too.
    lmtest::MessageRecorder m_messages;
};

TEST_F(AmortisationDialogTest, TheBoxesFollowTheChoices)
{
    QuarnAmortisationDialog dialog(nullptr, wxString(), wxT("frame"));
    dialog.Show();
    lmtest::Settle();
    using D = QuarnAmortisationDialog;
    // Loads once in any case; the first load's machine types and powers, duplicates kept.
    EXPECT_EQ(Entries(&dialog, D::ID_LOAD), (std::vector<wxString>{wxT("Pump"), wxT("Fan")}));
    // The entry spelled "PUMP" adds neither its type Screw nor its 7.50 kW to the boxes of "Pump".
    // The type Centrifugal appears once although two entries have it, while their powers are both
    // listed.
    EXPECT_EQ(Entries(&dialog, D::ID_MACHINE), (std::vector<wxString>{wxT("Centrifugal")}));
    EXPECT_EQ(Entries(&dialog, D::ID_POWER), (std::vector<wxString>{wxT("5.50 kW"), wxT("5.50 kW")}));
    lmtest::SaveScreenshot(&dialog, wxT("amortisationdialog"));

    // Entry 1 is "Fan", which has a single choice, so both dependent boxes must be refilled with
    // one entry each.
    Pick(&dialog, D::ID_LOAD, 1);
    EXPECT_EQ(Entries(&dialog, D::ID_MACHINE), (std::vector<wxString>{wxT("Axial")}));
    EXPECT_EQ(Entries(&dialog, D::ID_POWER), (std::vector<wxString>{wxT("3.00 kW")}));
    // Without the add-on's texts the title names its key.
    EXPECT_EQ(dialog.GetTitle(), wxT("Text|AOpenDlg|Title"));
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_F(AmortisationDialogTest, AFileOutsideTheAddOnsFolderIsRefusedAndTheDialogStaysOpen)
{
    QuarnAmortisationDialog dialog(nullptr, wxString(), wxT("frame"));
    // This file exists, reached through the link to the real files folder, so the refusal is due
    // to its place outside custom1. The absolute path below tests the same, while the last name
    // lies inside the folder but has no file.
    EXPECT_FALSE(dialog.OpenChoice(wxT("../files/@SIMULATOR@.drv"), wxString(), wxString()));
    EXPECT_FALSE(dialog.OpenChoice(m_real + wxT("/files/@SIMULATOR@.drv"), wxString(), wxString()));
    EXPECT_FALSE(dialog.OpenChoice(wxT("missing.drv"), wxString(), wxString()));
    // One message for each refused call. Only the last one's text is looked at below.
    ASSERT_EQ(m_messages.Count(), 3u);
    EXPECT_TRUE(m_messages.LastMessage().StartsWith(wxT("E1003 Can not open '")));
    EXPECT_TRUE(m_manager->GetDocumentsVector().empty());
}

TEST_F(AmortisationDialogTest, OkOpensThePreparedSimulatorWithTheAddOnsSideBar)
{
    int result = 0;
    // The step presses OK without touching the boxes, so the dialog works with its initial
    // selection, the 5.50 kW Centrifugal pump.
    lmtest::ModalDriver driver({[](wxDialog* dialog) { lmtest::PressButton(dialog, wxID_OK); }});
    {
        QuarnAmortisationDialog dialog(nullptr, wxString(), wxT("frame"));
        result = dialog.ShowModal();
    }
    EXPECT_EQ(result, wxID_OK);
    // The first matching entry opened; the second's file is missing (E1003),
    // and customparameter.xml and machine.xml are missing as well.
    const wxDocVector documents = m_manager->GetDocumentsVector();
    // Two entries fit that selection, but only the first has a file, so a single document is open.
    ASSERT_EQ(documents.size(), 1u);
    auto* document = dynamic_cast<DravonDeviceDocument*>(documents.front());
    ASSERT_NE(document, nullptr);
    // Pending events are handled first, so that the frame and its side bar are complete when they
    // are examined.
    lmtest::Settle();
    auto* frame = dynamic_cast<MainFrame*>(document->GetFirstView()->GetFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSideBarName(), wxT("AmortisationSidebar"));
    EXPECT_EQ(m_messages.Count(), 3u) << m_messages.LastMessage();
}

// A parameter file named with a backslash is found in its subfolder and loaded
// from there, as a forward slash is.
TEST_F(AmortisationDialogTest, AMachineFileInASubfolderIsLoadedWhateverTheSeparator)
{
    wxFileName::Mkdir(wxString(m_dir.File("custom1/params")));
    // The id "#00020046" is hexadecimal and is the parameter 0x20046 asked for below. The value
    // "from machine" can only come from this file, so finding it proves that the file was loaded.
    lmtest::WriteFileBytes(m_dir.File("custom1/params/machine.xml"),
                           "<CustomParameterVector><parameterlist><parameter id=\"#00020046\"><property-map>"
                           "<property key=\"unit\" type=\"string\" value=\"from machine\"/>"
                           "</property-map></parameter></parameterlist></CustomParameterVector>");
    for (const wxString name : {wxT("params\\machine.xml"), wxT("params/machine.xml")}) {
        SCOPED_TRACE(name.ToStdString());
        QuarnAmortisationDialog dialog(nullptr, wxString(), wxT("frame"));
        ASSERT_TRUE(dialog.OpenChoice(wxT("@SIMULATOR@_test.drv"), name, wxString()));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        ASSERT_EQ(documents.size(), 1u);
        auto* document = dynamic_cast<InverterDocument*>(documents.front());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetPropertyText(0x20046, wxT("unit"), wxString()), wxT("from machine"));
        // Closed within the loop, so the second name also starts without documents and again finds
        // exactly one.
        lmtest::CloseAllDocuments(*m_manager);
    }
}

} // namespace
