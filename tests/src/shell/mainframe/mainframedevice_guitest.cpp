#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxtaskbar.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"
#include "src/documents/dravonfileformat.h"
#include "src/kit/portdialog.h"
#include "src/paramviews/writeparametersdialog.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "src/cockpit/controlitemchoice.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/base/brandtexts.h"
#include "src/kit/mainpanel.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/finditem.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/recentfiles.h"
#include "tests/support/modaldriver.h"
#include "tests/support/mouseclick.h"
#include "tests/support/tempdir.h"
#include "tests/support/screenshot.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/support/loadedlibrary.h"
#include "tools/axlebridge/axsim.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/eventfilter.h>
#include <wx/filehistory.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <utility>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using lmtest::TestFamilyDocument;

class MainFrameDeviceTest : public MainFrameTest {
protected:
    // A drive of the test family, connected and ready, at a level that shows Disconnect.
    TestFamilyDocument* OpenReadyDrive()
    {
        SetAccessLevel(3);
        TestFamilyDocument* doc = OpenDocument();
        doc->GetParameterVector()->SetValueULong(0x20001u, 1, nullptr);
        doc->answers.connected = true;
        Enter(doc, InverterDocument::StateReady);
        doc->ClearCalls();
        return doc;
    }

    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }

    lmtest::MessageRecorder messages;
};

TEST_F(MainFrameDeviceTest, ConnectStartsThePortChoiceAtTheLastPortAndKeepsOnlyAChosenOne)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    ASSERT_TRUE(lmx::WriteWindowSetting(frame, wxT("FilterSelect"), wxString(wxT("serial.zsp:COM4"))));
    {
        zsptest::ScriptedPortDialog dialog(wxID_CANCEL, wxT("serial.zsp:COM9"));
        Command(frame, cmd::Connect);
        ASSERT_EQ(dialog.calls.size(), 1u);
        EXPECT_EQ(dialog.calls[0].parent, frame);
        EXPECT_EQ(dialog.calls[0].title, wxT("Connect to Device"));
        EXPECT_EQ(dialog.calls[0].message, wxT("Select com port for device:"));
        EXPECT_EQ(dialog.calls[0].startPort, wxT("serial.zsp:COM4"));
        EXPECT_EQ(dialog.calls[0].deviceTypeIndex, 0);
    }
    wxString stored;
    lmx::ReadWindowSetting(frame, wxT("FilterSelect"), stored);
    EXPECT_EQ(stored, wxT("serial.zsp:COM4"));
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(messages.Count(), 0u);
    wxConfigBase::Get()->DeleteGroup(lmx::GetWindowConfigPath(frame));
}

TEST_F(MainFrameDeviceTest, TheConnectDialogOffersTheSecondFamilyOfThisEdition)
{
    // The shipped brand texts name both second-family variants.
    lmtest::BrandOverride brand;
    brand.OfferSecondFamily();
    AppSession session(manager.get());
    MainFrame* frame = MainFrame::FindOrCreate(manager.get());
    frame->Show();
    Settle();
    wxArrayString types;
    bool addressShownForSecondFamily = false;
    wxString chosen;
    lmtest::ModalDriver driver({[&](wxDialog* dialog) {
        auto* type = wxDynamicCast(dialog->FindWindow(SelectComPortDialog::ID_TYPE), wxChoice);
        if (type != nullptr && type->IsShown()) {
            types = type->GetStrings();
            type->SetSelection(2);
            wxCommandEvent picked(wxEVT_CHOICE, SelectComPortDialog::ID_TYPE);
            picked.SetInt(2);
            picked.SetEventObject(type);
            type->GetEventHandler()->ProcessEvent(picked);
        }
        wxWindow* address = dialog->FindWindow(SelectComPortDialog::ID_ADDRESS);
        addressShownForSecondFamily = address != nullptr && address->IsShown();
        chosen = static_cast<SelectComPortDialog*>(dialog)->GetPort();
        lmtest::SaveScreenshot(dialog, wxT("connect_offers_second_family"));
        lmtest::PressButton(dialog, wxID_CANCEL);
    }});
    Command(frame, cmd::Connect);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[2], wxT("Drive S"));
    EXPECT_TRUE(addressShownForSecondFamily);
    EXPECT_TRUE(chosen.StartsWith(wxT("serial.axleassist:"))) << chosen;
    EXPECT_EQ(manager->GetDocumentsVector().size(), 0u);
    frame->Destroy();
    Settle();
}

TEST_F(MainFrameDeviceTest, OpeningAPortKeepsNoEntryOfItsKindInTheFileHistory)
{
    wxFileHistory history(9);
    for (const wxChar* entry : {wxT("serial.zsp:COM3[1]"), wxT("/data/drive.drv"), wxT("serial.zsp:COM4"),
                                wxT("tcp.zsp:?10.0.0.1"), wxT("serial.zsp:COM5")})
        history.AddFileToHistory(entry);
    MainFrame::RemovePortKindFromHistory(history, wxT("serial.zsp:COM7|38400"));
    std::vector<wxString> left;
    for (size_t i = 0; i < history.GetCount(); ++i)
        left.push_back(history.GetHistoryFile(i));
    // Newest first; adjacent entries of the kind are both removed.
    EXPECT_EQ(left, (std::vector<wxString>{wxT("tcp.zsp:?10.0.0.1"), wxT("/data/drive.drv")}));
    // A text without a keyword removes nothing.
    MainFrame::RemovePortKindFromHistory(history, wxString());
    EXPECT_EQ(history.GetCount(), 2u);
}

TEST_F(MainFrameDeviceTest, TheTimerAsksAReadyDriveForItsStateWordAndItsDataSetWhenItHasOne)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    const auto tick = [&] {
        doc->ClearCalls();
        // A tick as the frame's own timer sends it.
        wxTimer timer(frame, cmd::Timer);
        wxTimerEvent event(timer);
        frame->GetEventHandler()->ProcessEvent(event);
        std::vector<lmx::ParameterId> ids;
        for (const auto& call : doc->CallsNamed("RequestValue"))
            ids.push_back(call.id);
        return ids;
    };
    EXPECT_EQ(tick(), std::vector<lmx::ParameterId>{0x70058});
    doc->GetParameterVector()->SetValueULong(0x700C2u, 1, nullptr);
    EXPECT_EQ(tick(), (std::vector<lmx::ParameterId>{0x70058, 0x700C2}));
    // Not ready: nothing is asked.
    doc->SetState(InverterDocument::StateReadingDevice);
    EXPECT_TRUE(tick().empty());
}

// A page that wants fresh values and counts how often it was asked for them.
class CountingPage : public MainPanel {
public:
    CountingPage(InverterDocument* doc, wxWindow* parent, int& requests)
        : MainPanel(doc, parent, wxT("panel")), m_requests(requests)
    {
    }
    bool NeedsUpdate() const override { return true; }
    void RequestValues() override { ++m_requests; }

private:
    int& m_requests;
};

TEST_F(MainFrameDeviceTest, TheRefreshTickReachesTheShownPageOfAReadyDrive)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    int requests = 0;
    // The page maker captures `requests`: the program's is back however the test ends.
    struct PageMakerGuard {
        MainFrame::PageMaker program;
        ~PageMakerGuard() { MainFrame::RegisterPageMaker(MainFrame::PageKind::Control, std::move(program)); }
    } pageMakerGuard{MainFrame::GetPageMaker(MainFrame::PageKind::Control)};
    MainFrame::RegisterPageMaker(MainFrame::PageKind::Control, [&requests](InverterDocument* d, wxWindow* parent, int) {
        return new CountingPage(d, parent, requests);
    });
    frame->ShowControlPage();
    ASSERT_NE(dynamic_cast<CountingPage*>(frame->GetCurrentPage()), nullptr);
    // The tool bar's refresh control runs its timer once the page wants values.
    lmtest::Settle();
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(wxWindow::FindWindowById(cmd::RefreshTime, frame));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->GetCheckBox()->IsEnabled());
    EXPECT_TRUE(refresh->GetCheckBox()->IsChecked());
    EXPECT_TRUE(refresh->GetTimer().IsRunning());
    // Its timer expiring, without waiting for it: the control's tick reaches the page.
    const int beforeTick = requests;
    refresh->GetTimer().Notify();
    lmtest::Settle();
    EXPECT_EQ(requests, beforeTick + 1);
    // Not ready: the tick asks nothing.
    doc->SetState(InverterDocument::StateReadingDevice);
    const int before = requests;
    wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, cmd::RefreshTime);
    tick.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(requests, before);
    doc->SetState(InverterDocument::StateReady);
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(requests, before + 1);
    frame->RemovePage();
}

TEST_F(MainFrameDeviceTest, MyControlsKeepsTheRefreshRunningOnPagesThatNeedNoValues)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    lmtest::AddActualValues(*doc, 2);
    MainFrame* frame = FrameOf(doc);
    frame->GetMenuBar()->Check(cmd::MyControls, true);
    frame->ShowSideBar();
    ASSERT_NE(frame->GetSideBar(), nullptr);
    // The program's page makers are back however the test ends.
    struct PageMakerGuard {
        std::map<MainFrame::PageKind, MainFrame::PageMaker> program;
        ~PageMakerGuard()
        {
            for (auto& [kind, maker] : program)
                MainFrame::RegisterPageMaker(kind, std::move(maker));
        }
    } pageMakerGuard;
    // Pages that show no live values of their own.
    for (auto kind : {MainFrame::PageKind::Parameter, MainFrame::PageKind::Control}) {
        pageMakerGuard.program[kind] = MainFrame::GetPageMaker(kind);
        MainFrame::RegisterPageMaker(
            kind, [](InverterDocument* d, wxWindow* parent, int) { return new MainPanel(d, parent, wxT("panel")); });
    }
    auto* refresh = dynamic_cast<lmx::RefreshTimerCtrl*>(wxWindow::FindWindowById(cmd::RefreshTime, frame));
    ASSERT_NE(refresh, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> pages{
        {"parameter", [frame] { frame->ShowParameterPage(1); }},
        {"control", [frame] { frame->ShowControlPage(); }},
        {"empty", [frame] { frame->ShowEmptySchematicPage(); }},
    };
    for (const auto& [name, show] : pages) {
        SCOPED_TRACE(name);
        show();
        Settle();
        EXPECT_TRUE(refresh->GetCheckBox()->IsEnabled());
        EXPECT_TRUE(refresh->GetTimer().IsRunning());
    }
    lmtest::SaveScreenshot(frame, wxT("mycontrols_refresh_on_empty_page"));
    frame->HideSideBar();
    frame->RemovePage();
}

TEST_F(MainFrameDeviceTest, TheStateWordNotificationReachesTheStatusBar)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    const auto notify = [&](lmx::ParameterId id) {
        doc->ClearCalls();
        wxCommandEvent event(wxEVT_TEXT_ENTER, cmd::DocumentNotification);
        event.SetInt(static_cast<int>(id));
        frame->GetEventHandler()->ProcessEvent(event);
        return doc->CountCalls("ShowActualState");
    };
    EXPECT_EQ(notify(0x70058), 1u);
    EXPECT_EQ(notify(0x10002), 0u);
    EXPECT_EQ(notify(0x20001), 0u);
    // The frame registered for both when the document became ready.
    doc->ClearCalls();
    EXPECT_GE(doc->NotifyParameterChanged(0x70058), 1u);
    Settle();
    EXPECT_EQ(doc->CountCalls("ShowActualState"), 1u);
}

TEST_F(MainFrameDeviceTest, ResetGivesUpManualControlAndThenReboots)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    Command(FrameOf(doc), cmd::Reset);
    ASSERT_EQ(doc->Calls().size(), 2u);
    EXPECT_EQ(doc->Calls()[0].name, "ResetManualControl");
    EXPECT_EQ(doc->Calls()[0].handler, nullptr);
    EXPECT_EQ(doc->Calls()[0].replyId, -1);
    EXPECT_EQ(doc->Calls()[1].name, "Reboot");
    EXPECT_EQ(doc->Calls()[1].args, std::vector<double>{0});
    // The frame hears the drive's answer: a refusal is told.
    EXPECT_EQ(doc->Calls()[1].handler, FrameOf(doc));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(MainFrameDeviceTest, MenuItemAndToolShowOneConnectionStateAndTheToolOffersAReconnection)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    ASSERT_NE(toolBar->FindById(cmd::DisconnectTool), nullptr);
    ASSERT_NE(frame->GetMenuBar()->FindItem(cmd::Disconnect), nullptr);
    const DevicePort port = doc->GetDevicePort();

    // The tool was pressed: the toolkit has toggled it already.
    toolBar->ToggleTool(cmd::DisconnectTool, true);
    Command(frame, cmd::DisconnectTool);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::Disconnect));
    EXPECT_EQ(toolBar->GetToolShortHelp(cmd::DisconnectTool), wxT("Reconnect to device"));
    EXPECT_EQ(toolBar->GetToolLongHelp(cmd::DisconnectTool), wxT("Reconnect to device"));
    EXPECT_EQ(doc->GetDevicePort().ToString(), port.ToString());
    EXPECT_EQ(doc->CountCalls("OpenDevice"), 0u);

    // The menu item was unchecked: reconnect on the same port.
    frame->GetMenuBar()->Check(cmd::Disconnect, false);
    Command(frame, cmd::Disconnect);
    EXPECT_FALSE(toolBar->GetToolState(cmd::DisconnectTool));
    EXPECT_EQ(toolBar->GetToolShortHelp(cmd::DisconnectTool), wxT("Disconnect from device"));
    EXPECT_EQ(toolBar->GetToolLongHelp(cmd::DisconnectTool), wxT("Disconnect from device"));
    EXPECT_EQ(doc->CountCalls("OpenDevice"), 1u);
    EXPECT_EQ(doc->GetDevicePort().ToString(), port.ToString());
    EXPECT_EQ(messages.Count(), 0u);
}

// The screen page answers reload, grid and fixed scale under numbers the frame
// also uses: the frame's own commands stay the frame's.
TEST_F(MainFrameDeviceTest, TheDisconnectToolActsOnTheDriveAndLeavesTheScreenPageAlone)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    auto* screen = dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsShown());
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    ASSERT_EQ(cmd::DisconnectTool, SchematicMainPanel::kGridId);
    ASSERT_NE(toolBar->FindById(cmd::DisconnectTool), nullptr);

    // A click on the tool: the toolkit toggles it and sends its command from the tool bar.
    toolBar->ToggleTool(cmd::DisconnectTool, true);
    toolBar->OnLeftClick(cmd::DisconnectTool, true);
    Settle();
    ASSERT_NE(frame->GetMenuBar()->FindItem(cmd::Disconnect), nullptr);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::Disconnect));
    EXPECT_EQ(toolBar->GetToolShortHelp(cmd::DisconnectTool), wxT("Reconnect to device"));
    EXPECT_FALSE(screen->IsGridShown());
    EXPECT_FALSE(screen->IsScaleFixed());
    lmtest::SaveScreenshot(frame, wxT("mainframe_disconnect_tool_screen"));
}

TEST_F(MainFrameDeviceTest, AutoWriteFromMenuOrBoxWritesWhatWasModifiedSoFar)
{
    for (bool fromBox : {false, true}) {
        SCOPED_TRACE(fromBox ? "box" : "menu");
        TestFamilyDocument* doc = OpenReadyDrive();
        MainFrame* frame = FrameOf(doc);
        // Writable at every level, and edited.
        SetWritableValues(doc, {{0x20001u, 7}});
        std::vector<lmx::ParameterIdList> writes;
        SetWriteParametersDialog([&](InverterDocument*, wxWindow* parent, const WriteParametersRequest& request) {
            EXPECT_EQ(parent, frame);
            writes.push_back(request.ids);
            return int{wxID_OK};
        });
        if (fromBox) {
            ASSERT_NE(frame->GetAutoWriteBox(), nullptr);
            frame->GetAutoWriteBox()->SetValue(true);
            wxCommandEvent click(wxEVT_CHECKBOX, cmd::AutoWriteBox);
            click.SetEventObject(frame->GetAutoWriteBox());
            click.SetInt(1);
            frame->GetAutoWriteBox()->GetEventHandler()->ProcessEvent(click);
        } else {
            frame->GetMenuBar()->Check(cmd::AutoWrite, true);
            Command(frame, cmd::AutoWrite);
        }
        EXPECT_TRUE(doc->IsAutoWrite());
        EXPECT_EQ(writes, std::vector<lmx::ParameterIdList>{{0x20001u}});

        // Switched off: nothing is written.
        frame->GetMenuBar()->Check(cmd::AutoWrite, false);
        Command(frame, cmd::AutoWrite);
        EXPECT_FALSE(doc->IsAutoWrite());
        EXPECT_EQ(writes.size(), 1u);
        SetWriteParametersDialog(nullptr);
        doc->Modify(false);
        manager->CloseDocuments(true);
        Settle();
    }
}

// Stops the second-family retry command on its way to the frame and counts it.
class RetryCatcher : public wxEventFilter {
public:
    RetryCatcher() { wxEvtHandler::AddFilter(this); }
    ~RetryCatcher() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU || event.GetId() != cmd::RetryWithSecondFamily)
            return Event_Skip;
        ++count;
        return Event_Processed;
    }
    int count = 0;
};

// An automatic port on which no first-family drive answered is tried again
// with the second family when the brand texts offer it; otherwise the failure
// is reported and the document closed.
TEST_F(MainFrameDeviceTest, AFailedAutomaticPortRetriesWithTheSecondFamilyOnlyWhenItIsOffered)
{
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        lmtest::BrandOverride brand;
        if (offered) {
            ASSERT_TRUE(brand.Set(brand::kFiles2, wxT("sol files")));
            ASSERT_TRUE(brand.Set(brand::kFileExtension2, wxT("sol")));
        }
        AppSession session(manager.get());
        ASSERT_EQ(session.IsSolmaraSupported(), offered);
        RetryCatcher retries;
        TestFamilyDocument* doc = OpenDocument(wxT("serial.auto:COM4"));
        messages.Clear();
        Enter(doc, InverterDocument::StateAutoPortFailed);
        Settle();
        EXPECT_EQ(retries.count, offered ? 1 : 0);
        if (offered) {
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        } else {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.LastMessage(), wxT("E122 Cannot load data from Device!"));
            EXPECT_TRUE(manager->GetDocumentsVector().empty());
        }
        for (wxDocument* open : manager->GetDocumentsVector())
            open->Modify(false);
        manager->CloseDocuments(true);
        Settle();
    }
}

TEST_F(MainFrameDeviceTest, CloseDeviceAndFileClosesTheDocumentAfterTheMenuIsDone)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    doc->Modify(false);
    Command(frame, cmd::DeviceClose);
    // Still there while the command runs.
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    Settle();
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    EXPECT_EQ(frame->GetInverterDocument(), nullptr);
}

TEST_F(MainFrameDeviceTest, CommandsWithoutADocumentDoNothing)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    MainFrame* frame = FrameOf(doc);
    frame->SetDocument(nullptr);
    for (int id : {cmd::Reset, cmd::Disconnect, cmd::DisconnectTool, cmd::AutoWrite, cmd::Commissioning})
        Command(frame, id);
    EXPECT_TRUE(doc->Calls().empty());
    EXPECT_EQ(messages.Count(), 0u);
}

// A factory-settings file of a made-up firmware beside the program, with one
// parameter; removed again at the end.
class FactorySettingsFile {
public:
    explicit FactorySettingsFile(TestFamilyDocument* doc)
    {
        doc->GetParameterVector()->SetValueString(0xC0001u, wxT("99.97"), nullptr);
        doc->UpdateFirmwareVersion();
        doc->UpdateFactorySettingsFile();
        m_path = doc->GetFactorySettingsFile();
    }
    ~FactorySettingsFile()
    {
        if (wxFileExists(m_path))
            wxRemoveFile(m_path);
    }

    // Written from a document of its own that holds parameter 20 with value 42.
    bool Write()
    {
        TestFamilyDocument source;
        source.GetParameterVector()->SetValueDouble(0x20014u, 42.0, nullptr);
        source.GetParameterVector()->SetProperty(0x20014u, wxT("pwl_wr"), lm::Variant(uint32_t{0}),
                                                 lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        return source.WriteParameterFile(m_path, DravonDeviceFileFormat());
    }
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
};

TEST_F(MainFrameDeviceTest, FactorySettingsAskFirstAndWriteTheFirmwaresDefaultFile)
{
    struct Case {
        const char* name;
        bool modified;
        int answer;
        size_t boxes;
        bool written;
        bool saved;
    };
    const Case cases[] = {
        {"unmodified: only the two-button question, OK writes", false, wxID_OK, 1, true, false},
        {"unmodified: Abort writes nothing", false, wxID_ABORT, 1, false, false},
        {"modified: Abort writes nothing", true, wxID_ABORT, 1, false, false},
        {"modified: Esc or the close box is Abort", true, -1, 1, false, false},
        {"modified: Reset writes at once", true, wxID_OK, 1, true, false},
        {"modified: Save saves, then asks again", true, wxID_SAVE, 2, false, true},
    };
    TestFamilyDocument* doc = OpenReadyDrive();
    doc->answers.dravon = true;
    MainFrame* frame = FrameOf(doc);
    FactorySettingsFile file(doc);
    ASSERT_TRUE(file.Write());
    // Saved before under a name: Save needs no file choice.
    doc->SetFilename(file.Path() + wxT(".drv"));
    doc->SetDocumentSaved(true);
    lmx::ParameterIdList writtenIds;
    double writtenValue = 0.0;
    int writes = 0;
    SetWriteParametersDialog([&](InverterDocument* target, wxWindow* parent, const WriteParametersRequest& request) {
        ++writes;
        EXPECT_EQ(target, doc);
        EXPECT_EQ(parent, frame);
        EXPECT_TRUE(request.portText.empty());
        EXPECT_EQ(request.deviceAccessLevel, 0);
        writtenIds = request.ids;
        writtenValue = request.parameters->GetPropertyDouble(0x20014u, wxT("value"), -1.0);
        return wxID_OK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        messages.SetAnswer(c.answer);
        doc->Modify(c.modified);
        doc->ClearCalls();
        writes = 0;
        Command(frame, cmd::FactorySettings);
        EXPECT_EQ(messages.Count(), c.boxes);
        ASSERT_GE(messages.Count(), 1u);
        EXPECT_TRUE(messages.Messages().front().message.StartsWith(wxT("You really want the device to factory settings?")));
        EXPECT_TRUE(messages.Messages().front().caption.StartsWith(wxT("Factory Settings : ")));
        EXPECT_EQ(writes, c.written ? 1 : 0);
        EXPECT_EQ(doc->CountCalls("OnSaveDocument"), c.saved ? 1u : 0u);
    }
    EXPECT_EQ(writtenIds, lmx::ParameterIdList{0x20014u});
    EXPECT_DOUBLE_EQ(writtenValue, 42.0);
    SetWriteParametersDialog(nullptr);
}

// A second-family drive restores its own default set over a connection of
// the reset's own; the document then reads what the drive holds.
TEST_F(MainFrameDeviceTest, FactorySettingsResetASecondFamilyDriveAndReadItAgain)
{
    lmtest::LoadedLibrary library(lmtest::BesideTestProgram("libAxlebridge.so"));
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    ASSERT_EQ(LMTEST_BIND(library, AxSim_Reset)(), 0);
    TestFamilyDocument* doc = OpenReadyDrive();
    doc->answers.solmara = true;
    doc->answers.solmaraStandard = true;
    doc->answers.comThread = true;
    zsptest::SolmaraProbe thread;
    doc->answers.thread = &thread;
    // The document must not keep the probe past this test, however it ends.
    struct ThreadGuard {
        TestFamilyDocument* doc;
        ~ThreadGuard() { doc->answers.thread = nullptr; }
    } threadGuard{doc};
    doc->SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
    MainFrame* frame = FrameOf(doc);
    messages.SetAnswer(wxID_OK);
    doc->Modify(false);
    doc->ClearCalls();
    Command(frame, cmd::FactorySettings);
    EXPECT_EQ(LMTEST_BIND(library, AxSim_GetCallCount)("RestoreDefaultParamSet"), 1);
    // The question only.
    EXPECT_EQ(messages.Count(), 1u) << messages.LastMessage();
    // In this order, whatever the frame's timer asks in between: a drive run
    // by hand is released before the reset's connection takes the drive.
    const std::string calls = doc->CallNames();
    size_t at = 0;
    for (const char* call : {"ResetManualControl", "ReleaseComThread", "OpenDevice", "DetachComThread", "CollectReadIds", "AttachComThread"}) {
        at = calls.find(call, at);
        ASSERT_NE(at, std::string::npos) << call << " in " << calls;
    }
}

TEST_F(MainFrameDeviceTest, AnUnreadableFactorySettingsFileIsShownAndTheDriveIsLeftAlone)
{
    TestFamilyDocument* doc = OpenReadyDrive();
    doc->answers.dravon = true;
    MainFrame* frame = FrameOf(doc);
    FactorySettingsFile file(doc);
    ASSERT_FALSE(wxFileExists(file.Path()));
    int writes = 0;
    SetWriteParametersDialog([&](InverterDocument*, wxWindow*, const WriteParametersRequest&) {
        ++writes;
        return wxID_OK;
    });
    messages.SetAnswer(wxID_OK);
    doc->Modify(false);
    Command(frame, cmd::FactorySettings);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("99.97.default"))) << messages.LastMessage();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(doc->CountCalls("WriteParameterValue"), 0u);
    SetWriteParametersDialog(nullptr);
}

TEST_F(MainFrameDeviceTest, WriteOnAFileBecomesTheDrivesDocumentOnlyWhenTheWriteSucceeded)
{
    struct Case {
        const char* name;
        bool onDrive;
        bool secondFamily;
        int portEnding;
        int writeResult;
        size_t portQuestions;
        int family;
        size_t writes;
        bool becomesDrive;
    };
    const Case cases[] = {
        {"a drive writes without a port choice", true, false, wxID_OK, wxID_OK, 0, 0, 1, true},
        {"a file written on the chosen port becomes the drive's", false, false, wxID_OK, wxID_OK, 1, 1, 1, true},
        {"the second family's file offers its family", false, true, wxID_OK, wxID_OK, 1, 2, 1, true},
        {"a failed write leaves the file a file", false, false, wxID_OK, wxID_CANCEL, 1, 1, 1, false},
        {"no port chosen writes nothing", false, false, wxID_CANCEL, wxID_OK, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFamilyDocument* doc = OpenReadyDrive();
        MainFrame* frame = FrameOf(doc);
        doc->answers.solmara = c.secondFamily;
        if (!c.onDrive)
            doc->DetachDevicePort();
        SetWritableValues(doc, {{0x20001u, 7}, {0x20002u, 8}});
        size_t writes = 0;
        SetWriteParametersDialog([&](InverterDocument*, wxWindow* parent, const WriteParametersRequest& request) {
            EXPECT_EQ(parent, frame);
            ++writes;
            // The drive took the first one only.
            if (request.written != nullptr)
                request.written->push_back(0x20001u);
            return c.writeResult;
        });
        zsptest::ScriptedPortDialog dialog(c.portEnding, wxT("serial.zsp:COM9"));
        doc->ClearCalls();
        Command(frame, cmd::WriteValues);
        ASSERT_EQ(dialog.calls.size(), c.portQuestions);
        if (c.portQuestions > 0) {
            EXPECT_EQ(dialog.calls[0].deviceTypeIndex, c.family);
        }
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(doc->HasDevicePort(), c.becomesDrive);
        if (!c.onDrive && c.becomesDrive) {
            EXPECT_EQ(doc->GetDevicePort().ToString(), wxT("serial.zsp:COM9"));
            // Only what the drive holds now stays in the document.
            EXPECT_TRUE(doc->ParameterExists(0x20001u));
            EXPECT_FALSE(doc->ParameterExists(0x20002u));
        }
        if (!c.onDrive && !c.becomesDrive) {
            EXPECT_TRUE(doc->ParameterExists(0x20002u));
        }
        SetWriteParametersDialog(nullptr);
        doc->Modify(false);
        manager->CloseDocuments(true);
        Settle();
    }
}

// ---- The built-in simulator in the program's own frame ----

void Choose(MainFrame* frame, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(command);
    Settle();
}

// The toolkit toggles a check tool before it reports the click.
void PressTool(MainFrame* frame, int id, bool pressed)
{
    frame->GetToolBar()->ToggleTool(id, pressed);
    Choose(frame, id);
}

// The first item of the kind in the control window (Window > Control).
template <class Kind> Kind* ControlWindowItem(MainFrame* mainFrame)
{
    return lmtest::OtherWindowItem<Kind>(mainFrame);
}

// The shipped simulator opened as a user opens it, ready, in its main frame.
class SimulatorFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = std::make_unique<AppSession>(m_manager.get());
        // Disconnect is offered from this level on.
        SetAccessLevel(3);
        doc = dynamic_cast<InverterDocument*>(m_manager->CreateDocument(m_shipped, wxDOC_SILENT));
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<MainFrame*>(doc->GetFirstView()->GetFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(lmtest::DeliverUntil([this] { return doc->GetConnectionState() == InverterDocument::StateReady; }));
    }
    void TearDown() override
    {
        if (doc != nullptr)
            doc->Modify(false);
        lmtest::CloseAllDocuments(*m_manager);
        lmtest::ForgetRecentFiles(*m_manager);
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
    }

    // A click on a group's caption in the frame's task bar.
    static void ClickGroup(MainFrame* mainFrame, TaskBarPanel::GroupId id)
    {
        auto* taskBar = dynamic_cast<TaskBarPanel*>(mainFrame->GetTaskBar());
        ASSERT_NE(taskBar, nullptr);
        auto* group = wxDynamicCast(taskBar->GetTaskBar()->FindItem(taskBar->GetItemNumber(id)), lmx::TaskBarItemGroup);
        ASSERT_NE(group, nullptr) << id;
        lmtest::ClickLeft(group->GetCaptionButton(), wxPoint(5, 5));
        Settle();
    }

    // The document the program opens for a file, ready in its main frame.
    InverterDocument* OpenFile(const wxString& path)
    {
        auto* opened = dynamic_cast<InverterDocument*>(m_manager->CreateDocument(path, wxDOC_SILENT));
        if (!opened || !lmtest::DeliverUntil([&] {
                return opened->GetConnectionState() == InverterDocument::StateReady &&
                       dynamic_cast<MainFrame*>(opened->GetDocumentWindow()) &&
                       static_cast<MainFrame*>(opened->GetDocumentWindow())->GetTaskBar();
            }))
            return nullptr;
        return opened;
    }

    // The user takes control of the set-point and drags its thumb up.
    void MoveSetpointByHand(ControlItemPCSetpoint* setpoint)
    {
        setpointtest::Tick(setpoint->GetOverrideBox());
        ASSERT_TRUE(setpoint->GetOverrideBox()->GetValue()) << messages.LastMessage();
        setpointtest::Drag(setpoint->GetSlider(), 5000, wxEVT_SCROLL_THUMBRELEASE);
        Settle();
    }
    // The user takes control of the run command and starts the motor.
    static void StartByHand(ControlItemPCOnOff* run)
    {
        setpointtest::Tick(run->GetOverrideBox());
        // Start acts only on control the drive confirmed.
        ASSERT_TRUE(lmtest::DeliverUntil([run] { return run->GetDocument()->GetControl().IsConfirmed(); }));
        setpointtest::Click(run->GetStartButton());
    }

    // The drive stands: no override, set-point 0 with nothing pending, stop
    // pressed, start offered.
    void ExpectStanding(ControlItemPCSetpoint* setpoint, ControlItemPCOnOff* run)
    {
        EXPECT_FALSE(setpoint->GetOverrideBox()->GetValue());
        EXPECT_DOUBLE_EQ(setpoint->GetValueText()->GetValue(), 0);
        EXPECT_FALSE(doc->GetParameterVector()->IsPropertyModified(setpoint->GetParameterId(), wxT("value")));
        EXPECT_FALSE(run->GetOverrideBox()->GetValue());
        EXPECT_TRUE(run->GetStartButton()->IsEnabled());
        EXPECT_FALSE(run->GetStartButton()->GetValue());
        EXPECT_TRUE(run->GetStopButton()->GetValue());
        EXPECT_FALSE(doc->GetPropertyBool(run->GetParameterId(), wxT("value"), true));
    }

    // Continue at the manual-control warning.
    lmtest::MessageRecorder messages{wxID_FORWARD};
    lmtest::ControlWarningAnswer warning;
    lmtest::TempDir dir;
    InverterDocument* doc = nullptr;
    MainFrame* frame = nullptr;

private:
    const wxString m_shipped = lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv");
    std::unique_ptr<lmx::DocManager> m_manager = std::make_unique<lmx::DocManager>();
    std::unique_ptr<AppSession> m_session;
};

TEST_F(SimulatorFrameTest, AfterAReconnectTheControlPageShowsTheStoppedDriveAndARefusedStartSaysWhy)
{
    Choose(frame, cmd::Control);
    auto* setpoint = ControlWindowItem<ControlItemPCSetpoint>(frame);
    auto* run = ControlWindowItem<ControlItemPCOnOff>(frame);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_NE(run, nullptr);
    const lmx::ParameterId setpointId = setpoint->GetParameterId();
    const lmx::ParameterId runId = run->GetParameterId();

    // Under manual control: a set-point, then start.
    ASSERT_NO_FATAL_FAILURE(MoveSetpointByHand(setpoint));
    EXPECT_GT(doc->GetPropertyDouble(setpointId, wxT("value"), 0), 0);
    StartByHand(run);
    EXPECT_TRUE(doc->GetPropertyBool(runId, wxT("value"), false));
    EXPECT_FALSE(run->GetStartButton()->IsEnabled());

    // Disconnect and reconnect with the tool.
    ASSERT_NE(frame->GetToolBar()->FindById(cmd::DisconnectTool), nullptr);
    PressTool(frame, cmd::DisconnectTool, true);
    EXPECT_FALSE(doc->IsConnected());
    // Disconnected, the set-point stands at 0: the field and the slider's thumb alike.
    if (auto* released = ControlWindowItem<ControlItemPCSetpoint>(frame)) {
        EXPECT_DOUBLE_EQ(released->GetValueText()->GetValue(), 0);
        EXPECT_EQ(released->GetSlider()->GetValue(), 0);
    }
    PressTool(frame, cmd::DisconnectTool, false);
    ASSERT_TRUE(lmtest::DeliverUntil([this] { return doc->IsConnected(); }));
    Settle();
    setpoint = ControlWindowItem<ControlItemPCSetpoint>(frame);
    run = ControlWindowItem<ControlItemPCOnOff>(frame);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_NE(run, nullptr);
    ExpectStanding(setpoint, run);

    // Start without the override box: refused, and the message says why.
    messages.Clear();
    setpointtest::Click(run->GetStartButton());
    ASSERT_EQ(messages.Count(), 1u);
    ASSERT_FALSE(run->GetLabelText().empty());
    // It names the box by the label the user sees beside it.
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("Tick the box \"") + run->GetLabelText() + wxT("\"")))
        << messages.LastMessage();
    EXPECT_FALSE(doc->GetPropertyBool(runId, wxT("value"), true));
    EXPECT_TRUE(run->GetStartButton()->IsEnabled());
    EXPECT_FALSE(run->GetStartButton()->GetValue());
    lmtest::SaveScreenshot(wxGetTopLevelParent(run), wxT("simulator_control_after_reconnect"));
}

// A page command from anywhere (here as a cockpit item posts it) shows the
// parameter page with the task bar's parameter item open beside it.
TEST_F(SimulatorFrameTest, AParameterPageCommandOpensTheTaskBarsParameterItem)
{
    auto* taskBar = dynamic_cast<TaskBarPanel*>(frame->GetTaskBar());
    ASSERT_NE(taskBar, nullptr);
    const int parameterItem = taskBar->GetItemNumber(TaskBarPanel::kParameterId);
    ASSERT_NE(parameterItem, 0);
    ASSERT_NE(taskBar->GetTaskBar()->GetExpandedItem(), parameterItem);
    wxPostEvent(frame, lmxCommandEvent(wxT("parameterpanel(1)")));
    Settle();
    EXPECT_EQ(frame->GetCurrentPageName(), wxT("Parameter"));
    EXPECT_EQ(taskBar->GetTaskBar()->GetExpandedItem(), parameterItem);
    lmtest::SaveScreenshot(frame, wxT("mainframe_parameter_command_task_bar"));
}

// A device file opens on its screen, and the task bar's Cockpit returns to it
// from another page, as it does for a drive.
TEST_F(SimulatorFrameTest, AFileDocumentReturnsToItsScreenFromTheTaskBar)
{
    const wxString path = wxString::FromUTF8(dir.File("a drive.drv"));
    ASSERT_TRUE(doc->OnSaveDocument(path)) << messages.LastMessage();
    InverterDocument* file = OpenFile(path);
    ASSERT_NE(file, nullptr) << messages.LastMessage();
    ASSERT_FALSE(file->HasDevicePort());
    auto* fileFrame = static_cast<MainFrame*>(file->GetDocumentWindow());
    ASSERT_NE(fileFrame, frame);
    EXPECT_EQ(fileFrame->GetCurrentPageName(), wxT("Schematic"));

    ClickGroup(fileFrame, TaskBarPanel::kActualValuesId);
    ASSERT_EQ(fileFrame->GetCurrentPageName(), wxT("ActualValues"));
    ClickGroup(fileFrame, TaskBarPanel::kCockpitId);
    EXPECT_EQ(fileFrame->GetCurrentPageName(), wxT("Schematic"));
    lmtest::SaveScreenshot(fileFrame, wxT("mainframe_file_back_on_its_screen"));
    file->Modify(false);
}

// Every name and value field of My Controls lies inside the part of the pane
// that is shown, at the window size the program opens with.
static void ExpectEveryFieldVisible(wxWindow* sideBar)
{
    const wxRect visible(sideBar->ClientToScreen(wxPoint(0, 0)), sideBar->GetClientSize());
    size_t checked = 0;
    std::function<void(wxWindow*)> check = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (!child->IsShown())
                continue;
            if (!child->GetChildren().empty()) {
                check(child);
                continue;
            }
            const wxRect rect = child->GetScreenRect();
            SCOPED_TRACE(wxString::Format(wxT("%s \"%s\" in %s"), child->GetClassInfo()->GetClassName(),
                                          child->GetLabel(), window->GetName())
                             .utf8_string());
            EXPECT_GT(rect.width, 0);
            EXPECT_GE(rect.GetLeft(), visible.GetLeft());
            EXPECT_LE(rect.GetRight(), visible.GetRight()) << "pane shows " << visible.width;
            ++checked;
        }
    };
    check(sideBar);
    EXPECT_GT(checked, 2u);
}

// "Manual control off" has a face, and afterwards the control window shows
// the released drive: no override, set-point 0 (field and thumb), stopped.
TEST_F(SimulatorFrameTest, ManualControlOffShowsTheReleasedStoppedDrive)
{
    Choose(frame, cmd::Control);
    auto* setpoint = ControlWindowItem<ControlItemPCSetpoint>(frame);
    auto* run = ControlWindowItem<ControlItemPCOnOff>(frame);
    auto* reset = ControlWindowItem<ControlItemPushButton>(frame);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->GetButton()->IsKindOf(CLASSINFO(wxBitmapButton)));
    EXPECT_EQ(reset->GetButton()->GetToolTipText(), wxT("Manual control off"));
    const lmx::ParameterId runId = run->GetParameterId();

    ASSERT_NO_FATAL_FAILURE(MoveSetpointByHand(setpoint));
    ASSERT_GT(setpoint->GetValueText()->GetValue(), 0);
    StartByHand(run);
    // The drive's answers may come late on a loaded machine.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return doc->GetPropertyBool(runId, wxT("value"), false); }));

    wxCommandEvent press(wxEVT_BUTTON, ControlItemPushButton::kButtonId);
    press.SetEventObject(reset->GetButton());
    reset->GetButton()->GetEventHandler()->ProcessEvent(press);
    // Stopped shows only once the drive took the stop.
    EXPECT_TRUE(lmtest::DeliverUntil([&] { return run->GetStopButton()->GetValue(); }));
    ExpectStanding(setpoint, run);
    EXPECT_EQ(setpoint->GetSlider()->GetValue(), 0);
    EXPECT_FALSE(doc->GetParameterVector()->IsPropertyModified(runId, wxT("value")));
    lmtest::SaveScreenshot(wxGetTopLevelParent(run), wxT("simulator_control_released"));
}

// My Controls is as wide as its widest item (and a scroll bar), so that no
// name or value is cut off, and widens when a wider item is added. Each field
// is compared with the part of the pane on the screen.
TEST_F(SimulatorFrameTest, MyControlsIsAsWideAsItsWidestItem)
{
    wxWindow* sideBar = frame->GetSideBar();
    ASSERT_NE(sideBar, nullptr);
    ExpectEveryFieldVisible(sideBar);
    const int before = sideBar->GetSize().x;

    // A value with a long name, added as the grid's "Add to sidebar" adds it.
    const lmx::ParameterId id = 0x20001;
    ASSERT_TRUE(doc->ParameterExists(id));
    doc->GetParameterVector()->SetProperty(id, wxT("label"),
                                           lm::Variant(L"A parameter name far longer than the side bar is wide"),
                                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    wxPostEvent(frame, lmxCommandEvent(wxString::Format(wxT("add2sidebar(0x%X)"), id)));
    Settle();
    ASSERT_EQ(frame->GetSideBar(), sideBar);
    EXPECT_GT(sideBar->GetSize().x, before);
    ExpectEveryFieldVisible(sideBar);
    lmtest::SaveScreenshot(frame, wxT("mycontrols_follows_its_content"));
}

// The device state on the Actual Values page reads by its name, the name the
// status bar gives it, and follows the drive when the user starts it: the page
// asks the drive for it again at the next tick of the frame's refresh timer.
TEST_F(SimulatorFrameTest, TheActualValuesPageNamesTheDeviceState)
{
    constexpr lmx::ParameterId kStateWord = 0x70058;
    ClickGroup(frame, TaskBarPanel::kActualValuesId);
    ASSERT_EQ(frame->GetCurrentPageName(), wxT("ActualValues"));
    auto* page = dynamic_cast<MainPanelWithControlItems*>(frame->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    ControlItemWithChoice* stateRow = nullptr;
    for (ControlItem* item : page->GetItems())
        if (auto* choice = dynamic_cast<ControlItemWithChoice*>(item); choice && item->GetValueId() == kStateWord)
            stateRow = choice;
    ASSERT_NE(stateRow, nullptr) << "the device state is shown without the names of its states";
    EXPECT_EQ(stateRow->GetLabelText()->GetLabel(), wxT("Device state"));
    lmx::ChoiceCtrl* state = stateRow->GetChoice();
    const auto named = [this](uint32_t number) {
        return wxString::Format(wxT("%u: "), number) + doc->GetParameterTemplates()->GetIndexText(number);
    };
    const uint32_t first = doc->GetPropertyULong(kStateWord, wxT("value"), 99);
    EXPECT_EQ(state->GetShownText(), named(first));
    lmtest::SaveScreenshot(frame, wxT("actualvalues_page_device_state"));

    // The user takes the drive over by hand, then starts it.
    Choose(frame, cmd::Control);
    auto* setpoint = ControlWindowItem<ControlItemPCSetpoint>(frame);
    auto* run = ControlWindowItem<ControlItemPCOnOff>(frame);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_NE(run, nullptr);
    ASSERT_NO_FATAL_FAILURE(MoveSetpointByHand(setpoint));
    StartByHand(run);
    ASSERT_TRUE(doc->GetPropertyBool(run->GetParameterId(), wxT("value"), false)) << messages.LastMessage();
    ASSERT_TRUE(lmtest::YieldUntil([&] { return state->GetShownText() == wxT("3: Running"); }))
        << state->GetShownText();
    EXPECT_EQ(named(3), wxT("3: Running"));
    frame->Raise();
    lmtest::SaveScreenshot(frame, wxT("actualvalues_page_device_state_running"));
}

} // namespace
