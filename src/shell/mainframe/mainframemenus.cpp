// The main frame's menu bar: the fixed menus built at construction, the
// document menus shown while the document is ready or its page is shown, and
// the rules applied to the items that follow the document.
#include "src/kit/manualsmenu.h"
#include "src/shell/mainframe/mainframe.h"

#include "src/base/appservices.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainpanel.h"
#include "src/kit/menutexts.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/shell/dravonpc.h"
#include "src/shell/mainframe/menurules.h"

#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

// Builds the menu bar from the tables in menurules and keeps it in step with the document.
// BuildMenuBar creates the fixed menus once; the document menus come and go through slot pointers
// that are set to null when a menu is hidden. GetMenuFacts collects the state, and the rules turn
// it into shown items and enabled commands. UpdateMenuStates changes both, while
// UpdateCommandStates, which also runs on each timer tick, only enables or disables. The window
// settings are kept as check marks of menu items, so reading or saving them needs the menu bar to
// exist.
const wxChar* const kSideBarSetting = wxT("WndSideBar");
const wxChar* const kTaskBarSetting = wxT("WndTaskBar");


// Table entries may leave out a label or a help text; a null pointer becomes an empty string here.
wxString TextOf(const lmx::ResText* text)
{
    return text ? text->GetText() : wxString();
}

// Appends the table's items; submenus are left to the caller.
void AppendItems(wxMenu* menu, const std::vector<MenuItemSpec>& items)
{
    for (const MenuItemSpec& item : items) {
        if (item.id == wxID_SEPARATOR)
            menu->AppendSeparator();
        else
            menu->Append(item.id, TextOf(item.label), TextOf(item.help), item.kind);
    }
}

// Returns a reference into the table, so the table must outlive its use. An id that is not found
// raises a debug assertion and falls back to the first entry, which requires a table that is not
// empty.
const MenuItemSpec& SpecOf(const std::vector<MenuItemSpec>& items, int id)
{
    for (const MenuItemSpec& item : items) {
        if (item.id == id)
            return item;
    }
    wxFAIL_MSG(wxT("menu item missing from its table"));
    return items.front();
}

void ApplyStates(wxFrame* frame, const std::vector<CommandState>& states)
{
    for (const CommandState& state : states)
        lmx::EnableCommand(frame, state.id, state.enable);
}

} // namespace

MenuFacts MainFrame::GetMenuFacts() const
{
    // The document's part comes first and the frame's own state is added to it. The update
    // handlers for factory settings and reset use the document's part alone.
    MenuFacts facts = MenuFacts::Of(GetInverterDocument());
    facts.pageNeedsUpdate = m_currentPage && m_currentPage->NeedsUpdate();
    // My Controls needs the refresh timer on every page, also those that need none themselves.
    facts.sideBar = m_sideBar != nullptr;
    facts.disconnectToolPressed = IsDisconnectToolPressed();
    return facts;
}

void MainFrame::BuildMenuBar()
{
    auto* statusBar = new lmx::StatusBar(this);
    SetStatusBar(statusBar);
    statusBar->SetConnectionState(lmx::StatusBar::NoDevice);
    ShowAccessLevelField();

    auto* menuBar = new wxMenuBar;
    // The order of these calls is the order in the bar. The titles also serve as anchors later:
    // the Selection menu goes in after Device, the Parameter and Oscilloscope menus before Extra.
    menuBar->Append(BuildFileMenu(), menurules::FileTitle().GetText());
    menuBar->Append(BuildDeviceMenu(), menurules::DeviceTitle().GetText());
    menuBar->Append(BuildExtraMenu(), menurules::ExtraTitle().GetText());
    menuBar->Append(BuildWindowMenu(), menurules::WindowTitle().GetText());
    menuBar->Append(BuildHelpMenu(), menurules::HelpTitle().GetText());
    SetMenuBar(menuBar);
}

wxMenu* MainFrame::BuildFileMenu()
{
    const std::vector<MenuItemSpec>& items = menurules::FileMenu();
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : items) {
        if (item.id != cmd::RecentFiles) {
            AppendItems(menu, {item});
            continue;
        }
        // The submenu belongs to the File menu once appended; the member only keeps access to it.
        m_recentFilesMenu = new wxMenu;
        menu->Append(item.id, TextOf(item.label), m_recentFilesMenu, TextOf(item.help));
        // An empty list would open as a blank box: the item waits for a first file.
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
            wxDocManager* manager = GetDocumentManager();
            event.Enable(manager && manager->GetFileHistory() && manager->GetFileHistory()->GetCount() > 0);
        }, item.id);
        if (wxDocManager* manager = GetDocumentManager()) {
            // Registering the menu only makes later additions to the history appear in it. Files
            // already in the history have to be added by the second call.
            manager->FileHistoryUseMenu(m_recentFilesMenu);
            manager->FileHistoryAddFilesToMenu(m_recentFilesMenu);
        }
    }
    return menu;
}

wxMenu* MainFrame::BuildDeviceMenu()
{
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : menurules::DeviceMenu()) {
        // Whether the user may disconnect is fixed when the frame is built.
        if (item.id != cmd::Disconnect || HasAccessLevel(3))
            AppendItems(menu, {item});
    }
    return menu;
}

wxMenu* MainFrame::BuildExtraMenu()
{
    auto* menu = new wxMenu;
    AppendItems(menu, menurules::ExtraMenu());
    // The developer tools are read from their list at level 5; without lines there is no submenu.
    if (HasAccessLevel(5) && !m_toolLines.empty()) {
        menu->AppendSeparator();
        auto* tools = new wxMenu;
        // The command id carries the position in m_toolLines: the line at index 2 gets FirstTool +
        // 2. Reordering the list after the menu is built would break this link.
        for (size_t i = 0; i < m_toolLines.size(); ++i)
            tools->Append(cmd::FirstTool + static_cast<int>(i), m_toolLines[i], m_toolLines[i]);
        menu->Append(cmd::FirstTool, menutext::ExtraTools.GetText(), tools);
    }
    return menu;
}

wxMenu* MainFrame::BuildWindowMenu()
{
    auto* menu = new wxMenu;
    AppendItems(menu, menurules::WindowMenu());
    return menu;
}

wxMenu* MainFrame::BuildHelpMenu()
{
    auto* menu = new wxMenu;
    // Cleared first so that building the menu again does not list a manual twice. The positions in
    // this list become the offsets from FirstManual below.
    m_manualFiles.clear();
    GetManualFiles(m_manualFiles);
    for (const MenuItemSpec& item : menurules::HelpMenu()) {
        if (item.id != cmd::Manuals) {
            AppendItems(menu, {item});
            continue;
        }
        // Without manuals the entry is left out altogether, so no empty submenu is offered.
        if (m_manualFiles.empty())
            continue;
        auto* manuals = new wxMenu;
        for (size_t i = 0; i < m_manualFiles.size(); ++i) {
            // Only the name is shown, so a path such as C:\docs\guide.pdf appears as guide.pdf;
            // the full path stays in m_manualFiles at the same index.
            const wxString name = wxFileName(m_manualFiles[i]).GetFullName();
            manuals->Append(cmd::FirstManual + static_cast<int>(i), name, name);
        }
        menu->Append(item.id, TextOf(item.label), manuals);
    }
    // "About $1" names the application.
    if (wxMenuItem* about = menu->FindItem(wxID_ABOUT))
        about->SetItemLabel(SpecOf(menurules::HelpMenu(), wxID_ABOUT)
                                .label->Format(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()));
    return menu;
}

void MainFrame::RestoreWindowSettings()
{
    for (const auto& [id, key] : {std::pair{cmd::MyControls, kSideBarSetting}, std::pair{cmd::Taskbar, kTaskBarSetting}}) {
        // Set anew for each item, so a setting that the read leaves alone means checked and the
        // first item's value does not carry over to the second.
        bool checked = true;
        lmx::ReadWindowSetting(this, key, checked);
        if (wxMenuItem* item = GetMenuBar()->FindItem(id))
            item->Check(checked);
    }
}

void MainFrame::SaveWindowSettings()
{
    for (const auto& [id, key] : {std::pair{cmd::MyControls, kSideBarSetting}, std::pair{cmd::Taskbar, kTaskBarSetting}}) {
        // An item missing from the bar writes nothing, so a value stored earlier is kept.
        if (wxMenuItem* item = GetMenuBar()->FindItem(id))
            lmx::WriteWindowSetting(this, key, item->IsChecked());
    }
}

void MainFrame::ShowSelectionMenu()
{
    // Taking the old menu out first makes repeated calls safe for the bar: the menu is rebuilt
    // from current facts and does not appear twice. If the rules no longer want it, it just stays
    // away.
    HideSelectionMenu();
    const MenuFacts facts = GetMenuFacts();
    if (menurules::ShowsSelectionMenu(facts))
        InsertTableMenu(m_selectionMenu, menurules::SelectionItems(facts), menurules::SelectionTitle().GetText(),
                        menurules::DeviceTitle().GetText());
}

void MainFrame::HideSelectionMenu()
{
    HideDocumentMenu(m_selectionMenu, menurules::SelectionTitle().GetText());
}

void MainFrame::ShowAdministrationMenu()
{
    HideAdministrationMenu();
    const MenuFacts facts = GetMenuFacts();
    // Placed after the Selection menu, not after Device, so the Selection menu should be in the
    // bar before this one is shown.
    if (menurules::ShowsAdministrationMenu(facts))
        InsertTableMenu(m_administrationMenu, menurules::AdministrationItems(facts),
                        menurules::AdministrationTitle().GetText(), menurules::SelectionTitle().GetText());
}

void MainFrame::HideAdministrationMenu()
{
    HideDocumentMenu(m_administrationMenu, menurules::AdministrationTitle().GetText());
}

void MainFrame::InsertTableMenu(wxMenu*& slot, const std::vector<MenuItemSpec>& items, const wxString& title,
                                const wxString& afterTitle)
{
    // The new menu is owned here until the bar takes it. A null slot means it was not inserted,
    // and then it is deleted. Surplus separators are removed beforehand, since the items depend on
    // the facts and may leave some behind.
    auto* menu = new wxMenu;
    AppendItems(menu, items);
    lmx::RemoveSurplusSeparators(menu);
    slot = lmx::ShowMenuAfter(true, this, afterTitle, menu, title);
    if (!slot)
        delete menu;
}

void MainFrame::ShowParameterMenu()
{
    ShowDocumentMenu(m_parameterMenu, GetParameterMenuMaker(), menurules::ParameterTitle().GetText());
}

void MainFrame::HideParameterMenu()
{
    HideDocumentMenu(m_parameterMenu, menurules::ParameterTitle().GetText());
}

void MainFrame::ShowScopeMenu()
{
    // The oscilloscope's own menu; the diagram panel on the page handles its commands.
    ShowDocumentMenu(
        m_scopeMenu, [](InverterDocument* document) { return OscilloscopeMenu::AppendMenuItems(document, nullptr); },
        menurules::OscilloscopeTitle().GetText());
}

void MainFrame::HideScopeMenu()
{
    HideDocumentMenu(m_scopeMenu, menurules::OscilloscopeTitle().GetText());
}

void MainFrame::ShowDocumentMenu(wxMenu*& slot, const DocumentMenuMaker& maker, const wxString& title)
{
    // The old menu goes before the maker is asked, so an empty maker or a null result leaves the
    // bar without this menu.
    HideDocumentMenu(slot, title);
    if (!maker)
        return;
    wxMenu* menu = maker(GetInverterDocument());
    if (!menu)
        return;
    slot = lmx::ShowMenuBefore(true, this, menurules::ExtraTitle().GetText(), menu, title);
    if (!slot)
        delete menu;
}

void MainFrame::HideDocumentMenu(wxMenu*& slot, const wxString& title)
{
    if (!slot)
        return;
    wxMenuBar* menuBar = GetMenuBar();
    // A title match alone is not enough, because another menu could carry the same title: the menu
    // found must also be the one in the slot. Otherwise the loop below compares pointers through
    // the whole bar.
    const int index = menuBar ? menuBar->FindMenu(title) : wxNOT_FOUND;
    // The title may have been translated since; find the menu by its pointer then.
    int position = index != wxNOT_FOUND && menuBar->GetMenu(index) == slot ? index : wxNOT_FOUND;
    for (size_t i = 0; menuBar && position == wxNOT_FOUND && i < menuBar->GetMenuCount(); ++i) {
        if (menuBar->GetMenu(i) == slot)
            position = static_cast<int>(i);
    }
    // wxMenuBar::Remove takes the menu out and hands its ownership back, so it has to be deleted
    // here.
    if (position != wxNOT_FOUND)
        delete menuBar->Remove(static_cast<size_t>(position));
    slot = nullptr;
}

void MainFrame::UpdateMenuStates()
{
    wxMenuBar* menuBar = GetMenuBar();
    if (!menuBar)
        return;
    const MenuFacts facts = GetMenuFacts();
    // Items are shown or hidden before the separators are tidied, because a hidden item can leave
    // two separators side by side. The states come last, so that they also reach items that have
    // just been inserted.
    for (const DynamicItemSpec& spec : menurules::DynamicItems()) {
        lmx::ShowMenuItem(menurules::ShowsDynamicItem(spec.item.id, facts), menuBar, spec.anchor, spec.item.id,
                          TextOf(spec.item.label), TextOf(spec.item.help), spec.separatorInFront, spec.item.kind);
    }
    lmx::RemoveSurplusSeparatorsByTitle(menuBar, menurules::DeviceTitle().GetText());
    lmx::RemoveSurplusSeparatorsByTitle(menuBar, menurules::ExtraTitle().GetText());
    ApplyStates(this, menurules::MenuStates(facts));
    UpdateCommandStates();
}

void MainFrame::UpdateCommandStates()
{
    if (!GetMenuBar())
        return;
    // The facts are gathered afresh on each call, so a timer tick picks up changes that no
    // document event announced.
    ApplyStates(this, menurules::CommandStates(GetMenuFacts()));
}

bool MainFrame::IsDisconnectToolPressed() const
{
    wxToolBar* toolBar = GetToolBar();
    wxMenuBar* menuBar = GetMenuBar();
    // The tool is looked up before its state is read, as wxWidgets asserts on an unknown id. The
    // menu item counts too: BuildDeviceMenu leaves it out below access level 3, and then the tool
    // is never reported as pressed.
    return toolBar && menuBar && toolBar->FindById(cmd::DisconnectTool) && menuBar->FindItem(cmd::Disconnect) &&
           toolBar->GetToolState(cmd::DisconnectTool);
}

void MainFrame::OnUpdateFactorySettings(wxUpdateUIEvent& event)
{
    // wxWidgets asks through this event while idle and before a menu opens, so the answer follows
    // the document without a call to UpdateMenuStates.
    event.Enable(menurules::EnablesFactorySettings(MenuFacts::Of(GetInverterDocument())));
}

void MainFrame::OnUpdateReset(wxUpdateUIEvent& event)
{
    event.Enable(menurules::EnablesReset(MenuFacts::Of(GetInverterDocument())));
}

void MainFrame::OnUpdateNeedsDocument(wxUpdateUIEvent& event)
{
    // Any document will do here, so this asks GetDocument and not GetInverterDocument.
    event.Enable(GetDocument() != nullptr);
}

void MainFrame::OnTimer(wxTimerEvent&)
{
    RequestDeviceState();
    UpdateCommandStates();
    // One read at a time is queued; it waits again while another transfer still runs.
    if (m_readAllPending) {
        // The flag is cleared before the command is queued, so a handler that must wait again can
        // set it for a later tick. The posted event runs after this handler has returned.
        m_readAllPending = false;
        wxPostEvent(this, wxCommandEvent(wxEVT_MENU, cmd::Read));
    }
}
