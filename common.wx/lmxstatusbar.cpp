#include "common.wx/lmxstatusbar.h"

#include "common.wx/lmxrestext.h"

#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace lmx {

namespace {

ResTextStatus ConnectionNoDevice(wxT("ConnectionToolTip"), wxT("no device"), wxT("No device"));
ResTextStatus ConnectionDisconnected(wxT("ConnectionToolTip"), wxT("disconnected"), wxT("Device disconnected"));
ResTextStatus ConnectionConnected(wxT("ConnectionToolTip"), wxT("connected"), wxT("Device connected"));
ResTextStatus ConnectionActive(wxT("ConnectionToolTip"), wxT("active"), wxT("Device connected (active)"));

const ResTextStatus* const kConnectionTexts[] = {&ConnectionNoDevice, &ConnectionDisconnected,
                                                 &ConnectionConnected, &ConnectionActive};

bool IsValidState(int state)
{
    return state >= StatusBar::NoDevice && state <= StatusBar::Active;
}

const wxColour kLampOff(0xC0, 0xC0, 0xC0);
const wxColour kLampRed(0xFF, 0x00, 0x00);
const wxColour kLampGreen(0x00, 0xA0, 0x00);
const wxColour kLampBrightGreen(0x00, 0xFF, 0x00);

// Lamp picture geometry: 32 x 15, lamps of 11 x 11 at columns 4 and 17, row 2.
constexpr int kPictureWidth = 32;
constexpr int kPictureHeight = 15;
constexpr int kLampSize = 11;
constexpr int kLampTop = 2;
constexpr int kLeftLampX = 4;
constexpr int kRightLampX = 17;
constexpr int kMinHeight = 15;
// Controls in a field are one pixel narrower and lower than the field on each side.
constexpr int kFieldInset = 2;

void DrawLamp(wxImage& image, int left, const wxColour& colour)
{
    const double centre = (kLampSize - 1) / 2.0;
    for (int dy = 0; dy < kLampSize; ++dy) {
        for (int dx = 0; dx < kLampSize; ++dx) {
            const double distance = std::hypot(dx - centre, dy - centre);
            if (distance > centre + 0.5)
                continue;
            const wxColour& c = distance > centre - 0.5 ? *wxBLACK : colour;
            image.SetRGB(left + dx, kLampTop + dy, c.Red(), c.Green(), c.Blue());
            image.SetAlpha(left + dx, kLampTop + dy, wxALPHA_OPAQUE);
        }
    }
}

} // namespace

wxBEGIN_EVENT_TABLE(StatusBar, wxStatusBar)
    EVT_SIZE(StatusBar::OnSize)
    EVT_TIMER(wxID_ANY, StatusBar::OnTimer)
wxEND_EVENT_TABLE()

wxBitmap StatusBar::MakeStateBitmap(int state)
{
    wxImage image(kPictureWidth, kPictureHeight);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), kPictureWidth * kPictureHeight, wxALPHA_TRANSPARENT);
    const bool connected = state == Connected || state == Active;
    const wxColour& left = state == Active ? kLampBrightGreen : connected ? kLampGreen : kLampOff;
    const wxColour& right = state == Disconnected ? kLampRed : kLampOff;
    DrawLamp(image, kLeftLampX, left);
    DrawLamp(image, kRightLampX, right);
    return wxBitmap(image);
}

StatusBar::StatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, wxT("statusBar")), m_activityTimer(this)
{
    for (int state = NoDevice; state <= Active; ++state)
        m_stateBitmaps[state] = MakeStateBitmap(state);
    SetFieldWidths();
    m_lamp = new wxStaticBitmap(this, wxID_ANY, m_stateBitmaps[NoDevice], wxDefaultPosition, wxDefaultSize, 0,
                                wxT("staticBitmap"));
    m_lamp->SetToolTip(kConnectionTexts[NoDevice]->GetText());
    SetMinHeight(kMinHeight);
    LayOutControls();
}

StatusBar::~StatusBar()
{
    m_activityTimer.Stop();
}

wxString StatusBar::GetDisconnectedText()
{
    return ConnectionDisconnected.GetText();
}

wxWindow* StatusBar::FindChild(int id) const
{
    for (wxWindow* child : GetChildren()) {
        if (child->GetId() == id)
            return child;
    }
    return nullptr;
}

int StatusBar::ChildHeight() const
{
    wxRect field;
    GetFieldRect(0, field);
    return field.height - kFieldInset;
}

wxTextCtrl* StatusBar::AddTextCtrl(int id)
{
    if (wxWindow* existing = FindChild(id))
        return dynamic_cast<wxTextCtrl*>(existing);
    auto* text = new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(wxDefaultCoord, ChildHeight()),
                                wxTE_READONLY | wxTE_CENTRE | wxBORDER_NONE, wxDefaultValidator, wxT("text"));
    AddField(id, text->GetSize().x + kFieldInset);
    return text;
}

wxGauge* StatusBar::AddGauge()
{
    if (wxWindow* existing = FindChild(GaugeId))
        return dynamic_cast<wxGauge*>(existing);
    auto* gauge = new wxGauge(this, GaugeId, 100, wxDefaultPosition, wxSize(wxDefaultCoord, ChildHeight()),
                              wxGA_HORIZONTAL, wxDefaultValidator, wxT("gauge"));
    AddField(GaugeId, gauge->GetSize().x + kFieldInset);
    return gauge;
}

void StatusBar::RemoveControl(int id)
{
    wxWindow* control = FindChild(id);
    if (!control)
        return;
    delete control;
    m_extraFields.erase(std::remove_if(m_extraFields.begin(), m_extraFields.end(),
                                       [id](const ExtraField& field) { return field.id == id; }),
                        m_extraFields.end());
    SetFieldWidths();
    LayOutControls();
}

wxTextCtrl* StatusBar::GetTextCtrl(int id) const
{
    return dynamic_cast<wxTextCtrl*>(FindChild(id));
}

wxGauge* StatusBar::GetGauge(int id) const
{
    return dynamic_cast<wxGauge*>(FindChild(id));
}

void StatusBar::ResetControl(int id)
{
    if (wxTextCtrl* text = GetTextCtrl(id)) {
        text->SetBackgroundColour(GetBackgroundColour());
        text->ChangeValue(wxString());
    } else if (wxGauge* gauge = GetGauge(id)) {
        gauge->SetBackgroundColour(GetBackgroundColour());
        gauge->SetValue(0);
    }
}

void StatusBar::AddField(int id, int width)
{
    // The newest control stands directly right of the status text.
    m_extraFields.insert(m_extraFields.begin(), ExtraField{id, width});
    SetFieldWidths();
    LayOutControls();
}

void StatusBar::SetFieldWidths()
{
    std::vector<int> widths{-1};
    for (const ExtraField& field : m_extraFields)
        widths.push_back(field.width);
    widths.push_back(LampFieldWidth);
    SetFieldsCount(static_cast<int>(widths.size()), widths.data());
}

void StatusBar::PlaceInField(wxWindow* window, int field)
{
    wxRect rect;
    if (!GetFieldRect(field, rect))
        return;
    const wxSize size = window->GetSize();
    window->Move(rect.x + 1, rect.y + (rect.height - size.y) / 2);
}

void StatusBar::LayOutControls()
{
    if (m_lamp)
        PlaceInField(m_lamp, GetFieldsCount() - 1);
    for (size_t i = 0; i < m_extraFields.size(); ++i) {
        if (wxWindow* control = FindChild(m_extraFields[i].id))
            PlaceInField(control, static_cast<int>(i) + 1);
    }
}

void StatusBar::OnSize(wxSizeEvent& event)
{
    LayOutControls();
    event.Skip();
}

void StatusBar::ShowState(int state)
{
    if (state == m_shownState)
        return;
    if (IsValidState(state)) {
        m_lamp->SetBitmap(m_stateBitmaps[state]);
        m_lamp->SetToolTip(kConnectionTexts[state]->GetText());
    }
    m_shownState = state;
}

void StatusBar::SetConnectionState(int state)
{
    if (state == m_connectionState)
        return;
    ShowState(state);
    m_connectionState = state;
}

void StatusBar::ShowActivity()
{
    if (m_connectionState != Connected || m_darkPhase)
        return;
    SetConnectionState(Active);
    m_activityTimer.StartOnce(FlashMilliseconds);
}

void StatusBar::OnTimer(wxTimerEvent&)
{
    if (m_darkPhase) {
        m_darkPhase = false;
        ShowState(m_connectionState);
    } else if (m_connectionState == Active) {
        SetConnectionState(Connected);
        m_darkPhase = true;
        m_activityTimer.StartOnce(FlashMilliseconds);
    }
}

} // namespace lmx
