/*
 * A picture and a label together act as one button that posts a tool's menu command to the
 * top-level window when the left button is released over them. Enter and leave events of the item
 * and both children feed one hover counter; its first enter and last leave switch the cursor, the
 * raised frame, the tip and the status bar help on and off. The help text is pushed onto the
 * status bar, so each push has to be matched by one pop, at the latest in the destructor. An
 * unknown tool or a missing picture leaves the item with an error text and no children.
 */
#include "src/cockpit/controlitemtool.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/documents/errortexts.h"
#include "src/kit/tooltableentry.h"

#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxtipwindow.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

namespace {

constexpr int kBorder = 5;
constexpr int kFrameWidth = 2;

const ControlItemFactoryOf<ControlItemTool> g_toolFactory(wxT("Tool"));

// The frame above the window when it has a status bar, else null.
wxFrame* FrameWithStatusBar(wxWindow* window)
{
    // The cast gives null when the top-level window is not a frame, for example a dialog; the help
    // text is then not shown.
    auto* frame = dynamic_cast<wxFrame*>(lmx::GetTopLevelParent(window));
    return frame && frame->GetStatusBar() ? frame : nullptr;
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemTool, ControlItem);

wxBEGIN_EVENT_TABLE(ControlItemTool, ControlItem)
    EVT_PAINT(ControlItemTool::OnPaint)
    EVT_MOUSE_EVENTS(ControlItemTool::OnMouse)
    EVT_TIMER(ControlItemTool::kTipTimerId, ControlItemTool::OnTipTimer)
wxEND_EVENT_TABLE()

ControlItemTool::ControlItemTool(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                 wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style | wxTRANSPARENT_WINDOW, name),
      m_tipTimer(this, kTipTimerId)
{
    const wxString toolName = attributes.GetStringStrict(wxT("tool"), wxString());
    const ToolTableEntry tool(toolName);
    if (!tool.IsValid()) {
        SetErrorText(FindApplicationText(wxT("E1005"))->Format(toolName));
        return;
    }
    m_commandId = tool.GetId();
    m_shortHelp = tool.GetShortHelp();
    m_longHelp = tool.GetLongHelp();
    const wxBitmap picture = tool.GetBitmap();
    if (!picture.IsOk()) {
        SetErrorText(FindApplicationText(wxT("E1102"))->Format(toolName, tool.GetLabel(), tool.GetBitmapPath()));
        return;
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_picture = new lmx::TransparentStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0,
                                                 wxT("staticBitmap"));
    column->Add(m_picture, 0, wxALIGN_CENTER | wxTOP, kBorder);
    m_label = new lmx::TransparentStaticText(this, wxID_ANY, tool.GetLabel(), wxDefaultPosition, wxDefaultSize, 0,
                                             wxT("staticText"));
    column->Add(m_label, 0, wxALIGN_CENTER | wxALL, kBorder);
    // Mouse events do not travel from a child window to its parent, so without these bindings a
    // click on the picture or the label would be lost and the hover count would miss them.
    for (wxWindow* inner : {static_cast<wxWindow*>(m_picture), static_cast<wxWindow*>(m_label)}) {
        inner->Bind(wxEVT_ENTER_WINDOW, &ControlItemTool::OnMouse, this);
        inner->Bind(wxEVT_LEAVE_WINDOW, &ControlItemTool::OnMouse, this);
        inner->Bind(wxEVT_LEFT_UP, &ControlItemTool::OnMouse, this);
    }
    SetSizer(column);
    column->SetSizeHints(this);
    Layout();
    // Only the width is overridden; the height stays as the sizer fitted it. This has to follow
    // SetSizeHints, which would otherwise fit the item to its content again.
    if (attributes.HasKey(wxT("width")))
        SetSize(attributes.GetLong(wxT("width"), 0), GetSize().y);
    SetCreated();
}

ControlItemTool::~ControlItemTool()
{
    // Without this, the help text of an item destroyed under the pointer would stay in the status
    // bar.
    RestoreStatusHelp();
    HideTip();
}

// Only the position follows the scale here; the picture and the label's font are left as they are.
void ControlItemTool::ApplyScale(double scale, int originX, int originY)
{
    const wxSize size = GetSize();
    if (size.x >= 1 && size.y >= 1)
        PlaceByAnchor(scale, originX, originY);
}

// Events other than the release are skipped on for further handling, while the release is used up
// here.
void ControlItemTool::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        Enter();
    else if (type == wxEVT_LEAVE_WINDOW)
        Leave();
    if (type != wxEVT_LEFT_UP) {
        event.Skip();
        return;
    }
    HideTip();
    // When the button was pressed on the item but released elsewhere, the hover state is ended
    // first, so the test below finds it cleared and posts no command.
    if (IsHovered() && !IsReleasedOverItem(event))
        LeaveAfterDrag();
    wxWindow* topLevel = lmx::GetTopLevelParent(this);
    if (topLevel && IsHovered()) {
        // Posted, not sent: the command runs after this handler has returned.
        wxCommandEvent command(wxEVT_MENU, m_commandId);
        command.SetEventObject(topLevel);
        wxPostEvent(topLevel, command);
    }
}

// The item, its picture and its label each count once, so that moving
// between them keeps the item hovered.
void ControlItemTool::Enter()
{
    // When the picture's enter arrives before the item's leave, the count goes 1, 2, 1 and nothing
    // is switched in between.
    if (++m_hoverCount != 1)
        return;
    if (wxWindow* parent = GetParent())
        parent->SetCursor(wxCursor(wxCURSOR_HAND));
    ShowStatusHelp();
    // The tip appears only if the pointer stays for the delay; Leave and a click both cancel the
    // timer through HideTip.
    m_tipTimer.StartOnce(kTipDelayMs);
    Refresh();
}

void ControlItemTool::Leave()
{
    if (--m_hoverCount != 0)
        return;
    wxWindow* parent = GetParent();
    if (parent)
        parent->SetCursor(wxNullCursor);
    RestoreStatusHelp();
    HideTip();
    // The item is created transparent, so the parent repaints this area to remove the frame that
    // OnPaint drew.
    if (parent)
        parent->RefreshRect(wxRect(GetPosition() + GetClientAreaOrigin(), GetClientSize()));
}

// The window that holds the pressed button keeps the pointer until the
// release, and the toolkit reports no leaving in between: where the release
// happened tells whether the pointer is still over the item.
bool ControlItemTool::IsReleasedOverItem(const wxMouseEvent& event) const
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return true;
    // The event position is relative to the window that received it, possibly a child, so it is
    // converted by way of the screen. A release at (3, 4) in a picture placed at (20, 5) becomes
    // (23, 9) in the item.
    const wxPoint at = ScreenToClient(window->ClientToScreen(event.GetPosition()));
    return wxRect(wxPoint(0, 0), GetClientSize()).Contains(at);
}

void ControlItemTool::LeaveAfterDrag()
{
    // The count may be above 1 because leaves were not reported during the drag. Setting it to 1
    // makes the decrement in Leave reach 0, so that its clean-up runs.
    m_hoverCount = 1;
    Leave();
}

void ControlItemTool::OnPaint(wxPaintEvent&)
{
    // The paint DC is created even when nothing is drawn: on Windows the area would otherwise stay
    // invalid and be painted again and again.
    wxPaintDC dc(this);
    if (IsHovered())
        lmx::Draw3DFrame(dc, wxRect(GetClientAreaOrigin(), GetClientSize()), kFrameWidth);
}

void ControlItemTool::OnTipTimer(wxTimerEvent&)
{
    if (m_tipWindow)
        m_tipWindow->Destroy();
    m_tipWindow = new lmx::TipWindow(this, m_shortHelp, wxRect());
}

void ControlItemTool::HideTip()
{
    // The timer is stopped even when no tip is open, so that a pending delay cannot bring one up
    // afterwards.
    m_tipTimer.Stop();
    if (m_tipWindow)
        m_tipWindow->Destroy();
    m_tipWindow = nullptr;
}

void ControlItemTool::ShowStatusHelp()
{
    if (wxFrame* frame = FrameWithStatusBar(this)) {
        frame->PushStatusText(m_longHelp, 0);
        m_statusPushed = true;
    }
}

void ControlItemTool::RestoreStatusHelp()
{
    // Both Leave and the destructor come here, and the flag allows one pop per push; a further pop
    // could remove a text that something else had pushed.
    if (!m_statusPushed)
        return;
    m_statusPushed = false;
    if (wxFrame* frame = FrameWithStatusBar(this))
        frame->PopStatusText(0);
}
