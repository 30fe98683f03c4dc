/*
 * Serves rows that show one parameter value: it reads the row's attributes, writes values, styles
 * modified ones and marks the data set a value belongs to. A write can fail twice:
 * SetParameterProperty returns a result at once, which ReportWriteResult handles, and a later
 * reply event reaches ReportWriteReply through OnWriteReply. Parameter notifications end in the
 * derived class's UpdateFromDocument, which fetches the state to show. A DataSetMarker needs
 * Choose before Place, and Update has no effect until Place has made its window.
 */
#include "src/cockpit/controlitemvaluerow.h"

#include "src/base/backgroundreport.h"
#include "src/cockpit/controlitem.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/sharedlook.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/window.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace valuerow {

namespace {

// The group is the upper 16 bits of a parameter id: 0x20010 >> 16 is 2 and qualifies, while
// 0x700C2 >> 16 is 7 and does not.
constexpr lmx::ParameterId kParameterGroup = 2;

wxString DataSetToolTip(int dataSet)
{
    return dataSet == 1 ? lmx::GetDynamicResText(wxT("Application"), wxT("DataSet1"), wxT("Dataset 1"))->GetText()
                        : lmx::GetDynamicResText(wxT("Application"), wxT("DataSet2"), wxT("Dataset 2"))->GetText();
}

wxBitmap LoadPicture(const wxString& path)
{
    // An empty path, a missing file or a failed load all leave the bitmap invalid, which Place
    // detects with IsOk.
    wxBitmap bitmap;
    if (!path.empty() && wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
    return bitmap;
}

} // namespace

Layout ReadLayout(const lmx::PropertyMap& attributes)
{
    const wxString layout = attributes.GetStringStrict(wxT("layout"), wxT("left"));
    if (layout == wxT("left"))
        return Layout::Left;
    if (layout == wxT("sidebar"))
        return Layout::Sidebar;
    return Layout::Unknown;
}

wxString ReadDisplayedProperty(const lmx::PropertyMap& attributes)
{
    return attributes.GetStringStrict(wxT("displayed property"), lmx::kKeyValue);
}

bool ReadReadOnly(const lmx::PropertyMap& attributes)
{
    return attributes.GetBoolStrict(wxT("readonly"));
}

wxString ReadLabel(const lmx::PropertyMap& attributes, const wxString& fallback)
{
    return attributes.GetStringStrict(wxT("label"), fallback);
}

void ReportUnknownLayout(const char* sourceFile, int line)
{
    lmx::ReportDefaultCase(0, sourceFile, line);
}

bool ParameterExists(const InverterDocument* doc, lmx::ParameterId id)
{
    return doc && id != 0 && doc->ParameterExists(id);
}

wxString NumberText(InverterDocument& doc, lmx::ParameterId id, const wxString& defaultText)
{
    return doc.GetPropertyText(id, lmx::kKeyDravonId, defaultText);
}

bool ReportWriteResult(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, int result)
{
    // Three outcomes: success returns false without a box, an invalid value shows the box and
    // returns true, and another error shows the box but returns false, so the caller is not told
    // to restore the stored value.
    if (result == InverterDocument::ErrorNone)
        return false;
    lmx::ShowErrorMessage(item, doc.GetParameterErrorText(result, id));
    return result == InverterDocument::ErrorInvalidValue;
}

void ReportWriteReply(wxWindow* item, InverterDocument* doc, lmx::ParameterId id, const wxCommandEvent& reply)
{
    // The reply carries its error code in the extra long. The document is needed to turn that code
    // into text, so without one nothing is reported.
    const long error = reply.GetExtraLong();
    if (error != 0 && doc)
        ReportInBackground(item, doc->GetParameterErrorText(static_cast<int>(error), id));
}

bool WriteAndReport(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, const wxString& key,
                    const lm::Variant& value, int replyId)
{
    // The item plays two parts here: it is the window for the error box and the listener that
    // receives the reply under replyId.
    return ReportWriteResult(item, doc, id, doc.SetParameterProperty(id, key, value, true, item, replyId));
}

bool WriteManualOverride(wxWindow* item, InverterDocument& doc, lmx::ParameterId id, bool on, int replyId)
{
    const int result = doc.SetParameterProperty(id, lmx::kKeyManualOverride, lm::Variant(on), true, item, replyId);
    // The return value is ignored on purpose: it is true for an invalid value only, while this
    // method must return false for every failure.
    ReportWriteResult(item, doc, id, result);
    return result == InverterDocument::ErrorNone;
}

bool ShowModifiedLook(wxWindow* control, const InverterDocument& doc, lmx::ParameterId id, const wxString& key)
{
    // On false the control is left untouched, so a caller that wants to clear an earlier modified
    // look must call ShowNormalLook itself.
    if (!doc.IsPropertyModified(id, key))
        return false;
    const bool device = doc.HasDevicePort();
    control->SetFont(device ? *GetModifiedDeviceValueFont() : *GetModifiedFileValueFont());
    control->SetForegroundColour(device ? GetModifiedDeviceValueColour() : GetModifiedFileValueColour());
    control->Refresh();
    return true;
}

void ShowNormalLook(wxWindow* control, const wxColour& colour)
{
    control->SetFont(*GetNormalFont());
    control->SetForegroundColour(colour);
    control->Refresh();
}

void ShowInfoText(InverterDocument& doc, lmx::ParameterId id, std::initializer_list<wxWindow*> windows,
                  bool alsoEmpty)
{
    const wxString text = doc.GetPropertyText(id, lmx::kKeyInfotext, wxString());
    if (text.empty() && !alsoEmpty)
        return;
    for (wxWindow* window : windows) {
        if (window)
            window->SetToolTip(text);
    }
}

void UpdateLabel(wxWindow* labelWindow, const InverterDocument& doc, lmx::ParameterId id)
{
    const wxString label = doc.GetParameterLabel(id);
    // Comparing first avoids setting and redrawing an unchanged label on each notification.
    if (labelWindow && labelWindow->GetLabel() != label)
        labelWindow->SetLabel(label);
}

void DataSetMarker::Choose(InverterDocument& doc, lmx::ParameterId id, const wxString& displayedProperty,
                           int shownSet)
{
    // Cleared first, so that each early return below leaves the marker unchosen and Place then
    // adds nothing.
    m_dataSet = 0;
    m_shownSet = shownSet;
    if ((id >> 16) != kParameterGroup || !doc.HasTwoDataSets() || doc.GetPropertyBool(id, wxT("no_data_set"), false))
        return;
    if (displayedProperty == lmx::kKeyValue)
        m_dataSet = 1;
    else if (displayedProperty == lmx::kKeyValue2)
        m_dataSet = 2;
    else
        return;
    // For "value_2" with set 1 shown, m_dataSet is 2 and IsActiveFor(1) is false, so the marker
    // starts with the inactive picture of set 2.
    const bool set1 = m_dataSet == 1;
    m_active = LoadPicture(set1 ? GetDataSet1ImagePath(true) : GetDataSet2ImagePath(true));
    m_inactive = LoadPicture(set1 ? GetDataSet1ImagePath(false) : GetDataSet2ImagePath(false));
    m_toolTip = DataSetToolTip(m_dataSet);
    m_showingActive = IsActiveFor(shownSet);
}

bool DataSetMarker::Place(wxWindow* item, wxSizer* sizer, InverterDocument& doc)
{
    // Both pictures must be valid, because Update later swaps between them without checking again.
    if (m_dataSet == 0 || !m_active.IsOk() || !m_inactive.IsOk())
        return false;
    m_window = new wxStaticBitmap(item, wxID_ANY, m_showingActive ? m_active : m_inactive);
    m_window->SetToolTip(m_toolTip);
    sizer->Add(m_window, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Registered only once a window exists; the derived class must bind kEventId to
    // OnActiveDataSetChanged for the marker to follow.
    doc.RegisterListener(item, kEventId, kActiveDataSetId);
    return true;
}

void DataSetMarker::Update(int activeSet)
{
    // m_shownSet already holds the set given to Choose, so a first notification naming that same
    // set changes nothing.
    if (!m_window || activeSet == m_shownSet)
        return;
    m_showingActive = IsActiveFor(activeSet);
    m_window->SetBitmap(m_showingActive ? m_active : m_inactive);
    m_shownSet = activeSet;
}

wxSize BestRowSize(ControlItem& item, const wxString& label, const wxWindow* control)
{
    const int width = lmx::GetTextExtent(&item, label).x + 25 + item.GetValueTextWidth() + item.GetLabelTextWidth();
    const int controlHeight = control ? control->GetBestSize().y : 0;
    return wxSize(width, std::max(lmx::GetTextExtent(&item, wxT("M")).y, controlHeight));
}

void DataSetMarker::Update(const InverterDocument* doc)
{
    if (doc)
        Update(doc->GetActiveDataSet());
}

bool DataSetMarker::IsActiveFor(int activeSet) const
{
    // Set 0 counts as active for either marker: a marker of set 2 shows active for 0 and 2, and
    // inactive for 1.
    return activeSet == 0 || activeSet == m_dataSet;
}

} // namespace valuerow

wxIMPLEMENT_ABSTRACT_CLASS(ValueRowItem, ControlItem);

// The document's notification arrives as a text-enter command event, told apart by its id. Reply
// and data-set events are not in this table, since the derived classes choose their ids.
wxBEGIN_EVENT_TABLE(ValueRowItem, ControlItem)
    EVT_TEXT_ENTER(valuerow::kNotificationId, ValueRowItem::OnParameterChanged)
wxEND_EVENT_TABLE()

// Label + 25 + the number and label column widths wide, as high as a line of
// text or the value control.
wxSize ValueRowItem::DoGetBestSize() const
{
    // The cast is needed because this override is const while BestRowSize takes a non-const item.
    return valuerow::BestRowSize(*const_cast<ValueRowItem*>(this), m_label, GetValueWindow());
}

void ValueRowItem::OnParameterChanged(wxCommandEvent&)
{
    // The event's content is not used; the derived class reads the current state from the
    // document.
    UpdateFromDocument();
}

void ValueRowItem::OnActiveDataSetChanged(wxCommandEvent&)
{
    m_marker.Update(GetDocument());
}

void ValueRowItem::OnWriteReply(wxCommandEvent& event)
{
    valuerow::ReportWriteReply(this, GetDocument(), GetParameterId(), event);
}
