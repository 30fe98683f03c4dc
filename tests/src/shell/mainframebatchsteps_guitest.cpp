// The batch steps that work on a drive of their own, run in-process on a real
// main frame: the language texts against the fake drive, and every step on the
// built-in simulator's port, which the command line cannot name.
#include "tests/support/testpaths.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"
#include "src/base/appservices.h"
#include "src/comm/dravonreplyevents.h"
#include "src/kit/connectionsuspender.h"
#include "src/kit/mainpanel.h"
#include "src/params/dravonparametertemplates.h"
#include "src/shell/commandline.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/temporarydrive.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/xevents.h"

#include <wx/choicdlg.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/strconv.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

constexpr int kComPort = 7;

class MainFrameBatchStepsTest : public lmtest::MainFrameTest {
protected:
    void SetUp() override
    {
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        lmtest::SetDriveSpeed(m_drive, 9.0f);
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
        lmtest::Settle();
    }
    void TearDown() override
    {
        SetBatchPortText(wxString());
        ConnectionSuspender::SetPortDialog({});
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        DravonParameterTemplates::Invalidate();
    }

    // The shipped resources with German device texts.
    void UseGermanTexts()
    {
        const std::string shipped = lmtest::SourceResourcesDir();
        for (const char* name : {"valueinfo.csv", "EtherCatDataTypes.csv"})
            ASSERT_TRUE(wxCopyFile(wxString::FromUTF8(shipped + "/" + name), wxString::FromUTF8(m_dir.File(name))));
        ASSERT_TRUE(lmtest::WriteGermanDeviceTexts(shipped, m_dir.File("dravon.devicetexts.csv")));
        lmx::SetResourcesDir(wxString::FromUTF8(m_dir.Path()));
        DravonParameterTemplates::Invalidate();
    }

    // Every port dialog picks the fake drive's port; m_portDialogs counts them.
    void AnswerPortDialogs()
    {
        ConnectionSuspender::SetPortDialog(
            [this](wxWindow*, const wxString&, const wxString&, wxString& port, int, const wxString&, int) {
                ++m_portDialogs;
                port = wxT("serial.zsp:COM7");
                return wxID_OK;
            });
    }

    static wxString NameInDrive(const fakedrive::FakeDrive& drive)
    {
        wxString name;
        lmtest::StoredRecord(drive).GetDefaultName(name);
        return name.Trim();
    }

    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    MainFrame* m_frame = nullptr;
    int m_portDialogs = 0;
};

TEST_F(MainFrameBatchStepsTest, TheChosenLanguagesTextsAreWrittenIntoTheDrive)
{
    UseGermanTexts();
    EXPECT_EQ(m_frame->WriteLanguageText(wxT("de"), wxT("Deutsch"), wxT("serial.zsp:COM7")), wxID_OK)
        << m_messages.LastMessage();
    EXPECT_EQ(NameInDrive(m_drive), wxT("Drehzahl"));
    // The value stays as it was: only the name is written.
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), 9.0f);
    for (const auto& box : m_messages.Messages())
        ADD_FAILURE() << box.message;
}

TEST_F(MainFrameBatchStepsTest, ALanguageWithoutTextsLeavesTheDriveUntouched)
{
    UseGermanTexts();
    m_drive.ClearLog();
    EXPECT_EQ(m_frame->WriteLanguageText(wxT("fr"), wxT("fr"), wxT("serial.zsp:COM7")), wxID_CANCEL);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E10100 No language file '*.devicetexts.csv' for language 'fr' found!"));
    EXPECT_TRUE(m_drive.Requests().empty());
    EXPECT_EQ(NameInDrive(m_drive), wxT("Speed"));
}

// The Device menu's language text download offers every language but English
// and writes the chosen one's texts on the port the user picks.
TEST_F(MainFrameBatchStepsTest, TheLanguageChosenFromTheMenuIsWrittenOnThePickedPort)
{
    UseGermanTexts();
    AnswerPortDialogs();
    wxArrayString offered;
    lmtest::ModalDriver driver({[&offered](wxDialog* dialog) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        ASSERT_NE(choice, nullptr);
        wxListBox* list = nullptr;
        for (wxWindow* child : dialog->GetChildren())
            list = list != nullptr ? list : dynamic_cast<wxListBox*>(child);
        ASSERT_NE(list, nullptr);
        offered = list->GetStrings();
        list->SetSelection(list->FindString(wxT("Deutsch")));
        lmtest::SaveScreenshot(dialog, wxT("language_text_download"));
        lmtest::PressButton(dialog, wxID_OK);
    },
                                // The write runs to its own end.
                                [](wxDialog*) {}});
    wxCommandEvent command(wxEVT_MENU, cmd::LanguageTextDownload);
    command.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(offered, wxArrayString(1, wxT("Deutsch")));
    EXPECT_EQ(m_portDialogs, 1);
    EXPECT_EQ(NameInDrive(m_drive), wxT("Drehzahl"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Without device texts of another language than English there is nothing to
// offer: the menu command says so instead of an empty list that Ok closes.
TEST_F(MainFrameBatchStepsTest, TheLanguageDownloadSaysThatNoOtherLanguageIsInstalled)
{
    lmtest::ModalDriver driver;
    wxCommandEvent command(wxEVT_MENU, cmd::LanguageTextDownload);
    command.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(driver.Opened().empty()) << "no list is offered";
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("There is no language to choose: beside the program, the device texts\n"
                                            "of drives of type 'first family' are installed in English only,\n"
                                            "and English is the drives' own language."));
    EXPECT_EQ(m_messages.Messages()[0].caption, wxT("Language text download")) << "nothing is offered to select";
    EXPECT_TRUE(m_drive.Requests().empty());
}

// The same box for real: it has its OK button and icon, and Esc from the
// keyboard closes it, so the program is never stuck behind it.
TEST_F(MainFrameBatchStepsTest, TheLanguageDownloadBoxClosesWithEsc)
{
    const lmx::MessageBoxHandler recorder = lmx::SetMessageBoxHandler({});
    bool hadOk = false;
    bool closed = false;
    wxString title;
    int width = 0;
    lmtest::ModalDriver driver({[&](wxDialog* box) {
        lmtest::DispatchXEventsUntil([box] { return box->IsShownOnScreen(); });
        hadOk = box->FindWindow(wxID_OK) != nullptr;
        title = box->GetTitle();
        // Lines of a readable length: the box stays well within the screen's width.
        width = box->GetSize().x;
        lmtest::SaveScreenshot(box, wxT("language_download_no_other_language"));
        box->Raise();
        wxUIActionSimulator().Char(WXK_ESCAPE);
        closed = lmtest::DispatchXEventsUntil([box] { return !box->IsModal(); });
    }});
    wxCommandEvent command(wxEVT_MENU, cmd::LanguageTextDownload);
    command.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(command);
    lmx::SetMessageBoxHandler(recorder);
    EXPECT_TRUE(hadOk);
    EXPECT_TRUE(closed) << "Esc left the box open";
    EXPECT_EQ(title, wxT("Language text download"));
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 700);
}

// The export, the end-of-line report and the reset work on a first-family
// drive of their own: a second-family port picked for them is named before
// anything is tried, instead of a wait for an answer that cannot come.
TEST_F(MainFrameBatchStepsTest, WorkOnADriveOfItsOwnRefusesASecondFamilyPortAtOnce)
{
    lmtest::BrandOverride brand;
    brand.Set(wxT("Device"), wxT("Inverter"));
    brand.Set(wxT("Device2"), wxT("Standard drive"));
    ConnectionSuspender::SetPortDialog(
        [this](wxWindow*, const wxString&, const wxString&, wxString& port, int, const wxString&, int) {
            ++m_portDialogs;
            port = wxT("serial.axleassist:COM1[1]");
            return wxID_OK;
        });
    const std::string target = m_dir.File("drive.drv");
    struct Case {
        const char* what;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"export", [&] { return m_frame->ExportDeviceData(wxString::FromUTF8(target), wxString()); }},
        {"end-of-line report", [&] { return m_frame->WriteEolReport(wxString::FromUTF8(target), wxString()); }},
        {"reset", [&] { return m_frame->ResetDeviceError(wxString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.Clear();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(c.run(), wxID_CANCEL);
        EXPECT_LT(std::chrono::steady_clock::now() - started, TemporaryDrive::kConnectLimit) << "nothing was waited for";
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.LastMessage(), wxT("E137 Only a drive of type 'Inverter' can do this, and port 'COM1[1]' "
                                                "is set up for a drive of type 'Standard drive'. Nothing was sent."));
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(target)));
    }
    EXPECT_EQ(m_portDialogs, 3);
}

// Keeps the result of every acknowledgement reply that reaches a window while it exists.
class AcknowledgementReplies : public wxEventFilter {
public:
    AcknowledgementReplies() { wxEvtHandler::AddFilter(this); }
    ~AcknowledgementReplies() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == DravonErrorAckReplyWxEvent::EventType)
            results.push_back(static_cast<DravonErrorAckReplyWxEvent&>(event).GetResult());
        return Event_Skip;
    }
    std::vector<int32_t> results;
};

// The reset succeeds only when the drive confirms the acknowledgement; a
// refused one and a drive that never answers fail it, the silent one naming
// its connect error.
TEST_F(MainFrameBatchStepsTest, TheResetSucceedsOnlyWhenTheDriveConfirmsIt)
{
    constexpr uint8_t kRefused = 0x11;
    // Longer than the reset waits for the connect, shorter than the connect tries.
    constexpr int kSilenceMs = 3000;
    m_messages.SetAnswer(wxID_ABORT);
    struct Case {
        const char* name;
        std::function<void()> prepare; // each adds to the drive's earlier faults
        int result;
        const wxChar* error; // the error box, null: none
    };
    // A drive silent for a while connects after the reset stopped waiting for
    // it, and still takes the acknowledgement queued behind the connect. The
    // silent drive's connect fails after that wait: the acknowledgement fails
    // too, and the connect error is named.
    const Case cases[] = {
        {"confirmed", [] {}, wxID_OK, nullptr},
        {"slow to connect", [&] { m_drive.SetFault({fakedrive::Fault::Silence, kSilenceMs, 1}); }, wxID_OK, nullptr},
        {"refused", [&] { m_drive.SetTableWriteError(lmtest::kAcknowledgeTable, kRefused); }, wxID_CANCEL, nullptr},
        {"silent", [&] { m_drive.SetFault({fakedrive::Fault::NoReply, 0, -1}); }, wxID_CANCEL,
         wxT("E103 No answer received at serial port 'COM7'!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        m_messages.Clear();
        const AcknowledgementReplies replies;
        EXPECT_EQ(m_frame->ResetDeviceError(wxT("serial.zsp:COM7")), c.result);
        // The acknowledgement always got its reply; only a confirmed one counts as done.
        ASSERT_EQ(replies.results.size(), 1u);
        EXPECT_EQ(replies.results.front() == 0, c.result == wxID_OK) << replies.results.front();
        EXPECT_EQ(m_messages.Count(), c.error != nullptr ? 1u : 0u) << m_messages.LastMessage();
        if (c.error != nullptr) {
            EXPECT_EQ(m_messages.LastMessage(), c.error);
        }
    }
}

// The window closed while an unattended step waits for a silent drive: the
// close is held until the step has ended, the later steps do not run, the
// run counts as failed like the same run without the close, and then the
// window closes.
TEST_F(MainFrameBatchStepsTest, ClosingTheWindowDuringAStepEndsTheRunAfterTheStep)
{
    m_drive.SetFault({fakedrive::Fault::NoReply, 0, -1});
    const std::string report = m_dir.File("eol.txt");
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "left open");
        SetBatchMode(true);
        SetBatchFailed(false);
        BatchRequest request;
        request.reset = true;
        request.eolFile = wxString::FromUTF8(report);
        SetBatchPortText(wxT("serial.zsp:COM7"));
        m_frame->SetBatchOptions(&request);
        wxWeakRef<MainFrame> frame(m_frame);
        // The run starts from the program's event loop, whose idle work
        // deletes a destroyed window while a step waits; the user closes the
        // window once the run has begun.
        wxGUIEventLoop loop;
        m_frame->CallAfter([this, &loop, frame, closed] {
            if (closed)
                m_frame->CallAfter([frame] { frame->Close(); });
            m_frame->ExecuteBatch();
            loop.Exit();
        });
        loop.Run();
        lmtest::Settle();
        SetBatchMode(false);
        EXPECT_TRUE(HasBatchFailed());
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(report)));
        // Unattended, the run closes its window in both cases.
        EXPECT_FALSE(frame);
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
        lmtest::Settle();
    }
    SetBatchFailed(false);
}

// Without -b the command line's steps run in the window: a port given
// without its interface is no port, so each drive step asks for one; a
// failing step is only reported, the later ones still run, and the log page
// goes at the end.
TEST_F(MainFrameBatchStepsTest, InTheWindowEveryStepRunsAndAFailureIsOnlyReported)
{
    AnswerPortDialogs();
    const std::string report = m_dir.File("eol.txt");
    BatchRequest request;
    request.reset = true;
    request.mmiLanguage = wxT("fr"); // the shipped texts have none
    request.eolFile = wxString::FromUTF8(report);
    SetBatchPortText(wxT("serial.zsp:"));
    m_frame->SetBatchOptions(&request);
    const AcknowledgementReplies replies;
    m_frame->ExecuteBatch();
    EXPECT_EQ(m_portDialogs, 2); // the reset and the report; the language failed before any port
    EXPECT_EQ(replies.results, std::vector<int32_t>{0});
    // The failure is reported, and at the end the step that was not done is named.
    ASSERT_EQ(m_messages.Count(), 2u);
    EXPECT_TRUE(m_messages.Messages()[0].message.StartsWith(wxT("E10100 "))) << m_messages.Messages()[0].message;
    EXPECT_EQ(m_messages.LastMessage(), wxT("These steps were not done:\nLanguage text download: 'fr'"));
    EXPECT_TRUE(lmtest::ReadFileBytes(report).rfind("DATETIME\t", 0) == 0) << lmtest::ReadFileBytes(report);
    EXPECT_FALSE(HasBatchFailed());
    EXPECT_EQ(m_frame->GetBatchRequest(), nullptr);
    EXPECT_NE(m_frame->GetCurrentPageName(), wxT("Log"));
    const auto& frames = lmx::DocFrame::GetFrames();
    EXPECT_NE(std::find(frames.begin(), frames.end(), m_frame), frames.end());
}

// "-x file" without "-b" and without an interface: the user cancels the port
// choice, and the window then shows its welcome page, not an empty one.
TEST_F(MainFrameBatchStepsTest, AfterTheStepsInTheWindowTheWelcomePageIsShown)
{
    BatchRequest request;
    request.exportFile = wxString::FromUTF8(m_dir.File("out.xml"));
    SetBatchPortText(wxT("serial.zsp:"));
    int portDialogs = 0;
    lmtest::ModalDriver driver({[&portDialogs](wxDialog* dialog) {
        ++portDialogs;
        lmtest::PressButton(dialog, wxID_CANCEL);
    }});
    auto* frame = new MainFrame(manager.get(), wxT("batchframe"));
    // As the program starts: the work is handed over before the frame is shown.
    frame->SetBatchOptions(&request);
    frame->Show();
    ASSERT_TRUE(lmtest::DeliverUntil([frame] { return frame->GetBatchRequest() == nullptr; }));
    lmtest::Settle();
    EXPECT_EQ(portDialogs, 1);
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Schematic"));
    ASSERT_NE(frame->GetCurrentPage(), nullptr);
    EXPECT_EQ(frame->GetCurrentPage()->GetDocument(), nullptr);
    EXPECT_FALSE(wxFileExists(request.exportFile));
    // The user is told that nothing was exported.
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(),
              wxT("These steps were not done:\nSave file: '") + request.exportFile + wxT("'"));
    lmtest::SaveScreenshot(frame, wxT("batch_in_window_cancelled"));
    frame->Destroy();
    lmtest::Settle();
}

// The built-in simulator connects and takes the error acknowledgement, but
// holds no parameter records: the steps that read or rename them fail and
// name the parameter, and no file of nothing is written.
TEST_F(MainFrameBatchStepsTest, TheStepsRunOnTheSimulatorsPort)
{
    const wxString port = wxT("simulator.zsp:");
    const wxString exported = wxString::FromUTF8(m_dir.File("out.drv"));
    const wxString report = wxString::FromUTF8(m_dir.File("eol.txt"));
    UseGermanTexts();
    // A failing transfer ends at its first error box.
    m_messages.SetAnswer(wxID_ABORT);
    struct Step {
        const char* name;
        std::function<int()> run;
        int result;
        const wxChar* error; // the start of the error box, null: none
    };
    const Step steps[] = {
        {"reset", [&] { return m_frame->ResetDeviceError(port); }, wxID_OK, nullptr},
        {"export", [&] { return m_frame->ExportDeviceData(exported, port); }, wxID_CANCEL,
         wxT("Reading parameter failed!\nE296 Parameter 257")},
        {"eol", [&] { return m_frame->WriteEolReport(report, port); }, wxID_CANCEL,
         wxT("Reading parameter failed!\nE296 Parameter 257")},
        {"language", [&] { return m_frame->WriteLanguageText(wxT("de"), wxT("Deutsch"), port); }, wxID_CANCEL,
         wxT("Writing failed!\n")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        m_messages.Clear();
        const AcknowledgementReplies replies;
        EXPECT_EQ(step.run(), step.result);
        // Only the reset acknowledges, and the simulator answered it with success.
        EXPECT_EQ(replies.results, step.result == wxID_OK ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        if (step.error == nullptr) {
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        } else {
            ASSERT_EQ(m_messages.Count(), 1u);
            EXPECT_TRUE(m_messages.LastMessage().StartsWith(step.error)) << m_messages.LastMessage();
        }
    }
    EXPECT_FALSE(wxFileExists(exported));
    EXPECT_FALSE(wxFileExists(report));
}

} // namespace
