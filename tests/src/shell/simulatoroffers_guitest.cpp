// What the built-in simulator does not simulate, met as a newcomer meets it:
// the shipped simulator file opened as the command line opens it, and the
// main frame's Device commands chosen on it. Each ends at once with one
// message that says the simulator does not offer it; nothing is started.
#include "src/documents/inverterdocument.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/recentfiles.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxrestext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const wxString kNotOffered = wxT("The built-in simulator does not offer this!");

class SimulatorOffers : public testing::Test {
protected:
    SimulatorOffers() : m_manager(std::make_unique<lmx::DocManager>())
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        m_session->OpenFileArguments(wxArrayString(1, lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        if (documents.size() == 1)
            m_document = dynamic_cast<InverterDocument*>(documents.front());
        if (m_document != nullptr)
            m_frame = dynamic_cast<MainFrame*>(m_document->GetDocumentWindow());
    }
    ~SimulatorOffers() override
    {
        SetFirmwareUpdateDialog({});
        lmtest::CloseAllDocuments(*m_manager);
        lmtest::ForgetRecentFiles(*m_manager);
        m_session.reset();
        m_manager.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(m_frame, nullptr) << m_messages.LastMessage();
        ASSERT_TRUE(m_document->IsSimulator());
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_document->IsConnected(); }));
        lmtest::Settle();
        m_messages.Clear();
    }

    // The Device menu's command, enabled as the menu shows it, chosen on the frame.
    void Choose(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(update);
        EXPECT_TRUE(!update.GetSetEnabled() || update.GetEnabled()) << "command " << id << " is disabled";
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(command);
        lmtest::Settle();
    }

    // The one message of the step, and the simulator still there afterwards.
    void ExpectOneNotOfferedMessage(const wxString& start)
    {
        ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
        const wxString message = m_messages.LastMessage();
        EXPECT_TRUE(message.StartsWith(start)) << message;
        EXPECT_TRUE(message.EndsWith(kNotOffered)) << message;
        EXPECT_EQ(message.Find(wxT("Checksum")), wxNOT_FOUND) << message;
        EXPECT_TRUE(m_document->IsConnected());
    }

    lmtest::MessageRecorder m_messages{wxID_ABORT};
    lmtest::TempDir m_dir;
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    InverterDocument* m_document = nullptr;
    MainFrame* m_frame = nullptr;
};

// The simulator holds no parameter records: the read asks once, says so, and ends.
// The message names the first parameter by its number and name, one blank apart.
TEST_F(SimulatorOffers, ReadEverythingEndsAtTheFirstParameterWithOneMessage)
{
    lmtest::ModalDriver dialogs({[](wxDialog*) {}});
    Choose(cmd::Read);
    EXPECT_EQ(dialogs.Opened().size(), 1u);
    ExpectOneNotOfferedMessage(wxT("Reading parameter failed!\nE296 Parameter 0.000 Device name: "));
    lmtest::SaveScreenshot(m_frame, wxT("simulator_readeverything"));
}

// From the menu and as a batch run names the simulator's port: refused before
// the update dialog, and so before any command reaches the simulator; from
// the menu before a file is asked for.
TEST_F(SimulatorOffers, TheFirmwareUpdateIsRefusedBeforeItStarts)
{
    const std::string path = m_dir.File("fw.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(0x1000, 64, 16)));
    int updates = 0;
    SetFirmwareUpdateDialog([&](wxWindow*, const wxString&, const wxString&, unsigned) {
        ++updates;
        return wxID_OK;
    });
    const lmtest::WindowSettingsCleanup cleanup(m_frame);
    {
        lmtest::ChosenFiles chosen({wxString::FromUTF8(path)});
        Choose(cmd::FirmwareUpdate);
        EXPECT_TRUE(chosen.asked.empty());
    }
    ExpectOneNotOfferedMessage(wxT("E296 Firmware update: "));
    lmtest::SaveScreenshot(m_frame, wxT("simulator_firmwareupdate"));

    m_messages.Clear();
    EXPECT_EQ(m_frame->UpdateFirmware(wxString::FromUTF8(path), wxString(), wxT("simulator.zsp:")), wxID_CANCEL);
    ExpectOneNotOfferedMessage(wxT("E296 Firmware update: "));
    EXPECT_EQ(updates, 0);
}

// The simulator never measures a motor: the wizard is not opened at all.
TEST_F(SimulatorOffers, SelfCommissioningIsRefusedBeforeTheWizardOpens)
{
    lmtest::ModalDriver dialogs;
    Choose(cmd::Commissioning);
    EXPECT_TRUE(dialogs.Opened().empty());
    ExpectOneNotOfferedMessage(wxT("E296 Self Commissioning: "));
    lmtest::SaveScreenshot(m_frame, wxT("simulator_selfcommissioning"));
}

} // namespace
