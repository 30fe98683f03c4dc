/*
 * The pressed one of three toggle buttons is the item's state, and OnToggle moves the buttons, the
 * time field, the countdown timer and the listener's value together when that state changes.
 * Clicks on either start first pass a check for confirmed manual control, while stop, the last
 * tick and a change of document go straight to OnToggle. During a count the field itself holds the
 * time left: each tick reads it and writes back one second less, and stopping loads the stored
 * time again. The listener is written through the current document, so a running count has to end
 * before that document is let go.
 */
#include "src/cockpit/controlitemtimer.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitemvaluerow.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/freshinputgate.h"

#include "common.wx/lmxled.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace timeritem {

// The lower bound is tested as a negated comparison because not-a-number fails every comparison
// and so takes the 0 branch; a plain "less than 0" test would let it through to the cast.
uint32_t WholeSeconds(double seconds)
{
    // Checked before the cast: converting these to an unsigned count is undefined.
    if (!(seconds >= 0.0) || seconds >= 4294967296.0)
        return 0;
    // The cast truncates: 2.7 gives 2, and 4294967295.5 still fits as 4294967295.
    return static_cast<uint32_t>(seconds);
}

// From 3 the steps show 2, then 1, then 0 with stop set, so a count from 3 takes three ticks. From
// 0 nothing new is shown and the count stops at once.
CountdownStep NextCountdownStep(double shownSeconds)
{
    CountdownStep step;
    const uint32_t whole = WholeSeconds(shownSeconds);
    // The test keeps the unsigned subtraction from wrapping: 0 - 1 would be shown as 4294967295.
    if (whole > 0) {
        step.showNext = true;
        step.next = whole - 1;
    }
    // Stop comes with the step that shows 0, not one tick later, so the listener is not held on
    // for an extra second.
    step.stop = whole <= 1;
    return step;
}

// Adding 0.5 before the cast rounds to the nearest point. With a start size of 9 and a scale of
// 0.5 the result is 5; that is below the limit of 6.3, so the size becomes 6, the limit with its
// fraction dropped.
int ScaledPointSize(int startPointSize, double scale)
{
    int size = static_cast<int>(startPointSize * scale + 0.5);
    const double floor = startPointSize * 0.7;
    if (floor > size)
        size = static_cast<int>(floor);
    return size;
}

} // namespace timeritem

namespace {

constexpr int kBorder = 5;
constexpr long kProcessEnter = 0x400;

lmx::ResTextButton StartText(wxT("CtrlItemTimer"), wxT("start"));
lmx::ResTextButton StartTimerText(wxT("CtrlItemTimer"), wxT("start timer"));
lmx::ResTextButton StopText(wxT("CtrlItemTimer"), wxT("stop"));

const ControlItemFactoryOf<ControlItemTimer> g_timerFactory(wxT("Timer"));

// The listeners whose "StartOnInit" has acted, per document: it acts once per
// document, whatever rebuilds its pages. A document that goes takes its entry
// with it (its weak reference turns null), so a later one never inherits it.
bool TakeStartOnInit(InverterDocument& doc, lmx::ParameterId listener)
{
    static std::vector<std::pair<wxWeakRef<InverterDocument>, std::set<lmx::ParameterId>>> started;
    started.erase(std::remove_if(started.begin(), started.end(), [](const auto& entry) { return !entry.first; }),
                  started.end());
    // insert().second is true only for a listener not yet in the set, so a second timer item with
    // the same listener in the same document gets false as well.
    for (auto& [document, listeners] : started) {
        if (document.get() == &doc)
            return listeners.insert(listener).second;
    }
    started.emplace_back(&doc, std::set<lmx::ParameterId>{listener});
    return true;
}

// "label" counts only as text; a resource-text reference gives the text it names.
wxString ReadLabel(const lmx::PropertyMap& attributes, const wxString& fallback)
{
    const lmx::Property* label = attributes.Find(wxT("label"));
    const wxString text =
        label && label->GetType() == lm::Variant::kString ? label->GetString(wxString()) : fallback;
    // The fallback is resolved too, so a parameter's own label may also be a resource-text
    // reference.
    return lmx::ResolveResourceText(text);
}

} // namespace

wxIMPLEMENT_CLASS(ControlItemTimer, ControlItem);

// The document's change notice arrives as a text-enter event carrying the id that the constructor
// gives to RegisterListener; it does not come from the time field, which has its own id and
// events.
wxBEGIN_EVENT_TABLE(ControlItemTimer, ControlItem)
    EVT_TEXT_ENTER(ControlItemTimer::kNotificationId, ControlItemTimer::OnParameterChanged)
    EVT_TIMER(ControlItemTimer::kCountdownTimerId, ControlItemTimer::OnTimer)
    EVT_COMMAND(ControlItemTimer::kTimeFieldId, lmxEVT_TEXT_WITH_UNIT_CHANGED, ControlItemTimer::OnTimeEntered)
    EVT_COMMAND(ControlItemTimer::kTimeFieldId, lmxEVT_TEXT_WITH_UNIT_CONFIRMED, ControlItemTimer::OnTimeEntered)
    EVT_TOGGLEBUTTON(ControlItemTimer::kStartId, ControlItemTimer::OnStart)
    EVT_TOGGLEBUTTON(ControlItemTimer::kStartTimerId, ControlItemTimer::OnStartTimer)
    EVT_TOGGLEBUTTON(ControlItemTimer::kStopId, ControlItemTimer::OnStop)
wxEND_EVENT_TABLE()

ControlItemTimer::ControlItemTimer(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style | wxTRANSPARENT_WINDOW, name),
      m_countdown(this, kCountdownTimerId)
{
    // ApplyScale computes from this size and not from the current font, so repeated scaling does
    // not add up rounding errors.
    m_startPointSize = GetFont().GetPointSize();
    m_listener = attributes.GetULong(wxT("listener"), 0);
    const lmx::ParameterId parameterId = GetParameterId();
    wxString label;
    // An item with a parameter but no document ends here without any child window. The pointers to
    // its controls then stay null, which is why the other methods test them before use.
    if (parameterId != 0) {
        if (!doc)
            return;
        label = doc->GetParameterLabel(parameterId);
    }
    m_labelText = ReadLabel(attributes, label);

    m_timeField = new lmx::DoubleWithUnitCtrl(this, kTimeFieldId, wxString(), wxString(), lmx::PropertyMap(),
                                              wxDefaultPosition, wxDefaultSize, kProcessEnter, wxT("text"));
    const auto makeButton = [this](int buttonId, const lmx::ResText& text) {
        return new wxToggleButton(this, buttonId, text.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, wxT("check"));
    };
    m_start = makeButton(kStartId, StartText);
    m_startTimer = makeButton(kStartTimerId, StartTimerText);
    m_stop = makeButton(kStopId, StopText);
    m_startGate = std::make_unique<FreshInputGate>(m_start);
    m_startTimerGate = std::make_unique<FreshInputGate>(m_startTimer);
    m_startGate->Guard();
    m_startTimerGate->Guard();
    // Starting with the screen happens once per document and never for a
    // manual-control value. Otherwise building the screen writes nothing: it
    // shows the listener as the document holds it, so a page built again
    // never switches on what the user switched off, nor writes what the user
    // never touched.
    const bool wantsStartOnInit = attributes.GetBool(wxT("StartOnInit"), false);
    const bool switchesListener = doc && m_listener != 0;
    // TakeStartOnInit stands last because calling it uses up the document's one start for this
    // listener; it must not run when the attribute is absent or the listener is a manual-control
    // value. Without a document or a listener the start button is merely shown pressed, since
    // SetListener then writes nothing.
    const bool startOnInit =
        wantsStartOnInit && (!switchesListener || (!timeritem::IsManualControlId(m_listener) &&
                                                   TakeStartOnInit(*doc, m_listener)));
    if (startOnInit) {
        // PressOnly works on all three buttons and both gates, so this choice can be made only
        // after they exist.
        PressOnly(kStartId);
        SetListener(true);
    } else {
        // Any value other than 0 counts as on. A listener found on is shown as a plain start,
        // because the time left of an earlier count is not kept anywhere.
        const bool listenerOn =
            switchesListener && doc->GetPropertyDouble(m_listener, documentkeys::kValue, 0.0) != 0.0;
        PressOnly(listenerOn ? kStartId : kStopId);
    }
    m_labelWindow = new lmx::TransparentStaticText(this, wxID_ANY, m_labelText);

    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    timeRow->AddStretchSpacer(1);
    timeRow->Add(m_labelWindow, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxBOTTOM, kBorder);
    timeRow->Add(m_timeField, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxBOTTOM, kBorder);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer(1);
    for (wxToggleButton* button : {m_start, m_startTimer, m_stop})
        buttonRow->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP, kBorder);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(timeRow, 0);
    rows->Add(buttonRow, 1);
    AddDragWindow(m_labelWindow);
    AddDragWindow(m_timeField);
    SetSizer(rows);
    rows->SetSizeHints(this);
    Layout();

    // The document cannot be null here: a nonzero parameter id without one has already returned
    // above.
    if (parameterId != 0)
        doc->RegisterListener(this, kNotificationId, parameterId);
    // These are the unscaled sizes that ApplyScale multiplies, so they are read after the first
    // layout and before any scaling.
    m_startFieldSize = m_timeField->GetSize();
    m_startButtonSizes = {m_start->GetSize(), m_startTimer->GetSize(), m_stop->GetSize()};
    UpdateFromDocument();
    SetCreated();
}

// A listener switched on by "start" stays on when the screen closes, but one
// switched on for a counted time must not outlive the count the user asked for.
ControlItemTimer::~ControlItemTimer()
{
    // The listener is written directly because OnToggle would also reload the field and move the
    // buttons of an item that is going away. If SetDocument has already ended the count, the timer
    // is no longer running and nothing is written twice.
    if (m_countdown.IsRunning()) {
        m_countdown.Stop();
        SetListener(false);
    }
}

// The main frame lets its page go of the document before it destroys the
// page, so the listener is switched off here, while the document is known.
void ControlItemTimer::SetDocument(InverterDocument* doc)
{
    // This must come before the base call: OnToggle reaches the listener through GetDocument(),
    // which has to return the old document still. Setting the same document again leaves the count
    // running.
    if (doc != GetDocument() && m_countdown.IsRunning())
        OnToggle(kStopId);
    ControlItem::SetDocument(doc);
}

void ControlItemTimer::GetControlValue(lm::Variant& value) const
{
    value = lm::Variant(GetTime());
}

// During a count this is the time left, not the stored time in m_time, and OnTimer relies on that.
double ControlItemTimer::GetTime() const
{
    return m_timeField ? m_timeField->GetValue() : m_time;
}

// m_time is both the fallback and the target: a parameter without a usable value leaves the last
// known time in place, at first kDefaultSeconds.
void ControlItemTimer::LoadTime()
{
    if (InverterDocument* doc = GetDocument())
        m_time = doc->GetPropertyValue(GetParameterId(), documentkeys::kValue, lm::Variant(m_time)).GetDouble(m_time);
    if (m_timeField)
        m_timeField->SetValue(m_time);
}

// Runs at construction and again on each change notice. The unit is fixed to seconds whatever the
// parameter itself declares; only the help text is taken over from it.
void ControlItemTimer::UpdateFromDocument()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_timeField)
        return;
    const lmx::ParameterId id = GetParameterId();
    lmx::PropertyMap properties;
    doc->CopyProperty(properties, wxT("helptext"), id);
    properties.Set(wxT("prec"), lm::Variant(int32_t{0}), lmx::PropertyMap::SetMode::AssignOrCreate);
    m_timeField->SetUnit(wxT("s"));
    m_timeField->SetProperties(properties, lmx::PropertyMap::SetMode::AssignOrCreate);
    LoadTime();
    valuerow::ShowInfoText(*doc, id, {this, m_start, m_startTimer, m_stop, m_labelWindow}, true);
}

wxToggleButton* ControlItemTimer::GetButton(int id) const
{
    switch (id) {
    case kStartId: return m_start;
    case kStartTimerId: return m_startTimer;
    case kStopId: return m_stop;
    default: return nullptr;
    }
}

// Without a document or a listener id nothing is written, yet the buttons and the count still
// work.
void ControlItemTimer::SetListener(bool on)
{
    InverterDocument* doc = GetDocument();
    if (doc && m_listener != 0)
        doc->SetParameterProperty(m_listener, documentkeys::kValue, lm::Variant(on ? 1.0 : 0.0), true, nullptr, -1);
}

// The pressed button is disabled, so a second click cannot toggle it off and the state is left
// only through one of the other two. SetValue sends no toggle event, so this does not lead back
// into OnStart, OnStartTimer or OnStop.
void ControlItemTimer::PressOnly(int buttonId)
{
    for (wxToggleButton* button : {m_start, m_startTimer, m_stop}) {
        const bool pressed = button->GetId() == buttonId;
        // A start is guarded only when it is about to change from disabled to enabled, and before
        // Enable() makes it clickable. After a count, for example, stop guards "start timer" but
        // not "start", which was enabled all along. The stop button has no gate.
        if (!pressed && !button->IsEnabled() && button != m_stop)
            (button == m_start ? m_startGate : m_startTimerGate)->Guard();
        button->SetValue(pressed);
        button->Enable(!pressed);
    }
    // Stopping leaves the focus where it is: on a start, a held key would start again.
    if (buttonId != kStopId)
        m_stop->SetFocus();
}

// Each case can be entered from another state, so it sets the field and the timer explicitly
// instead of relying on what was there before.
void ControlItemTimer::OnToggle(int buttonId)
{
    if (!m_timeField || !m_start || !m_startTimer || !m_stop)
        return;
    switch (buttonId) {
    case kStartId:
        PressOnly(kStartId);
        m_timeField->Enable();
        // Pressing start during a count turns it into an unlimited "on": the ticks end, the time
        // left is dropped for the stored time, and the listener stays on.
        m_countdown.Stop();
        LoadTime();
        SetListener(true);
        break;
    case kStartTimerId:
        PressOnly(kStartTimerId);
        // The field is locked because each tick overwrites it. The count begins from whatever the
        // field shows, and the first step follows one full period later.
        m_timeField->Disable();
        m_countdown.Start(kCountdownPeriodMs);
        SetListener(true);
        break;
    case kStopId:
        // The stored time replaces what is left of the count, so that the next count starts from
        // the full time again.
        LoadTime();
        PressOnly(kStopId);
        m_timeField->Enable();
        m_countdown.Stop();
        SetListener(false);
        break;
    default:
        break;
    }
}

// With 2 in the field the first tick shows 1; the second shows 0 and stops, and OnToggle then puts
// the stored time back into the field.
void ControlItemTimer::OnTimer(wxTimerEvent&)
{
    const timeritem::CountdownStep step = timeritem::NextCountdownStep(GetTime());
    if (step.showNext && m_timeField)
        m_timeField->SetValue(step.next);
    if (step.stop)
        OnToggle(kStopId);
}

void ControlItemTimer::OnTimeEntered(wxCommandEvent&)
{
    InverterDocument* doc = GetDocument();
    if (!doc)
        return;
    // The entered time is kept in m_time before the write is tried; after a refusal LoadTime
    // replaces it with the parameter's value.
    m_time = GetTime();
    // A time the parameter cannot take is reported and the field shows the stored
    // time again; the item hears no write replies, so the drive's own refusal is not shown.
    if (valuerow::WriteAndReport(this, *doc, GetParameterId(), documentkeys::kValue, lm::Variant(m_time),
                                 kWriteReplyId))
        LoadTime();
}

void ControlItemTimer::OnParameterChanged(wxCommandEvent&)
{
    UpdateFromDocument();
}

void ControlItemTimer::OnStart(wxCommandEvent&)
{
    if (!RefuseStartWithoutControl())
        OnToggle(kStartId);
}

void ControlItemTimer::OnStartTimer(wxCommandEvent&)
{
    if (!RefuseStartWithoutControl())
        OnToggle(kStartTimerId);
}

// A manual-control value is switched on only under control the drive
// confirmed, as its own item's start is; the buttons show it off again.
bool ControlItemTimer::RefuseStartWithoutControl()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !controlitem::IsManualControlId(m_listener) || manualcontrol::HoldsConfirmedControl(*doc, m_listener))
        return false;
    // The click has already toggled the button by the time its handler runs, so without this the
    // refused start would stay pressed.
    PressOnly(kStopId);
    lmx::ShowErrorMessage(this, manualcontrol::StartRefusal(*doc, m_listener, doc->GetParameterLabel(m_listener)));
    return true;
}

// Unlike the two starts, switching off does not depend on confirmed control.
void ControlItemTimer::OnStop(wxCommandEvent&)
{
    OnToggle(kStopId);
}

wxSize ControlItemTimer::DoGetBestSize() const
{
    // BestRowSize takes the item by non-const reference, hence the cast in this const method.
    auto* self = const_cast<ControlItemTimer*>(this);
    return valuerow::BestRowSize(*self, m_labelText, nullptr);
}

void ControlItemTimer::ApplyScale(double scale, int originX, int originY)
{
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0 || !m_labelWindow || !m_timeField)
        return;
    const int pointSize = timeritem::ScaledPointSize(m_startPointSize, scale);
    wxFont font = m_labelWindow->GetFont();
    font.SetPointSize(pointSize);
    m_labelWindow->SetFont(font);
    m_timeField->SetFont(font);
    m_timeField->SetUnitFont(font);
    // The factor follows the rounded and limited font size, not the scale itself, so the controls
    // stay in proportion to their text. A start size of 9 at scale 0.5 gives 6 points and a factor
    // of 2/3, so a field 100 wide becomes 66 wide, not 50.
    const double factor = m_startPointSize > 0 ? static_cast<double>(pointSize) / m_startPointSize : 1.0;
    const auto scaled = [factor](const wxSize& start) {
        return wxSize(static_cast<int>(start.x * factor), static_cast<int>(start.y * factor));
    };
    wxSizer* sizer = GetSizer();
    // SetItemMinSize also searches nested sizers, so the outer sizer finds the field and the
    // buttons inside their rows.
    sizer->SetItemMinSize(m_timeField, scaled(m_startFieldSize));
    // The order must match that of m_startButtonSizes, as both are read with the same index.
    wxToggleButton* buttons[] = {m_start, m_startTimer, m_stop};
    for (size_t i = 0; i < m_startButtonSizes.size(); ++i) {
        buttons[i]->SetFont(font);
        sizer->SetItemMinSize(buttons[i], scaled(m_startButtonSizes[i]));
    }
    sizer->SetSizeHints(this);
    Layout();
    PlaceByAnchor(scale, originX, originY);
}
