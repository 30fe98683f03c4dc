// Grid cell editors that edit a cell in a popup rather than in place. The cell
// holds an invisible placeholder; editing gathers the cell's value and
// properties (through a gateway, or the table's text), opens the value edit
// popup (or the choice popup) over the cell, and the popup's answer ends the
// grid's edit. The kinds differ in the validator they hand to the popup, in the
// limits they read and in how they compare the old and the new value.
#pragma once

#include "common.wx/lmxpropertymap.h"
#include "common.wx/lmxtextvalidator.h"

#include <wx/control.h>
#include <wx/grid.h>

#include <cstdint>
#include <memory>

namespace lmx {

class GridGateway;
class PopupWindow;
class PopupWindowCancelEvent;
class PopupWindowOKEvent;

// The control a popup editor shows in the cell: it draws nothing and only
// collects the popup's answer.
class GridCellPopupEditorCtrl : public wxControl {
public:
    // The end code while the popup is open and after a cancel; otherwise it is
    // the closing code of the OK event (PopupWindow::ClosingCode).
    enum EndCode : int32_t { EndCodeOpen = 0, EndCodeCancelled = 1 };

    GridCellPopupEditorCtrl();
    GridCellPopupEditorCtrl(wxWindow* parent, wxWindowID id);
    bool Create(wxWindow* parent, wxWindowID id);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;
    bool HasTransparentBackground() override;

    virtual void OnPopupCancel(PopupWindowCancelEvent& event);
    virtual void OnPopupOK(PopupWindowOKEvent& event);

    // Back to the open state of a new edit.
    void Reset();

    int32_t GetEndCode() const { return m_endCode; }
    const lm::Variant& GetValue() const { return m_value; }
    bool IsCancelled() const { return m_cancelled; }
    bool IsClosed() const { return m_closed; }
    wxGrid* GetGrid() const { return m_grid; }
    void SetGrid(wxGrid* grid) { m_grid = grid; }

private:
    void EndGridEdit();
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    int32_t m_endCode = EndCodeOpen;
    wxGrid* m_grid = nullptr;
    bool m_cancelled = true;
    bool m_closed = false;
    lm::Variant m_value;

    wxDECLARE_DYNAMIC_CLASS(GridCellPopupEditorCtrl);
    wxDECLARE_EVENT_TABLE();
};

// The base edits the cell's text in the value edit popup with the toolkit's
// default validator; the kinds below are what grids use.
class GridCellPopupEditor : public wxGridCellEditor {
public:
    // The gateway is not owned and may be null: then the grid's table is
    // edited as text.
    explicit GridCellPopupEditor(GridGateway* gateway = nullptr);
    ~GridCellPopupEditor() override;

    void SetParameters(const wxString& params) override;
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    // Never writes newval: the grid's cell-changing event carries an empty text.
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    void StartingKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    // The text of the value the popup answered with.
    wxString GetValue() const override;

    // The popup's answer converted to the old value's type where it converts.
    virtual lm::Variant GetPopupValue() const;
    // Completes the cell's properties for the popup and opens it.
    virtual void ApplyProperties(PropertyMap& properties);
    // False while the popup was cancelled or is still open; otherwise the texts of
    // the old and the popup value differ (case-sensitive).
    virtual bool IsChanged() const;

    GridGateway* GetGateway() const { return m_gateway; }
    // The placeholder, when the editor's control is one.
    GridCellPopupEditorCtrl* GetPopupCtrl() const;
    // The popup open over the placeholder, if any.
    PopupWindow* GetOpenPopup() const;
    const lm::Variant& GetOldValue() const { return m_oldValue; }

protected:
    // Where a popup opens: one pixel inside the placeholder, on screen.
    wxPoint GetPopupPosition() const;
    wxSize GetPopupSize() const;
    bool IsPopupCancelled() const;
    // Not cancelled, and the old and the popup value differ read as signed or
    // unsigned 32-bit numbers.
    bool IsChangedAsLong() const;
    bool IsChangedAsULong() const;

    // The unit under "unit" in its decorated form, stored back; empty without a unit text.
    static wxString DecorateUnit(PropertyMap& properties);
    // Adds the range help text to "helptext", makes "value" a text and opens the
    // value edit popup with the validator.
    void OpenTextPopup(PropertyMap& properties, const wxString& rangeHelpText, const wxValidator& validator);

private:
    // Fills "value" from the gateway or the table's text.
    void ReadCell(int row, int col, wxGrid* grid, PropertyMap& properties);

    GridGateway* m_gateway;
    lm::Variant m_oldValue;
    lm::Variant m_newValue;
};

// One entry of the cell's value table or choice list, chosen in the choice
// popup; the answer is a number, so no text is typed and no validator checks it.
class GridCellChoicePopupEditor : public GridCellPopupEditor {
public:
    explicit GridCellChoicePopupEditor(GridGateway* gateway = nullptr);
    ~GridCellChoicePopupEditor() override;

    // F4 starts the edit with the list dropped down; other keys as the base.
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    void ApplyProperties(PropertyMap& properties) override;
    bool IsChanged() const override;

private:
    bool m_dropDown = false;
};

// The text kinds: the popup edits text checked by the kind's validator, and a
// key starts an edit only when the validator takes its character.
template <typename Kind, typename Validator>
class GridCellTextPopupEditor : public GridCellPopupEditor {
public:
    bool IsAcceptedKey(wxKeyEvent& event) override
    {
        return GridCellPopupEditor::IsAcceptedKey(event) && m_validator->IsValidChar(event.GetUnicodeKey());
    }
    wxGridCellEditor* Clone() const override { return new Kind(GetGateway()); }

protected:
    explicit GridCellTextPopupEditor(GridGateway* gateway)
        : GridCellPopupEditor(gateway), m_validator(std::make_unique<Validator>())
    {
    }
    ~GridCellTextPopupEditor() override = default;

    // Each edit starts from a fresh validator: a tolerable value set for an
    // earlier cell must not be accepted in the next one.
    Validator& NewValidator()
    {
        m_validator = std::make_unique<Validator>();
        return *m_validator;
    }
    const Validator& GetValidator() const { return *m_validator; }

private:
    std::unique_ptr<Validator> m_validator;
};

// Text up to "limit_hi" characters; changed when the texts differ (case-sensitive).
class GridCellStringPopupEditor : public GridCellTextPopupEditor<GridCellStringPopupEditor, TextValidatorString> {
public:
    explicit GridCellStringPopupEditor(GridGateway* gateway = nullptr);
    ~GridCellStringPopupEditor() override;

    void ApplyProperties(PropertyMap& properties) override;
};

// A floating-point number between "limit_lo" and "limit_hi"; values closer than
// the epsilons count as unchanged.
class GridCellDoublePopupEditor : public GridCellTextPopupEditor<GridCellDoublePopupEditor, TextValidatorDouble> {
public:
    explicit GridCellDoublePopupEditor(GridGateway* gateway = nullptr);
    ~GridCellDoublePopupEditor() override;

    void ApplyProperties(PropertyMap& properties) override;
    // Only an old value that is a number can yield a change.
    bool IsChanged() const override;
};

// A signed 32-bit number.
class GridCellLongPopupEditor : public GridCellTextPopupEditor<GridCellLongPopupEditor, TextValidatorDecimal> {
public:
    explicit GridCellLongPopupEditor(GridGateway* gateway = nullptr);
    ~GridCellLongPopupEditor() override;

    void ApplyProperties(PropertyMap& properties) override;
    bool IsChanged() const override;
};

// An unsigned 32-bit number typed in hexadecimal digits; no tolerable value.
class GridCellHexPopupEditor : public GridCellTextPopupEditor<GridCellHexPopupEditor, TextValidatorHex> {
public:
    explicit GridCellHexPopupEditor(GridGateway* gateway = nullptr);
    ~GridCellHexPopupEditor() override;

    void ApplyProperties(PropertyMap& properties) override;
    bool IsChanged() const override;
};

// An unsigned 32-bit number typed in decimal digits.
class GridCellULongPopupEditor
    : public GridCellTextPopupEditor<GridCellULongPopupEditor, TextValidatorUnsignedDecimal> {
public:
    explicit GridCellULongPopupEditor(GridGateway* gateway = nullptr);
    ~GridCellULongPopupEditor() override;

    void ApplyProperties(PropertyMap& properties) override;
    bool IsChanged() const override;
};

} // namespace lmx
