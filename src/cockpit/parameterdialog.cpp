/*
 * Shows one filter group's parameters as a column of control items in a modal dialog. At program
 * start a runner is registered with MainFrameHooks, which turns the text argument into a group
 * number and runs the dialog. The constructor builds the items first, then fits the dialog to
 * them, then settles name and title, and restores the position last. The right click works on the
 * same item list through the itemcolumn helpers.
 */
#include "src/cockpit/parameterdialog.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/mainframehooks.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/sizer.h>

wxIMPLEMENT_CLASS(ParameterDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ParameterDialog, wxDialog)
    EVT_CONTEXT_MENU(ParameterDialog::OnContextMenu)
    EVT_MENU(ParameterDialog::kAddToSideBarId, ParameterDialog::OnAddToSideBar)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

constexpr int kBorder = 10;
constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;

// The main frame's "parameter(n)" names a filter group.
const bool g_registered = [] {
    // The bool exists only so that its initialiser makes this call during static initialisation.
    MainFrameHooks::RegisterDialogRunner(MainFrameHooks::DialogKind::Parameter,
                                    [](wxWindow* frame, InverterDocument* doc, const wxString& argument) {
                                        // A missing document or an argument that is not a number
                                        // opens no dialog.
                                        long group = 0;
                                        if (!doc || !argument.ToLong(&group))
                                            return;
                                        // The dialog lives on the stack: ShowModal returns when it
                                        // is closed, and the destructor then saves its state.
                                        ParameterDialog dialog(doc, static_cast<int>(group), frame);
                                        dialog.ShowModal();
                                    });
    return true;
}();

} // namespace

ParameterDialog::ParameterDialog(InverterDocument* doc, int filterGroup, wxWindow* parent, wxWindowID,
                                 const wxString& title, const wxPoint&, const wxSize&, long, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kStyle, name),
      m_filterGroup(filterGroup)
{
    lmx::SetAppIcon(this);
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                          wxT("panel"));
    m_panel->SetFocus();
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(m_panel, 1, wxEXPAND | wxALL, kBorder);
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (doc) {
        for (const unsigned id : doc->GetParameterIds(filterGroup, false, InverterDocument::SortByGroup)) {
            // Each item gets a fresh attribute list that asks for the "sidebar" layout.
            lmx::PropertyMap attributes;
            attributes.Add(wxT("layout"), wxString(wxT("sidebar")));
            ControlItem* item = CreateParameterControlItem(attributes, m_panel, wxID_ANY, wxDefaultPosition,
                                                           wxDefaultSize, 0, wxT("ControlItem"), id, doc);
            // The id is recorded even when no item fits the parameter, so m_ids can be longer than
            // m_items and an index into one must not be used on the other. With three ids and no
            // item for the second, the third id has index 2 but its item index 1.
            m_ids.push_back(id);
            if (!item)
                continue;
            column->Add(item, 0, wxEXPAND);
            m_items.push_back(item);
        }
    }
    m_panel->SetSizer(column);
    SetSizer(dialogSizer);
    // Takes the dialog's size from the minimum size of its contents, so it has to follow the
    // filling of the column.
    dialogSizer->SetSizeHints(this);
    Layout();
    // The name has to be final before the title is put together from it and before the position is
    // restored at the end.
    if (GetName() == wxT("frame") && doc)
        SetName(doc->GetFilterGroupName(filterGroup));
    if (GetTitle().empty()) {
        SetTitle((doc ? doc->GetUserReadableName() : wxString()) + wxT(" - ") + GetName() + wxT(" : ") +
                 (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()));
    }
    lmx::RestoreWindowPosition(this);
}

ParameterDialog::~ParameterDialog()
{
    lmx::SaveWindowState(this);
}

void ParameterDialog::OnContextMenu(wxContextMenuEvent& event)
{
    // Item rectangles are relative to the panel, which sits inside a border of 10, so the hit test
    // uses the panel's coordinates. The menu belongs to the dialog and needs the dialog's
    // coordinates below.
    const wxPoint point = m_panel->ScreenToClient(event.GetPosition());
    const int found = itemcolumn::FindItemAt(m_items, point);
    // A miss opens no menu and leaves m_contextItem as it was.
    if (found < 0)
        return;
    m_contextItem = found;
    lmx::PopupMenu menu(this);
    menu.Append(kAddToSideBarId, menutext::Add2Sidebar.GetText(), menutext::Add2SidebarHelp.GetText());
    menu.Popup(ScreenToClient(event.GetPosition()));
}

void ParameterDialog::OnAddToSideBar(wxCommandEvent&)
{
    // Covers a command that arrives before any item was clicked, when the index is still -1.
    if (m_contextItem < 0 || m_contextItem >= static_cast<int>(m_items.size()))
        return;
    itemcolumn::PostAddToSideBar(this, *m_items[static_cast<size_t>(m_contextItem)]);
}
