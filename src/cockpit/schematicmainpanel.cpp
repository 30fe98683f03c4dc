/*
 * Places the panel inside a scrolled host window of its own, reads a screen file and creates its
 * controls as windows on the panel or on earlier items. The constructor and the reload command
 * both go through LoadSchematic, which sets picture and scale limits before any control is placed.
 * The item, area and depth lists share one index and are filled and emptied together. Host size
 * events lead to Rescale, which remakes the drawn bitmap and passes the new scale to the items.
 */
#include "src/cockpit/schematicmainpanel.h"

#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/schematicfile.h"
#include "src/cockpit/screenpicture.h"
#include "src/documents/errortexts.h"

#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"

#include <wx/dcclient.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(SchematicMainPanel, MainPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(SchematicMainPanel, MainPanel)
    EVT_PAINT(SchematicMainPanel::OnPaint)
    EVT_MENU(SchematicMainPanel::kReloadId, SchematicMainPanel::OnReload)
    EVT_MENU(SchematicMainPanel::kGridId, SchematicMainPanel::OnGrid)
    EVT_MENU(SchematicMainPanel::kFixedScaleId, SchematicMainPanel::OnFixedScale)
    EVT_CONTEXT_MENU(SchematicMainPanel::OnContextMenu)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

constexpr int kScrollStep = 20;
constexpr int kGridStep = 10;

wxColour WorkspaceColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE);
}

wxScrolledWindow* MakeHost(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    auto* host = new wxScrolledWindow(parent, id, pos, size,
                                      style | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                                      wxT("panel"));
    host->SetScrollRate(kScrollStep, kScrollStep);
    host->SetBackgroundColour(WorkspaceColour());
    return host;
}

// Solid at 100, dashed at 50, dotted at 60. The test for 100 comes first because its multiples are
// multiples of 50 too.
wxPenStyle GridLineStyle(int coordinate)
{
    if (coordinate % 100 == 0)
        return wxPENSTYLE_SOLID;
    return coordinate % 50 == 0 ? wxPENSTYLE_LONG_DASH : wxPENSTYLE_DOT;
}

} // namespace

// MakeHost runs while the base class is being built, so the host exists before the panel and
// becomes its parent. The id, position, size and style go to the host; the panel takes only the
// name.
SchematicMainPanel::SchematicMainPanel(const wxString& schematicFile, InverterDocument* doc, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : MainPanel(doc, MakeHost(parent, id, pos, size, style), name), m_givenFile(schematicFile)
{
    m_host = static_cast<wxScrolledWindow*>(GetParent());
    // Leaves the background to OnPaint, so nothing is erased before a paint and the picture does
    // not flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(this, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddStretchSpacer();
    m_host->SetSizer(sizer);
    m_host->Bind(wxEVT_SIZE, &SchematicMainPanel::OnHostSize, this);
    if (m_givenFile.empty()) {
        SetBackgroundColour(WorkspaceColour());
        return;
    }
    LoadSchematic();
}

void SchematicMainPanel::LoadSchematic()
{
    m_loadedFile = schematic::FindScreenFile(lmx::GetProgramDataDir(), m_givenFile, lmx::GetLanguageId());
    schematic::Screen screen;
    if (m_loadedFile.empty())
        screen.results.error = lmx::XmlErrorFileNotFound;
    else
        screen = schematic::ReadScreenFile(m_loadedFile);
    if (!screen.IsParsed()) {
        lmx::ShowErrorMessage(this, schematic::FormatParseError(m_loadedFile.empty() ? m_givenFile : m_loadedFile,
                                                                screen.results));
        return;
    }
    // Done before the completeness check, so a parsed but incomplete screen still names the panel.
    if (screen.hasDescription)
        SetName(screen.name);
    if (!screen.IsComplete())
        return;
    m_autoScale = screen.autoScale;
    m_minScale = screen.minScale;
    m_maxScale = screen.maxScale;
    // Two screens of one picture (two drives' cockpits) share it, at its own size as drawn too.
    screenpicture::Loaded loaded;
    const wxBitmap drawn = screenpicture::SharedStore().LoadBitmap(screen.picturePath, loaded);
    if (loaded.refusal == screenpicture::Refusal::TooLarge)
        lmx::ShowErrorMessage(this, screenpicture::RefusalText(screen.picturePath, loaded));
    if (!loaded.image.IsOk())
        return;
    const wxImage& picture = loaded.image;
    // Kept at full size, so each scale is made from the original and losses do not add up. Holding
    // it also keeps the store's entry in use.
    m_picture = picture;
    m_scaledPicture = drawn;
    SetSize(picture.GetSize());
    SetMinSize(picture.GetSize());
    SetMaxSize(picture.GetSize());
    // Moves the panel to its centred place now, because CreateControl reads the panel's screen
    // origin to place each item.
    m_host->Layout();
    CreateControls(screen.controls);
}

void SchematicMainPanel::CreateControls(const std::vector<schematic::Control>& controls)
{
    for (const schematic::Control& control : controls)
        CreateControl(control);
}

void SchematicMainPanel::CreateControl(const schematic::Control& control)
{
    const size_t parentIndex = ChooseParent(control.position);
    const bool onItem = parentIndex < m_items.size();
    wxWindow* parent = onItem ? m_items[parentIndex]->GetWindow() : this;
    const size_t depth = onItem ? m_itemDepths[parentIndex] + 1 : 1;
    ControlItem* item = CreateControlItem(control.type, control.attributes, GetDocument(), parent, wxID_ANY,
                                          wxDefaultPosition, wxDefaultSize, 0, wxT("ControlItem"));
    if (!item) {
        ShowInvalidControl(control.type, wxT("unknown type"));
        return;
    }
    if (!item->IsCreated()) {
        // Read before Destroy, as the item may not be used after it. The failed item is in none of
        // the lists yet.
        const wxString reason = item->GetErrorText();
        item->Destroy();
        if (!control.quietFail)
            ShowInvalidControl(control.type, reason);
        return;
    }
    // The parent may be another item, so the panel's origin is given in screen coordinates, which
    // do not depend on the nesting.
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    item->PlaceByAnchor(m_scale, origin.x, origin.y);
    m_items.push_back(item);
    const wxSize size = item->GetSize();
    m_itemAreas.emplace_back(controlitem::AnchoredPosition(item->GetAttributes(), m_scale, size), size);
    m_itemDepths.push_back(depth);
    if (item->NeedsUpdate())
        m_needsUpdate = true;
}

// The last item whose area holds the position, among those that may still
// take children. The areas are kept as the items were placed: asking the
// window system where each item lies costs a walk up every nested item.
size_t SchematicMainPanel::ChooseParent(const wxPoint& position) const
{
    // Counting down lets the item placed last win where areas overlap. With no items the body
    // never runs and the panel is chosen.
    for (size_t i = m_itemAreas.size(); i-- > 0;) {
        // An item at depth 8 is passed over; if the depth 7 item under it also holds the position,
        // the control goes there and gets depth 8 itself.
        if (m_itemDepths[i] < kMaxNesting && m_itemAreas[i].Contains(position))
            return i;
    }
    return m_items.size();
}

void SchematicMainPanel::ShowInvalidControl(const wxString& type, const wxString& reason)
{
    const lmx::ResText* text = FindApplicationText(wxT("E1002"));
    lmx::ShowErrorMessage(this, text ? text->Format(m_loadedFile, type, reason) : wxString(wxT("E1002 ")) + type);
}

void SchematicMainPanel::DestroyItems()
{
    // Later items may be children of earlier ones: the last goes first.
    while (!m_items.empty()) {
        // Destroying a parent window deletes its children too, so starting with the first item
        // could leave dangling pointers in the list.
        m_items.back()->Destroy();
        m_items.pop_back();
    }
    m_itemAreas.clear();
    m_itemDepths.clear();
    m_needsUpdate = false;
}

void SchematicMainPanel::RequestValues()
{
    for (ControlItem* item : m_items)
        item->RequestValue();
}

void SchematicMainPanel::SetDocument(InverterDocument* doc)
{
    MainPanel::SetDocument(doc);
    for (ControlItem* item : m_items)
        item->SetDocument(doc);
}

wxWindow* SchematicMainPanel::GetHostWindow()
{
    return m_host ? static_cast<wxWindow*>(m_host) : this;
}

bool SchematicMainPanel::Destroy()
{
    // The panel is a child of the host and is deleted with it, so no member may be used after this
    // call. A panel created by class name has no host and goes through the base class.
    return m_host != nullptr ? m_host->Destroy() : MainPanel::Destroy();
}

void SchematicMainPanel::Rescale()
{
    if (!m_autoScale || !m_picture.IsOk() || !m_host)
        return;
    const double scale =
        schematic::FitScale(m_host->GetSize(), m_picture.GetSize(), m_minScale, m_maxScale, m_fixedScale);
    if (scale <= 0.0 || scale == m_scale)
        return;
    // Stored before any window changes, so a host size event raised along the way that gives the
    // same scale ends at the check above.
    m_scale = scale;
    const wxSize size = schematic::ScaledPictureSize(m_picture.GetSize(), scale);
    // Averaged, not sampled: a line one pixel wide (a card's frame) stays on a smaller screen.
    m_scaledPicture = wxBitmap(m_picture.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
    SetMinSize(size);
    SetMaxSize(size);
    SetSize(size);
    m_host->Layout();
    Refresh();
    // Read after Layout, which may have moved the panel within the host.
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    for (ControlItem* item : m_items)
        item->ApplyScale(scale, origin.x, origin.y);
    m_host->SetVirtualSize(size);
    m_host->AdjustScrollbars();
    m_host->Refresh();
}

void SchematicMainPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!m_scaledPicture.IsOk()) {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        return;
    }
    dc.DrawBitmap(m_scaledPicture, 0, 0, true);
    if (!m_grid)
        return;
    const wxSize size = GetClientSize();
    // The grid counts panel pixels, not picture pixels: at scale 0.5 the line at 100 lies over
    // picture column 200.
    for (int x = kGridStep; x < size.x; x += kGridStep) {
        dc.SetPen(wxPen(m_gridColour, 1, GridLineStyle(x)));
        dc.DrawLine(x, 0, x, size.y);
    }
    for (int y = kGridStep; y < size.y; y += kGridStep) {
        dc.SetPen(wxPen(m_gridColour, 1, GridLineStyle(y)));
        dc.DrawLine(0, y, size.x, y);
    }
}

void SchematicMainPanel::OnHostSize(wxSizeEvent& event)
{
    Rescale();
    // Lets the host's own size handling run as well.
    event.Skip();
}

void SchematicMainPanel::OnReload(wxCommandEvent&)
{
    DestroyItems();
    // LoadSchematic shows the picture at full size and places items by m_scale, so this must be 1
    // first. In a window fitted at 0.8, Rescale then finds 0.8 against 1.0 and applies it; with
    // 0.8 left here it would return early.
    m_scale = 1.0;
    m_picture = wxImage();
    m_scaledPicture = wxBitmap();
    LoadSchematic();
    Rescale();
    Refresh();
}

void SchematicMainPanel::OnGrid(wxCommandEvent&)
{
    m_grid = !m_grid;
    Refresh();
}

void SchematicMainPanel::OnFixedScale(wxCommandEvent&)
{
    m_fixedScale = !m_fixedScale;
    Rescale();
}

// The event is not skipped, so it counts as handled and does not travel on to the parent windows.
void SchematicMainPanel::OnContextMenu(wxContextMenuEvent&) {}
