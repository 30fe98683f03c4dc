// A large button for one command of the program's tool bar on a cockpit
// screen: the tool's picture with its label under it. Hovering raises a frame
// around it, shows the tool's long help in the frame's status bar and, after
// half a second, its short help in a tip; releasing the left button over it
// posts the tool's menu command to the top-level window, which runs it as if
// its tool bar button had been pressed.
#pragma once

#include "src/cockpit/controlitem.h"

#include <wx/timer.h>
#include <wx/weakref.h>

namespace lmx {
class TipWindow;
class TransparentStaticBitmap;
class TransparentStaticText;
} // namespace lmx

class ControlItemTool : public ControlItem {
public:
    enum : int { kTipTimerId = 6001 };
    // The tip opens this long after the mouse entered the item.
    static constexpr int kTipDelayMs = 500;

    ControlItemTool(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                    const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemTool() override;

    bool NeedsUpdate() const override { return false; }
    // Moves the item by its anchor; its size stays as built.
    void ApplyScale(double scale, int originX, int originY) override;

    // -1 until the tool was found in the tool table.
    int GetCommandId() const { return m_commandId; }
    bool IsHovered() const { return m_hoverCount > 0; }
    const wxString& GetShortHelp() const { return m_shortHelp; }
    const wxString& GetLongHelp() const { return m_longHelp; }
    lmx::TipWindow* GetTipWindow() const { return m_tipWindow.get(); }
    wxTimer& GetTipTimer() { return m_tipTimer; }
    lmx::TransparentStaticBitmap* GetPictureWindow() const { return m_picture; }
    lmx::TransparentStaticText* GetLabelWindow() const { return m_label; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnTipTimer(wxTimerEvent& event);
    void Enter();
    void Leave();
    bool IsReleasedOverItem(const wxMouseEvent& event) const;
    // Undoes the hovering for a press that was dragged off and released outside.
    void LeaveAfterDrag();
    void ShowStatusHelp();
    void RestoreStatusHelp();
    void HideTip();

    int m_commandId = -1;
    int m_hoverCount = 0;
    wxString m_shortHelp;
    wxString m_longHelp;
    // The tip is a child of the top-level window, which may destroy it first.
    wxWeakRef<lmx::TipWindow> m_tipWindow;
    wxTimer m_tipTimer;
    bool m_statusPushed = false;
    lmx::TransparentStaticBitmap* m_picture = nullptr;
    lmx::TransparentStaticText* m_label = nullptr;

    wxDECLARE_CLASS(ControlItemTool);
    wxDECLARE_EVENT_TABLE();
};
