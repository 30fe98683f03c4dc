// The text commands with which other windows steer the main frame:
// name(argument, ...), carried by an lmxCommandEvent. The frame keeps the last
// page command so that a rebuilt frame opens the same page.
#include "src/shell/mainframe/mainframe.h"

#include "src/comm/deviceport.h"
#include "src/comm/invertercommand.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/datapath.h"
#include "src/kit/inverterview.h"
#include "src/scope/oscilloscopediagrampanel.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/taskbarpanel.h"

#include "common.wx/lmxcommandevent.h"
#include "common.wx/lmxrestext.h"

#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/thread.h>


namespace {

// Cockpit screens named by a command lie in this folder beside the program.
const wxChar* const kSchematicsFolder = wxT("schematics");

bool Is(const lmx::CommandString& command, const wchar_t* name)
{
    return command.GetName() == name;
}

// Removes every recent-file entry that names a drive port: a port is no file to reopen.
void RemovePortsFromHistory(wxFileHistory* history)
{
    if (!history)
        return;
    size_t i = 0;
    while (i < history->GetCount()) {
        if (DevicePort(history->GetHistoryFile(i)).IsDevicePort())
            history->RemoveFileFromHistory(i);
        else
            ++i;
    }
}

} // namespace

void MainFrame::OnTextCommand(wxCommandEvent& event)
{
    wxASSERT(wxIsMainThread());
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    const lmx::CommandString command(event.GetString());
    const bool oneArgument = command.GetArgumentCount() == 1;
    const auto storePage = [&] { m_lastPageCommand = command.GetText(); };

    if (Is(command, TextCommand::kParameterPanel)) {
        storePage();
        if (oneArgument)
            ShowParameterPage(command.GetLongArgument());
    } else if (Is(command, TextCommand::kScopePanel)) {
        storePage();
        ShowScopePage();
    } else if (Is(command, TextCommand::kActualValuesPanel)) {
        storePage();
        ShowActualValuesPage();
    } else if (Is(command, TextCommand::kErrorPanel)) {
        storePage();
        ShowErrorStatePage();
    } else if (Is(command, TextCommand::kControlPanel)) {
        storePage();
        ShowControlPage();
    } else if (Is(command, TextCommand::kEmptyPanel)) {
        storePage();
        ShowEmptySchematicPage();
    } else if (Is(command, TextCommand::kErrorWindow)) {
        ShowView(InverterView::GetKindName(InverterView::ErrorState), InverterView::ErrorState);
    } else if (Is(command, TextCommand::kParameter)) {
        if (oneArgument)
            RunDialog(DialogKind::Parameter, wxString::Format(wxT("%d"), command.GetLongArgument()));
    } else if (Is(command, TextCommand::kLookupTable)) {
        storePage();
        ShowLookupTablePage();
    } else if (Is(command, TextCommand::kSchematic)) {
        // The file name comes from data: it must stay inside the screens' folder.
        const wxString path = oneArgument ? ResolvePathInside(lmx::GetProgramDataDir() + wxT("/") + kSchematicsFolder,
                                                              command.GetArgument(0, wxString()).Strip(wxString::both))
                                          : wxString();
        if (!path.empty())
            RunDialog(DialogKind::Schematic, path);
    } else if (Is(command, TextCommand::kCockpit)) {
        storePage();
        if (command.GetArgumentCount() <= 0)
            ShowDocumentSchematicPage();
    } else if (Is(command, TextCommand::kAddToSideBar)) {
        ShowSideBarForCommand();
        if (oneArgument && m_sideBar && GetSideBarMaker().addParameterControl) {
            GetSideBarMaker().addParameterControl(m_sideBar, static_cast<lmx::ParameterId>(command.GetLongArgument()));
            FitSideBarPane();
        }
    } else if (Is(command, TextCommand::kSetSideBarName)) {
        ShowSideBarForCommand();
        if (oneArgument) {
            m_sideBarName = command.GetArgument(0, wxString());
            if (m_sideBar)
                m_sideBar->SetName(m_sideBarName);
        }
    } else if (Is(command, TextCommand::kDeviceConnect)) {
        if (oneArgument)
            ConnectPortOfCommand(command.GetArgument(0, wxString()));
    }
}

void MainFrame::RunDialog(DialogKind kind, const wxString& argument)
{
    if (const DialogRunner runner = GetDialogRunner(kind))
        runner(this, GetInverterDocument(), argument);
}

void MainFrame::ShowSideBarForCommand()
{
    if (m_sideBar)
        return;
    if (wxMenuBar* menuBar = GetMenuBar(); menuBar && menuBar->FindItem(cmd::MyControls))
        menuBar->Check(cmd::MyControls, true);
    ShowSideBar();
}

void MainFrame::ConnectPortOfCommand(const wxString& portText)
{
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return;
    // Another drive answered on a port: it is opened again through the same
    // drive-support library, any other port through the protocol library.
    DevicePort port(portText);
    if (!port.IsAxleassist())
        port.SetType(DevicePort::Zsp);
    manager->CreateDocument(port.ToString(), wxDOC_SILENT);
    RemovePortsFromHistory(manager->GetFileHistory());
}

void MainFrame::ShowRegisteredPage(PageKind kind, int argument, const wxString& paneName)
{
    const PageMaker maker = GetPageMaker(kind);
    if (!maker)
        return;
    RemovePage();
    if (MainPanel* page = maker(GetInverterDocument(), this, argument))
        ShowPage(page, paneName);
}

void MainFrame::ShowParameterPage(int group)
{
    ShowRegisteredPage(PageKind::Parameter, group, wxT("Parameter"));
    if (GetCurrentPageName() != wxT("Parameter"))
        return;
    // Whoever asked for the page (a cockpit item, a menu), the task bar shows
    // the parameter groups beside it.
    if (auto* taskBar = dynamic_cast<TaskBarPanel*>(m_taskBar))
        taskBar->ExpandParameter();
    ShowParameterMenu();
}

void MainFrame::ShowScopePage()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->CreateScopeData(OscilloscopeMenu::kScopeRecords, OscilloscopeMenu::kScopeChannels))
        return;
    RemovePage();
    // The page takes over from the document's own oscilloscope frame, which
    // first leaves its settings for the page's control panel.
    CloseOnlineScopeFrames();
    ShowPage(new OscilloscopeDiagramPanel(document->GetScopeData(), document, this), wxT("Scope"));
    ShowScopeControlPanel();
    ShowScopeMenu();
}

void MainFrame::ShowErrorStatePage()
{
    ShowRegisteredPage(PageKind::ErrorState, 0, wxT("ErrorState"));
}

void MainFrame::ShowControlPage()
{
    ShowRegisteredPage(PageKind::Control, 0, wxT("Control"));
}

void MainFrame::ShowLookupTablePage()
{
    ShowRegisteredPage(PageKind::LookupTable, 0, wxT("LUT"));
}
