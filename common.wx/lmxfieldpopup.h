// The base of the editing popups: one field with confirm and cancel buttons
// beside it and rows of text below, placed so that the field lies over the
// control being edited. Esc, Alt+F4 and the cancel button cancel; Enter, Tab,
// Shift+Tab and the confirm button confirm with the field's value.
#pragma once

#include "common.wx/lmxpopupwindow.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <cstdint>

class wxBoxSizer;
class wxDC;
class wxSizer;

namespace lmx {

// The pictures of the editing popups' buttons, size x size pixels: a green
// check mark (confirm) and a red cross (cancel).
wxBitmap PopupConfirmPicture(int size);
wxBitmap PopupCancelPicture(int size);

class FieldPopupWindow : public PopupWindow {
public:
    enum : int { ConfirmButtonId = 6001, CancelButtonId = 6002 };

    // Brings the field's top-left corner to the screen point.
    void SetAnchor(const wxPoint& screenPosition) override;

protected:
    // Between the rows and around them, and between a field and its buttons.
    static constexpr int Gap = 5;

    FieldPopupWindow();
    FieldPopupWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, long style, const wxString& name);

    // Shows a new popup, its results going to the handler when there is one.
    static void ShowWithResultHandler(PopupWindow* popup, wxEvtHandler* resultHandler);

    // Appends the two buttons, square and as high as the field, to the row;
    // fields lower than largeButtonHeight get the small pictures.
    void AddButtons(wxSizer* row, int fieldHeight, int largeButtonHeight);
    // The popup's rows, framed by gaps: first the field's row, then any rows
    // added below it, then FinishRows.
    void StartRows(wxSizer* fieldRow);
    void AddRow(wxSizer* row);
    void AddHelpText(const wxString& text);
    void FinishRows();
    wxBoxSizer* MainSizer() const { return m_mainSizer; }

    // Fits the popup around its rows, puts the field on the anchor and keeps
    // the popup on the display.
    void FitOverAnchor();
    // Escape, Alt+F4 (and Ctrl+F4 when ctrlF4Cancels) cancel; Enter and Tab send the result.
    void HandleFieldKey(wxKeyEvent& event, bool ctrlF4Cancels);

    virtual wxWindow* GetField() const = 0;
    // Before the confirm button's result: the field takes the focus back.
    virtual void FocusField() = 0;
    virtual void SendResult(int32_t closingCode) = 0;
    // Called by SetAnchor once the anchor moved.
    virtual void LayOut() = 0;
    // Drawn over the popup's background and outline.
    virtual void PaintOverBackground(wxDC& dc);

private:
    void OnConfirmButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBoxSizer* m_mainSizer = nullptr;
    wxPoint m_anchor;

    wxDECLARE_EVENT_TABLE();
};

} // namespace lmx
