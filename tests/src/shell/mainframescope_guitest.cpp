// The oscilloscope page of the main frame as the user reaches it: the
// simulator opened the way the program opens its command line, the task bar's
// Oscilloscope group clicked, the recording started and stopped with the
// control panel's button, and the recording saved and opened again as a file,
// whose frame shows the same page with the file's control panel.
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxspinbutton.h"
#include "common.wx/lmxtaskbar.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"
#include "core/lmscoperawdata.h"
#include "src/base/brandtexts.h"
#include "src/documents/inverterdocument.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametermainpanel.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/scope/scopepane_support.h"
#include "tests/src/scope/scopesession_support.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/mouseclick.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempdir.h"
#include "tests/support/wheel.h"
#include "tests/support/xevents.h"

#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using lmtest::DeliverUntil;
using lmtest::Settle;
using scopetest::ClickGroup;
using scopetest::TaskBarOf;

class MainFrameScopePage : public scopetest::ScopeSessionTest {
protected:
    // The drive's main frame once the drive is ready, with its task bar.
    MainFrame* OpenReady(const wxString& argument)
    {
        InverterDocument* document = Open(argument);
        if (!document || !DeliverUntil([&] {
                return document->GetConnectionState() == InverterDocument::StateReady &&
                       dynamic_cast<MainFrame*>(document->GetDocumentWindow()) &&
                       static_cast<MainFrame*>(document->GetDocumentWindow())->GetTaskBar();
            }))
            return nullptr;
        return static_cast<MainFrame*>(document->GetDocumentWindow());
    }

    // A click on the control panel's Start/Stop/Reset button.
    static void PressStartStop(wxWindow* panel)
    {
        auto* button =
            dynamic_cast<wxButton*>(panel->FindWindow(OscilloscopeControlPanelOnline::ID_START_STOP_RESET));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled());
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    static bool HasScopeMenu(MainFrame* frame)
    {
        return frame->GetMenuBar()->FindMenu(menurules::OscilloscopeTitle().GetText()) != wxNOT_FOUND;
    }

    static wxAuiPaneInfo& TaskBarPane(MainFrame* frame)
    {
        return wxAuiManager::GetManager(frame)->GetPane(wxT("TaskBar"));
    }

    static OscilloscopeControlPanelOnline* OnlinePanel(wxWindow* controls)
    {
        return static_cast<OscilloscopeControlPanelOnline*>(controls);
    }

    // The recording of a short run of the simulator, saved as an oscilloscope file.
    wxString SaveSimulatorRecording(const char* name)
    {
        MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
        EXPECT_NE(frame, nullptr) << m_messages.LastMessage();
        if (!frame)
            return wxString();
        InverterDocument* drive = frame->GetInverterDocument();
        ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
        EXPECT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
        EXPECT_GE(RecordFewSamples(drive, TaskBarOf(frame)->GetScopePanel()), 5u);
        m_saveAnswer.ok = true;
        m_saveAnswer.path = wxString::FromUTF8(m_config.Dir().File(name)) + brand::Text(brand::kScopeFileExtension);
        m_saveAnswer.directory = wxFileName(m_saveAnswer.path).GetPath();
        wxCommandEvent save(wxEVT_MENU, OscilloscopeMenu::kIdSaveScopeData);
        save.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(save);
        Settle();
        EXPECT_TRUE(wxFileExists(m_saveAnswer.path)) << m_messages.LastMessage();
        drive->Modify(false);
        EXPECT_TRUE(m_manager->CloseDocument(drive, true));
        Settle();
        return m_saveAnswer.path;
    }


    // A short recording of fast samples as the user makes it: Start records
    // the simulator's values, Stop ends it. The number of samples held.
    uint32_t RecordFewSamples(InverterDocument* drive, wxWindow* controls)
    {
        lmx::ScopeData* data = drive->GetScopeData();
        EXPECT_GT(data->GetNoOfValidChannels(), 0u);
        dynamic_cast<lmx::DoubleWithUnitCtrl*>(controls->FindWindow(OscilloscopeControlPanel::ID_DURATION))->SetValue(10);
        dynamic_cast<lmx::DoubleWithUnitCtrl*>(controls->FindWindow(OscilloscopeControlPanel::ID_SAMPLE_INTERVAL))
            ->SetValue(0.1);
        // The user presses Start once the panel's timer has shown the recording's state.
        const bool startShown = lmtest::YieldUntil(
            [&] { return OnlinePanel(controls)->GetNextCommand() == InverterDocument::ScopeStart; });
        EXPECT_TRUE(startShown) << "next command " << OnlinePanel(controls)->GetNextCommand();
        if (!startShown)
            return 0;
        PressStartStop(controls);
        const bool recording = lmtest::YieldUntil([&] {
            return data->GetState() == lmx::ScopeData::StateRecording &&
                   drive->GetScopeRawData()->GetInput().GetWritten() >= 5 &&
                   OnlinePanel(controls)->GetNextCommand() == InverterDocument::ScopeStop;
        });
        EXPECT_TRUE(recording) << m_messages.LastMessage() << " state " << data->GetState() << " written "
                               << drive->GetScopeRawData()->GetInput().GetWritten();
        if (!recording)
            return 0;
        PressStartStop(controls);
        EXPECT_TRUE(lmtest::YieldUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; }))
            << m_messages.LastMessage();
        return data->GetNoOfSamples();
    }
};

TEST_F(MainFrameScopePage, TheSimulatorRecordsIntoThePageAndItsFileOpensOnTheSamePage)
{
    MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    InverterDocument* drive = frame->GetInverterDocument();
    ASSERT_TRUE(DeliverUntil([&] { return drive->IsConnected(); }));

    // The oscilloscope frame open beside the page gives way to it.
    ASSERT_NE(ShowScopeFrame(drive), nullptr);
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    Settle();
    EXPECT_EQ(ScopeFrameOf(drive), nullptr);
    EXPECT_EQ(frame->GetLastPageCommand(), wxT("scopepanel()"));

    auto* diagram = dynamic_cast<OscilloscopeDiagramPanel*>(frame->FindWindow(wxT("OscilloscopeDiagramPanel")));
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->GetScopeData(), drive->GetScopeData());
    wxWindow* controls = TaskBarOf(frame)->GetScopePanel();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->GetName(), wxT("OscilloscopeControlPanelOnline"));
    EXPECT_TRUE(controls->IsShown());
    EXPECT_TRUE(HasScopeMenu(frame));
    EXPECT_TRUE(TaskBarPane(frame).HasCaption()) << "a drive's task bar keeps its caption";

    lmx::ScopeData* data = drive->GetScopeData();
    const uint32_t samples = RecordFewSamples(drive, controls);
    ASSERT_GE(samples, 5u);
    Settle();
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_drive"));

    // Another page and back: the control panel goes and comes, the recording stays.
    ClickGroup(frame, TaskBarPanel::kActualValuesId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->GetCurrentPageName() == wxT("ActualValues"); }));
    EXPECT_EQ(TaskBarOf(frame)->GetScopePanel(), nullptr);
    EXPECT_FALSE(HasScopeMenu(frame));
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    EXPECT_EQ(drive->GetScopeData(), data);
    EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished);
    EXPECT_EQ(data->GetNoOfSamples(), samples);

    // The main frame's Oscilloscope menu saves the recording; the file opens on the page.
    m_saveAnswer.ok = true;
    m_saveAnswer.path = wxString::FromUTF8(m_config.Dir().File("from the page.")) +
                        brand::Text(brand::kScopeFileExtension);
    m_saveAnswer.directory = wxFileName(m_saveAnswer.path).GetPath();
    wxCommandEvent save(wxEVT_MENU, OscilloscopeMenu::kIdSaveScopeData);
    save.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(save);
    Settle();
    ASSERT_TRUE(wxFileExists(m_saveAnswer.path)) << m_messages.LastMessage();

    MainFrame* fileFrame = OpenReady(m_saveAnswer.path);
    ASSERT_NE(fileFrame, nullptr) << m_messages.LastMessage();
    ASSERT_NE(fileFrame, frame);
    ASSERT_TRUE(DeliverUntil([&] { return fileFrame->IsScopePageShown(); }));
    InverterDocument* file = fileFrame->GetInverterDocument();
    scopetest::ExpectSameRecords(*drive->GetScopeRawData(), *file->GetScopeRawData());
    wxWindow* fileControls = TaskBarOf(fileFrame)->GetScopePanel();
    ASSERT_NE(fileControls, nullptr);
    EXPECT_EQ(fileControls->GetName(), wxT("OscilloscopeControlPanelOffline"));
    EXPECT_TRUE(HasScopeMenu(fileFrame));
    EXPECT_FALSE(TaskBarPane(fileFrame).HasCaption()) << "the control pane has no caption";
    EXPECT_FALSE(TaskBarPane(fileFrame).HasCloseButton());
    EXPECT_EQ(TaskBarOf(fileFrame)->GetLayoutKey(), wxT("ScopeControl"));
    Settle();
    lmtest::SaveScreenshot(fileFrame, wxT("mainframe_scope_file"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The simulator saved as a copy of the user's, on its oscilloscope page.
class SavedSimulatorCopyScope : public MainFrameScopePage {
protected:
    // Opens the shipped simulator, saves it as name and shows its oscilloscope page.
    void OpenCopy(const char* name)
    {
        m_frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
        ASSERT_NE(m_frame, nullptr) << m_messages.LastMessage();
        m_drive = m_frame->GetInverterDocument();
        const wxString copy = SaveAs(name);
        ASSERT_EQ(m_drive->GetFilename(), copy) << m_messages.LastMessage();
        EXPECT_FALSE(m_drive->IsModified());
        ShowScopePage();
    }
    // Starts a recording with the panel's Start, as the user does. Out of
    // roll mode it ends by itself after its duration; in roll mode, ticked
    // when the page opens, it runs until it is stopped.
    void StartRecording(double seconds, bool rollMode = false)
    {
        auto* roll = dynamic_cast<wxCheckBox*>(m_controls->FindWindow(OscilloscopeControlPanelOnline::ID_ROLL_MODE));
        ASSERT_NE(roll, nullptr);
        if (roll->GetValue() != rollMode) {
            roll->SetValue(rollMode);
            wxCommandEvent click(wxEVT_CHECKBOX, roll->GetId());
            click.SetEventObject(roll);
            click.SetInt(rollMode ? 1 : 0);
            roll->ProcessWindowEvent(click);
        }
        dynamic_cast<lmx::DoubleWithUnitCtrl*>(m_controls->FindWindow(OscilloscopeControlPanel::ID_DURATION))
            ->SetValue(seconds);
        dynamic_cast<lmx::DoubleWithUnitCtrl*>(m_controls->FindWindow(OscilloscopeControlPanel::ID_SAMPLE_INTERVAL))
            ->SetValue(0.1);
        ASSERT_TRUE(lmtest::YieldUntil(
            [&] { return OnlinePanel(m_controls)->GetNextCommand() == InverterDocument::ScopeStart; }));
        PressStartStop(m_controls);
        // The drive records on its own clock: on a loaded machine a short
        // recording may run to its end before the page's next tick shows it
        // running, and the page then goes from Start straight to Reset. Only
        // one in roll mode never ends by itself, and waits with Stop next.
        ASSERT_TRUE(lmtest::YieldUntil([&] {
            const int state = m_drive->GetScopeData()->GetState();
            if (state == lmx::ScopeData::StateFinished && !rollMode)
                return true;
            return state == lmx::ScopeData::StateRecording &&
                   OnlinePanel(m_controls)->GetNextCommand() == InverterDocument::ScopeStop;
        })) << m_messages.LastMessage() << " state " << m_drive->GetScopeData()->GetState() << " next "
            << OnlinePanel(m_controls)->GetNextCommand();
    }
    // Opens the shipped simulator itself and shows its oscilloscope page.
    void OpenShipped()
    {
        m_frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
        ASSERT_NE(m_frame, nullptr) << m_messages.LastMessage();
        m_drive = m_frame->GetInverterDocument();
        ShowScopePage();
    }
    void ShowScopePage()
    {
        ClickGroup(m_frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(DeliverUntil([&] { return m_frame->IsScopePageShown(); }));
        m_controls = TaskBarOf(m_frame)->GetScopePanel();
        ASSERT_NE(m_controls, nullptr);
    }
    // The file opened again holds a recording of at least five samples, shown on its page.
    void ExpectRecordingInFile(const wxString& path)
    {
        m_frame = OpenReady(path);
        ASSERT_NE(m_frame, nullptr) << m_messages.LastMessage();
        m_drive = m_frame->GetInverterDocument();
        ShowScopePage();
        const lmx::ScopeData* data = m_drive->GetScopeData();
        EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished);
        EXPECT_GE(data->GetNoOfSamples(), 5u);
        Settle();
        lmtest::SaveScreenshot(m_frame, wxT("mainframe_scope_running_recording_saved_at_exit"));
    }
    void Choose(int command)
    {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    wxString SaveAs(const char* name)
    {
        lmtest::CanceledFileDialog files;
        files.answer = wxString::FromUTF8(m_config.Dir().File(name));
        Choose(wxID_SAVEAS);
        return files.answer;
    }

    MainFrame* m_frame = nullptr;
    InverterDocument* m_drive = nullptr;
    wxWindow* m_controls = nullptr;
};

// The recording runs to its end by itself: it marks the copy changed like an
// edit, so File > Exit asks before it is lost; Esc keeps it, Save keeps it in the copy.
TEST_F(SavedSimulatorCopyScope, ARecordingRunToItsEndIsKeptLikeAnEditAndExitAsks)
{
    OpenCopy("Simulator.drv");
    StartRecording(1);
    lmx::ScopeData* data = m_drive->GetScopeData();
    ASSERT_TRUE(lmtest::YieldUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; }, 30000))
        << m_messages.LastMessage() << " state " << data->GetState() << " samples " << data->GetNoOfSamples()
        << " roll " << data->IsRollMode();
    Settle();
    EXPECT_TRUE(m_drive->IsModified());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(wxT("Simulator.drv* - "))) << m_frame->GetTitle();
    lmtest::SaveScreenshot(m_frame, wxT("mainframe_scope_recording_kept"));

    m_messages.Clear();
    m_messages.SetAnswer(wxID_CANCEL);
    wxWeakRef<MainFrame> kept(m_frame);
    Choose(wxID_EXIT);
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.LastMessage(), wxT("File 'Simulator.drv' has changed. Do you want to save changes?"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished);

    const wxString copy = m_drive->GetFilename();
    const std::string before = lmtest::ReadFileBytes(copy.utf8_string());
    m_messages.SetAnswer(wxID_SAVE);
    Choose(wxID_EXIT);
    EXPECT_NE(lmtest::ReadFileBytes(copy.utf8_string()), before) << "the recording went into the copy";
    EXPECT_TRUE(m_manager->GetDocumentsVector().empty());
}

// A recording still running when the user leaves counts as finished there:
// File > Exit and File > Close stop it first and then ask about the copy.
// Save keeps what was recorded up to the stop, Discard leaves the file as it
// was, and Cancel keeps the window open with the recording stopped and marked
// as changed. The shipped simulator keeps nothing and asks nothing.
TEST_F(SavedSimulatorCopyScope, ARecordingStillRunningAtExitOrCloseIsStoppedAndAskedFor)
{
    struct Case {
        const char* file; // empty: the shipped simulator itself
        int command;
        int answer;
        bool asks;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"Exit Save.drv", wxID_EXIT, wxID_SAVE, true, true, true},
        {"Exit Discard.drv", wxID_EXIT, wxID_CLOSE, true, true, false},
        {"Exit Cancel.drv", wxID_EXIT, wxID_CANCEL, true, false, false},
        {"Close Save.drv", wxID_CLOSE, wxID_SAVE, true, true, true},
        {"Close Cancel.drv", wxID_CLOSE, wxID_CANCEL, true, false, false},
        {"", wxID_EXIT, wxID_CANCEL, false, true, false},
    };
    for (const Case& c : cases) {
        const wxString name = wxString::FromUTF8(c.file);
        SCOPED_TRACE(c.command == wxID_EXIT ? "Exit" : "Close");
        SCOPED_TRACE(name.empty() ? "the shipped simulator" : c.file);
        m_controls = nullptr;
        if (name.empty())
            OpenShipped();
        else
            OpenCopy(c.file);
        ASSERT_NE(m_controls, nullptr);
        auto* roll = dynamic_cast<wxCheckBox*>(m_controls->FindWindow(OscilloscopeControlPanelOnline::ID_ROLL_MODE));
        ASSERT_NE(roll, nullptr);
        EXPECT_TRUE(roll->GetValue()) << "roll mode is ticked when the page opens";
        StartRecording(10, true);
        lmx::ScopeData* data = m_drive->GetScopeData();
        ASSERT_TRUE(lmtest::YieldUntil([&] { return m_drive->GetScopeRawData()->GetInput().GetWritten() >= 5; }))
            << m_messages.LastMessage();
        EXPECT_FALSE(m_drive->IsModified()) << "the running recording has marked nothing yet";
        const wxString path = m_drive->GetFilename();
        const std::string before = lmtest::ReadFileBytes(path.utf8_string());

        m_messages.Clear();
        m_messages.SetAnswer(c.answer);
        Choose(c.command);
        if (c.asks) {
            ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
            EXPECT_EQ(m_messages.LastMessage(),
                      wxT("File '") + name + wxT("' has changed. Do you want to save changes?"));
        } else {
            EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        }
        EXPECT_EQ(m_manager->GetDocumentsVector().empty(), c.closes);
        EXPECT_EQ(lmtest::ReadFileBytes(path.utf8_string()) != before, c.saved);
        if (!c.closes) {
            // Cancel: the recording stopped and waits, marked, to be saved.
            EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished);
            EXPECT_GE(data->GetNoOfSamples(), 5u);
            EXPECT_TRUE(m_drive->IsModified());
            EXPECT_TRUE(m_frame->GetTitle().StartsWith(name + wxT("* - "))) << m_frame->GetTitle();
            if (c.command == wxID_EXIT)
                lmtest::SaveScreenshot(m_frame, wxT("mainframe_scope_running_recording_exit_cancelled"));
            m_drive->Modify(false);
            ASSERT_TRUE(m_manager->CloseDocument(m_drive, true));
            Settle();
        }
        if (c.saved)
            ExpectRecordingInFile(path);
        lmtest::CloseAllDocuments(*m_manager);
        Settle();
    }
}

// A Save As while the recording runs writes the file without it and says so;
// the recording ended with Stop then marks the file changed.
TEST_F(SavedSimulatorCopyScope, ASaveWhileTheRecordingRunsSaysThatItWasLeftOut)
{
    OpenCopy("Simulator.drv");
    StartRecording(60);
    m_messages.Clear();
    const wxString during = SaveAs("During.drv");
    ASSERT_TRUE(wxFileExists(during));
    ASSERT_EQ(m_messages.Count(), 1u) << m_messages.LastMessage();
    EXPECT_EQ(m_messages.LastMessage(), wxT("'During.drv' was saved without the oscilloscope recording, which is "
                                            "still running. Save again once the recording has finished to keep it."));
    EXPECT_FALSE(m_drive->IsModified());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(wxT("During.drv - "))) << m_frame->GetTitle();

    PressStartStop(m_controls);
    lmx::ScopeData* data = m_drive->GetScopeData();
    ASSERT_TRUE(lmtest::YieldUntil([&] { return data->GetState() == lmx::ScopeData::StateFinished; }))
        << m_messages.LastMessage();
    Settle();
    EXPECT_TRUE(m_drive->IsModified());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(wxT("During.drv* - "))) << m_frame->GetTitle();
    m_drive->Modify(false);
}

// A device file that holds a recording, opened as the simulator: the file's
// recording is shown until Reset drops it, and Start then records the drive's
// values, although the file's recording was read before the drive was there.
TEST_F(MainFrameScopePage, ASimulatorFileWithARecordingRecordsAgainAfterReset)
{
    const wxString path = wxString::FromUTF8(m_config.Dir().File("@SIMULATOR@ with recording.drv"));
    uint32_t saved = 0;
    {
        MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
        ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
        InverterDocument* drive = frame->GetInverterDocument();
        ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
        saved = RecordFewSamples(drive, TaskBarOf(frame)->GetScopePanel());
        ASSERT_GE(saved, 5u);
        ASSERT_TRUE(drive->OnSaveDocument(path)) << m_messages.LastMessage();
        drive->Modify(false);
        ASSERT_TRUE(m_manager->CloseDocument(drive, true));
        Settle();
    }

    MainFrame* frame = OpenReady(path);
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    InverterDocument* drive = frame->GetInverterDocument();
    ASSERT_TRUE(drive->IsSimulator());
    ASSERT_TRUE(DeliverUntil([&] { return drive->IsConnected(); }));
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    wxWindow* controls = TaskBarOf(frame)->GetScopePanel();
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->GetName(), wxT("OscilloscopeControlPanelOnline"));
    lmx::ScopeData* data = drive->GetScopeData();
    EXPECT_EQ(data->GetState(), lmx::ScopeData::StateFinished);
    EXPECT_EQ(data->GetNoOfSamples(), saved);

    // Reset drops the file's recording; the next one holds new samples.
    ASSERT_TRUE(lmtest::YieldUntil(
        [&] { return OnlinePanel(controls)->GetNextCommand() == InverterDocument::ScopeReset; }));
    const size_t fileRows = OnlinePanel(controls)->GetChannelControls().size();
    PressStartStop(controls);
    EXPECT_EQ(data->GetNoOfSamples(), 0u);
    // The rows follow the drive's recorder at once, not only when the page is made anew.
    EXPECT_EQ(OnlinePanel(controls)->GetChannelControls().size(), data->GetNoOfChannels());
    EXPECT_EQ(data->GetNoOfChannels(), uint32_t {OscilloscopeMenu::kScopeChannels}) << "file rows " << fileRows;
    EXPECT_GE(RecordFewSamples(drive, controls), 5u);
    EXPECT_EQ(drive->GetScopeData(), data) << "the page keeps its model";
    Settle();
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_file_records_again"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// At the size the program opens with, the diagram is the widest part of the
// oscilloscope page, and its exported picture has a size that can be read
// whatever room the window leaves it.
TEST_F(MainFrameScopePage, TheDiagramTakesTheLargerShareAndItsPictureAReadableSize)
{
    MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    ASSERT_EQ(frame->GetSize(), wxSize(1000, 700));
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    Settle();
    auto* diagram = dynamic_cast<OscilloscopeDiagramPanel*>(frame->FindWindow(wxT("OscilloscopeDiagramPanel")));
    ASSERT_NE(diagram, nullptr);
    ASSERT_TRUE(lmtest::DispatchXEventsUntil([&] { return !diagram->GetAreas().diagram.IsEmpty(); }));
    const int page = frame->GetClientSize().x;
    const int width = diagram->GetSize().x;
    EXPECT_GT(width, TaskBarOf(frame)->GetSize().x);
    ASSERT_NE(frame->GetSideBar(), nullptr);
    EXPECT_GT(width, frame->GetSideBar()->GetSize().x);
    EXPECT_GE(width * 10, page * 4) << width << " of " << page;
    EXPECT_GE(diagram->GetAreas().diagram.width * 10, page * 3) << "ten divisions in " << diagram->GetAreas().diagram.width;
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_diagram_share"));

    // Export image file, through the main frame's Oscilloscope menu.
    m_saveAnswer.ok = true;
    m_saveAnswer.path = wxString::FromUTF8(m_config.Dir().File("diagram.png"));
    m_saveAnswer.directory = wxFileName(m_saveAnswer.path).GetPath();
    m_saveAnswer.filterIndex = 0;
    wxCommandEvent exportImage(wxEVT_MENU, OscilloscopeMenu::kIdExportImage);
    exportImage.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(exportImage);
    Settle();
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(m_saveAnswer.path, wxBITMAP_TYPE_PNG)) << m_messages.LastMessage();
    EXPECT_GE(picture.GetWidth(), OscilloscopeDiagramPanel::kPictureMinimumWidth);
    EXPECT_GE(picture.GetHeight(), OscilloscopeDiagramPanel::kPictureMinimumHeight);
    EXPECT_GT(lmtest::CountColours(picture), 3u) << "the picture shows the diagram";
    // The panel on the screen keeps its own areas.
    EXPECT_LE(diagram->GetAreas().diagram.GetRight(), diagram->GetClientSize().x);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Every control of the drive's panel and of a file's panel is reached with
// the wheel turned over the pane and can be pressed; the wheel over a spin
// button scrolls the pane, and steps the value only while the spin button
// has the keyboard focus.
TEST_F(MainFrameScopePage, TheWheelReachesEveryControlOfBothPanels)
{
    const wxString file = SaveSimulatorRecording("for the wheel.");
    ASSERT_FALSE(file.empty());
    struct Case {
        const char* what;
        wxString argument;
        const wxChar* panelName;
    };
    const Case cases[] = {
        {"the drive's panel", lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"),
         wxT("OscilloscopeControlPanelOnline")},
        {"the file's panel", file, wxT("OscilloscopeControlPanelOffline")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainFrame* frame = OpenReady(c.argument);
        ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
        frame->SetSize(wxSize(1000, 700));
        frame->Raise();
        if (!frame->IsScopePageShown())
            ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
        lmtest::DispatchXEvents();
        TaskBarPanel* pane = TaskBarOf(frame);
        wxWindow* controls = pane->GetScopePanel();
        ASSERT_NE(controls, nullptr);
        ASSERT_EQ(controls->GetName(), c.panelName);
        ASSERT_GT(controls->GetScreenRect().GetBottom(), scopetest::PaneView(pane).GetBottom()) << "the panel reaches below";
        // The pane's scroll bar is drawn beside the panel, not laid over it until the pointer comes.
        using GetOverlay = int (*)(void*);
        auto overlay = reinterpret_cast<GetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay(pane->GetHandle()), 0);
        scopetest::ReachEveryControl(pane, controls);
        lmtest::SaveScreenshot(frame, wxString(wxT("mainframe_scope_wheel_")) + (c.panelName + 19));

        // A spin button with the focus takes the wheel.
        const OscilloscopeControlPanel::ChannelControls& first =
            static_cast<OscilloscopeControlPanel*>(controls)->GetChannelControls().front();
        lmx::SpinButton* spin = first.scaleSpin;
        ASSERT_TRUE(spin->IsEnabled());
        ASSERT_TRUE(scopetest::WheelIntoView(pane, controls, spin));
        spin->SetFocus();
        lmtest::DispatchXEventsUntil([&] { return wxWindow::FindFocus() == spin; });
        if (wxWindow::FindFocus() == spin) {
            lmx::TextWithUnitCtrl* field = first.scale;
            const wxString before = field->GetLabel();
            const wxPoint start = pane->GetViewStart();
            const wxRect rect = spin->GetScreenRect();
            ASSERT_TRUE(lmtest::TurnWheelAt(rect.GetPosition() + rect.GetSize() / 2, -1));
            lmtest::DispatchXEvents();
            EXPECT_EQ(pane->GetViewStart(), start) << "the pane stays";
            EXPECT_NE(field->GetLabel(), before) << "the focused spin button steps";
        } else {
            ADD_FAILURE() << "the spin button takes no focus";
        }
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        ASSERT_TRUE(m_manager->CloseDocument(frame->GetInverterDocument(), true));
        Settle();
    }
}

// Every control of the drive's control panel lies across the whole width of
// the task bar's pane at the window size the program opens with: nothing is
// cut or squeezed to a sliver.
TEST_F(MainFrameScopePage, EveryControlOfTheDrivePanelLiesInsideThePane)
{
    MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
    ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
    Settle();
    TaskBarPanel* pane = TaskBarOf(frame);
    wxWindow* controls = pane->GetScopePanel();
    ASSERT_NE(controls, nullptr);
    const wxRect visible = pane->GetScreenRect();
    for (int id : {int(OscilloscopeControlPanel::ID_DURATION), int(OscilloscopeControlPanel::ID_SAMPLE_INTERVAL),
                   int(OscilloscopeControlPanelOnline::ID_START_STOP_RESET)})
        ASSERT_NE(controls->FindWindow(id), nullptr) << id;
    size_t checked = 0;
    for (wxWindow* child : controls->GetChildren()) {
        if (!child->IsShown() || dynamic_cast<wxStaticBox*>(child))
            continue;
        const wxRect rect = child->GetScreenRect();
        SCOPED_TRACE(wxString::Format(wxT("%s %d \"%s\""), child->GetClassInfo()->GetClassName(), child->GetId(),
                                      child->GetLabel()).utf8_string());
        EXPECT_GT(rect.width, 2);
        EXPECT_GT(rect.height, 2);
        EXPECT_GE(rect.GetLeft(), visible.GetLeft());
        EXPECT_LE(rect.GetRight(), visible.GetRight()) << "pane " << visible.width << " wide";
        ++checked;
    }
    EXPECT_GT(checked, 20u);
    lmtest::SaveScreenshot(frame, wxT("mainframe_scope_control_pane"));
}

// The oscilloscope page widens the task pane for its control panel; every
// other page gets the pane back at its own width, so that the cockpit and the
// parameter grid are not cut at the window size the program opens with.
TEST_F(MainFrameScopePage, ThePagesAfterTheScopePageGetThePaneBackAtItsOwnWidth)
{
    MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    ASSERT_EQ(frame->GetSize(), wxSize(1000, 700));
    TaskBarPanel* pane = TaskBarOf(frame);
    const auto showCockpit = [&] {
        ClickGroup(frame, TaskBarPanel::kCockpitId);
        ASSERT_TRUE(
            DeliverUntil([&] { return dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()) != nullptr; }));
        Settle();
    };
    const auto showGrid = [&] {
        ClickGroup(frame, TaskBarPanel::kParameterId);
        auto* group = wxDynamicCast(pane->GetTaskBar()->FindItem(pane->GetItemNumber(TaskBarPanel::kParameterId)),
                                    lmx::TaskBarItemGroup);
        ASSERT_NE(group, nullptr);
        ASSERT_GT(group->GetEntryCount(), 0u);
        lmtest::ClickLeft(group, group->GetEntryHitRect(0).GetTopLeft() + wxPoint(5, 5));
        ASSERT_TRUE(
            DeliverUntil([&] { return dynamic_cast<ParameterMainPanel*>(frame->GetCurrentPage()) != nullptr; }));
        Settle();
    };
    const auto showScope = [&] {
        ClickGroup(frame, TaskBarPanel::kOscilloscopeId);
        ASSERT_TRUE(DeliverUntil([&] { return frame->IsScopePageShown(); }));
        Settle();
    };
    showCockpit();
    const int cockpitPane = pane->GetSize().x;
    showGrid();
    const int gridPane = pane->GetSize().x;

    showScope();
    EXPECT_GT(pane->GetSize().x, cockpitPane) << "the control panel needs more room";

    // The cockpit: every item lies inside its page.
    showCockpit();
    EXPECT_EQ(pane->GetSize().x, cockpitPane);
    auto* cockpit = static_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    const wxRect cockpitArea = cockpit->GetHostWindow()->GetScreenRect();
    ASSERT_FALSE(cockpit->GetItems().empty());
    for (ControlItem* item : cockpit->GetItems()) {
        const wxRect rect = item->GetScreenRect();
        EXPECT_LE(rect.GetRight(), cockpitArea.GetRight()) << item->GetName() << " of a page " << cockpitArea.width
                                                           << " wide";
    }
    lmtest::SaveScreenshot(frame, wxT("mainframe_cockpit_after_scope"));

    // The scope page again, then a parameter group: the grid's columns lie inside it.
    showScope();
    showGrid();
    // The expanded parameter group may ask for a few pixels more than the pane first had.
    EXPECT_LE(pane->GetSize().x, std::max(gridPane, pane->GetBestSize().x));
    ParameterGrid* grid = static_cast<ParameterMainPanel*>(frame->GetCurrentPage())->GetGrid();
    int columns = grid->GetRowLabelSize();
    for (int col = 0; col < grid->GetNumberCols(); ++col)
        columns += grid->GetColSize(col);
    EXPECT_LE(columns, grid->GetClientSize().x) << "grid " << grid->GetClientSize().x << " wide";
    lmtest::SaveScreenshot(frame, wxT("mainframe_grid_after_scope"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// The panes' docking layouts are stored when a pane goes and loaded when it
// comes back; caption and buttons always follow the pane's kind.
TEST_F(MainFrameScopePage, PaneLayoutsAreStoredAndRestored)
{
    MainFrame* frame = OpenReady(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv"));
    ASSERT_NE(frame, nullptr) << m_messages.LastMessage();
    wxAuiManager* manager = wxAuiManager::GetManager(frame);

    struct Case {
        const wxChar* key;
        const wxChar* pane;
        std::function<void()> show, hide;
        wxWindow* (MainFrame::*window)() const;
    };
    const Case cases[] = {
        {wxT("Taskbar"), wxT("TaskBar"), [&] { frame->ShowTaskBar(); }, [&] { frame->HideTaskBar(); },
         &MainFrame::GetTaskBar},
        {wxT("Sidebar"), wxT("SideBar"), [&] { frame->ShowSideBar(); }, [&] { frame->HideSideBar(); },
         &MainFrame::GetSideBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE((frame->*c.window)(), nullptr);
        // The user docks the pane on the other side; hiding stores it.
        wxAuiPaneInfo& pane = manager->GetPane(c.pane);
        const int otherSide = pane.dock_direction == wxAUI_DOCK_LEFT ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_LEFT;
        pane.Direction(otherSide).Caption(wxT("moved"));
        manager->Update();
        c.hide();
        wxString stored;
        ASSERT_TRUE(lmx::ReadWindowSetting(frame, c.key, stored));
        EXPECT_NE(stored.Find(wxT("name=") + wxString(c.pane)), wxNOT_FOUND);

        c.show();
        ASSERT_NE((frame->*c.window)(), nullptr);
        EXPECT_EQ(manager->GetPane(c.pane).dock_direction, otherSide);
        EXPECT_NE(manager->GetPane(c.pane).caption, wxT("moved")) << "the caption is the pane's own";
    }
}

} // namespace
