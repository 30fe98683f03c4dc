// Device > Download data of a file that holds operating-panel entries, made
// at the default level, on the strict fake drive with a panel: that level
// cannot write panel entries, so they are left out before the first write and
// named, and the download ends by itself. A watchdog ends a download that
// would run on, so that the test fails by its assertions instead of hanging.
#include "src/base/appservices.h"
#include "src/documents/dravonfileformat.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/eventpump.h"
#include "tests/support/parameterlisttree.h"
#include "tests/support/tempdir.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxencodedfile.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kComPort = 16;
// How long a download of two panel entries and a parameter may take, far beyond its need.
constexpr int kWatchdogMs = 30000;
// The document's own parameter that holds the level a file was made at.
constexpr lmx::ParameterId kFileLevelId = 0xF0001;

// Ends every modal dialog once it fires: a download that does not end by itself.
class DownloadWatchdog : public wxEvtHandler {
public:
    DownloadWatchdog() : m_timer(this)
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            fired = true;
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            }
        });
        m_timer.StartOnce(kWatchdogMs);
    }
    ~DownloadWatchdog() override { m_timer.Stop(); }

    bool fired = false;

private:
    wxTimer m_timer;
};

class PanelEntriesDownload : public lmtest::DriveSessionTest {};

TEST_F(PanelEntriesDownload, AFileAtTheDefaultLevelLeavesOutThePanelEntriesAndEndsByItself)
{
    ASSERT_TRUE(m_drive.StartPty(kComPort));
    m_drive.AddBusAddress({});
    fakedrive::SetCompleteDrive(m_drive);
    lmtest::SetPanelEntries(m_drive);
    m_drive.SetStrict(true);
    m_messages.SetAnswer(wxID_OK);

    // The speed and two panel entries, in a file made at level 2, whose
    // writes take the drive's own records.
    DravonParameterObjectVector values;
    values.ImportParameter(zsptest::MakeParameter(20, "Speed", 42.0f), nullptr);
    for (unsigned index : {0u, 1u}) {
        ZSP::MMIRecord entry = zsptest::MakeMMI(index, "Panel");
        entry.SetAccess(0, 0, 2);
        entry.SetDword(ZSP::RecordBase::kLimitHi, 100);
        values.ImportMMIData(entry, nullptr);
    }
    lmx::ParameterIdList ids;
    values.CollectIds(ids, nullptr);
    for (lmx::ParameterId id : ids)
        values.SetProperty(id, wxT("pwl_wr"), lm::Variant(uint32_t{0}), lmx::PropertyMap::SetMode::AssignOrCreate,
                           nullptr);
    values.CreateAndSetProperty(kFileLevelId, wxT("pwl_user"), lm::Variant(int32_t{2}),
                                lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    lmtest::TempDir dir;
    const std::string path = dir.File("entries.drvdownload");
    lmxEncodedXMLFile file{DravonParameterUpdateFileFormat()};
    ASSERT_TRUE(lmtest::AddParameterList(file.GetDocument(), values));
    ASSERT_EQ(file.Write(wxString::FromUTF8(path)).code, lmxEncodedFile::CodeOk);

    MainFrame* frame = OpenFile(wxString::FromUTF8(path));
    ASSERT_NE(frame, nullptr);
    lmtest::Settle();
    m_drive.ClearLog();
    m_messages.Clear();
    zsptest::ScriptedPortDialog port(wxID_OK, wxString::Format(wxT("serial.zsp:COM%d"), kComPort));

    bool watchdogFired = false;
    {
        DownloadWatchdog watchdog;
        wxCommandEvent download(wxEVT_MENU, cmd::Download);
        download.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(download);
        watchdogFired = watchdog.fired;
    }
    lmtest::Settle();
    EXPECT_FALSE(watchdogFired) << "the download did not end by itself";
    EXPECT_TRUE(lmtest::PanelEntriesWritten(m_drive).empty()) << "panel entries the level cannot write went out";
    ASSERT_GE(m_messages.Count(), 1u);
    EXPECT_TRUE(m_messages.Messages().front().message.Contains(wxT("MMI data 0:"))) << m_messages.LastMessage();
    EXPECT_TRUE(m_messages.Messages().front().message.Contains(wxT("MMI data 1:"))) << m_messages.LastMessage();
    lmtest::CloseAllDocuments(*m_manager);
    lmtest::Settle();
}

} // namespace
