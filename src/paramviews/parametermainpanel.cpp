/*
 * Builds the page for one filter group, with a header above a parameter grid, and keeps it in step
 * with the document. The static registration lets the main frame create the page, and the
 * constructor binds the handlers, builds the content and then subscribes to the document. The
 * document's notifications arrive as text-enter events carrying an id, and they refresh the title
 * and, when the data sets change, the grid. The compare commands are handled by the ParameterMenu
 * object that the page owns, while the context menu is built afresh each time it is opened.
 */
#include "src/paramviews/parametermainpanel.h"

#include "src/documents/inverterdocument.h"
#include "src/kit/mainframehooks.h"
#include "src/kit/menutexts.h"
#include "src/kit/resourcepicture.h"
#include "src/paramviews/parametergrid.h"

#include "common.wx/lmxled.h"
#include "common.wx/lmxpopupmenu.h"
#include "common.wx/lmxvaluetable.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_ABSTRACT_CLASS(ParameterMainPanel, MainPanelWithGradient);

namespace {

// Space around the header and the grid on the page.
constexpr int kPageMargin = 40;
// The side margins of a page too narrow for the grid's columns and both margins.
constexpr int kNarrowPageMargin = 10;
constexpr int kPictureGap = 15;
constexpr int kGridBorder = 10;

// The main frame shows this page for the text command "parameterpanel".
const bool g_registered = [] {
    MainFrameHooks::RegisterPageMaker(MainFrameHooks::PageKind::Parameter,
                                      [](InverterDocument* document, wxWindow* parent, int group) -> MainPanel* {
                                          // The hook hands over the document first, but the
                                          // constructor expects the group first.
                                          return new ParameterMainPanel(group, document, parent);
                                      });
    return true;
}();

} // namespace

ParameterMainPanel::ParameterMainPanel(int filterGroup, InverterDocument* document, wxWindow* parent, wxWindowID id,
                                       const wxPoint& /*pos*/, const wxSize& /*size*/, const wxString& name)
    : MainPanelWithGradient(document, parent, Placed, name), m_filterGroup(filterGroup)
{
    // The base constructor is given no id, so one chosen by the caller is set afterwards.
    if (id != wxID_ANY)
        SetId(id);
    m_parameterMenu = std::make_unique<ParameterMenu>(this, document);
    Bind(wxEVT_BUTTON, &ParameterMainPanel::OnCommissioning, this, kCommissioningId);
    Bind(wxEVT_CONTEXT_MENU, &ParameterMainPanel::OnContextMenu, this);
    Bind(wxEVT_TEXT_ENTER, &ParameterMainPanel::OnNotification, this, kNotificationId);
    Bind(wxEVT_SIZE, &ParameterMainPanel::OnSize, this);
    BuildContent();
    // Subscribing comes after BuildContent, so that the title and grid used by OnNotification
    // exist by the first notification.
    if (document) {
        document->RegisterListener(this, kNotificationId, InverterDocument::kIdDataSetsChanged);
        document->RegisterListener(this, kNotificationId, InverterDocument::kIdGroupsChanged);
    }
}

ParameterMainPanel::~ParameterMainPanel()
{
    // The compare commands leave the top-level window before the page goes.
    m_parameterMenu.reset();
}

// Without a document the page still gets its full layout, but with an empty title, no button and a
// grid that is not filled.
void ParameterMainPanel::BuildContent()
{
    InverterDocument* document = GetDocument();
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);

    AddGroupPicture(header);
    const wxString name = document ? document->GetFilterGroupName(m_filterGroup) : wxString();
    m_title = CreateTitleText(name);
    header->Add(m_title, 0, wxEXPAND);
    // Measured on the title itself, so the space below the header follows the title's font.
    const int lineHeight = m_title->GetTextExtent(wxT("M")).y;
    header->AddStretchSpacer();
    if (document && document->HasDevicePort() && m_filterGroup == kMotorGroup) {
        auto* button = new wxButton(this, kCommissioningId, menutext::DeviceComm.GetText(), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, wxT("button"));
        header->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    }

    page->AddSpacer(kPageMargin);
    // This item and the grid's are kept because OnSize changes their side borders later.
    m_headerItem = page->Add(header, 0, wxEXPAND | wxLEFT | wxRIGHT, kPageMargin);
    page->AddSpacer(lineHeight);

    m_grid = new ParameterGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("panel"));
    if (document)
        m_grid->InitParValue(document, m_filterGroup);
    auto* gridArea = new wxBoxSizer(wxHORIZONTAL);
    gridArea->Add(m_grid, 1, wxEXPAND | wxALL, kGridBorder);
    SetContentSizer(gridArea);
    m_gridItem = page->Add(gridArea, 1, wxEXPAND | wxLEFT | wxRIGHT, kPageMargin);
    page->AddSpacer(kPageMargin);

    SetSizer(page);
    Layout();
}

// The file name comes from the group number, so the motor group 33 looks for group33.png.
void ParameterMainPanel::AddGroupPicture(wxSizer* header)
{
    // The page of a group without a picture simply has none.
    const wxBitmap picture =
        LoadResourcePicture(this, wxString::Format(wxT("group%d.png"), m_filterGroup), false);
    if (!picture.IsOk())
        return;
    auto* bitmap = new lmx::TransparentStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0,
                                                    wxT("staticBitmap"));
    header->Add(bitmap, 0, wxEXPAND | wxRIGHT, kPictureGap);
}

// The handler is bound before BuildContent runs, so a size event may arrive while the items are
// still null. Skipping the event lets the normal sizer layout follow, which then uses the borders
// set here.
void ParameterMainPanel::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_grid || !m_headerItem || !m_gridItem)
        return;
    // The difference between outer and client size is what the grid's border and scrollbars take
    // from the columns.
    const int frame = m_grid->GetSize().x - m_grid->GetClientSize().x;
    const int needed = m_grid->GetFullColumnsWidth() + frame + 2 * kGridBorder;
    // Half of the spare width, held between 10 and 40. If 940 pixels are needed, a page of 1000
    // gets margins of 30, one of 1200 gets 40 instead of 130, and one of 930 gets 10 instead of
    // -5.
    const int margin = std::clamp((GetClientSize().x - needed) / 2, kNarrowPageMargin, kPageMargin);
    m_headerItem->SetBorder(margin);
    m_gridItem->SetBorder(margin);
}

// The null menu makes CreateMenu allocate a new one, which is handed to the caller.
wxMenu* ParameterMainPanel::CreateContextMenu() const
{
    return ParameterMenu::CreateMenu(GetDocument(), nullptr);
}

// Does nothing when no runner is registered for the self-commissioning dialog.
void ParameterMainPanel::OnCommissioning(wxCommandEvent&)
{
    if (const MainFrameHooks::DialogRunner run =
            MainFrameHooks::GetDialogRunner(MainFrameHooks::DialogKind::SelfCommissioning))
        run(this, GetDocument(), wxString());
}

void ParameterMainPanel::OnContextMenu(wxContextMenuEvent&)
{
    // The popup is built for the top-level window because ParameterMenu binds its compare handlers
    // there, not on the page.
    wxWindow* top = lmx::GetTopLevelParent(this);
    if (!top)
        return;
    lmx::PopupMenu menu(top);
    ParameterMenu::CreateMenu(GetDocument(), &menu);
    menu.Popup();
}

void ParameterMainPanel::OnNotification(wxCommandEvent& event)
{
    InverterDocument* document = GetDocument();
    if (!document || !m_grid)
        return;
    const auto id = static_cast<lmx::ParameterId>(event.GetInt());
    if (id == InverterDocument::kIdDataSetsChanged) {
        // A group that a new read no longer offers gives way to all parameters.
        const lmx::ValueTable choices(document->GetFilterGroupChoices(false, false));
        // The group has to be replaced before the title and the grid are refreshed, since both
        // read m_filterGroup.
        if (!choices.HasValue(m_filterGroup))
            m_filterGroup = InverterDocument::kAllParameters;
        m_title->SetLabel(document->GetFilterGroupName(m_filterGroup));
        m_grid->InitParValue(document, m_filterGroup);
        Layout();
    } else if (id == InverterDocument::kIdGroupsChanged) {
        m_title->SetLabel(document->GetFilterGroupName(m_filterGroup));
        Layout();
    }
}
