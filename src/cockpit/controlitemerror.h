// The drive's active errors and warnings as a numbered list: decoded bit by bit
// from the four error words, with the number of errors above the list and, for
// a drive on a port, a button that acknowledges them. In the side bar the list
// is compact: at most three rows, hidden while there is no error.
#pragma once

#include "src/cockpit/controlitem.h"
#include "src/comm/invertercomthread.h"

#include <cstdint>
#include <vector>
#include <wx/sizer.h>

class wxButton;
class wxListCtrl;
class wxStaticText;

namespace errorlist {

// One row of the list.
struct Row {
    wxString number;
    wxString message;
    bool bold = false;
    bool warning = false;
    bool operator==(const Row& other) const
    {
        return number == other.number && message == other.message && bold == other.bold && warning == other.warning;
    }
};

// The four error words as the drive reports them.
struct Words {
    uint32_t firstCompanion = 0;  // bit i: error i+1 highlighted
    uint32_t secondCompanion = 0; // bit i: error 32+i highlighted
    uint32_t firstError = 0;      // bit i: error i+1 present
    uint32_t secondError = 0;     // first family: bit i: error 32+i; second family: one error number
};

// Warnings: errors the first companion word reports beyond the first error word.
uint32_t WarningMask(const Words& words);
// The number shown above the list; bit 31 counts though it has no row.
int CountErrors(const Words& words, bool secondFamily);
// Acknowledging makes sense only when errors are present and none is highlighted.
bool CanAcknowledge(const Words& words);

} // namespace errorlist

class ControlItemError : public ControlItem {
public:
    enum : int { NotificationId = 6047, ListId = 6048, ResetButtonId = 6049 };

    ControlItemError(const lmx::PropertyMap& attributes, InverterDocument* doc, wxWindow* parent, wxWindowID id,
                     const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ControlItemError() override;

    void RequestValue() override;
    void SetDocument(InverterDocument* doc) override;
    bool AcceptsFocus() const override;

    // Reads the error words and rebuilds the list when they changed.
    void UpdateList();

    wxStaticText* GetCountText() const { return m_countText; }
    wxListCtrl* GetList() const { return m_list; }
    wxButton* GetResetButton() const { return m_resetButton; }
    bool IsCompact() const { return m_compact; }
    int GetErrorCount() const { return m_errorCount; }
    // The rows as shown (number, message, bold, warning), top to bottom.
    std::vector<errorlist::Row> GetRows() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void CreateList();
    wxBoxSizer* MakeButtonRow();
    void AddRow(const wxString& number, const wxString& message, bool bold, bool warning);
    void FillFirstFamilyRows(const errorlist::Words& words, uint32_t warnings);
    void ShowListWhileErrors(int count);
    void Relayout(bool scrollToEnd);
    void RegisterWithDocument();
    void ForwardDoubleClick(wxMouseEvent& event);
    void OnNotification(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);

    wxStaticText* m_countText = nullptr;
    wxListCtrl* m_list = nullptr;
    wxButton* m_resetButton = nullptr;
    std::vector<uint32_t> m_errorWordIds;
    errorlist::Words m_last{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t m_warningMask = 0;
    int m_errorCount = 0;
    bool m_compact = false;
    // Revoked on every thread when the window goes: replies may still be on their way.
    ReplyReceiverRevoker m_replyRevoker{this};

    wxDECLARE_CLASS(ControlItemError);
};
