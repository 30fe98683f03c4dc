// The status bar of the main frame and the device view frames: a text field,
// a two-lamp picture of the device connection with a tool tip, and extra text
// and gauge fields that frames add and remove at run time.
#pragma once

#include <wx/bitmap.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <vector>

class wxGauge;
class wxStaticBitmap;
class wxTextCtrl;

namespace lmx {

class StatusBar : public wxStatusBar {
public:
    enum ConnectionState { NoDevice = 0, Disconnected = 1, Connected = 2, Active = 3 };

    // The window id of the progress gauge.
    static constexpr int GaugeId = 6041;
    // Width of the lamp field in pixels.
    static constexpr int LampFieldWidth = 72;
    // Length of a flash and of the pause after it.
    static constexpr int FlashMilliseconds = 200;

    explicit StatusBar(wxWindow* parent);
    ~StatusBar() override;

    // The text control with that id, created in a new field right of the status
    // text when there is none; null when the id belongs to another kind of window.
    wxTextCtrl* AddTextCtrl(int id);
    // The same for the progress gauge (id GaugeId, range 100).
    wxGauge* AddGauge();
    // Deletes the control and its field; nothing when no child has the id.
    void RemoveControl(int id);
    wxTextCtrl* GetTextCtrl(int id) const;
    wxGauge* GetGauge(int id) const;
    // Empties a text control or zeroes a gauge, in the bar's background colour.
    void ResetControl(int id);

    void SetConnectionState(int state);
    int GetConnectionState() const { return m_connectionState; }
    // Flashes the lamp bright green while connected; ignored during a flash and the pause after it.
    void ShowActivity();

    static wxString GetDisconnectedText();
    // The lamp picture of a state 0..3.
    static wxBitmap MakeStateBitmap(int state);

private:
    struct ExtraField {
        int id;
        int width;
    };

    wxWindow* FindChild(int id) const;
    int ChildHeight() const;
    void AddField(int id, int width);
    void SetFieldWidths();
    void LayOutControls();
    void PlaceInField(wxWindow* window, int field);
    void ShowState(int state);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxTimer m_activityTimer;
    wxStaticBitmap* m_lamp = nullptr;
    int m_connectionState = NoDevice;
    int m_shownState = NoDevice;
    bool m_darkPhase = false;
    wxBitmap m_stateBitmaps[4];
    std::vector<ExtraField> m_extraFields;

    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
