/*
 * Shows the device's error words as numbered messages with a count and, where there is a device
 * port, a button to acknowledge them. The errorlist functions do the bit arithmetic without
 * touching a window. Notifications lead to UpdateList, which reads all four words, stops if they
 * equal the last ones, and otherwise rebuilds count, rows and button state. In the side bar the
 * list is short and, once an update finds no errors, hidden together with the button, after which
 * the item and its parent are laid out again. OnReset leaves the rows alone; they follow the
 * words.
 */
#include "src/cockpit/controlitemerror.h"

#include "src/cockpit/controlitemfactory.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/params/dravonparametertemplates.h"

#include "common.wx/lmxlistcolumns.h"
#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <bitset>

namespace {

lmx::ResTextMenu g_textNumber(wxT("ControlItemError"), wxT("error number"), wxT("Number"));
lmx::ResTextMenu g_textMessage(wxT("ControlItemError"), wxT("error message"), wxT("Message"));
lmx::ResTextMenu g_textReset(wxT("ControlItemError"), wxT("reset button"), wxT("Reset"));
lmx::ResText g_textCount(wxT("ControlItemError"), wxT("errorNo"), wxT("Number of errors: $1"));
lmx::ResText g_textWarning(wxT("ControlItemError"), wxT("warning"), wxT(" (Warning)"));

const wxChar* const kListName = wxT("ErrorStateList");
const wxChar* const kWideText = wxT("MMMMMMMMMMMMMMMMMMMMMMMMM");
constexpr int kListHeight = 50;
constexpr int kNumberColumnExtra = 30;
constexpr int kBorder = 5;
constexpr int kButtonRowBorder = 10;
// The side bar has room for a few rows; the full list is one double-click away.
constexpr int kCompactRowLimit = 3;
// Bits 0 to 30 are listed, so the first word gives the numbers 1 to 31 and the second, which
// starts at 32, gives 32 to 62 without overlap.
constexpr int kLastErrorBit = 30;
constexpr unsigned kSecondWordFirstNumber = 32;
constexpr lmx::MessageStyle kInternalErrorStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;

int CountBits(uint32_t word)
{
    return static_cast<int>(std::bitset<32>(word).count());
}

bool HasBit(uint32_t word, int bit)
{
    return (word >> bit) & 1u;
}

} // namespace

namespace errorlist {

// Where the companion word holds every error bit, the difference is just the bits it has beyond
// them. An error word of 5 (bits 0 and 2) and a companion of 7 give 2, so bit 1 is a warning. The
// comparison keeps the unsigned subtraction from wrapping; equal words give 0.
uint32_t WarningMask(const Words& words)
{
    return words.firstError < words.firstCompanion ? words.firstCompanion - words.firstError : 0;
}

// In the second family the word is one error code, not a set of bits, so it counts once whatever
// its value. Otherwise warnings count too: an error word of 5 with a companion of 7 and an empty
// second word gives 2 + 0 + 1 = 3.
int CountErrors(const Words& words, bool secondFamily)
{
    if (secondFamily)
        return words.secondError != 0 ? 1 : 0;
    return CountBits(words.firstError) + CountBits(words.secondError) + CountBits(WarningMask(words));
}

// Both companion words must be 0 while an error is still reported. An error word of 5 with
// companions of 0 can be acknowledged; with a companion of 7 it can't, so a warning also bars it.
bool CanAcknowledge(const Words& words)
{
    return words.firstCompanion == 0 && words.secondCompanion == 0 &&
           (words.firstError != 0 || words.secondError != 0);
}

} // namespace errorlist

wxIMPLEMENT_CLASS(ControlItemError, ControlItem);

ControlItemError::ControlItemError(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : ControlItem(attributes, doc, parent, id, pos, size, style, name)
{
    // The ids must be in place before the registration and the first UpdateList below, which reads
    // entries 0 to 3.
    ZSP::AddErrorWordIds(m_errorWordIds);
    const wxString layout = attributes.GetStringStrict(wxT("layout"), wxT("left"));
    // Without a device port m_resetButton stays null, so each later use tests it first.
    const bool withButton = doc && doc->HasDevicePort();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (layout == wxT("sidebar")) {
        m_compact = true;
        m_countText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                       wxT("staticText"));
        sizer->Add(m_countText, 0, wxLEFT | wxTOP | wxBOTTOM, kBorder);
        CreateList();
        sizer->Add(m_list, 0, wxLEFT | wxTOP | wxBOTTOM, kBorder);
        // Mouse events do not travel up to parent windows by themselves, so a double-click on
        // these children would not reach the item's parent.
        for (wxWindow* window : {static_cast<wxWindow*>(m_countText), static_cast<wxWindow*>(m_list)})
            window->Bind(wxEVT_LEFT_DCLICK, &ControlItemError::ForwardDoubleClick, this);
        if (withButton)
            sizer->Add(MakeButtonRow(), 0, wxLEFT | wxTOP | wxBOTTOM, kBorder);
    } else if (layout == wxT("left")) {
        m_countText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                       wxT("staticText"));
        sizer->Add(m_countText, 0, wxTOP | wxBOTTOM, kBorder);
        CreateList();
        sizer->Add(m_list, 1, wxEXPAND | wxTOP | wxBOTTOM, kBorder);
        if (withButton)
            sizer->Add(MakeButtonRow(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kButtonRowBorder);
    } else {
        // An unknown layout leaves m_list null; the methods that can still be called on such an
        // item check for that.
        lmx::ShowErrorMessage(nullptr, lmx::g_textDefaultCase.Format(wxT("0"), wxT("src/controlitemerror"),
                                                                     wxString::Format(wxT("%d"), __LINE__)),
                              nullptr, kInternalErrorStyle);
        // No window owns the sizer yet, so it has to be freed here.
        delete sizer;
        return;
    }
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Layout();
    Bind(wxEVT_TEXT_ENTER, &ControlItemError::OnNotification, this, NotificationId);
    Bind(wxEVT_BUTTON, &ControlItemError::OnReset, this, ResetButtonId);

    if (GetParameterId() != 0) {
        // With no document there is nothing to listen to or show; SetDocument registers the item
        // when one is set.
        if (!doc)
            return;
        RegisterWithDocument();
    }
    lmx::RestoreListColumnWidths(m_list);
    UpdateList();
    SetCreated();
}

ControlItemError::~ControlItemError()
{
    // The child windows still exist here, as the base class destroys them after this body. The
    // list is null after an unknown layout.
    if (m_list)
        lmx::SaveListColumnWidths(m_list);
}

wxBoxSizer* ControlItemError::MakeButtonRow()
{
    m_resetButton = new wxButton(this, ResetButtonId, g_textReset.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxT("button"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    row->Add(m_resetButton, 0, wxALL, 0);
    return row;
}

void ControlItemError::CreateList()
{
    const int wide = lmx::GetTextExtent(this, kWideText).x;
    m_list = new wxListCtrl(this, ListId, wxDefaultPosition, wxSize(wide, kListHeight),
                            wxLC_REPORT | wxBORDER_SUNKEN, wxDefaultValidator, wxT("listCtrl"));
    m_list->SetName(kListName);
    // Column 0 stays blank and narrow because Windows aligns the first column of a list to the
    // left; the number in column 1 can then be right-aligned. AddRow and GetRows rely on these
    // column positions.
    m_list->InsertColumn(0, wxT(" "), wxLIST_FORMAT_RIGHT, 1);
    const wxString numberHeading = g_textNumber.GetText();
    m_list->InsertColumn(1, numberHeading, wxLIST_FORMAT_RIGHT,
                         lmx::GetTextExtent(this, numberHeading).x + kNumberColumnExtra);
    m_list->InsertColumn(2, g_textMessage.GetText(), wxLIST_FORMAT_LEFT, wide);
    m_list->SetMinSize(wxSize(wide, -1));
    // The message takes what the number leaves, so that no column is cut.
    lmx::StretchColumnToFill(m_list, 2, wide / 2);
}

void ControlItemError::RegisterWithDocument()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_list)
        return;
    // One registration for each word, all with the same id, so a change in one of them reaches
    // OnNotification.
    for (uint32_t id : m_errorWordIds)
        doc->RegisterListener(this, NotificationId, id);
}

void ControlItemError::SetDocument(InverterDocument* doc)
{
    // The base class must take the new document first, since RegisterWithDocument fetches it
    // through GetDocument.
    ControlItem::SetDocument(doc);
    if (doc && GetParameterId() != 0)
        RegisterWithDocument();
}

// Asks for the error words, not for the item's own parameter, which here only decides whether to
// register.
void ControlItemError::RequestValue()
{
    if (InverterDocument* doc = GetDocument()) {
        for (uint32_t id : m_errorWordIds)
            doc->RequestValue(id);
    }
}

// The button is the one part that needs the keyboard, so the item takes the focus only while the
// button can be pressed.
bool ControlItemError::AcceptsFocus() const
{
    return m_resetButton && m_resetButton->IsShown() && m_resetButton->IsEnabled();
}

wxSize ControlItemError::DoGetBestSize() const
{
    auto* self = const_cast<ControlItemError*>(this);
    const wxSize letters = lmx::GetTextExtent(self, wxT("XXXXXXXXXXX"));
    return wxSize(letters.x + self->GetLabelTextWidth() + 25, lmx::GetTextExtent(self, wxT("M")).y);
}

void ControlItemError::UpdateList()
{
    InverterDocument* doc = GetDocument();
    if (!doc || !m_list)
        return;
    // The ids are taken in the order 0, 2, 1, 3 to suit the order of the fields in Words, so the
    // two must be changed together. A word without a value reads as 0.
    const errorlist::Words words{doc->GetPropertyULong(m_errorWordIds[0], lmx::kKeyValue, 0),
                                 doc->GetPropertyULong(m_errorWordIds[2], lmx::kKeyValue, 0),
                                 doc->GetPropertyULong(m_errorWordIds[1], lmx::kKeyValue, 0),
                                 doc->GetPropertyULong(m_errorWordIds[3], lmx::kKeyValue, 0)};
    // Each word sends its own notification, so one change can call this several times. Equal words
    // end here, which spares the list a rebuild that would lose its scroll position and selection.
    if (words.firstCompanion == m_last.firstCompanion && words.secondCompanion == m_last.secondCompanion &&
        words.firstError == m_last.firstError && words.secondError == m_last.secondError)
        return;
    m_last = words;
    m_warningMask = errorlist::WarningMask(words);
    const bool secondFamily = doc->IsSolmara();
    m_errorCount = errorlist::CountErrors(words, secondFamily);
    // Comes before the rows are filled, so the list is already shown or hidden and the layout
    // settled.
    if (m_compact)
        ShowListWhileErrors(m_errorCount);

    m_list->DeleteAllItems();
    m_countText->SetLabel(g_textCount.Format(wxString::Format(wxT("%d"), m_errorCount)));
    if (m_errorCount == 0)
        AddRow(wxString(), GetApplicationText(wxT("noErr")), false, false);
    if (m_resetButton)
        m_resetButton->Enable(errorlist::CanAcknowledge(words));
    // The second family has one code at most, which serves as the number itself and is looked up
    // in the document; no bits are split.
    if (secondFamily) {
        if (words.secondError != 0)
            AddRow(wxString::Format(wxT("%d"), static_cast<int>(words.secondError)),
                   doc->GetDeviceErrorText(words.secondError), false, false);
        return;
    }
    FillFirstFamilyRows(words, m_warningMask);
}

// With a first error word of 5 and a companion of 7, the warnings are 2 and the rows are 1, 2 and
// 3, all bold, the second with the warning suffix. With a companion of 0 the rows are 1 and 3 in
// normal type.
void ControlItemError::FillFirstFamilyRows(const errorlist::Words& words, uint32_t warnings)
{
    DravonParameterTemplates templates(nullptr);
    for (int bit = 0; bit <= kLastErrorBit; ++bit) {
        if (HasBit(words.firstError, bit) || HasBit(warnings, bit)) {
            const unsigned number = static_cast<unsigned>(bit) + 1;
            AddRow(wxString::Format(wxT("%u"), number), templates.GetDeviceErrorText(number),
                   HasBit(words.firstCompanion, bit), HasBit(warnings, bit));
        }
    }
    for (int bit = 0; bit <= kLastErrorBit; ++bit) {
        if (HasBit(words.secondError, bit)) {
            // Bit 0 of the second word is number 32 and bit 3 is number 35. This word has no
            // warnings.
            const unsigned number = kSecondWordFirstNumber + static_cast<unsigned>(bit);
            AddRow(wxString::Format(wxT("%u"), number), templates.GetDeviceErrorText(number),
                   HasBit(words.secondCompanion, bit), false);
        }
    }
}

void ControlItemError::AddRow(const wxString& number, const wxString& message, bool bold, bool warning)
{
    if (!m_list)
        return;
    // Rows beyond the limit are dropped while the count keeps the full number: five errors show as
    // "5" above three rows.
    if (m_compact && m_list->GetItemCount() >= kCompactRowLimit)
        return;
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxT(" "));
    m_list->SetItem(row, 1, number);
    m_list->SetItem(row, 2, warning ? message + g_textWarning.GetText() : message);
    if (bold) {
        wxFont font = wxNORMAL_FONT->Bold();
        m_list->SetItemFont(row, font);
    }
}

// Reads the rows back from the list control, so in the side bar it returns no more than the rows
// kept there.
std::vector<errorlist::Row> ControlItemError::GetRows() const
{
    std::vector<errorlist::Row> rows;
    if (!m_list)
        return rows;
    const wxString warning = g_textWarning.GetText();
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        errorlist::Row shown;
        shown.number = m_list->GetItemText(row, 1);
        shown.message = m_list->GetItemText(row, 2);
        // EndsWith stores the text before the suffix only when it matches, so the message loses
        // the suffix of a warning and is otherwise left whole.
        shown.warning = shown.message.EndsWith(warning, &shown.message);
        const wxFont font = m_list->GetItemFont(row);
        shown.bold = font.IsOk() && font.GetWeight() >= wxFONTWEIGHT_BOLD;
        rows.push_back(shown);
    }
    return rows;
}

// Acts only when the visibility has to change, so a new error beside existing ones causes no new
// layout. It scrolls to the end when the list appears, but not when it goes.
void ControlItemError::ShowListWhileErrors(int count)
{
    const bool shown = m_list->IsShown();
    if (count == 0 && shown) {
        m_list->Hide();
        if (m_resetButton)
            m_resetButton->Hide();
        Relayout(false);
    } else if (count > 0 && !shown) {
        m_list->Show();
        if (m_resetButton)
            m_resetButton->Show();
        Relayout(true);
    }
}

void ControlItemError::Relayout(bool scrollToEnd)
{
    // The item's own size follows what it shows now, in the side bar as elsewhere.
    if (wxSizer* sizer = GetSizer())
        sizer->SetSizeHints(this);
    // A ControlItemList arranges its items itself and can scroll; another parent is laid out
    // through its own sizer.
    if (auto* list = dynamic_cast<ControlItemList*>(GetParent())) {
        list->UpdateLayout();
        if (scrollToEnd)
            list->ScrollToEnd();
        return;
    }
    if (GetParent())
        GetParent()->Layout();
}

void ControlItemError::ForwardDoubleClick(wxMouseEvent& event)
{
    auto* clicked = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxWindow* parent = GetParent();
    if (clicked && parent) {
        wxMouseEvent forwarded(event);
        // The position is moved from the child's coordinates to those of the item's parent: a
        // click at (4, 6) in a list at (5, 30) of an item at (100, 200) becomes (109, 236).
        forwarded.SetPosition(event.GetPosition() + clicked->GetPosition() + GetPosition());
        forwarded.SetEventObject(parent);
        forwarded.SetId(parent->GetId());
        wxPostEvent(parent, forwarded);
    }
    // The child still gets the original event; the parent gets a copy that is handled later.
    event.Skip();
}

void ControlItemError::OnNotification(wxCommandEvent&)
{
    UpdateList();
}

void ControlItemError::OnReset(wxCommandEvent&)
{
    if (InverterDocument* doc = GetDocument())
        doc->AcknowledgeError(this);
}

namespace {
const ControlItemFactoryOf<ControlItemError> g_errorFactory(wxT("ListCtrlError"));
} // namespace
