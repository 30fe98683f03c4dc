// Small drawn windows for cockpit screens: a 16 x 16 signal lamp that is off,
// on or blinking, and a picture and a text label that paint only their own
// pixels so that the parent's background (a schematic picture) shows around them.
#pragma once

#include <wx/bitmap.h>
// The toolkit's own static controls first: the generic headers, included
// before them, keep the toolkit's classes from being defined in this unit.
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/icon.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>

class awxLed;

// Flips the lamp's blink phase on every tick.
class BlinkTimer : public wxTimer {
public:
    explicit BlinkTimer(awxLed* led) : m_led(led) {}
    void Notify() override;

private:
    awxLed* m_led;
};

class awxLed : public wxWindow {
public:
    enum State { kOff = 0, kOn = 1, kBlinking = 2 };
    static constexpr int kBlinkPeriodMs = 500;

    awxLed(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxSize(16, 16));
    ~awxLed() override;

    // 2 green, 3 yellow, anything else red; shown from the next redraw on.
    void SetColour(int colour);
    // 0 off, 1 on, 2 blinking every 500 ms; other values show on when odd and off when even.
    void SetState(int state);
    int GetState() const { return m_state; }
    // Renders the picture and shows it.
    void Redraw();

    // One blink tick: what the timer does every 500 ms.
    void ToggleBlinkPhase();
    bool IsBlinkTimerRunning() const { return m_blinkTimer->IsRunning(); }
    // The picture shows the on icon.
    bool IsLit() const { return m_state == kBlinking ? m_blinkPhase == 1 : m_state % 2 != 0; }
    wxPoint GetIconOffset() const { return wxPoint(m_offsetX, m_offsetY); }

    wxSize GetMinSize() const override { return wxSize(16, 16); }
    bool AcceptsFocus() const override { return false; }

private:
    void PlaceIcon();
    void RenderPicture();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxBitmap m_picture;
    wxIcon m_offIcon;
    wxIcon m_onIcon;
    int m_state = kOff;
    std::unique_ptr<BlinkTimer> m_blinkTimer;
    int m_blinkPhase = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;

    wxDECLARE_EVENT_TABLE();
};

namespace lmx {

// Centres an icon in a window, or puts it at the top left when the window is smaller.
wxPoint CentreIconOffset(const wxSize& window, const wxSize& icon);

// The toolkit's static picture is a native widget on GTK that never sees a
// paint event, so these derive from the generic, self-drawn kinds.
class TransparentStaticBitmap : public wxGenericStaticBitmap {
public:
    TransparentStaticBitmap() = default;
    TransparentStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = 0, const wxString& name = wxT("staticBitmap"));
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("staticBitmap"));

    bool HasTransparentBackground() override { return true; }

protected:
    virtual void Draw(wxPaintEvent& event);

private:
    void OnPaint(wxPaintEvent& event) { Draw(event); }

    wxDECLARE_DYNAMIC_CLASS(TransparentStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};

class TransparentStaticText : public wxGenericStaticText {
public:
    TransparentStaticText() = default;
    TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0, const wxString& name = wxT("staticText"));
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("staticText"));

    // Also lets the parent repaint the area the old text covered.
    void SetLabel(const wxString& label) override;
    bool HasTransparentBackground() override { return true; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    wxDECLARE_DYNAMIC_CLASS(TransparentStaticText);
    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
