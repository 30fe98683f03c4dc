// The item that switches a drive on and off from the PC: a manual-override
// box that hands the drive's control to the PC, and a start / stop pair that
// shows and sets the run request. Every change goes through the document's
// edit path; the item shows what the document holds.
//
// The pieces in manualcontrol:: are shared by every manual-control item (the
// set-point and set-point controller items use them too).
#pragma once

#include "src/cockpit/controlitem.h"

#include <memory>

class FreshInputGate;
class wxSizer;
class wxStaticText;
class wxToggleButton;

namespace lmx {
class CheckBox;
}

namespace manualcontrol {

// The event id of the parameter's notifications and the reply id of every write.
constexpr int kNotificationId = 6047;
constexpr int kWriteReplyId = 6048;
constexpr int kOverrideBoxId = 6049;

// "layout" "sidebar" puts the override box into the side bar's column.
bool IsSideBarLayout(const lmx::PropertyMap& attributes);
// The label for an item of the parameter: "label" when it is a text, else the parameter's label.
wxString ItemLabel(const lmx::PropertyMap& attributes, const InverterDocument* doc, lmx::ParameterId id);

// The spaces before and after a box b pixels wide that centre it in a column
// W pixels wide; (0, 0) when the column is no wider than the box.
struct ColumnSpacers {
    int before = 0;
    int after = 0;
};
ColumnSpacers SideBarColumnSpacers(int columnWidth, int boxWidth);

// The manual-override check box (window id 6049) with its tool tip.
lmx::CheckBox* CreateOverrideBox(wxWindow* parent);
// Adds the box to the row: with a border of 5 all round, or centred in the
// side bar's column of columnWidth pixels so that every item's box lines up.
void AddOverrideBox(wxSizer* row, lmx::CheckBox* box, bool sideBar, int columnWidth);
// Hands the drive's control to the PC (or takes it back) through the document;
// the document asks the manual-control warning first. Returns its result.
int WriteOverride(ControlItem& item, bool on);
// Sets the run flag under the key ("value", or "spc is started"); the drive
// hears of it only when toDevice (the override box is ticked). Returns the
// document's result.
int WriteRunFlag(ControlItem& item, const wxString& key, bool on, bool toDevice);

// The value's manual override is set and the drive confirmed the program's
// control on the present link: only then may a start of it go to the drive.
bool HoldsConfirmedControl(const InverterDocument& doc, lmx::ParameterId id);
// Why a start of the value was refused without that control: the box (named
// by its label, when it has one) is to be ticked first, or the drive's
// answer awaited.
wxString StartRefusal(const InverterDocument& doc, lmx::ParameterId id, const wxString& label);
// The same refusal for a stimulation switched on: what was not switched on
// (the item's label, else the parameter's) and the box that gives control.
wxString SwitchOnRefusal(const InverterDocument& doc, lmx::ParameterId id, const wxString& label);

// Width: the label + columnWidth + labelWidth + 25; height: that of "M".
wxSize BestSize(wxWindow* item, const wxString& label, int columnWidth, int labelWidth);

// Shows the document's error text for the write in an error box over the
// item, unless a box of the same kind (the flag) is open already: replies
// that arrive while the box runs its own loop never stack a second box.
void ShowGuardedParameterError(bool& boxOpen, ControlItem& item, int error);
// The same for any error text.
void ShowGuardedError(bool& boxOpen, wxWindow& parent, const wxString& text);

// The start / stop toggle pair: exactly one is pressed, and only the other can
// be clicked. Start acts only on a click or key made after it was shown
// enabled, and stopping leaves the keyboard focus off start: a double click or
// a held key on stop never reaches it.
class StartStopPair {
public:
    static constexpr int kStartId = 6050;
    static constexpr int kStopId = 6051;

    StartStopPair();
    ~StartStopPair();
    StartStopPair(const StartStopPair&) = delete;
    StartStopPair& operator=(const StartStopPair&) = delete;

    // The on/off item's buttons: ids 6050 and 6051, its own labels.
    void Create(wxWindow* parent);
    void Create(wxWindow* parent, int startId, int stopId, const wxString& startLabel, const wxString& stopLabel);
    // A spacer of columnWidth, then both buttons at least labelWidth wide.
    void AddTo(wxSizer* row, int columnWidth, int labelWidth);
    // Running: start pressed, only stop enabled; stopped: the other way round.
    void ShowRunState(bool on);
    // Stop is enabled unless it shows pressed; start turns enabled only with
    // its guard against input begun before.
    void Show(bool startPressed, bool stopPressed, bool startEnabled);
    // 1 when start is pressed, plus 2 when stop is pressed.
    int32_t GetPressedMask() const;
    void SetToolTip(const wxString& tip);

    wxToggleButton* GetStart() const { return m_start; }
    wxToggleButton* GetStop() const { return m_stop; }

private:
    wxToggleButton* m_start = nullptr;
    wxToggleButton* m_stop = nullptr;
    std::unique_ptr<FreshInputGate> m_startGate;
};

} // namespace manualcontrol

// What every manual-control item shares: its label, the manual-override box,
// the error box of its kind that never stacks, and its answers to the
// parameter's notifications, to write replies and to the override box.
class ManualControlItem : public ControlItem {
public:
    // Shows what the document holds.
    virtual void UpdateFromDocument() = 0;
    void ShowParameterError(int error);

    const wxString& GetLabelText() const { return m_label; }
    lmx::CheckBox* GetOverrideBox() const { return m_overrideBox; }

protected:
    // errorBoxOpen: the kind's own flag that keeps its error boxes from stacking.
    ManualControlItem(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                      const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                      bool& errorBoxOpen);

    // Binds the notifications, the write replies and the override box to their handlers.
    void BindManualControlEvents();
    // The item's value has its manual override set and the drive confirmed
    // the program's control on the present link.
    bool HoldsConfirmedControl() const;
    // A start while the PC holds no control the drive confirmed would only be
    // kept as a request that nothing carries out: it is refused with a message
    // that says to take control first (or to wait for the drive's answer), and
    // the buttons show the document's state again. True when refused.
    bool RefuseStartWithoutControl(manualcontrol::StartStopPair& buttons);
    // Start shows pressed only once the drive took the run flag under key
    // (its write confirmed) under control it confirmed; a start on its way
    // leaves both unpressed and only stop to press.
    void ShowConfirmedRunState(manualcontrol::StartStopPair& buttons, const wxString& key);
    wxSize DoGetBestSize() const override;

    wxString m_label;
    wxStaticText* m_labelWindow = nullptr;
    lmx::CheckBox* m_overrideBox = nullptr;

private:
    void OnNotification(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);
    void OnManualOverride(wxCommandEvent& event);

    bool& m_errorBoxOpen;

    wxDECLARE_ABSTRACT_CLASS(ManualControlItem);
};

class ControlItemPCOnOff : public ManualControlItem {
public:
    ControlItemPCOnOff(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void GetControlValue(lm::Variant& value) const override;
    void UpdateFromParameter(const lm::Variant&) override {}
    // The values of the manual-control group live in the document.
    void RequestValue() override {}

    // Shows the document's state: override box, run state and tool tips.
    void UpdateFromDocument() override;
    void ShowRunState(bool on);

    wxToggleButton* GetStartButton() const { return m_buttons.GetStart(); }
    wxToggleButton* GetStopButton() const { return m_buttons.GetStop(); }

private:
    // While the run state is unknown: Stop stays offered.
    static bool MayRunOnTheUsersStart(const InverterDocument& doc, lmx::ParameterId id);
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void WriteRunRequest(bool on);

    manualcontrol::StartStopPair m_buttons;

    wxDECLARE_CLASS(ControlItemPCOnOff);
};
