/*
 * Edits grid cells in popups while a hidden placeholder control stands in as the grid's editor
 * control. BeginEdit reads the cell into a property map, keeps the old value and lets
 * ApplyProperties open the popup. The popup's closing event reaches the placeholder, which stores
 * the answer and ends the grid's edit; the grid then calls EndEdit, which compares the two values,
 * and ApplyEdit, which writes the new one through the gateway or as text into the table. The
 * derived editors differ in the popup, the validator and limits, and the way they compare values.
 */
#include "common.wx/lmxgridcelleditors.h"

#include "common.wx/lmxchoicepopup.h"
#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxvalueeditpopup.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <cmath>
#include <limits>

namespace lmx {

namespace {

// Of these keys, a cell read without a gateway gets only ValueKey; the typed editors then fall
// back to the defaults in their ApplyProperties.
const wxString ValueKey(wxT("value"));
const wxString UnitKey(wxT("unit"));
const wxString HelpTextKey(wxT("helptext"));
const wxString LimitLowKey(wxT("limit_lo"));
const wxString LimitHighKey(wxT("limit_hi"));
const wxString TolerableKey(wxT("value_tolerable"));
const wxString TextPopupName(wxT("lmxTextEditWithUnitPopupWindow"));

// The toolkit's grid type name for text is the value type's name for it.
const wxString TextTypeName(lm::Variant::TypeName(lm::Variant::kString));

// The grid's table when it lets the cell be read (or written) as text.
wxGridTableBase* TextTable(const wxGrid* grid, int row, int col, bool forWriting)
{
    if (grid == nullptr)
        return nullptr;
    wxGridTableBase* table = grid->GetTable();
    if (table == nullptr)
        return nullptr;
    // Reading and writing are asked about separately: a table may offer a cell as text and still
    // refuse text back, in which case ApplyEdit writes nothing.
    const bool allowed =
        forWriting ? table->CanSetValueAs(row, col, TextTypeName) : table->CanGetValueAs(row, col, TextTypeName);
    return allowed ? table : nullptr;
}

// Keys that can never start an edit: control characters, Delete, the mouse and
// modifier pseudo-keys, and the hardware keys the toolkit numbers as specials.
bool IsNonEditingKey(int keyCode)
{
    // The codes below the space include Backspace, Tab, Return and Escape, so none of these opens
    // an editor.
    return keyCode < WXK_SPACE || keyCode == WXK_DELETE || (keyCode >= WXK_START && keyCode <= WXK_CONTROL) ||
           (keyCode >= WXK_SPECIAL1 && keyCode <= WXK_SPECIAL20);
}

// Works on a copy, so the caller's value keeps its type. Callers must look at converted and not at
// the result alone, since NaN may be a genuine value as well as the fallback.
double ReadAsDouble(const lm::Variant& value, bool* converted)
{
    lm::Variant copy(value);
    *converted = copy.ChangeType(lm::Variant::kDouble) == lm::Variant::kSuccess;
    return copy.GetDouble(std::numeric_limits<double>::quiet_NaN());
}

} // namespace

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(GridCellPopupEditorCtrl, wxControl);

// The popup events are accepted under any id, so popups of different kinds report to the same two
// handlers.
wxBEGIN_EVENT_TABLE(GridCellPopupEditorCtrl, wxControl)
    EVT_POPUP_WINDOW_CANCEL(wxID_ANY, GridCellPopupEditorCtrl::OnPopupCancel)
    EVT_POPUP_WINDOW_OK(wxID_ANY, GridCellPopupEditorCtrl::OnPopupOK)
    EVT_ERASE_BACKGROUND(GridCellPopupEditorCtrl::OnEraseBackground)
    EVT_PAINT(GridCellPopupEditorCtrl::OnPaint)
wxEND_EVENT_TABLE()

GridCellPopupEditorCtrl::GridCellPopupEditorCtrl() = default;

GridCellPopupEditorCtrl::GridCellPopupEditorCtrl(wxWindow* parent, wxWindowID id)
{
    Create(parent, id);
}

bool GridCellPopupEditorCtrl::Create(wxWindow* parent, wxWindowID id)
{
    // Without a border the client area is the whole control, so GetPopupSize passes on the full
    // size the grid gave it.
    return wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTRANSPARENT_WINDOW,
                             wxDefaultValidator, wxT("control"));
}

// The label calls are cut off in both directions: text set here is dropped, and GetLabel answers
// with an empty string.
void GridCellPopupEditorCtrl::SetLabel(const wxString&) {}

wxString GridCellPopupEditorCtrl::GetLabel() const { return wxString(); }

bool GridCellPopupEditorCtrl::HasTransparentBackground() { return true; }

void GridCellPopupEditorCtrl::Reset()
{
    m_endCode = EndCodeOpen;
    // An edit counts as cancelled until an OK event says otherwise. When the grid ends it in some
    // other way, EndEdit therefore finds no change and the cell is kept.
    m_cancelled = true;
    m_closed = false;
    m_value = lm::Variant();
}

void GridCellPopupEditorCtrl::OnPopupCancel(PopupWindowCancelEvent&)
{
    m_cancelled = true;
    m_closed = true;
    m_endCode = EndCodeCancelled;
    m_value = lm::Variant();
    // Comes after all the state is set, because ending the edit makes the grid call EndEdit, which
    // reads it before this call returns.
    EndGridEdit();
}

void GridCellPopupEditorCtrl::OnPopupOK(PopupWindowOKEvent& event)
{
    m_closed = true;
    // The answer and the closing code are stored before EndGridEdit for the same reason as on
    // cancel; clearing m_cancelled is what lets EndEdit accept the value.
    m_value = event.GetValue();
    m_endCode = event.GetClosingCode();
    m_cancelled = false;
    EndGridEdit();
}

void GridCellPopupEditorCtrl::EndGridEdit()
{
    SetFocus();
    // The grid is known only once BeginEdit has passed it in.
    if (m_grid != nullptr)
        m_grid->EnableCellEditControl(false);
}

void GridCellPopupEditorCtrl::OnEraseBackground(wxEraseEvent&) {}

// wxWidgets expects a paint handler to create a wxPaintDC even if it draws nothing; otherwise the
// area may stay marked for repainting.
void GridCellPopupEditorCtrl::OnPaint(wxPaintEvent&)
{
    // The placeholder draws nothing; the cell shows through.
    wxPaintDC dc(this);
}

// ---------------------------------------------------------------------------

GridCellPopupEditor::GridCellPopupEditor(GridGateway* gateway) : m_gateway(gateway) {}

GridCellPopupEditor::~GridCellPopupEditor() = default;

void GridCellPopupEditor::SetParameters(const wxString&) {}

void GridCellPopupEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    // The window is set first, because the base class pushes the event handler onto it.
    SetWindow(new GridCellPopupEditorCtrl(parent, id));
    wxGridCellEditor::Create(parent, id, evtHandler);
}

GridCellPopupEditorCtrl* GridCellPopupEditor::GetPopupCtrl() const
{
    // Gives null before Create has run, which is why the callers test the result.
    return wxDynamicCast(GetWindow(), GridCellPopupEditorCtrl);
}

PopupWindow* GridCellPopupEditor::GetOpenPopup() const
{
    // The popup is looked up among the placeholder's children and not kept as a pointer, which
    // could outlive a popup that has closed.
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    if (ctrl == nullptr)
        return nullptr;
    for (wxWindow* child : ctrl->GetChildren()) {
        auto* popup = wxDynamicCast(child, PopupWindow);
        // A closed popup stays a child until the next idle time.
        if (popup != nullptr && !wxTheApp->IsScheduledForDestruction(popup))
            return popup;
    }
    return nullptr;
}

void GridCellPopupEditor::ReadCell(int row, int col, wxGrid* grid, PropertyMap& properties)
{
    // A gateway replaces the table completely. Without one the cell is read as text, and a table
    // that refuses text leaves the map without a value.
    if (m_gateway != nullptr) {
        m_gateway->GetValue(row, col, grid, properties, PropertyMap::SetMode::ConvertOrCreate);
        return;
    }
    if (wxGridTableBase* table = TextTable(grid, row, col, false))
        properties.Set(ValueKey, lm::Variant(table->GetValue(row, col).ToStdWstring()),
                       PropertyMap::SetMode::AssignOrCreate);
}

void GridCellPopupEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    if (ctrl == nullptr || grid == nullptr)
        return;
    ctrl->SetGrid(grid);
    // Clears the answer of the previous edit before the new popup opens, so that it cannot be
    // taken for the new one.
    ctrl->Reset();

    PropertyMap properties;
    ReadCell(row, col, grid, properties);
    // Taken before ApplyProperties, which may convert the entry to text or to a number. The old
    // value thus keeps the cell's own type, to which GetPopupValue converts the answer back.
    m_oldValue = properties.GetValue(ValueKey);
    properties.SetBool(wxT("selectall"), true);
    ctrl->Hide();
    ApplyProperties(properties);
}

bool GridCellPopupEditor::EndEdit(int, int, const wxGrid* grid, const wxString&, wxString*)
{
    // On false the grid leaves the cell alone and does not call ApplyEdit.
    if (grid == nullptr || !IsChanged())
        return false;
    m_newValue = GetPopupValue();
    return true;
}

void GridCellPopupEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    // Relies on m_newValue from an EndEdit that returned true; the popup's answer is not read
    // again here.
    if (m_gateway != nullptr) {
        m_gateway->SetValue(row, col, grid, m_newValue);
        return;
    }
    if (wxGridTableBase* table = TextTable(grid, row, col, true))
        table->SetValue(row, col, wxString(m_newValue.ToString()));
}

void GridCellPopupEditor::Reset()
{
    if (GridCellPopupEditorCtrl* ctrl = GetPopupCtrl())
        ctrl->Reset();
}

bool GridCellPopupEditor::IsAcceptedKey(wxKeyEvent& event)
{
    if (IsNonEditingKey(event.GetKeyCode()))
        return false;
    return wxGridCellEditor::IsAcceptedKey(event);
}

void GridCellPopupEditor::StartingKey(wxKeyEvent& event)
{
    // Passes the key that began the edit on to the popup, so that it is not lost; with no popup
    // open it is dropped.
    if (PopupWindow* popup = GetOpenPopup())
        popup->HandleStartingKey(event);
}

// The clone works with the same gateway but takes over neither the old nor the new value of an
// edit in progress.
wxGridCellEditor* GridCellPopupEditor::Clone() const { return new GridCellPopupEditor(m_gateway); }

wxString GridCellPopupEditor::GetValue() const
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    return ctrl != nullptr ? wxString(ctrl->GetValue().ToString()) : wxString();
}

// Brings the answer into the type of the old value: with a cell holding the long 5, a popup
// answering with the text "7" yields the long 7, while "abc" stays text.
lm::Variant GridCellPopupEditor::GetPopupValue() const
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    const lm::Variant& value = ctrl != nullptr ? ctrl->GetValue() : lm::Variant::s_null;
    // A cell that gave no value has no type to convert to; converting to null
    // would throw the answer away.
    if (m_oldValue.IsNull())
        return value;
    // A failed conversion leaves a stand-in number behind: the answer then keeps its own type.
    lm::Variant converted(value);
    // The result of ChangeType decides, not the converted value, which looks like a number even
    // after a failure.
    if (converted.ChangeType(m_oldValue.GetType()) != lm::Variant::kSuccess)
        return value;
    return converted;
}

void GridCellPopupEditor::ApplyProperties(PropertyMap& properties)
{
    TextEditWithUnitPopupWindow::Popup(properties, GetPopupCtrl(), GetPopupPosition(), GetPopupSize(),
                                       wxDefaultValidator, TextPopupName);
}

bool GridCellPopupEditor::IsChanged() const
{
    if (IsPopupCancelled())
        return false;
    // Both sides are compared as text, after the answer has taken the old value's type where that
    // was possible.
    return m_oldValue.ToString() != GetPopupValue().ToString();
}

bool GridCellPopupEditor::IsPopupCancelled() const
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    return ctrl == nullptr || ctrl->IsCancelled();
}

bool GridCellPopupEditor::IsChangedAsLong() const
{
    // The cancel test comes first: a cancelled popup has an empty answer, which would otherwise be
    // compared with the old number as if it had been entered.
    return !IsPopupCancelled() && m_oldValue.GetLong(0) != GetPopupValue().GetLong(0);
}

bool GridCellPopupEditor::IsChangedAsULong() const
{
    // The unsigned twin of the comparison above, for values from 2147483648 up, which a signed
    // 32-bit number cannot hold.
    return !IsPopupCancelled() && m_oldValue.GetULong(0) != GetPopupValue().GetULong(0);
}

// Gives the popup its place in screen coordinates, or wxDefaultPosition before the control exists.
wxPoint GridCellPopupEditor::GetPopupPosition() const
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    if (ctrl == nullptr)
        return wxDefaultPosition;
    // The placeholder is hidden while the popup is open, and GTK places a hidden
    // child late: its place is taken from the position wx keeps, through the parent.
    const wxPoint clientOrigin = ctrl->GetPosition() + ctrl->GetClientAreaOrigin() + wxPoint(1, 1);
    // A child's position is relative to its parent's client area, so the parent does the
    // conversion. A placeholder at (100, 40) with a client origin of (0, 0) hands over (101, 41).
    wxWindow* parent = ctrl->GetParent();
    return parent != nullptr ? parent->ClientToScreen(clientOrigin) : clientOrigin;
}

wxSize GridCellPopupEditor::GetPopupSize() const
{
    GridCellPopupEditorCtrl* ctrl = GetPopupCtrl();
    return ctrl != nullptr ? ctrl->GetClientSize() : wxDefaultSize;
}

wxString GridCellPopupEditor::DecorateUnit(PropertyMap& properties)
{
    // A cell without a unit keeps its map unchanged, and the empty string goes on to the limit
    // texts.
    wxString unit = properties.GetStringStrict(UnitKey, wxString());
    if (unit.empty())
        return unit;
    unit = FormatUnit(unit, wxT(" "), wxT(" "));
    // The formatted unit is written back, so that the popup and the range help built from the
    // return value use the same text.
    properties.SetString(UnitKey, unit);
    return unit;
}

// Shared last step of the typed editors: joins the help texts, turns the value into text and opens
// the popup. The validator must have its limits by now.
void GridCellPopupEditor::OpenTextPopup(PropertyMap& properties, const wxString& rangeHelpText,
                                        const wxValidator& validator)
{
    wxString helpText = properties.GetStringStrict(HelpTextKey, wxString());
    // The range is put below the help text the cell brought along.
    if (!rangeHelpText.empty()) {
        AppendIfNotEmpty(helpText, wxT("\n"));
        helpText += rangeHelpText;
    }
    // When both texts are empty the map gets no help entry.
    if (!helpText.empty())
        properties.Set(HelpTextKey, lm::Variant(helpText.ToStdWstring()), PropertyMap::SetMode::AssignOrCreate);
    // The popup edits text whatever the cell's type.
    properties.SetTypeChangeable(ValueKey, true);
    // Only the map's entry becomes text; the old value was taken earlier and still has the cell's
    // type.
    properties.ConvertType(ValueKey, lm::Variant::kString);
    TextEditWithUnitPopupWindow::Popup(properties, GetPopupCtrl(), GetPopupPosition(), GetPopupSize(), validator,
                                       TextPopupName);
}

// ---------------------------------------------------------------------------

GridCellChoicePopupEditor::GridCellChoicePopupEditor(GridGateway* gateway) : GridCellPopupEditor(gateway) {}

GridCellChoicePopupEditor::~GridCellChoicePopupEditor() = default;

bool GridCellChoicePopupEditor::IsAcceptedKey(wxKeyEvent& event)
{
    // The grid asks about the key before it begins the edit, so F4 is noted here and used later in
    // ApplyProperties. Any other key clears the note.
    m_dropDown = event.GetKeyCode() == WXK_F4;
    return m_dropDown || GridCellPopupEditor::IsAcceptedKey(event);
}

wxGridCellEditor* GridCellChoicePopupEditor::Clone() const { return new GridCellChoicePopupEditor(GetGateway()); }

void GridCellChoicePopupEditor::ApplyProperties(PropertyMap& properties)
{
    // The popup chooses a number: a table value or a position in the list.
    properties.SetTypeChangeable(ValueKey, true);
    // Fits IsChanged, which compares the old value and the answer as long numbers.
    properties.ConvertType(ValueKey, lm::Variant::kLong);
    properties.SetBool(wxT("show_drop_down_list"), m_dropDown);
    // Only the key that started this edit drops the list down.
    m_dropDown = false;
    ChoicePopupWindow::Popup(properties, GetPopupCtrl(), GetPopupPosition(), GetPopupSize());
}

bool GridCellChoicePopupEditor::IsChanged() const { return IsChangedAsLong(); }

// ---------------------------------------------------------------------------

GridCellStringPopupEditor::GridCellStringPopupEditor(GridGateway* gateway) : GridCellTextPopupEditor(gateway) {}

GridCellStringPopupEditor::~GridCellStringPopupEditor() = default;

void GridCellStringPopupEditor::ApplyProperties(PropertyMap& properties)
{
    // The largest int32_t stands for a cell without a limit.
    const int32_t maxLength = properties.GetLong(LimitHighKey, std::numeric_limits<int32_t>::max());
    TextValidatorString& validator = NewValidator();
    validator.SetMaxLength(maxLength);
    wxString rangeHelpText;
    // Only a real limit is worth telling the user: a limit of 20 gives a help line with 20 in it,
    // a missing one gives none.
    if (maxLength < std::numeric_limits<int32_t>::max())
        rangeHelpText = stdtext::EditCtrlMaxLen.Format(wxString::Format(wxT("%d"), maxLength));
    OpenTextPopup(properties, rangeHelpText, validator);
}

// ---------------------------------------------------------------------------

GridCellDoublePopupEditor::GridCellDoublePopupEditor(GridGateway* gateway) : GridCellTextPopupEditor(gateway) {}

GridCellDoublePopupEditor::~GridCellDoublePopupEditor() = default;

void GridCellDoublePopupEditor::ApplyProperties(PropertyMap& properties)
{
    // lowest() and not min(): for floating-point types min() is the smallest positive normal
    // number, and a range starting there would shut out zero and all negative values.
    const double low = properties.GetDouble(LimitLowKey, std::numeric_limits<double>::lowest());
    const double high = properties.GetDouble(LimitHighKey, std::numeric_limits<double>::max());
    // Falls back to low so that the limit text has a value to work with; the validator is given a
    // tolerable value only if the cell has one.
    const double tolerable = properties.GetDouble(TolerableKey, low);
    const double absoluteEpsilon = properties.GetDouble(wxT("epsilon_abs"), std::numeric_limits<double>::min());
    const double relativeEpsilon = properties.GetDouble(wxT("epsilon_rel"), std::numeric_limits<double>::epsilon());
    const int32_t decimals = properties.GetLong(wxT("prec"), -1);

    TextValidatorDouble& validator = NewValidator();
    validator.SetRange(low, high);
    if (properties.HasKey(TolerableKey))
        validator.SetTolerable(tolerable);
    // IsChanged reads these epsilons back from the validator, so they must be set even if the user
    // types nothing.
    validator.SetEpsilons(relativeEpsilon, absoluteEpsilon);

    // Comes before the limit text is built, which takes the formatted unit.
    const wxString unit = DecorateUnit(properties);
    OpenTextPopup(properties, FormatDoubleLimits(unit, low, high, tolerable, decimals), validator);
}

// Compares as numbers within the validator's epsilons. The cases before that deal with values that
// have no number or are NaN, for which a comparison by difference says nothing.
bool GridCellDoublePopupEditor::IsChanged() const
{
    if (IsPopupCancelled())
        return false;
    bool newConverted = false;
    const double newValue = ReadAsDouble(GetPopupValue(), &newConverted);
    // An answer that is not a number is not taken as a change, and the cell keeps its value.
    if (!newConverted)
        return false;
    bool oldConverted = false;
    const double oldValue = ReadAsDouble(GetOldValue(), &oldConverted);
    // A number typed into a cell without a value is a change.
    if (!oldConverted)
        return true;
    // NaN is unequal even to itself, so it is tested by hand: NaN over NaN is no change, NaN over
    // a number is one.
    if (std::isnan(newValue))
        return !std::isnan(oldValue);
    // A number replaces NaN.
    if (std::isnan(oldValue))
        return true;
    // A difference within the tolerances, such as one left by rounding through text, does not
    // cause the cell to be written.
    return !lm::AlmostEqual(newValue, oldValue, GetValidator().GetRelativeEpsilon(),
                            GetValidator().GetAbsoluteEpsilon());
}

// ---------------------------------------------------------------------------

GridCellLongPopupEditor::GridCellLongPopupEditor(GridGateway* gateway) : GridCellTextPopupEditor(gateway) {}

GridCellLongPopupEditor::~GridCellLongPopupEditor() = default;

void GridCellLongPopupEditor::ApplyProperties(PropertyMap& properties)
{
    // Each limit may be missing on its own. With only "limit_hi" = 100 the range runs from
    // -2147483648 to 100, and tolerable takes the lower end.
    const int32_t low = properties.GetLong(LimitLowKey, std::numeric_limits<int32_t>::min());
    const int32_t high = properties.GetLong(LimitHighKey, std::numeric_limits<int32_t>::max());
    const int32_t tolerable = properties.GetLong(TolerableKey, low);

    TextValidatorDecimal& validator = NewValidator();
    validator.SetRange(low, high);
    // The key is tested and not the value, since tolerable has already fallen back to low and no
    // longer shows whether the cell gave one.
    if (properties.HasKey(TolerableKey))
        validator.SetTolerable(tolerable);

    const wxString unit = DecorateUnit(properties);
    OpenTextPopup(properties, FormatLongLimits(low, high, tolerable, unit), validator);
}

bool GridCellLongPopupEditor::IsChanged() const { return IsChangedAsLong(); }

// ---------------------------------------------------------------------------

namespace {

// The limits of the unsigned kinds: "limit_lo" and "limit_hi" over the full 32-bit range.
struct UnsignedLimits {
    uint32_t low;
    uint32_t high;

    // Missing limits open the range to 0 through 4294967295. They are read as unsigned, as a
    // signed long would end at 2147483647.
    explicit UnsignedLimits(const PropertyMap& properties)
        : low(properties.GetULong(LimitLowKey, 0)),
          high(properties.GetULong(LimitHighKey, std::numeric_limits<uint32_t>::max()))
    {
    }
};

} // namespace

GridCellHexPopupEditor::GridCellHexPopupEditor(GridGateway* gateway) : GridCellTextPopupEditor(gateway) {}

GridCellHexPopupEditor::~GridCellHexPopupEditor() = default;

void GridCellHexPopupEditor::ApplyProperties(PropertyMap& properties)
{
    const UnsignedLimits limits(properties);
    TextValidatorHex& validator = NewValidator();
    validator.SetRange(limits.low, limits.high);

    const wxString unit = DecorateUnit(properties);
    // This kind reads no tolerable value and passes the low limit in its place, as the other
    // integer editors do for a cell without one.
    OpenTextPopup(properties, FormatULongLimits(limits.low, limits.high, limits.low, unit), validator);
}

// Compared unsigned, so that 0x80000000 and above keep their value.
bool GridCellHexPopupEditor::IsChanged() const { return IsChangedAsULong(); }

// ---------------------------------------------------------------------------

GridCellULongPopupEditor::GridCellULongPopupEditor(GridGateway* gateway) : GridCellTextPopupEditor(gateway) {}

GridCellULongPopupEditor::~GridCellULongPopupEditor() = default;

void GridCellULongPopupEditor::ApplyProperties(PropertyMap& properties)
{
    const UnsignedLimits limits(properties);
    // Defaults to the low limit, which is already 0 when the cell has none.
    const uint32_t tolerable = properties.GetULong(TolerableKey, limits.low);

    TextValidatorUnsignedDecimal& validator = NewValidator();
    validator.SetRange(limits.low, limits.high);
    // As in the signed editor, the fallback serves the limit text alone and never reaches the
    // validator.
    if (properties.HasKey(TolerableKey))
        validator.SetTolerable(tolerable);

    const wxString unit = DecorateUnit(properties);
    OpenTextPopup(properties, FormatULongLimits(limits.low, limits.high, tolerable, unit), validator);
}

bool GridCellULongPopupEditor::IsChanged() const { return IsChangedAsULong(); }

} // namespace lmx
