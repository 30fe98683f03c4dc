// Text commands carried out by a real main frame: which page it shows, what it
// remembers, what it asks of the side bar, the dialogs and the document manager.
#include "tests/src/shell/mainframefixture.h"
#include "tests/src/shell/viewframes_support.h"

#include "src/comm/deviceport.h"
#include "src/kit/inverterview.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrestext.h"

#include <wx/filehistory.h>
#include <wx/menu.h>

namespace {

using lmtest::MainFrameTest;
using lmtest::Settle;
using Kind = MainFrame::PageKind;
using Dialog = MainFrame::DialogKind;

// Records the ports that the manager was asked to open; opens nothing.
class PortTemplate : public wxDocTemplate {
public:
    explicit PortTemplate(wxDocManager* manager)
        : wxDocTemplate(manager, wxT("ports"), wxT("*.*"), wxEmptyString, wxEmptyString, wxT("Port"), wxT("Port View"),
                        nullptr, nullptr, wxTEMPLATE_INVISIBLE)
    {
    }
    bool FileMatchesTemplate(const wxString& path) override { return DevicePort(path).IsDevicePort(); }
    wxDocument* CreateDocument(const wxString& path, long flags) override
    {
        opened.emplace_back(path, flags);
        return nullptr;
    }
    std::vector<std::pair<wxString, long>> opened;
};

class TextCommandTest : public MainFrameTest {
protected:
    TextCommandTest()
    {
        lmx::SetProgramDataDir(wxT("/data"));
        doc = OpenDocument();
        lmtest::AddActualValues(*doc, 3);
        lmtest::AddValue(*doc, 0x30005, 7);
        Enter(doc, InverterDocument::StateReady);
        frame = FrameOf(doc);
        frame->GetMenuBar()->Check(cmd::MyControls, false);
    }
    ~TextCommandTest() override { lmx::SetProgramDataDir(wxString()); }

    void Send(const wxString& text)
    {
        wxPostEvent(frame, lmxCommandEvent(text));
        Settle();
    }

    lmtest::RegisteredStandIns standIns;
    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument* doc = nullptr;
    MainFrame* frame = nullptr;
};

TEST_F(TextCommandTest, PageCommandsShowTheirPageAndAreRemembered)
{
    struct Case {
        const char* text;
        // The pane shown afterwards; the log page stays when nothing is shown.
        const wxChar* pane;
        // The page asked of a registered maker, with its argument.
        std::vector<std::pair<Kind, int>> pages;
        bool remembered;
    };
    const Case cases[] = {
        {"parameterpanel(5)", wxT("Parameter"), {{Kind::Parameter, 5}}, true},
        // Numbers are read in base 0.
        {"parameterpanel(0x10)", wxT("Parameter"), {{Kind::Parameter, 16}}, true},
        {"parameterpanel(010)", wxT("Parameter"), {{Kind::Parameter, 8}}, true},
        // With two arguments the command is only remembered.
        {"parameterpanel(5,6)", wxT("Log"), {}, true},
        {"parameterpanel()", wxT("Log"), {}, true},
        // The program's own oscilloscope page: no maker is asked.
        {"scopepanel()", wxT("Scope"), {}, true},
        {"actualvaluespanel()", wxT("ActualValues"), {}, true},
        {"errorpanel()", wxT("ErrorState"), {{Kind::ErrorState, 0}}, true},
        {"controlpanel()", wxT("Control"), {{Kind::Control, 0}}, true},
        {"emptypanel()", wxT("Schematic"), {}, true},
        {"lookuptable()", wxT("LUT"), {{Kind::LookupTable, 0}}, true},
        {"cockpit()", wxT("Schematic"), {}, true},
        {"cockpit", wxT("Schematic"), {}, true},
        // A cockpit command with an argument shows no page.
        {"cockpit(x)", wxT("Log"), {}, true},
        // Names are compared exactly; other names are ignored.
        {"ParameterPanel(5)", wxT("Log"), {}, false},
        {"parameterpanel (5)", wxT("Log"), {}, false},
        {"scopepanels()", wxT("Log"), {}, false},
        {"", wxT("Log"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frame->ShowLogPage();
        standIns.record.pages.clear();
        const wxString before = wxT("remembered before");
        Send(wxT("emptypanel(") + before + wxT(")"));
        frame->ShowLogPage();
        const wxString text = wxString::FromUTF8(c.text);
        Send(text);
        EXPECT_EQ(frame->GetCurrentPageName(), c.pane);
        EXPECT_EQ(standIns.record.pages, c.pages);
        EXPECT_EQ(frame->GetLastPageCommand(), c.remembered ? text : wxT("emptypanel(") + before + wxT(")"));
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TextCommandTest, DialogCommandsNeedExactlyOneArgument)
{
    struct Case {
        const char* text;
        std::vector<std::pair<Dialog, wxString>> dialogs;
    };
    const Case cases[] = {
        {"parameter(0x20005)", {{Dialog::Parameter, wxT("131077")}}},
        {"parameter(1,2)", {}},
        {"parameter()", {}},
        {"schematic(pump.xml)", {{Dialog::Schematic, wxT("/data/schematics/pump.xml")}}},
        {"schematic(sub\\pump.xml)", {{Dialog::Schematic, wxT("/data/schematics/sub/pump.xml")}}},
        // The file name comes from data: it stays inside the screens' folder.
        {"schematic(../etc/passwd)", {}},
        {"schematic(/etc/passwd)", {}},
        {"schematic(a.xml,b.xml)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        standIns.record.dialogs.clear();
        Send(wxString::FromUTF8(c.text));
        EXPECT_EQ(standIns.record.dialogs, c.dialogs);
    }
    // Dialogs are no page commands.
    EXPECT_TRUE(frame->GetLastPageCommand().empty());
}

TEST_F(TextCommandTest, SideBarCommandsCheckMyControlsAndFillTheSideBar)
{
    // The user unticks My Controls: the menu item changes first, then its command arrives.
    const auto untickMyControls = [this] {
        frame->GetMenuBar()->Check(cmd::MyControls, false);
        wxCommandEvent untick(wxEVT_MENU, cmd::MyControls);
        untick.SetEventObject(frame);
        untick.SetInt(0);
        frame->GetEventHandler()->ProcessEvent(untick);
    };
    // The ready document brought the side bar; the commands bring it back once the user closed it.
    EXPECT_NE(frame->GetSideBar(), nullptr);
    untickMyControls();
    ASSERT_EQ(frame->GetSideBar(), nullptr);
    standIns.record.sideBarsMade = 0;
    Send(wxT("add2sidebar(0x30005)"));
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::MyControls));
    ASSERT_NE(frame->GetSideBar(), nullptr);
    EXPECT_EQ(standIns.record.sideBarIds, (std::vector<lmx::ParameterId>{0x30005}));

    // With a side bar in place it is not made again; two arguments add nothing.
    Send(wxT("add2sidebar(1,2)"));
    EXPECT_EQ(standIns.record.sideBarsMade, 1);
    EXPECT_EQ(standIns.record.sideBarIds.size(), 1u);

    Send(wxT("setsidebarname(Pumps)"));
    EXPECT_EQ(frame->GetSideBarName(), wxT("Pumps"));
    EXPECT_EQ(frame->GetSideBar()->GetName(), wxT("Pumps"));
    lmtest::SaveScreenshot(frame, wxT("mainframe_sidebar_from_text_command"));

    // A side bar made later takes the name.
    untickMyControls();
    ASSERT_EQ(frame->GetSideBar(), nullptr);
    Send(wxT("setsidebarname(Fans)"));
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(cmd::MyControls));
    ASSERT_NE(frame->GetSideBar(), nullptr);
    EXPECT_EQ(frame->GetSideBar()->GetName(), wxT("Fans"));
}

TEST_F(TextCommandTest, DeviceConnectOpensThePortAgainAndLeavesNoPortInTheRecentFiles)
{
    auto* ports = new PortTemplate(manager.get());
    wxFileHistory* history = manager->GetFileHistory();
    for (const wxChar* entry : {wxT("/home/u/motor.dmf"), wxT("serial.zsp:COM3"), wxT("tcp.zsp:?10.0.0.2"),
                                wxT("serial.auto:COM4"), wxT("simulator.zsp:"), wxT("/home/u/drive.ddf")})
        history->AddFileToHistory(entry);

    Send(wxT("deviceconnect(serial.auto:COM7[2])"));

    ASSERT_EQ(ports->opened.size(), 1u);
    EXPECT_EQ(ports->opened[0].first, wxT("serial.zsp:COM7[2]"));
    EXPECT_TRUE(ports->opened[0].second & wxDOC_SILENT);
    ASSERT_EQ(history->GetCount(), 2u);
    for (size_t i = 0; i < history->GetCount(); ++i)
        EXPECT_FALSE(DevicePort(history->GetHistoryFile(i)).IsDevicePort()) << history->GetHistoryFile(i);

    Send(wxT("deviceconnect(serial.zsp:COM1,serial.zsp:COM2)"));
    EXPECT_EQ(ports->opened.size(), 1u);

    // A second-family drive's port is opened again through its own library.
    Send(wxT("deviceconnect(serial.axleassist:COM1[1])"));
    ASSERT_EQ(ports->opened.size(), 2u);
    EXPECT_EQ(ports->opened[1].first, wxT("serial.axleassist:COM1[1]"));
}

TEST_F(TextCommandTest, ErrorWindowOpensTheErrorHistoryFrameOnce)
{
    const InverterView::FrameMaker programMaker = InverterView::GetFrameMaker(InverterView::ErrorState);
    InverterView::RegisterFrameMaker(InverterView::ErrorState, lmtest::MakeCountingFrame);
    Send(wxT("errorwindow()"));
    Send(wxT("errorwindow()"));
    wxView* view = doc->FindView(wxT("errState"));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetFrame(), nullptr);
    EXPECT_EQ(lmtest::CountingViewFrame::alive, 1);
    InverterView::RegisterFrameMaker(InverterView::ErrorState, programMaker);
}

TEST_F(TextCommandTest, AFrameWithoutDocumentIgnoresTextCommands)
{
    MainFrame* plain = MainFrame::FindOrCreate(manager.get());
    ASSERT_NE(plain, frame);
    wxPostEvent(plain, lmxCommandEvent(wxT("parameterpanel(5)")));
    Settle();
    EXPECT_TRUE(plain->GetLastPageCommand().empty());
    EXPECT_TRUE(standIns.record.pages.empty());
}

} // namespace
