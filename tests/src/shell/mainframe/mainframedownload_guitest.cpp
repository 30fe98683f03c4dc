#include "common.wx/lmxwindowpos.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/inverterview.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/shell/mainframe/inverterviewmain.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/config.h>
#include <wx/menu.h>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

// A template that takes every port text and only notes what it was asked to open.
class PortRecordingTemplate : public wxDocTemplate {
public:
    explicit PortRecordingTemplate(wxDocManager* manager)
        : wxDocTemplate(manager, wxT("ports"), wxT("*.port"), wxEmptyString, wxT("port"), wxT("Port"),
                        wxT("InverterViewMain"), nullptr, nullptr)
    {
    }
    bool FileMatchesTemplate(const wxString& path) override { return path.StartsWith(wxT("serial.")); }
    wxDocument* CreateDocument(const wxString& path, long) override
    {
        opened.push_back(path);
        return nullptr;
    }
    std::vector<wxString> opened;
};

class MainFrameDownloadTest : public MainFrameTest {
protected:
    TestFamilyDocument* OpenReadyDrive(const wxString& port = wxT("serial.zsp:COM3"))
    {
        SetAccessLevel(3);
        TestFamilyDocument* doc = OpenDocument(port);
        doc->GetParameterVector()->SetValueULong(0x20001u, 1, nullptr);
        doc->answers.connected = true;
        Enter(doc, InverterDocument::StateReady);
        doc->ClearCalls();
        return doc;
    }

    // A file with two parameters that every level may write.
    TestFamilyDocument* OpenFile()
    {
        TestFamilyDocument* doc = OpenReadyDrive();
        doc->DetachDevicePort();
        SetWritableValues(doc, {{0x20001u, 7}, {0x20002u, 8}});
        doc->Modify(false);
        return doc;
    }

    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }

    void TearDown() override
    {
        SetWriteParametersDialog(nullptr);
        MainFrameTest::TearDown();
    }

    lmtest::MessageRecorder messages;
};

TEST_F(MainFrameDownloadTest, DownloadOnADriveWritesAllParametersAndTexts)
{
    TestFamilyDocument* doc = OpenFile();
    doc->SetDevicePort(DevicePort(wxT("serial.zsp:COM3")));
    MainFrame* frame = FrameOf(doc);
    std::vector<const lmx::ParameterIdList*> written;
    SetWriteParametersDialog([&](InverterDocument* target, wxWindow* parent, const WriteParametersRequest& request) {
        EXPECT_EQ(target, doc);
        EXPECT_EQ(parent, frame);
        written.push_back(request.written);
        return int{wxID_OK};
    });
    zsptest::ScriptedPortDialog dialog(wxID_OK, wxT("serial.zsp:COM9"));
    Command(frame, cmd::Download);
    // No port is asked for: the drive is the document's own.
    EXPECT_TRUE(dialog.calls.empty());
    ASSERT_EQ(written.size(), 1u);
    // Nothing is kept of what was written: the document is the drive's already.
    EXPECT_EQ(written[0], nullptr);
    EXPECT_EQ(frame->GetDocument(), doc);
    EXPECT_TRUE(doc->HasDevicePort());
    frame->Show();
    Settle();
    lmtest::SaveScreenshot(frame, wxT("mainframe_download_drive"));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(MainFrameDownloadTest, DownloadOfAFileHandsTheFrameToANewDriveDocumentOnlyWhenTheWriteSucceeded)
{
    struct Case {
        const char* name;
        int portEnding;
        int writeResult;
        size_t writes;
        bool replaced;
    };
    const Case cases[] = {
        {"a failed write keeps the file", wxID_OK, wxID_CANCEL, 1, false},
        {"no port chosen writes nothing", wxID_CANCEL, wxID_OK, 0, false},
        {"written: a drive document takes over", wxID_OK, wxID_OK, 1, true},
    };
    // The first family's drive documents.
    new wxDocTemplate(manager.get(), wxT("drive"), wxT("*.drv"), wxEmptyString, wxT("drv"), wxT("Drive"),
                      wxT("InverterViewMain"), wxCLASSINFO(DravonDeviceDocument), wxCLASSINFO(InverterViewMain));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFamilyDocument* doc = OpenFile();
        MainFrame* frame = FrameOf(doc);
        size_t writes = 0;
        SetWriteParametersDialog([&](InverterDocument* target, wxWindow* parent, const WriteParametersRequest& request) {
            EXPECT_EQ(target, doc);
            EXPECT_EQ(parent, frame);
            // The port is the chosen one while the file is written.
            EXPECT_EQ(doc->GetDevicePort().ToString(), wxT("serial.zsp:COM9"));
            ++writes;
            // The drive took the first one only.
            if (request.written != nullptr)
                request.written->push_back(0x20001u);
            return c.writeResult;
        });
        zsptest::ScriptedPortDialog dialog(c.portEnding, wxT("serial.zsp:COM9"));
        Command(frame, cmd::Download);
        ASSERT_EQ(dialog.calls.size(), 1u);
        EXPECT_EQ(dialog.calls[0].deviceTypeIndex, 1);
        EXPECT_EQ(writes, c.writes);
        if (c.replaced) {
            auto* drive = dynamic_cast<DravonDeviceDocument*>(frame->GetDocument());
            ASSERT_NE(drive, nullptr);
            ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
            EXPECT_EQ(manager->GetDocumentsVector()[0], drive);
            EXPECT_EQ(drive->GetDevicePort().ToString(), wxT("serial.zsp:COM9"));
            EXPECT_TRUE(drive->ParameterExists(0x20001u));
            EXPECT_FALSE(drive->ParameterExists(0x20002u));
            ASSERT_NE(frame->GetView(), nullptr);
            EXPECT_EQ(frame->GetView()->GetDocument(), drive);
            EXPECT_EQ(frame->GetView()->GetFrame(), frame);
            // The new document is connecting on the chosen port.
            EXPECT_EQ(drive->GetConnectionState(), InverterDocument::StateConnectingOnRequest);
            frame->Show();
            frame->Update();
            lmtest::SaveScreenshot(frame, wxT("mainframe_download_file"));
        } else {
            EXPECT_EQ(frame->GetDocument(), doc);
            // The file stays a file, all of it.
            EXPECT_FALSE(doc->HasDevicePort());
            EXPECT_TRUE(doc->ParameterExists(0x20002u));
            EXPECT_EQ(messages.Count(), 0u);
        }
        // The drive's connect may have ended meanwhile; whatever is open closes.
        for (wxDocument* open : manager->GetDocumentsVector())
            open->Modify(false);
        manager->CloseDocuments(true);
        Settle();
        messages.Clear();
    }
}

// My Controls lists the file's values: when the drive document takes over,
// the side bar lets go of the file before it is closed and shows the drive.
TEST_F(MainFrameDownloadTest, TheSideBarOfADownloadedFileFollowsTheNewDriveDocument)
{
    new wxDocTemplate(manager.get(), wxT("drive"), wxT("*.drv"), wxEmptyString, wxT("drv"), wxT("Drive"),
                      wxT("InverterViewMain"), wxCLASSINFO(DravonDeviceDocument), wxCLASSINFO(InverterViewMain));
    TestFamilyDocument* doc = OpenFile();
    // An actual value, so that My Controls is offered.
    doc->GetParameterVector()->SetValueULong(0x60049u, 1, nullptr);
    doc->Modify(false);
    MainFrame* frame = FrameOf(doc);
    frame->Show();
    frame->GetMenuBar()->Check(cmd::MyControls, true);
    Command(frame, cmd::MyControls);
    ASSERT_NE(frame->GetSideBar(), nullptr);
    SetWriteParametersDialog([&](InverterDocument*, wxWindow*, const WriteParametersRequest& request) {
        if (request.written != nullptr)
            request.written->push_back(0x20001u);
        return int{wxID_OK};
    });
    zsptest::ScriptedPortDialog dialog(wxID_OK, wxT("serial.zsp:COM9"));
    Command(frame, cmd::Download);
    auto* drive = dynamic_cast<DravonDeviceDocument*>(frame->GetDocument());
    ASSERT_NE(drive, nullptr);
    // Hiding the side bar again makes it let go of the document it shows.
    frame->GetMenuBar()->Check(cmd::MyControls, false);
    Command(frame, cmd::MyControls);
    EXPECT_EQ(frame->GetSideBar(), nullptr);
    drive->Modify(false);
    manager->CloseDocuments(true);
    Settle();
}

TEST_F(MainFrameDownloadTest, RetryReopensAnAutomaticPortThroughTheSecondFamily)
{
    auto* ports = new PortRecordingTemplate(manager.get());
    TestFamilyDocument* doc = OpenReadyDrive(wxT("serial.auto:COM3"));
    MainFrame* frame = FrameOf(doc);
    doc->Modify(false);
    Command(frame, cmd::RetryWithSecondFamily);
    EXPECT_EQ(ports->opened, std::vector<wxString>{wxT("serial.axleassist:COM3")});
    wxString stored;
    lmx::ReadWindowSetting(frame, wxT("FilterSelect"), stored);
    EXPECT_EQ(stored, wxT("serial.axleassist:COM3"));
    // The frame is free for the reopened port; the old document is gone.
    EXPECT_EQ(frame->GetDocument(), nullptr);
    EXPECT_EQ(frame->GetView(), nullptr);
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    Settle();
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_EQ(messages.Count(), 0u);
    wxConfigBase::Get()->DeleteGroup(lmx::GetWindowConfigPath(frame));

    // Without a document nothing happens.
    Command(frame, cmd::RetryWithSecondFamily);
    EXPECT_EQ(ports->opened.size(), 1u);
}

} // namespace
