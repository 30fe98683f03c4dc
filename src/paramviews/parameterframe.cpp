/*
 * Shows a parameter grid in a document window and keeps its menus, tool bar, group filter and
 * automatic-write controls in step with the document. The constructor builds the menus and an
 * empty grid; the first idle call then runs Rebuild, which makes the tool bar, settles the group
 * and lists the grid. The mode set at construction decides which menus, tools and grid columns
 * appear. The box, the grid and the stored setting share m_group, and refreshing the box can
 * change it, so group choices are refreshed before the grid. Document events return through
 * OnDocumentNotification.
 */
#include "src/paramviews/parameterframe.h"

#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/inverterview.h"
#include "src/kit/manualsmenu.h"
#include "src/kit/menutexts.h"
#include "src/kit/readparametersdialog.h"
#include "src/kit/tooltableentry.h"
#include "src/paramviews/parametergrid.h"

#include "common.wx/lmxcombobox.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

lmx::ResTextMenu g_textFileNormal(wxT("ParameterFrame"), wxT("FileNormal"), wxT("&Parameter"));
lmx::ResTextMenu g_textFileAdmin(wxT("ParameterFrame"), wxT("FileAdmin"), wxT("&Parameter Administration"));
lmx::ResTextMenu g_textFileMMIAdmin(wxT("ParameterFrame"), wxT("FileMMIAdmin"), wxT("&MMI Administration"));
lmx::ResTextMenu g_textNewParameter(wxT("ParameterFrame"), wxT("file.new"), wxT("&New Parameter"));
lmx::ResTextMenu g_textHelpNewParameter(wxT("ParameterFrame"), wxT("help file.new"), wxT("Insert new Parameter"));
lmx::ResTextMenu g_textNewMMI(wxT("ParameterFrame"), wxT("file.newMMI"), wxT("&New MMI-Entry"));
lmx::ResTextMenu g_textHelpNewMMI(wxT("ParameterFrame"), wxT("help file.newMMI"), wxT("Insert new MMI-Entry"));
lmx::ResTextMenu g_textImportPara(wxT("ParameterFrame"), wxT("file.importPara"), wxT("&Import Quillset file"));
lmx::ResTextMenu g_textHelpImportPara(wxT("ParameterFrame"), wxT("help file.importPara"), wxT("Import Quillset file"));
lmx::ResTextMenu g_textImportMMI(wxT("ParameterFrame"), wxT("file.importMMI"), wxT("&Import HMI config file"));
lmx::ResTextMenu g_textHelpImportMMI(wxT("ParameterFrame"), wxT("help file.importMMI"),
                                     wxT("Import HMI config file"));
lmx::ResText g_textNameNormal(wxT("ParameterFrame"), wxT("NameNormal"), wxT("Parameter"));
lmx::ResText g_textNameAdmin(wxT("ParameterFrame"), wxT("NameAdmin"), wxT("Parameter Administration"));
lmx::ResText g_textNameMMIAdmin(wxT("ParameterFrame"), wxT("NameMMIAdmin"), wxT("MMI Administration"));
lmx::ResText g_textEntryMessage(wxT("TextEntryDlg"), wxT("message"), wxT("Enter index for new entry"));
lmx::ResText g_textEntryTitle(wxT("TextEntryDlg"), wxT("title"), wxT("New Entry"));

// The destructor writes the chosen group under this key and LoadGroupSelection reads it back, so
// both must use the same text.
const wxChar* const kGroupSettingKey = wxT("ComboSelected");
// Entry groups handed to InverterDocument::AddParameter for a new parameter and a new MMI entry.
// GetImportGroup returns the same two numbers for the file import, so the values have to agree.
constexpr int kParameterGroup = 2;
constexpr int kMMIGroup = 14;
const wxSize kFrameSize(450, 600);

// The ids a frame hears about: the end of an MMI read, all values anew, new group names.
const lmx::ParameterId kNotifiedIds[] = {InverterDocument::kIdMMIReadEnded, InverterDocument::kIdDataSetsChanged,
                                         InverterDocument::kIdGroupsChanged};

// For such a document BuildFileMenu leaves out the new-parameter and import entries of the
// parameter administration, even at access level 5.
bool IsSecondFamily(const InverterDocument& document)
{
    return document.IsSolmara();
}

// The parameter views get this frame from the start of the program.
const bool g_registered = [] {
    InverterViewParameter::RegisterFrameMaker(&ParameterFrame::Make);
    return true;
}();

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(ParameterFrame, InverterDocViewFrame);

// Document notifications arrive here as text-enter events: kNotificationId is the id given to
// RegisterListener, and the event's integer carries the parameter id that changed. The entry must
// stay a text-enter one with that id, or the frame no longer hears its document.
wxBEGIN_EVENT_TABLE(ParameterFrame, InverterDocViewFrame)
    EVT_MENU(wxID_EXIT, ParameterFrame::OnExit)
    EVT_MENU(ParameterFrame::kReadId, ParameterFrame::OnRead)
    EVT_MENU(ParameterFrame::kWriteId, ParameterFrame::OnWrite)
    EVT_MENU(ParameterFrame::kAutoWriteMenuId, ParameterFrame::OnAutoWriteMenu)
    EVT_MENU(ParameterFrame::kImportId, ParameterFrame::OnImport)
    EVT_MENU(ParameterFrame::kNewEntryId, ParameterFrame::OnNewEntry)
    EVT_COMBOBOX(ParameterFrame::kGroupBoxId, ParameterFrame::OnGroupSelected)
    EVT_CHECKBOX(ParameterFrame::kAutoWriteBoxId, ParameterFrame::OnAutoWriteCheck)
    EVT_TEXT_ENTER(ParameterFrame::kNotificationId, ParameterFrame::OnDocumentNotification)
wxEND_EVENT_TABLE()

ParameterFrame::ParameterFrame(FrameType mode, int group, InverterDocument* document, wxView* view,
                               wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : InverterDocViewFrame(document, view, parent, wxID_ANY, title, pos, size, style, name),
      m_parameterMenu(this, document), m_mode(mode), m_group(group)
{
    lmx::SetAppIcon(this);
    // Runs before the grid exists, so nothing called from here may touch m_grid. It does need
    // m_mode, which the initializer list has already set.
    BuildMenuBar();

    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          wxT("panel"));
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    m_panel->SetFocus();
    // The grid starts without rows or columns and with a provisional name. The first RefreshGrid,
    // called from Rebuild, picks its mode, and InitMode then gives it the name of that mode.
    m_grid = new ParameterGrid(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("panel"));
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(m_grid, 1, wxEXPAND);
    m_panel->SetSizer(panelSizer);
    Fit();
    Layout();
    // Fit has just shrunk the window around an empty grid, so a fixed start size replaces the
    // result. RestoreWindowState has to come after this line, or the fixed size would overwrite a
    // restored one.
    SetSize(kFrameSize);

    // A frame left with the default name takes the name of its mode before the window state is
    // restored, so that the four modes are told apart. A name chosen by the caller is kept.
    if (GetName() == wxT("frame"))
        SetName(GetWindowName(mode));
    SetCaption(mode == ParAdmin ? g_textNameAdmin.GetText()
               : mode == MMIAdmin ? g_textNameMMIAdmin.GetText()
                                  : g_textNameNormal.GetText());
    lmx::RestoreWindowState(this);
    if (document) {
        for (lmx::ParameterId id : kNotifiedIds)
            document->RegisterListener(this, kNotificationId, id);
    }
}

ParameterFrame::~ParameterFrame()
{
    // State and group are written first, while the window is still whole. Whatever m_group holds
    // now is what LoadGroupSelection finds the next time.
    lmx::SaveWindowState(this);
    lmx::WriteWindowSetting(this, kGroupSettingKey, static_cast<int32_t>(m_group));
    // The document may be closing: the grid leaves it before it goes.
    m_grid->SetDocument(nullptr);
    // Destroy deletes a child window at once, so the grid's destructor saves its column settings
    // here, while its parent panel still exists. Left to the base class, that would happen only
    // after this class's own members are gone.
    m_grid->Destroy();
    m_grid = nullptr;
}

wxString ParameterFrame::GetWindowName(FrameType mode)
{
    // The switch has no default, which lets a compiler warn when a new FrameType is not handled. A
    // value outside the enumeration falls through to the name of the value list.
    switch (mode) {
    case ParValue:
        return wxT("ParValue");
    case ParAdmin:
        return wxT("ParAdmin");
    case ParSelect:
        return wxT("ParSelect");
    case MMIAdmin:
        return wxT("MMIAdmin");
    }
    return wxT("ParValue");
}

lmx::DocViewFrame* ParameterFrame::Make(int mode, int group, InverterDocument* document, wxView* view,
                                        wxWindow* parent, const wxString& title)
{
    // The mode arrives as a plain integer and is checked before the cast: 0 to 3 pass, while -1 or
    // 4 is reported and gives no frame. The caller therefore has to expect a null pointer, which a
    // missing document also returns.
    if (!document)
        return nullptr;
    if (mode < ParValue || mode > MMIAdmin) {
        lmx::ReportDefaultCase(mode, "src/parameterframe", __LINE__);
        return nullptr;
    }
    return new ParameterFrame(static_cast<FrameType>(mode), group, document, view, parent, title);
}

// ---- Menus ----

void ParameterFrame::BuildMenuBar()
{
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    // No device is the state until the document proves otherwise. Without a document the frame
    // ends up with this status bar and no menu bar; with a device port the state becomes connected
    // or disconnected.
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    if (document->HasDevicePort())
        statusBar->SetConnectionState(document->IsConnected() ? lmx::StatusBar::Connected
                                                              : lmx::StatusBar::Disconnected);

    auto* menuBar = new wxMenuBar;
    BuildFileMenu(menuBar, *document);
    BuildDeviceMenu(menuBar, *document);
    AppendManualsHelpMenu(this, menuBar, kManualsId, kFirstManualId);
    SetMenuBar(menuBar);
}

void ParameterFrame::BuildFileMenu(wxMenuBar* menuBar, InverterDocument& document)
{
    // The selection list gets no file menu at all, and so no save, administration or exit entry.
    // Its device menu is still built when the document has a port.
    if (m_mode == ParSelect)
        return;
    auto* menu = new wxMenu;
    menu->Append(wxID_SAVE, lmx::stdtext::MenuFileSave.GetText(), lmx::stdtext::HelpTextFileSave.GetText());
    menu->Append(wxID_SAVEAS, lmx::stdtext::MenuFileSaveAs.GetText(), lmx::stdtext::HelpTextFileSaveAs.GetText());
    menu->AppendSeparator();
    // Only level 5 may add or import entries. The ids are the same in both administration modes;
    // OnNewEntry and OnImport look at m_mode to tell a parameter from an MMI entry.
    if (document.GetAccessLevel() == 5) {
        if (m_mode == ParAdmin && !IsSecondFamily(document)) {
            menu->Append(kNewEntryId, g_textNewParameter.GetText(), g_textHelpNewParameter.GetText());
            menu->Append(kImportId, g_textImportPara.GetText(), g_textHelpImportPara.GetText());
        } else if (m_mode == MMIAdmin) {
            menu->Append(kNewEntryId, g_textNewMMI.GetText(), g_textHelpNewMMI.GetText());
            menu->Append(kImportId, g_textImportMMI.GetText(), g_textHelpImportMMI.GetText());
        }
    }
    menu->AppendSeparator();
    if (m_mode != MMIAdmin)
        ParameterMenu::AppendTo(menu, m_mode == ParValue, document.IsDravon());
    menu->AppendSeparator();
    menu->Append(wxID_EXIT, lmx::stdtext::MenuFileExitWindow.GetText(),
                 lmx::stdtext::HelpTextFileExitWindow.GetText());
    // The separators above are appended without looking at what lies between them. In the MMI
    // administration below level 5, for instance, three would follow each other, as neither the
    // new-entry block nor the parameter menu adds anything.
    lmx::RemoveSurplusSeparators(menu);
    const lmx::ResText& title = m_mode == ParAdmin ? g_textFileAdmin
                                : m_mode == MMIAdmin ? g_textFileMMIAdmin
                                                     : g_textFileNormal;
    menuBar->Append(menu, title.GetText());
}

void ParameterFrame::BuildDeviceMenu(wxMenuBar* menuBar, InverterDocument& document)
{
    if (!document.HasDevicePort())
        return;
    using namespace menutext;
    auto* menu = new wxMenu;
    if (m_mode == MMIAdmin) {
        menu->Append(kWriteId, DeviceWrite.GetText(), HelpDeviceWriteMMI.GetText());
        menu->Append(kReadId, DeviceReadMMI.GetText(), HelpDeviceReadMMI.GetText());
    } else if (m_mode == ParAdmin) {
        if (document.IsDravon()) {
            menu->Append(kWriteId, DeviceWrite.GetText(), HelpDeviceWriteParameter.GetText());
            menu->Append(kReadId, DeviceReadParameter.GetText(), HelpDeviceReadParameter.GetText());
        }
    } else {
        menu->Append(kWriteId, DeviceWriteValues.GetText(), HelpDeviceWrite.GetText());
        menu->Append(kReadId, DeviceRead.GetText(), HelpDeviceRead.GetText());
        menu->AppendCheckItem(kAutoWriteMenuId, DeviceAutoWrite.GetText(), HelpDeviceAutoWrite.GetText());
    }
    // The parameter administration of a document that is not a Dravon one adds no entry. The empty
    // menu is deleted here because the menu bar takes ownership only in Append, which is then not
    // reached.
    if (menu->GetMenuItemCount() == 0) {
        delete menu;
        return;
    }
    menuBar->Append(menu, Device.GetText());
}

// ---- Tool bar and contents ----

void ParameterFrame::BuildToolBar()
{
    InverterDocument* document = GetInverterDocument();
    // The group box and the check box are children of the old tool bar and go with it. Their
    // pointers are cleared at once, so that ShowAutoWrite and RefreshGroupChoices do not reach
    // into destroyed controls.
    if (wxToolBar* old = GetToolBar()) {
        SetToolBar(nullptr);
        old->Destroy();
        m_autoWriteBox = nullptr;
        m_groupBox = nullptr;
    }
    wxToolBar* toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY, wxT("toolbar"));
    toolBar->SetMargins(5, 0);
    ToolTableEntry(wxT("save")).AddTo(toolBar);
    toolBar->AddSeparator();
    ToolTableEntry(wxT("export")).AddTo(toolBar);
    toolBar->AddSeparator();
    if (document && document->HasDevicePort()) {
        if (m_mode == MMIAdmin) {
            ToolTableEntry(wxT("writeMMI")).AddTo(toolBar);
            ToolTableEntry(wxT("readMMI")).AddTo(toolBar);
        } else if (m_mode == ParAdmin) {
            if (document->IsDravon()) {
                ToolTableEntry(wxT("writePAR")).AddTo(toolBar);
                ToolTableEntry(wxT("readPAR")).AddTo(toolBar);
            }
        } else {
            ToolTableEntry(wxT("write")).AddTo(toolBar);
            ToolTableEntry(wxT("read")).AddTo(toolBar);
        }
        toolBar->AddSeparator();
    }
    // The box is created empty, added to the tool bar and only then filled, because
    // FitGroupBoxToItsEntries may realize the tool bar again to make room for it.
    // RefreshGroupChoices also selects a group, so m_group can change in the middle of building
    // the tool bar.
    m_groupBox = new lmx::ComboBox;
    m_groupBox->Create(toolBar, kGroupBoxId, wxString(), wxString());
    toolBar->AddControl(m_groupBox);
    RefreshGroupChoices();
    if (m_mode == ParValue && document && document->HasDevicePort()) {
        toolBar->AddSeparator();
        m_autoWriteBox = new wxCheckBox(toolBar, kAutoWriteBoxId, wxT(" ") + menutext::ToolAutoWrite.GetText(),
                                        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxT("check"));
        m_autoWriteBox->SetToolTip(menutext::HelpToolAutoWrite.GetText());
        toolBar->AddControl(m_autoWriteBox);
    }
    toolBar->Realize();
}

void ParameterFrame::OnInternalIdle()
{
    InverterDocViewFrame::OnInternalIdle();
    // Idle events come over and over, but the tool bar and the first listing are made only once.
    // The flag is cleared before Rebuild, so an idle call that arrives while the grid is being
    // filled and painted does not start a second one.
    if (!m_firstIdle)
        return;
    m_firstIdle = false;
    Rebuild();
    UpdateStatusBar();
}

void ParameterFrame::Rebuild()
{
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    if (m_mode == ParSelect) {
        // The selection list shows the group it was opened for.
        const int given = m_group;
        LoadGroupSelection();
        m_group = given;
    } else {
        // Filling the box in BuildToolBar can already reset m_group to all parameters.
        // LoadGroupSelection runs afterwards, so a stored group gets its own chance to be
        // selected, and RefreshGrid further down then lists the group that was settled.
        BuildToolBar();
        LoadGroupSelection();
    }
    Show();
    Refresh();
    RefreshGrid();
    if ((m_mode == ParValue || m_mode == ParSelect) && document->HasDevicePort())
        ShowAutoWrite(document->IsAutoWrite());
}

void ParameterFrame::SelectGroupInBox()
{
    // If m_group is 12 and the table has no entry 12, the box falls back to all parameters.
    // Reading the value back makes m_group follow the box, so the next grid listing filters by
    // what the user sees.
    if (!m_groupBox->SelectValue(m_group))
        m_groupBox->SelectValue(InverterDocument::kAllParameters);
    m_group = m_groupBox->HasSelection() ? m_groupBox->GetSelectedValue() : InverterDocument::kAllParameters;
}

void ParameterFrame::RefreshGroupChoices()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !m_groupBox)
        return;
    // The order matters: the table must be in place before the box can be measured, and before a
    // group can be looked up in it. The administration asks for its own set of groups, and MMI
    // entries have a separate list.
    m_groupBox->SetDefaultValue(InverterDocument::kAllParameters);
    m_groupBox->SetValueTable(m_mode == MMIAdmin ? document->GetMMIGroupChoices()
                                                 : document->GetFilterGroupChoices(m_mode == ParAdmin, false));
    FitGroupBoxToItsEntries();
    SelectGroupInBox();
}

// The box was made empty, at the width of an empty entry; its entries came after.
void ParameterFrame::FitGroupBoxToItsEntries()
{
    // The best size is cached by the toolkit, so without this call the width measured for the
    // empty box would be returned again. The tool bar is realized again only when the width really
    // differs.
    m_groupBox->InvalidateBestSize();
    const wxSize best = m_groupBox->GetBestSize();
    if (m_groupBox->GetSize().x == best.x)
        return;
    m_groupBox->SetSize(best);
    if (wxToolBar* toolBar = GetToolBar())
        toolBar->Realize();
}

void ParameterFrame::LoadGroupSelection()
{
    // A stored group replaces the one given to the constructor. In the selection list, which has
    // no box, it is not checked here, and Rebuild puts the given group back afterwards.
    int32_t stored = 0;
    if (lmx::ReadWindowSetting(this, kGroupSettingKey, stored))
        m_group = stored;
    if (m_groupBox)
        SelectGroupInBox();
}

void ParameterFrame::RefreshGrid()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !m_grid)
        return;
    // Each of these calls discards the columns and builds them anew, which also picks up a changed
    // access level or data set count. For a mere change of group the lighter SetFilterGroup is
    // used, which keeps the columns.
    switch (m_mode) {
    case ParValue:
        m_grid->InitParValue(document, m_group);
        break;
    case ParAdmin:
        m_grid->InitParAdmin(document, m_group);
        break;
    case ParSelect:
        m_grid->InitParSelect(document, m_group);
        break;
    case MMIAdmin:
        m_grid->InitMMIAdmin(document, m_group);
        break;
    default:
        lmx::ReportDefaultCase(m_mode, "src/parameterframe", __LINE__);
        return;
    }
    WidenToColumns();
}

void ParameterFrame::WidenToColumns()
{
    // The flag is set only once there are columns to measure, so a call on an empty grid does not
    // use up the single widening. Later refreshes leave the user's window size alone.
    if (m_widenedToColumns || m_grid->GetNumberCols() == 0)
        return;
    m_widenedToColumns = true;
    // Everything in the window's width that is not grid cells. With a window of 450, a grid client
    // width of 430, columns of 700 and a scroll bar of 17, the wanted width is 700 + 17 + 20 =
    // 737. The screen's width caps it, and the window is never made narrower here.
    const int decoration = GetSize().x - m_grid->GetClientSize().x;
    int wanted = m_grid->GetFullColumnsWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + decoration;
    // The tool bar too shows whole: its group box and AutoWrite would
    // otherwise lie past its right edge, out of reach.
    if (wxToolBar* toolBar = GetToolBar()) {
        toolBar->InvalidateBestSize();
        wanted = std::max(wanted, toolBar->GetBestSize().x + GetSize().x - GetClientSize().x);
    }
    const int display = wxDisplay(this).GetClientArea().GetWidth();
    const int width = std::min(wanted, display);
    if (width > GetSize().x)
        SetSize(width, GetSize().y);
}

void ParameterFrame::SetDocument(wxDocument* doc)
{
    // The base class comes first, because the lines below ask GetInverterDocument() for the
    // document it has just taken. The grid drops its registration with the old document but does
    // not list the new one until RefreshGrid runs.
    InverterDocViewFrame::SetDocument(doc);
    if (m_grid)
        m_grid->SetDocument(GetInverterDocument());
    m_parameterMenu.SetDocument(GetInverterDocument());
}

void ParameterFrame::UpdateStatusBar()
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasDevicePort())
        return;
    const bool connected = document->IsConnected();
    if (auto* statusBar = dynamic_cast<lmx::StatusBar*>(GetStatusBar()))
        statusBar->SetConnectionState(connected ? lmx::StatusBar::Connected : lmx::StatusBar::Disconnected);
    // Reading and writing need a live connection, so both commands follow the connection state
    // each time the status bar is updated. A document without a device port leaves this method
    // earlier.
    lmx::EnableCommand(this, kReadId, connected);
    lmx::EnableCommand(this, kWriteId, connected);
    ShowAutoWrite(document->IsAutoWrite());
}

void ParameterFrame::ShowAutoWrite(bool on)
{
    // The check box and the menu item show the same state, and either may be missing: the
    // selection list has no tool bar, and the menu item needs a device port. Setting them from
    // code sends no command event, so this does not call SwitchAutoWrite again.
    if (m_autoWriteBox)
        m_autoWriteBox->SetValue(on);
    if (m_mode != ParValue && m_mode != ParSelect)
        return;
    if (wxMenuBar* menuBar = GetMenuBar()) {
        if (menuBar->FindItem(kAutoWriteMenuId))
            menuBar->Check(kAutoWriteMenuId, on);
    }
}

// ---- Handlers ----

void ParameterFrame::OnExit(wxCommandEvent&)
{
    // Passing false lets a close handler veto, so the window may stay open.
    Close(false);
}

void ParameterFrame::OnRead(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    if (m_mode == MMIAdmin)
        ShowReadMMIDataDialog(this, document);
    else
        ShowReadParametersDialog(this, document);
    // The lists are refreshed whatever the dialog's outcome, since its result is not looked at.
    // The choices go first, because they can move m_group to another value that the grid must then
    // use.
    RefreshGroupChoices();
    RefreshGrid();
    UpdateStatusBar();
}

void ParameterFrame::OnWrite(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    const InverterDocument::WhatToWrite what = m_mode == MMIAdmin ? InverterDocument::WriteModifiedMMIOrAsk
                                               : m_mode == ParAdmin ? InverterDocument::WriteModifiedParametersOrAsk
                                                                    : InverterDocument::WriteModifiedValuesOrAsk;
    document->WriteParameters(this, what, nullptr);
}

void ParameterFrame::SwitchAutoWrite(bool on)
{
    InverterDocument* document = GetInverterDocument();
    if (!document || !document->HasDevicePort())
        return;
    // The state is read back from the document instead of taken from the argument, so both
    // controls show what the document really holds.
    document->SetAutoWrite(on);
    ShowAutoWrite(document->IsAutoWrite());
    // Switching on writes at once the values modified so far, which would otherwise wait for a
    // later write. This is the variant without Ask, unlike the one OnWrite chooses for the value
    // list.
    if (on)
        document->WriteParameters(this, InverterDocument::WriteModifiedValues, nullptr);
}

void ParameterFrame::OnAutoWriteMenu(wxCommandEvent& event)
{
    SwitchAutoWrite(event.IsChecked());
}

void ParameterFrame::OnAutoWriteCheck(wxCommandEvent& event)
{
    SwitchAutoWrite(event.IsChecked());
}

void ParameterFrame::OnGroupSelected(wxCommandEvent&)
{
    if (!m_groupBox || !m_grid)
        return;
    // The new group is not stored here but in the destructor, so the group shown last is the one
    // remembered.
    m_group = m_groupBox->GetSelectedValue();
    m_grid->SetFilterGroup(m_group);
}

void ParameterFrame::OnDocumentNotification(wxCommandEvent& event)
{
    if (!GetInverterDocument())
        return;
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    // The frame registers for the end of an MMI read in every mode, but only the MMI
    // administration lists such entries. The other modes return here and are spared a full
    // listing.
    if (id == InverterDocument::kIdMMIReadEnded && m_mode != MMIAdmin)
        return;
    if (id == InverterDocument::kIdMMIReadEnded || id == InverterDocument::kIdDataSetsChanged) {
        RefreshGroupChoices();
        RefreshGrid();
    } else if (id == InverterDocument::kIdGroupsChanged) {
        RefreshGroupChoices();
    }
}

void ParameterFrame::OnNewEntry(wxCommandEvent&)
{
    if (!GetInverterDocument())
        return;
    wxTextEntryDialog dialog(this, g_textEntryMessage.GetText(), g_textEntryTitle.GetText(), wxString());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString error = AddNewEntry(dialog.GetValue());
    if (!error.empty())
        lmx::ShowErrorMessage(this, error);
}

wxString ParameterFrame::AddNewEntry(const wxString& text)
{
    // Refusals come in a fixed order. "12x" or "5000000000" is no 32-bit whole number and gives
    // E501, and -1 or 70000 gives E503. Without that second check 70000 would be cut to its lower
    // 16 bits, 4464, and create that entry instead. E502 means the document returned 0 and added
    // nothing. An empty result means success.
    InverterDocument* document = GetInverterDocument();
    // A whole number of 32 bits, as the drive's indexes are counted.
    wxLongLong_t wide = 0;
    if (!text.ToLongLong(&wide, 10) || wide < INT32_MIN || wide > INT32_MAX)
        return GetApplicationText(wxT("E501"));
    // The id holds the index in its lower 16 bits: a larger number would name another entry.
    if (wide < 0 || wide > 0xFFFF)
        return GetApplicationText(wxT("E503"));
    const auto number = static_cast<int32_t>(wide);
    const auto index = static_cast<unsigned>(number);
    if (m_mode == MMIAdmin) {
        if (!ZSP::IsValidMMIIndex(index))
            return GetApplicationText(wxT("E503"));
        if (document->AddParameter(kMMIGroup, number, 0) == 0)
            return GetApplicationText(wxT("E502"));
        // The grid gets the new row directly, without a new listing, so the user's position and
        // the other rows stay as they are. The document has to hold the entry first, because the
        // grid ignores an id that does not exist there.
        m_grid->AddParameter(ZSP::MMIIndexToId(index));
        return wxString();
    }
    // Only a Dravon document limits the index further; for others any number from 0 to 65535 goes
    // on to the document, which can still refuse it.
    if (document->IsDravon() && !ZSP::IsValidParameterIndex(index))
        return GetApplicationText(wxT("E503"));
    if (document->AddParameter(kParameterGroup, static_cast<int>(index & 0xFFFF), 0) == 0)
        return GetApplicationText(wxT("E502"));
    m_grid->AddParameter(ZSP::ParameterIndexToId(index));
    return wxString();
}
