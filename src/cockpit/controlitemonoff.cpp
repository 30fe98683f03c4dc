/*
 * Supplies the shared parts of manual control (override box, start/stop pair, refusal texts,
 * guarded error boxes) and the on/off item built from them. A click on start is first checked for
 * confirmed control; a stop is not. Either then goes to WriteRunRequest, which writes to the
 * document and redraws the buttons from it, so they show its state and not the click. A write can
 * fail at once through its result or later through a reply event, and both ways end in
 * ShowParameterError. One flag shared by the on/off items keeps their error boxes from stacking.
 */
#include "src/cockpit/controlitemonoff.h"

#include "src/base/backgroundreport.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlstateshown.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/freshinputgate.h"
#include "src/kit/menutexts.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxdrawutil.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/tooltip.h>
#include <wx/textctrl.h>

namespace manualcontrol {

namespace {

constexpr int kBorder = 5;

lmx::ResTextButton g_textStart(wxT("CtrlItemPCOnOff"), wxT("start"));
lmx::ResTextButton g_textStop(wxT("CtrlItemPCOnOff"), wxT("stop"));
// The refusal names the box as the user sees it: by the label beside it.
lmx::ResText g_textStartNeedsControl(wxT("ManualControl"), wxT("start needs box"),
                                     wxT("The drive was not started: the PC does not control it. Tick the box "
                                         "\"$1\" first, then press start."));
lmx::ResText g_textStartNeedsUnnamedBox(wxT("ManualControl"), wxT("start needs unnamed box"),
                                        wxT("The drive was not started: the PC does not control it. Tick the box "
                                            "in front of the item first, then press start."));
lmx::ResText g_textStartNeedsConfirmedControl(wxT("ManualControl"), wxT("start needs confirmed control"),
                                              wxT("The drive was not started: it has not confirmed that the PC "
                                                  "controls it. Press start again once it has."));

// A stimulation (a digital input or output switched by the PC) is no start:
// its refusal says what was not switched on and which box gives the PC control.
lmx::ResText g_textSwitchOnNeedsControl(wxT("ManualControl"), wxT("switch on needs box"),
                                        wxT("\"$1\" was not switched on: the PC does not control it. Tick the box "
                                            "in front of \"$1\" first, then switch it on."));
lmx::ResText g_textSwitchOnNeedsUnnamedBox(wxT("ManualControl"), wxT("switch on needs unnamed box"),
                                           wxT("The value was not switched on: the PC does not control it. Tick the "
                                               "box in front of the item first, then switch it on."));
lmx::ResText g_textSwitchOnNeedsConfirmedControl(wxT("ManualControl"), wxT("switch on needs confirmed control"),
                                                 wxT("\"$1\" was not switched on: the drive has not confirmed that "
                                                     "the PC controls it. Switch it on again once it has."));

} // namespace

bool IsSideBarLayout(const lmx::PropertyMap& attributes)
{
    // A missing attribute or one that is not a string counts as not side bar, and the comparison
    // is exact: "Sidebar" does not match.
    const lmx::Property* layout = attributes.Find(wxT("layout"));
    return layout && layout->GetType() == lm::Variant::kString && layout->GetString(wxString()) == wxT("sidebar");
}

wxString ItemLabel(const lmx::PropertyMap& attributes, const InverterDocument* doc, lmx::ParameterId id)
{
    // A text label wins even when it is empty, so a screen can suppress the parameter's own label.
    // The refusal of a start then uses its wording for an unnamed box.
    const lmx::Property* label = attributes.Find(wxT("label"));
    if (label && label->GetType() == lm::Variant::kString)
        return label->GetString(wxString());
    return doc && id != 0 ? doc->GetParameterLabel(id) : wxString();
}

ColumnSpacers SideBarColumnSpacers(int columnWidth, int boxWidth)
{
    ColumnSpacers spacers;
    // An odd pixel goes behind the box, so the parts always add up to the column: 60 and 17 give
    // 21 before and 22 after. The early return also keeps negative spacers from arising.
    if (columnWidth <= boxWidth)
        return spacers;
    spacers.before = (columnWidth - boxWidth) / 2;
    spacers.after = columnWidth - boxWidth - spacers.before;
    return spacers;
}

lmx::CheckBox* CreateOverrideBox(wxWindow* parent)
{
    auto* box = new lmx::CheckBox(parent, kOverrideBoxId, wxString());
    box->SetInnerToolTip(new wxToolTip(menutext::HelpToolManOverride.GetText()));
    return box;
}

void AddOverrideBox(wxSizer* row, lmx::CheckBox* box, bool sideBar, int columnWidth)
{
    if (!sideBar) {
        row->Add(box, 0, wxALL, kBorder);
        return;
    }
    // A box that has no size yet is measured by its best size; a width of 0 would shift it to the
    // right of the centre.
    const int boxWidth = box->GetSize().x > 0 ? box->GetSize().x : box->GetBestSize().x;
    const ColumnSpacers spacers = SideBarColumnSpacers(columnWidth, boxWidth);
    if (spacers.before > 0)
        row->AddSpacer(spacers.before);
    // No border left or right here: the spacers alone fill the column, and a border would make it
    // wider than the other rows' columns.
    row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, kBorder);
    if (spacers.after > 0)
        row->AddSpacer(spacers.after);
}

int WriteOverride(ControlItem& item, bool on)
{
    // The item must have a document; the callers check that first. The reply comes back to the
    // item under kWriteReplyId, which BindManualControlEvents routes to OnWriteReply.
    return item.GetDocument()->SetParameterProperty(item.GetParameterId(), documentkeys::kManualOverride,
                                                    lm::Variant(on), true, &item, kWriteReplyId);
}

int WriteRunFlag(ControlItem& item, const wxString& key, bool on, bool toDevice)
{
    return item.GetDocument()->SetParameterProperty(item.GetParameterId(), key, lm::Variant(on), toDevice, &item,
                                                    kWriteReplyId);
}

bool HoldsConfirmedControl(const InverterDocument& doc, lmx::ParameterId id)
{
    // A missing override property counts as not set. Control confirmed earlier no longer counts
    // once the link is lost.
    return doc.GetPropertyBool(id, documentkeys::kManualOverride, false) && doc.GetControl().IsConfirmed() &&
           !doc.GetControl().IsLinkLost();
}

wxString StartRefusal(const InverterDocument& doc, lmx::ParameterId id, const wxString& label)
{
    // Called when control is already known to be missing, so a set override leaves only an absent
    // confirmation or a lost link. Ticking the box would not help then, and the user is told to
    // wait.
    if (doc.GetPropertyBool(id, documentkeys::kManualOverride, false))
        return g_textStartNeedsConfirmedControl.GetText();
    return label.empty() ? g_textStartNeedsUnnamedBox.GetText() : g_textStartNeedsControl.Format(label);
}

wxString SwitchOnRefusal(const InverterDocument& doc, lmx::ParameterId id, const wxString& label)
{
    const wxString name = label.empty() ? doc.GetParameterLabel(id) : label;
    // Both texts below put the name in place of $1, so an empty one has to be dealt with first.
    if (name.empty())
        return g_textSwitchOnNeedsUnnamedBox.GetText();
    if (doc.GetPropertyBool(id, documentkeys::kManualOverride, false))
        return g_textSwitchOnNeedsConfirmedControl.Format(name);
    return g_textSwitchOnNeedsControl.Format(name);
}

wxSize BestSize(wxWindow* item, const wxString& label, int columnWidth, int labelWidth)
{
    // The sum is in pixels: a label of 80, a column of 60 and a label width of 90 give 80 + 60 +
    // 90 + 25 = 255.
    return wxSize(lmx::GetTextExtent(item, label).x + columnWidth + labelWidth + 25,
                  lmx::GetTextExtent(item, wxT("M")).y);
}

void ShowGuardedParameterError(bool& boxOpen, ControlItem& item, int error)
{
    if (InverterDocument* doc = item.GetDocument())
        ShowGuardedError(boxOpen, item, doc->GetParameterErrorText(error, item.GetParameterId()));
}

void ShowGuardedError(bool& boxOpen, wxWindow& parent, const wxString& text)
{
    // A text that arrives while a box is open is dropped, not kept for later. The flag must be set
    // before the call below and cleared after it, because events handled during the call can lead
    // back here.
    if (boxOpen)
        return;
    boxOpen = true;
    // The drive's answer to an earlier write may come while a dialog runs.
    ReportInBackground(&parent, text);
    boxOpen = false;
}

// Both are defaulted here because the header only declares FreshInputGate, and the unique_ptr
// needs the complete type.
StartStopPair::StartStopPair() = default;
StartStopPair::~StartStopPair() = default;

void StartStopPair::Create(wxWindow* parent)
{
    Create(parent, kStartId, kStopId, g_textStart.GetText(), g_textStop.GetText());
}

void StartStopPair::Create(wxWindow* parent, int startId, int stopId, const wxString& startLabel,
                           const wxString& stopLabel)
{
    // Create has to come before AddTo, Show, ShowRunState and SetToolTip, which use the buttons
    // unchecked; only GetPressedMask copes with missing ones. The parent window owns both buttons.
    m_start = new wxToggleButton(parent, startId, startLabel, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("check"));
    m_stop = new wxToggleButton(parent, stopId, stopLabel, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxT("check"));
    // Start is shown enabled from here.
    m_startGate = std::make_unique<FreshInputGate>(m_start);
    // Show sets the guard only when start goes from disabled to enabled. A new button is enabled
    // already, so its first guard has to be set here.
    m_startGate->Guard();
}

void StartStopPair::AddTo(wxSizer* row, int columnWidth, int labelWidth)
{
    row->AddSpacer(columnWidth);
    lmx::AddWithMinSize(row, labelWidth, -1, m_start, wxLEFT | wxTOP | wxBOTTOM);
    lmx::AddWithMinSize(row, labelWidth, -1, m_stop, wxLEFT | wxTOP | wxBOTTOM);
}

void StartStopPair::ShowRunState(bool on)
{
    // Running gives Show(true, false, false): start pressed and disabled, stop free. Stopped gives
    // Show(false, true, true), the mirror image.
    Show(on, !on, !on);
}

void StartStopPair::Show(bool startPressed, bool stopPressed, bool startEnabled)
{
    // Must stand before the Enable call below, which would hide that start was disabled until now.
    // While start stays enabled, repeated updates set no new guard, so a click in progress still
    // counts.
    if (startEnabled && !m_start->IsEnabled())
        m_startGate->Guard();
    // SetValue sends no toggle event, so showing a state never triggers a write.
    m_stop->SetValue(stopPressed);
    m_stop->Enable(!stopPressed);
    m_start->SetValue(startPressed);
    m_start->Enable(startEnabled);
}

int32_t StartStopPair::GetPressedMask() const
{
    // Gives 1 for start, 2 for stop, and 0 while neither is pressed, as with a start not yet
    // confirmed, or before Create.
    int32_t mask = 0;
    if (m_start && m_start->GetValue())
        mask += 1;
    if (m_stop && m_stop->GetValue())
        mask += 2;
    return mask;
}

void StartStopPair::SetToolTip(const wxString& tip)
{
    m_start->SetToolTip(tip);
    m_stop->SetToolTip(tip);
}

} // namespace manualcontrol

namespace {

// At most one error box of this kind at a time, whichever item reports.
bool g_errorBoxOpen = false;

const ControlItemFactoryOf<ControlItemPCOnOff> g_onOffFactory(wxT("ItemPCOnOff"));

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(ManualControlItem, ControlItem);
wxIMPLEMENT_CLASS(ControlItemPCOnOff, ManualControlItem);

// Keeps a reference to the flag, which must therefore outlive the item. No windows are made here:
// the derived constructor creates them and then calls BindManualControlEvents.
ManualControlItem::ManualControlItem(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name, bool& errorBoxOpen)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name), m_errorBoxOpen(errorBoxOpen)
{
}

void ManualControlItem::BindManualControlEvents()
{
    using namespace manualcontrol;
    // Notifications and write replies both come as wxEVT_TEXT_ENTER; only the ids 6047 and 6048
    // tell them apart.
    Bind(wxEVT_TEXT_ENTER, &ManualControlItem::OnNotification, this, kNotificationId);
    Bind(wxEVT_TEXT_ENTER, &ManualControlItem::OnWriteReply, this, kWriteReplyId);
    Bind(wxEVT_CHECKBOX, &ManualControlItem::OnManualOverride, this, kOverrideBoxId);
}

bool ManualControlItem::HoldsConfirmedControl() const
{
    const InverterDocument* doc = GetDocument();
    return doc && manualcontrol::HoldsConfirmedControl(*doc, GetParameterId());
}

bool ManualControlItem::RefuseStartWithoutControl(manualcontrol::StartStopPair& buttons)
{
    InverterDocument* doc = GetDocument();
    // Without a document or an override box nothing is refused here. WriteRunRequest itself does
    // nothing when the document is missing.
    if (!doc || !m_overrideBox || HoldsConfirmedControl())
        return false;
    // The click has already pressed start. This releases it even if UpdateFromDocument returns
    // early, and both come before the message so that the buttons are right while the box is open.
    buttons.ShowRunState(false);
    UpdateFromDocument();
    const wxString text = manualcontrol::StartRefusal(*doc, GetParameterId(), m_label);
    manualcontrol::ShowGuardedError(m_errorBoxOpen, *this, text);
    return true;
}

void ManualControlItem::ShowConfirmedRunState(manualcontrol::StartStopPair& buttons, const wxString& key)
{
    const InverterDocument* doc = GetDocument();
    const lmx::ParameterId id = GetParameterId();
    const bool on = doc->GetPropertyBool(id, key, false);
    // Off on a live link shows stop pressed and start enabled. On, but still modified or without
    // confirmed control, gives Show(false, false, false): nothing pressed, only stop to click. On
    // and confirmed presses start. Off with the link lost presses neither and leaves both enabled,
    // since the stop cannot be vouched for. The caller must have checked the document.
    const bool started = on && !doc->IsPropertyModified(id, key) && HoldsConfirmedControl();
    buttons.Show(started, !on && !doc->GetControl().IsLinkLost(), !on);
}

void ManualControlItem::ShowParameterError(int error)
{
    manualcontrol::ShowGuardedParameterError(m_errorBoxOpen, *this, error);
}

wxSize ManualControlItem::DoGetBestSize() const
{
    // The cast is needed because BestSize takes a window that is not const, while wxWidgets
    // declares this method const.
    auto* self = const_cast<ManualControlItem*>(this);
    return manualcontrol::BestSize(self, m_label, self->GetValueTextWidth(), self->GetLabelTextWidth());
}

void ManualControlItem::OnNotification(wxCommandEvent&)
{
    UpdateFromDocument();
}

void ManualControlItem::OnWriteReply(wxCommandEvent& event)
{
    // The reply carries its error code in the event's extra long; 0 means success and opens no
    // box.
    const int error = static_cast<int>(event.GetExtraLong());
    if (error != 0)
        ShowParameterError(error);
}

void ManualControlItem::OnManualOverride(wxCommandEvent&)
{
    if (!GetDocument())
        return;
    const int result = manualcontrol::WriteOverride(*this, m_overrideBox->GetValue());
    // A result other than 0 is an immediate failure. The click has already toggled the box, so it
    // is set back from the document; later failures come through OnWriteReply.
    if (result != 0) {
        ShowParameterError(result);
        UpdateFromDocument();
    }
}

ControlItemPCOnOff::ControlItemPCOnOff(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : ManualControlItem(attributes, doc, parent, id, pos, size, style, name, g_errorBoxOpen)
{
    using namespace manualcontrol;
    const lmx::ParameterId parameterId = GetParameterId();
    // For a parameter that is not there the item stays without windows, and the null m_overrideBox
    // makes UpdateFromDocument return at once. With id 0 the windows are built, but nothing is
    // registered or read below.
    if (parameterId != 0 && (!doc || !doc->ParameterExists(parameterId)))
        return;
    const bool sideBar = IsSideBarLayout(attributes);
    m_label = ItemLabel(attributes, doc, parameterId);

    // The order of creation is also the tab order: box, start, stop.
    m_overrideBox = CreateOverrideBox(this);
    m_buttons.Create(this);
    m_labelWindow = new wxStaticText(this, wxID_ANY, m_label, wxDefaultPosition, wxDefaultSize, 0,
                                     wxT("staticText"));

    const int columnWidth = GetValueTextWidth();
    const int labelWidth = GetLabelTextWidth();
    auto* first = new wxBoxSizer(wxHORIZONTAL);
    AddOverrideBox(first, m_overrideBox, sideBar, columnWidth);
    first->Add(m_labelWindow, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
    auto* second = new wxBoxSizer(wxHORIZONTAL);
    m_buttons.AddTo(second, columnWidth, labelWidth);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(first, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(second, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(column);
    // Takes the minimum size from the sizer's content, so all windows must have been added by now.
    column->SetSizeHints(this);
    Layout();
    AddDragWindow(m_labelWindow);

    BindManualControlEvents();
    // The buttons are children, and their command events travel up to the item, where the id tells
    // start from stop.
    Bind(wxEVT_TOGGLEBUTTON, &ControlItemPCOnOff::OnStart, this, StartStopPair::kStartId);
    Bind(wxEVT_TOGGLEBUTTON, &ControlItemPCOnOff::OnStop, this, StartStopPair::kStopId);
    // Comes last because UpdateFromDocument needs the box, the buttons and the label to exist.
    if (parameterId != 0) {
        doc->RegisterListener(this, kNotificationId, parameterId);
        UpdateFromDocument();
    }
    SetCreated();
}

void ControlItemPCOnOff::GetControlValue(lm::Variant& value) const
{
    value = lm::Variant(m_buttons.GetPressedMask());
}

void ControlItemPCOnOff::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    const lmx::ParameterId id = GetParameterId();
    if (!doc || !m_overrideBox || !doc->HasPropertyType(id, documentkeys::kValue, lm::Variant::kBool))
        return;
    manualcontrol::ShowOverride(*m_overrideBox, *doc, id);
    // ShowRunUnknown both tests and shows: when it returns true it has already set the buttons for
    // an unknown state, and the confirmed display must not overwrite that. Only Stop may then be
    // enabled again on top of it.
    if (!manualcontrol::ShowRunUnknown(*doc, id, m_buttons))
        ShowConfirmedRunState(m_buttons, documentkeys::kValue);
    else if (MayRunOnTheUsersStart(*doc, id))
        m_buttons.GetStop()->Enable(true);
    // The buttons and the label are windows of their own that cover parts of the item, so each
    // gets the tip too. The override box keeps the tip from CreateOverrideBox.
    const wxString tip = doc->GetPropertyText(id, wxT("infotext"), wxString());
    SetToolTip(tip);
    m_buttons.SetToolTip(tip);
    m_labelWindow->SetToolTip(tip);
}

// The user's Start stands under the user's control and may have started the
// motor (its answer was lost): whether it runs is not known, but Stop is
// still the user's to press.
bool ControlItemPCOnOff::MayRunOnTheUsersStart(const InverterDocument& doc, lmx::ParameterId id)
{
    // All four must hold: start requested, override set, run command sent, link alive. With the
    // link lost, Stop stays as ShowRunUnknown left it.
    const ControlState& control = doc.GetControl();
    return doc.GetPropertyBool(id, documentkeys::kValue, false) &&
           doc.GetPropertyBool(id, documentkeys::kManualOverride, false) && control.IsRunCommandSent() &&
           !control.IsLinkLost();
}

void ControlItemPCOnOff::ShowRunState(bool on)
{
    m_buttons.ShowRunState(on);
}

void ControlItemPCOnOff::OnStart(wxCommandEvent&)
{
    if (RefuseStartWithoutControl(m_buttons))
        return;
    WriteRunRequest(true);
    // Focus moves off start so that a held key does not press it again. This has to follow the
    // write, whose update enables Stop: a disabled button cannot take the focus.
    m_buttons.GetStop()->SetFocus();
}

void ControlItemPCOnOff::OnStop(wxCommandEvent&)
{
    WriteRunRequest(false);
}

// The drive gets the request only while the PC has its control; a stop
// without it changes only the document's value.
void ControlItemPCOnOff::WriteRunRequest(bool on)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    const bool toDevice = doc->GetPropertyBool(GetParameterId(), documentkeys::kManualOverride, false);
    const int result = manualcontrol::WriteRunFlag(*this, documentkeys::kValue, on, toDevice);
    // Redrawn before any error is reported, so that a toggle the document did not accept is
    // already undone while the error box is open.
    UpdateFromDocument();
    if (result != 0)
        ShowParameterError(result);
}
