// The main frame's tool bar, built for a ready document, and the status-bar
// fields the frame itself adds (device state and access level).
#include "src/kit/menutexts.h"
#include "src/shell/mainframe/mainframe.h"

#include "src/base/appservices.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/tooltableentry.h"
#include "src/shell/dravonpc.h"
#include "src/shell/mainframe/menurules.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxrefreshtimerctrl.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <map>
#include <set>

namespace {

lmx::ResText g_textCurrentAccessLevel(wxT("AccessLevel"), wxT("current"), wxT("Current access level"));

const wxChar* const kAutoWriteSetting = wxT("CheckboxAutoWriteSelected");
constexpr long kToolBarStyle = wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TEXT;

lmx::StatusBar* StatusBarOf(wxFrame* frame)
{
    return dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar());
}

// The widest tool bar the program builds: a ready drive with every tool, at the highest level.
MenuFacts WidestToolBarFacts()
{
    MenuFacts facts;
    facts.hasDocument = true;
    facts.ready = true;
    facts.dravon = true;
    facts.devicePort = true;
    facts.connected = true;
    facts.accessLevel = 5;
    facts.parameters = true;
    facts.actualValues = true;
    facts.errorHistory = true;
    facts.control = true;
    facts.oscilloscope = true;
    facts.lookupTable = true;
    return facts;
}

// What the widest tool bar's width depends on: its tools' labels and
// pictures and the font its labels take.
wxString WidestToolBarKey(wxWindow* parent)
{
    wxString key = parent->GetFont().GetNativeFontInfoDesc() + wxT("\n") + menutext::ToolAutoWrite.GetText();
    for (const ToolBarEntry& entry : menurules::ToolBarLayout(WidestToolBarFacts()))
        if (entry.kind == ToolBarEntry::Tool || entry.kind == ToolBarEntry::CheckTool)
            key += wxT("\n") + ToolTableEntry(entry.row).GetLabel() + wxT("\t") + ToolTableEntry(entry.row).GetBitmapPath();
    return key;
}

// The width of the widest tool bar with its labels, measured on a hidden one.
int MeasureWidestToolBar(wxWindow* parent)
{
    auto* probe = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kToolBarStyle, wxT("probe"));
    probe->Hide();
    for (const ToolBarEntry& entry : menurules::ToolBarLayout(WidestToolBarFacts())) {
        switch (entry.kind) {
        case ToolBarEntry::Tool:
        case ToolBarEntry::CheckTool:
            ToolTableEntry(entry.row).AddTo(probe, entry.kind == ToolBarEntry::Tool ? wxITEM_NORMAL : wxITEM_CHECK);
            break;
        case ToolBarEntry::Separator:
            probe->AddSeparator();
            break;
        case ToolBarEntry::RefreshControl:
            probe->AddControl(new lmx::RefreshTimerCtrl(probe, wxID_ANY));
            break;
        case ToolBarEntry::AutoWriteBox:
            probe->AddControl(new wxCheckBox(probe, wxID_ANY, menutext::ToolAutoWrite.GetText() + wxT(" ")));
            break;
        }
    }
    probe->Realize();
    const int width = probe->GetBestSize().x;
    probe->Destroy();
    return width;
}

// Measured once for its labels, pictures and font: every frame builds its
// tool bar anew whenever its document's state changes, and a hidden tool bar
// with every tool, its pictures loaded and its controls made, costs more
// than the tool bar it sizes.
int WidestToolBarWidth(wxWindow* parent)
{
    static std::map<wxString, int> measured;
    const wxString key = WidestToolBarKey(parent);
    const auto found = measured.find(key);
    if (found != measured.end())
        return found->second;
    const int width = MeasureWidestToolBar(parent);
    measured.emplace(key, width);
    return width;
}

} // namespace

void MainFrame::BuildToolBar()
{
    RemoveToolBar();
    const MenuFacts facts = GetMenuFacts();
    const std::vector<ToolBarEntry> layout = menurules::ToolBarLayout(facts);
    if (layout.empty())
        return;
    wxToolBar* toolBar = CreateToolBar(kToolBarStyle, wxID_ANY, wxT("toolbar"));
    AddToolBarEntries(toolBar, facts);
    toolBar->Realize();
    FitToolBar(toolBar);
}

void MainFrame::FitToolBar(wxToolBar* toolBar)
{
    // One look at every access level and for both families: the tools show
    // their labels when the widest tool bar the program builds fits the
    // screen; otherwise no tool shows one (their tips still name them). Every
    // tool stays in sight: the frame widens to the tool bar as far as its
    // screen allows.
    const int border = GetSize().x - GetClientSize().x;
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    if (WidestToolBarWidth(this) + border > screen.width) {
        toolBar->SetWindowStyleFlag(kToolBarStyle & ~wxTB_TEXT);
        toolBar->Realize();
    }
    const int needed = toolBar->GetBestSize().x + border;
    if (needed > GetSize().x && !IsMaximized() && !IsFullScreen()) {
        SetSize(wxSize(needed, GetSize().y));
        lmx::FitSizeIntoDisplay(this);
    }
}

void MainFrame::AddToolBarEntries(wxToolBar* toolBar, const MenuFacts& facts)
{
    for (const ToolBarEntry& entry : menurules::ToolBarLayout(facts)) {
        switch (entry.kind) {
        case ToolBarEntry::Tool:
            ToolTableEntry(entry.row).AddTo(toolBar, wxITEM_NORMAL);
            break;
        case ToolBarEntry::CheckTool:
            ToolTableEntry(entry.row).AddTo(toolBar, wxITEM_CHECK);
            break;
        case ToolBarEntry::Separator:
            toolBar->AddSeparator();
            break;
        case ToolBarEntry::RefreshControl: {
            auto* refresh = new lmx::RefreshTimerCtrl(toolBar, cmd::RefreshTime);
            refresh->SetMinRefreshTime(menurules::MinRefreshTime(facts));
            toolBar->AddControl(refresh);
            break;
        }
        case ToolBarEntry::AutoWriteBox: {
            m_autoWriteBox = new wxCheckBox(toolBar, cmd::AutoWriteBox, menutext::ToolAutoWrite.GetText() + wxT(" "),
                                            wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxT("check"));
            m_autoWriteBox->SetToolTip(menutext::HelpToolAutoWrite.GetText());
            toolBar->AddControl(m_autoWriteBox);
            // The first tool bar ever built writes automatically; later ones keep the user's choice.
            bool checked = true;
            lmx::ReadWindowSetting(this, kAutoWriteSetting, checked);
            m_autoWriteBox->SetValue(checked);
            if (InverterDocument* document = GetInverterDocument())
                document->SetAutoWrite(checked);
            break;
        }
        }
    }
}

void MainFrame::RemoveToolBar()
{
    wxToolBar* toolBar = GetToolBar();
    if (!toolBar)
        return;
    if (m_autoWriteBox) {
        lmx::WriteWindowSetting(this, kAutoWriteSetting, m_autoWriteBox->GetValue());
        m_autoWriteBox = nullptr;
    }
    SetToolBar(nullptr);
    toolBar->Destroy();
}

void MainFrame::ShowAutoWriteState()
{
    InverterDocument* document = GetInverterDocument();
    if (!document)
        return;
    if (m_autoWriteBox)
        m_autoWriteBox->SetValue(document->IsAutoWrite());
    wxMenuBar* menuBar = GetMenuBar();
    if (wxMenuItem* item = menuBar ? menuBar->FindItem(cmd::AutoWrite) : nullptr; item && item->IsEnabled())
        item->Check(document->IsAutoWrite());
}

void MainFrame::OnAutoWriteBox(wxCommandEvent&)
{
    wxASSERT(wxIsMainThread());
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    const bool autoWrite = m_autoWriteBox && m_autoWriteBox->GetValue();
    document->SetAutoWrite(autoWrite);
    if (autoWrite)
        document->WriteParameters(this, InverterDocument::WriteModifiedValues, nullptr);
}

void MainFrame::ShowDeviceStateField()
{
    lmx::StatusBar* statusBar = StatusBarOf(this);
    InverterDocument* document = GetInverterDocument();
    if (!statusBar || !document)
        return;
    // The access-level field is added again after the device-state field, so
    // the two always stand in the same order.
    statusBar->RemoveControl(field::AccessLevel);
    if (wxTextCtrl* stateField = statusBar->AddTextCtrl(field::DeviceState))
        document->ShowActualState(stateField);
    ShowAccessLevelField();
}

void MainFrame::ShowAccessLevelField()
{
    lmx::StatusBar* statusBar = StatusBarOf(this);
    if (!statusBar)
        return;
    const bool present = statusBar->GetTextCtrl(field::AccessLevel) != nullptr;
    wxTextCtrl* levelField = statusBar->AddTextCtrl(field::AccessLevel);
    if (!levelField)
        return;
    if (!present) {
        levelField->SetToolTip(g_textCurrentAccessLevel.GetText());
        levelField->SetBackgroundColour(statusBar->GetBackgroundColour());
        levelField->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
            wxPostEvent(this, wxCommandEvent(wxEVT_MENU, cmd::AccessLevel));
        });
    }
    const int level = GetAccessLevel();
    // A level the application never stores: reported once, the field left empty.
    static std::set<int> reported;
    if ((level < 1 || level > 5) && reported.insert(level).second)
        lmx::ReportDefaultCase(level, __FILE__, __LINE__);
    levelField->ChangeValue(GetAccessLevelName(level));
}
