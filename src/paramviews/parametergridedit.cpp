// Editing in the parameter grid: the gateway through which the popup editors
// read and write a cell, the write of an edited value to the document (and the
// drive), the reports of refused values, the notifications held back while an
// editor is open, the checked write of copies and drops, and Ctrl+C.
#include "src/paramviews/parametergrid.h"
#include "src/paramviews/parametergridkeys.h"
#include "src/paramviews/parametergridreceipt.h"

#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/base/backgroundreport.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/modalloops.h"
#include "src/kit/sharedlook.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cmath>
#include <utility>

using namespace parametergridkey;

wxDEFINE_EVENT(EVT_CHANGE_PARAMETER_RECEIPT, ChangeParameterReceiptEvent);
wxIMPLEMENT_ABSTRACT_CLASS(ChangeParameterReceiptEvent, wxCommandEvent);

ChangeParameterReceiptEvent::ChangeParameterReceiptEvent(const ChangeParameterReceipt& receipt)
    : wxCommandEvent(EVT_CHANGE_PARAMETER_RECEIPT, 0), m_receipt(receipt)
{
}

namespace {

constexpr int kKeyC = 67;

// Reads and writes cells of parameter grids only; any other grid gets false.
class ParameterGridGateway : public lmx::GridGateway {
public:
    lmx::GridGateway* Clone() const override { return new ParameterGridGateway; }

    bool GetValue(int row, int col, wxGrid* grid, lmx::PropertyMap& properties, lmx::PropertyMap::SetMode) override
    {
        auto* parameterGrid = wxDynamicCast(grid, ParameterGrid);
        return parameterGrid != nullptr && parameterGrid->GetCellProperties(row, col, properties);
    }

    bool SetValue(int row, int col, wxGrid* grid, const lm::Variant& value) override
    {
        auto* parameterGrid = wxDynamicCast(grid, ParameterGrid);
        return parameterGrid != nullptr && parameterGrid->WriteCellValue(row, col, lm::Variant(value));
    }
};

// One gateway for the whole program: it holds no data.
ParameterGridGateway g_gateway;

bool IsValueKey(const wxString& key)
{
    return key == kKeyValue || key == kKeyValue2;
}

} // namespace

lmx::GridGateway* ParameterGrid::GetGateway()
{
    return &g_gateway;
}

void ParameterGrid::BindEditHandlers()
{
    Bind(wxEVT_TEXT_ENTER, &ParameterGrid::OnWriteReply, this, kWriteReplyId);
    Bind(EVT_CHANGE_PARAMETER_RECEIPT, &ParameterGrid::OnChangeParameterReceipt, this);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &ParameterGrid::OnEditorShown, this);
    Bind(wxEVT_GRID_EDITOR_HIDDEN, &ParameterGrid::OnEditorHidden, this);
    Bind(wxEVT_KEY_DOWN, &ParameterGrid::OnKeyDown, this);
}

bool ParameterGrid::WriteCellValue(int row, int col, const lm::Variant& value)
{
    if (!IsValidCell(row, col) || !m_document)
        return false;
    const lmx::ParameterId id = m_ids[static_cast<size_t>(row)];
    const ParameterGridColumn& column = m_columns[static_cast<size_t>(col)];
    lm::Variant written = value;
    if (ColumnShowsUnit(column) && m_document->GetPropertyText(id, kKeyUnit, wxString()) == wxT("ipv4")) {
        // The cell shows an address as text; the document holds it as a number.
        const double address = ZSP::StringToIpv4(wxString(value.ToString()));
        if (std::isnan(address)) {
            PostReceipt(InverterDocument::ErrorInvalidValue, id, column.key);
            return true;
        }
        written = lm::Variant(address);
    }
    // A number typed for a parameter passes the check every value on its way to a drive passes.
    if ((id & kIdGroupMask) == kParameterGroup && IsValueKey(column.key) &&
        m_document->GetPropertyValue(id, column.key, lm::Variant()).GetKind() != lm::Variant::kKindText &&
        !m_document->GetParameterVector()->CanWriteValue(id, written)) {
        PostReceipt(InverterDocument::ErrorInvalidValue, id, column.key);
        return true;
    }
    const int result =
        m_document->SetParameterProperty(id, column.key, written, WritesToDevice(), this, kWriteReplyId);
    if (result != InverterDocument::ErrorNone)
        PostReceipt(result, id, column.key);
    return true;
}

void ParameterGrid::PostReceipt(int result, lmx::ParameterId id, const wxString& key)
{
    // Posted, so that the editor has closed before the box opens.
    wxPostEvent(this, ChangeParameterReceiptEvent(ChangeParameterReceipt{result, key, id}));
}

int ParameterGrid::CheckCellWrite(lmx::ParameterId id, const wxString& key, double value) const
{
    if ((id & kIdGroupMask) != kParameterGroup || !m_document->IsParameterWritable(id) ||
        (key == kKeyValue2 && m_document->HasProperty(id, kKeyNoDataSet)) || IsActionValue(id, key))
        return InverterDocument::ErrorNotWritable;
    if (IsValueKey(key) && !m_document->GetParameterVector()->CanWriteValue(id, lm::Variant(value)))
        return InverterDocument::ErrorInvalidValue;
    return InverterDocument::ErrorNone;
}

// A copy, a drop or a compare column never starts an action of the drive.
bool ParameterGrid::IsActionValue(lmx::ParameterId id, const wxString& key) const
{
    return m_document && IsValueKey(key) && m_document->GetParameterVector()->CommandsAnAction(id);
}

wxString ParameterGrid::WriteCellDouble(lmx::ParameterId id, const wxString& key, double value)
{
    if (!m_document)
        return lmx::g_textInternal.Format(wxT("src/parametergrid"), wxString::Format(wxT("%d"), __LINE__));
    int error = CheckCellWrite(id, key, value);
    // The drive's refusal comes back to the grid and is shown as for a typed value.
    if (error == InverterDocument::ErrorNone)
        error = m_document->SetParameterProperty(id, key, lm::Variant(value), WritesToDevice(), this, kWriteReplyId);
    return error == InverterDocument::ErrorNone ? wxString() : m_document->GetParameterErrorText(error, id);
}

void ParameterGrid::OnWriteReply(wxCommandEvent& event)
{
    const int error = static_cast<int>(event.GetExtraLong());
    if (!m_document || error == InverterDocument::ErrorNone)
        return;
    const wxString text = m_document->GetParameterErrorText(error, static_cast<uint32_t>(event.GetInt()));
    // The drive's answer to a value typed here may come while a dialog runs
    // (a transfer that borrowed the document's thread, the value still queued
    // ahead of its requests): the status line says so at once, and the box
    // follows once no dialog runs, so that the refusal is not lost while the
    // transfer shows the drive's old value.
    if (AnyDialogRunsModally()) {
        ShowInStatusLine(this, text);
        if (m_refusalsHeld.empty())
            Bind(wxEVT_IDLE, &ParameterGrid::OnIdleShowHeldRefusals, this);
        m_refusalsHeld.push_back(text);
        return;
    }
    lmx::ShowErrorMessage(this, text);
}

void ParameterGrid::OnIdleShowHeldRefusals(wxIdleEvent& event)
{
    event.Skip();
    if (m_refusalsHeld.empty() || AnyDialogLoopRuns())
        return;
    Unbind(wxEVT_IDLE, &ParameterGrid::OnIdleShowHeldRefusals, this);
    // Shown after the idle pass, each in its own box.
    CallAfter([this, held = std::exchange(m_refusalsHeld, {})] {
        for (const wxString& text : held)
            lmx::ShowErrorMessage(this, text);
    });
}

void ParameterGrid::OnChangeParameterReceipt(ChangeParameterReceiptEvent& event)
{
    const ChangeParameterReceipt& receipt = event.GetReceipt();
    if (!m_document || receipt.result == InverterDocument::ErrorNone)
        return;
    const int row = FindRow(receipt.id);
    const int col = FindColumn(receipt.key);
    const bool hasCell = row >= 0 && col >= 0;
    wxColour remembered;
    if (hasCell) {
        // The refused cell stands out while the box is open.
        remembered = GetCellBackgroundColour(row, col);
        SetCellBackgroundColour(row, col, GetMessageCellColour());
        // The grid caches the looked-up attribute of the last cell; drop it.
        RefreshAttr(row, col);
        RefreshRect(CellToRect(row, col));
        ForceRefresh();
        Update();
    }
    ReportRefusal(m_document->GetParameterErrorText(receipt.result, receipt.id));
    if (!hasCell)
        return;
    SetCellBackgroundColour(row, col, remembered);
    RefreshAttr(row, col);
    // The refused value was not stored: the row shows the document's value again.
    FillRow(receipt.id);
    if (row == GetNumberRows() - 1)
        GetGridWindow()->Refresh();
    ForceRefresh();
}

// The receipt answers the user's own edit. In the dialog that runs, the grid
// is where the user is: the box is that dialog's own. Elsewhere the receipt
// may come while a dialog the user opened meanwhile runs.
void ParameterGrid::ReportRefusal(const wxString& text)
{
    if (InnermostModalDialog() != nullptr && InnermostModalDialog() == wxGetTopLevelParent(this))
        lmx::ShowErrorMessage(this, text);
    else
        ReportInBackground(this, text);
}

void ParameterGrid::OnEditorShown(wxGridEvent& event)
{
    BeginCollecting();
    event.Skip();
}

void ParameterGrid::OnEditorHidden(wxGridEvent& event)
{
    // Handled after the editor is gone, in the order they came, all in one call.
    CallAfter([this, ids = TakePendingIds()] { HandleKeptNotifications(ids); });
    event.Skip();
}

wxString ParameterGrid::GetCopyText() const
{
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
        return wxString();
    return GetCellValue(row, col);
}

void ParameterGrid::OnKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown() && event.GetKeyCode() == kKeyC && wxTheClipboard->Open()) {
        wxTheClipboard->UsePrimarySelection(false);
        wxTheClipboard->SetData(new wxTextDataObject(GetCopyText()));
        wxTheClipboard->Close();
        return;
    }
    event.Skip();
}
