/*
 * Runs a repeating timer from a check box and an interval field and reports each tick to the
 * parent. The constructor reads the stored interval, builds the children, applies the stored check
 * state and ends in Restart. Changes of the field or the box, enabling and a new minimum all go
 * through Restart too, so the rules for the interval and for running the timer stand in one place.
 * The destructor writes both settings back.
 */
#include "common.wx/lmxrefreshtimerctrl.h"

#include "common.wx/lmxpropertymap.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include <cstdint>
#include <limits>

wxDEFINE_EVENT(lmxEVT_REFRESH_TIMER_TICK, wxCommandEvent);

namespace lmx {

namespace {

// The tool bar's texts of the same keys, hence their text type.
ResTextMenu RefreshLabel(wxT("Application"), wxT("tool.refresh"), wxT("Refresh"));
ResTextMenu RefreshHelp(wxT("Application"), wxT("help tool.refresh"), wxT("Refresh values periodically"));

const wxChar* const KeyRefreshTime = wxT("RefreshTime");
const wxChar* const KeyCheckboxSelected = wxT("CheckboxSelected");
const wxChar* const KeyMinValue = wxT("minvalue");
const wxChar* const KeyMaxValue = wxT("maxvalue");

// The popup refuses longer intervals; the control itself has no upper limit.
constexpr double MaxEditedRefreshTime = 60.0;
constexpr int TimeFieldWidth = 80;

} // namespace

// For example 0.25 s gives 250, 0.0004 s gives 0.4 and so 1, and 3000000 s gives INT32_MAX.
int RefreshIntervalMilliseconds(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    // The negated comparison is also true for NaN, which therefore becomes 1 as well.
    if (!(milliseconds >= 1.0))
        return 1;
    if (milliseconds >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int>(milliseconds);
}

wxIMPLEMENT_DYNAMIC_CLASS(RefreshTimerCtrl, wxControl);

wxBEGIN_EVENT_TABLE(RefreshTimerCtrl, wxControl)
    EVT_COMMAND(RefreshTimerCtrl::TimeFieldId, lmxEVT_TEXT_WITH_UNIT_CHANGED, RefreshTimerCtrl::OnRestart)
    EVT_CHECKBOX(RefreshTimerCtrl::CheckBoxId, RefreshTimerCtrl::OnRestart)
    EVT_TIMER(RefreshTimerCtrl::TimerId, RefreshTimerCtrl::OnTimer)
wxEND_EVENT_TABLE()

RefreshTimerCtrl::RefreshTimerCtrl() : m_timer(this, TimerId) {}

RefreshTimerCtrl::RefreshTimerCtrl(wxWindow* parent, wxWindowID id)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, wxT("control")),
      m_parent(parent),
      m_timer(this, TimerId)
{
    SetBackgroundColour(parent->GetBackgroundColour());
    SetForegroundColour(parent->GetForegroundColour());
    // Has to come before BuildChildren, which puts this value into the field; Restart later takes
    // the interval from there.
    ReadWindowSetting(this, KeyRefreshTime, m_refreshTime);
    BuildChildren();
    m_checkBox->SetValue(true);
    bool checked = true;
    if (ReadWindowSetting(this, KeyCheckboxSelected, checked))
        m_checkBox->SetValue(checked);
    Restart();
}

RefreshTimerCtrl::~RefreshTimerCtrl()
{
    if (!m_checkBox)
        return;
    // The children still exist here, since the base class destroys them after this body, so the
    // box can be asked for its state.
    WriteWindowSetting(this, KeyRefreshTime, m_refreshTime);
    WriteWindowSetting(this, KeyCheckboxSelected, m_checkBox->GetValue());
}

void RefreshTimerCtrl::BuildChildren()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_checkBox = new wxCheckBox(this, CheckBoxId, RefreshLabel.GetText() + wxT(" "), wxDefaultPosition,
                                wxDefaultSize, wxTRANSPARENT_WINDOW, wxDefaultValidator, wxT("check"));
    m_checkBox->SetToolTip(RefreshHelp.GetText());
    sizer->Add(m_checkBox, 0, wxALL | wxALIGN_CENTER, 0);

    // The minimum is the one known at construction; SetMinRefreshTime passes later ones on to the
    // field.
    PropertyMap limits;
    limits.Set(KeyMinValue, lm::Variant(m_minRefreshTime), PropertyMap::SetMode::AssignOrCreate);
    limits.Set(KeyMaxValue, lm::Variant(MaxEditedRefreshTime), PropertyMap::SetMode::AssignOrCreate);
    m_timeField = new DoubleWithUnitCtrl(this, TimeFieldId, wxString(), wxT("s"), limits, wxDefaultPosition,
                                         wxSize(TimeFieldWidth, -1), 0, wxT("text"));
    m_timeField->SetValue(m_refreshTime);
    sizer->Add(m_timeField, 0, wxALL | wxEXPAND, 0);

    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
}

void RefreshTimerCtrl::SetMinRefreshTime(double seconds)
{
    m_minRefreshTime = seconds;
    // A control without children just remembers the minimum.
    if (m_timeField)
        m_timeField->SetProperty(KeyMinValue, lm::Variant(seconds), PropertyMap::SetMode::AssignOrCreate);
    Restart();
}

bool RefreshTimerCtrl::Enable(bool enable)
{
    // A control made by name has no children to enable.
    if (!m_checkBox)
        return true;
    m_checkBox->Enable(enable);
    m_timeField->Enable(enable);
    // The box must have its new state by now, because Restart asks it whether the timer may run.
    Restart();
    Refresh();
    return true;
}

void RefreshTimerCtrl::Restart()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
    if (!m_timeField || !m_checkBox)
        return;
    double seconds = m_timeField->GetValue();
    // Written so that a value that is not a number also becomes the minimum.
    if (!(seconds >= m_minRefreshTime))
        seconds = m_minRefreshTime;
    // Writing the value back shows the user the interval really used: with a minimum of 1, an
    // entry of 0.2 turns into 1.
    m_timeField->SetValue(seconds);
    m_refreshTime = seconds;
    if (m_checkBox->IsChecked() && m_checkBox->IsEnabled())
        m_timer.Start(RefreshIntervalMilliseconds(seconds), wxTIMER_CONTINUOUS);
}

void RefreshTimerCtrl::OnRestart(wxCommandEvent&)
{
    Restart();
}

void RefreshTimerCtrl::OnTimer(wxTimerEvent&)
{
    wxCommandEvent tick(lmxEVT_REFRESH_TIMER_TICK, GetId());
    // Posting queues a copy of the event, so the parent's handler runs later from the event loop
    // and not inside this timer call.
    wxPostEvent(m_parent, tick);
}

} // namespace lmx
