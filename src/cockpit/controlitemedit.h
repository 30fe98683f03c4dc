// Shows one property of a parameter in an edit field with its unit, after the
// parameter's number and label, and writes what the operator enters back
// through the document. A device value that has not been refreshed for two
// seconds turns grey; an IPv4 address held as a number shows in dotted form;
// a parameter with a manual override gets a box for it.
#pragma once

#include "common.wx/lmxclock.h"
#include "src/cockpit/controlitem.h"
#include "src/cockpit/controlitemvaluerow.h"

#include <wx/timer.h>

#include <cstdint>

class wxStaticText;

namespace lmx {
class CheckBox;
class TextWithUnitCtrl;
} // namespace lmx

namespace editvalue {

// A device value counts as current this long after its time stamp.
constexpr uint64_t kCurrentMs = 2000;
// It is greyed by the timer this long after its time stamp.
constexpr int kGreyAfterMs = 2050;

// Whether a value stamped at stamp is outdated at now, and when a current one
// has to be looked at again (0: never; a value without a time stamp stays
// current). The period lies in 1..kGreyAfterMs, also for a stamp in the future.
struct Freshness {
    bool outdated = false;
    int recheckMs = 0;
};
Freshness JudgeFreshness(bool hasStamp, uint64_t stamp, uint64_t now);

} // namespace editvalue

class ControlItemWithEdit : public ValueRowItem {
public:
    enum : int {
        kActiveDataSetEventId = valuerow::DataSetMarker::kEventId,
        kFieldId = 6049,
        kWriteReplyId = 6050,
        kManualOverrideId = 6051,
    };
    enum class FieldKind { Double, Integer, Unsigned, Text };

    ControlItemWithEdit(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemWithEdit() override;

    void GetControlValue(lm::Variant& value) const override;
    void UpdateFromParameter(const lm::Variant& value) override;
    void UpdateFromDocument() override;

    FieldKind GetFieldKind() const { return m_kind; }
    lmx::TextWithUnitCtrl* GetField() const { return m_field; }
    lmx::CheckBox* GetManualOverrideBox() const { return m_box; }
    lmx::ClockTimer& GetOutdatedTimer() { return m_timer; }

protected:
    const wxWindow* GetValueWindow() const override;

private:
    void CreateField(const lmx::PropertyMap& attributes);
    bool LayOut(valuerow::Layout layout);
    void AddBoxCentred(wxSizer* row);
    bool IsIpv4() const;
    void ShowValueAge(InverterDocument& doc);
    void OnValueEntered(wxCommandEvent& event);
    void OnManualOverride(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxString m_unit;
    lmx::CheckBox* m_box = nullptr;
    lmx::TextWithUnitCtrl* m_field = nullptr;
    FieldKind m_kind = FieldKind::Text;
    lmx::ClockTimer m_timer;

    wxDECLARE_CLASS(ControlItemWithEdit);
    wxDECLARE_EVENT_TABLE();
};
