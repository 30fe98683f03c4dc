// The labelled value row that the choice, edit and LED items share: a number
// column, the parameter's label, a marker of the data set the value belongs
// to, and a value control; the attributes that choose what the row shows, the
// look of a value by its state, and the cycle that writes a value and reports
// what the document or the drive refuses.
#pragma once

#include "src/cockpit/controlitem.h"

#include "common.wx/lmxparameterobject.h"
#include "common.wx/lmxpropertymap.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <initializer_list>

class InverterDocument;
class wxCommandEvent;
class wxSizer;
class wxStaticText;
class wxStaticBitmap;
class wxWindow;

namespace valuerow {

// The event id under which every row item hears of its parameter.
constexpr int kNotificationId = 6047;

enum class Layout { Left, Sidebar, Unknown };

// "layout" as text only, default "left"; other texts (also other letter cases) are Unknown.
Layout ReadLayout(const lmx::PropertyMap& attributes);
// "displayed property" as text only, default "value".
wxString ReadDisplayedProperty(const lmx::PropertyMap& attributes);
// "readonly" as a bool only: a screen file's text "true" leaves the item writable.
bool ReadReadOnly(const lmx::PropertyMap& attributes);
// "label" as text only, else the fallback.
wxString ReadLabel(const lmx::PropertyMap& attributes, const wxString& fallback);

// The row's best size: label + 25 + the number and label column widths wide,
// as high as a line of text or the value control (null: none).
wxSize BestRowSize(ControlItem& item, const wxString& label, const wxWindow* control);

// The internal error of an unknown layout, in the error box.
void ReportUnknownLayout(const char* sourceFile, int line);

// The parameter exists in the document (a null document has none).
bool ParameterExists(const InverterDocument* doc, lmx::ParameterId id);
// "dravon_id" as text, or the default.
wxString NumberText(InverterDocument& doc, lmx::ParameterId id, const wxString& defaultText);

// The error box for a non-zero write result; true when the value was refused
// (result 1), so that the caller shows the stored value again.
bool ReportWriteResult(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, int result);
// A device's reply to a write (its extra long: the error, 0 = success) in the error box.
void ReportWriteReply(wxWindow* item, InverterDocument* doc, lmx::ParameterId id, const wxCommandEvent& reply);

// Writes the value of the property to the document and the drive (the item
// hears the drive's reply under replyId) and reports a failure; true when the
// value was refused, so that the caller shows the stored value again.
bool WriteAndReport(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, const wxString& key,
                    const lm::Variant& value, int replyId);
// Writes the operator's manual-override choice; false (after the error box)
// when it failed, so that the caller shows the stored state again. The
// document asks the operator to confirm the first switch to manual control.
bool WriteManualOverride(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, bool on, int replyId);

// Font and colour of a value that the document holds modified, by the
// document's kind (bound to a device port or a file); true when modified.
bool ShowModifiedLook(wxWindow* control, const InverterDocument& doc, lmx::ParameterId id, const wxString& key);
void ShowNormalLook(wxWindow* control, const wxColour& colour);

// The parameter's "infotext" as tool tip of the windows (nulls are passed over);
// an empty text changes nothing unless alsoEmpty.
void ShowInfoText(InverterDocument& doc, lmx::ParameterId id, std::initializer_list<wxWindow*> windows,
                  bool alsoEmpty = false);

// Sets the label text window when the parameter's label differs from it.
void UpdateLabel(wxWindow* labelWindow, const InverterDocument& doc, lmx::ParameterId id);

// The picture beside a value of a device with two data sets that shows whether
// the value's set is the active one.
class DataSetMarker {
public:
    // The event id under which the marker hears of the active data set (0x700C2).
    static constexpr int kEventId = 6048;
    static constexpr lmx::ParameterId kActiveDataSetId = 0x700C2;

    // Chooses the pictures for a parameter of group 2 when the device keeps two
    // data sets and the parameter belongs to them; "value" marks set 1, "value_2" set 2.
    void Choose(InverterDocument& doc, lmx::ParameterId id, const wxString& displayedProperty, int shownSet);
    // A chosen marker whose pictures loaded: its window placed in the sizer
    // and registered for the active data set. False when nothing was placed.
    bool Place(wxWindow* item, wxSizer* sizer, InverterDocument& doc);
    // Shows the picture for the active set; nothing when it is the one shown
    // or without a document.
    void Update(int activeSet);
    void Update(const InverterDocument* doc);

    wxStaticBitmap* GetWindow() const { return m_window; }
    int GetShownSet() const { return m_shownSet; }
    bool IsShowingActive() const { return m_showingActive; }

private:
    bool IsActiveFor(int activeSet) const;

    int m_dataSet = 0; // 0: no marker
    int m_shownSet = 0;
    bool m_showingActive = false;
    wxString m_toolTip;
    wxBitmap m_active;
    wxBitmap m_inactive;
    wxStaticBitmap* m_window = nullptr;
};

} // namespace valuerow

// What the choice, edit and LED items do alike: they refresh from the
// document on every notification of their parameter, report the drive's reply
// to a write, move the data-set marker with the active set, and size the row
// by its label and value control.
class ValueRowItem : public ControlItem {
public:
    using ControlItem::ControlItem;

    virtual void UpdateFromDocument() = 0;

    wxStaticText* GetNumberText() const { return m_numberText; }
    wxStaticText* GetLabelText() const { return m_labelText; }
    const valuerow::DataSetMarker& GetMarker() const { return m_marker; }

protected:
    wxSize DoGetBestSize() const override;
    // The control whose height the row takes (null: a line of text).
    virtual const wxWindow* GetValueWindow() const = 0;

    // The kinds bind these under their own reply and data-set ids.
    void OnActiveDataSetChanged(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);

    wxString m_label;
    wxStaticText* m_numberText = nullptr;
    wxStaticText* m_labelText = nullptr;
    valuerow::DataSetMarker m_marker; // chosen by the choice and edit items only
    wxString m_displayedProperty;

private:
    void OnParameterChanged(wxCommandEvent& event);

    wxDECLARE_ABSTRACT_CLASS(ValueRowItem);
    wxDECLARE_EVENT_TABLE();
};
