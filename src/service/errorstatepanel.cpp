/*
 * Shows the drive's current error words and, below them, a notebook with the chronology of errors
 * and their counters. RequestValues sends the requests; the tick at the end of the round arrives
 * as OnValuesChanged, which reads both lists from the document again and rebuilds a list only when
 * its entries differ from those shown. The access level, the extended history and the value
 * columns are taken once in the constructor, and the rows rely on them to hit the columns created
 * there. Replies of the drive to commands come as separate events and show up only when they
 * report a failure.
 */
#include "src/service/errorstatepanel.h"

#include <algorithm>

#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/cockpit/controlitemfactory.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/params/dravonparametertemplates.h"

#include "common.wx/lmxgridgateway.h"
#include "common.wx/lmxlistcolumns.h"
#include "common.wx/lmxnumberformat.h"
#include "common.wx/lmxrestext.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

lmx::ResText g_textNumber(wxT("ErrorStatePanel"), wxT("error number"), wxT("Number"));
lmx::ResText g_textMessage(wxT("ErrorStatePanel"), wxT("error message"), wxT("Message"));
lmx::ResText g_textTime(wxT("ErrorStatePanel"), wxT("error time"), wxT("Time"));
lmx::ResText g_textActiveTime(wxT("ErrorStatePanel"), wxT("active time"), wxT("Active Time"));
lmx::ResText g_textCount(wxT("ErrorStatePanel"), wxT("error count"), wxT("Count"));
lmx::ResText g_textChronology(wxT("ErrorStatePanel"), wxT("tab chronology"), wxT("Chronology"));
lmx::ResText g_textCounters(wxT("ErrorStatePanel"), wxT("tab counters"), wxT("Counters"));
lmx::ResText g_textHistoryLabel(wxT("ErrorStatePanel"), wxT("Error History Frame Text"), wxT("Error History:"));
lmx::ResText g_textDelete(wxT("ErrorStatePanel"), wxT("delete button"), wxT("Delete"));

constexpr int kBorder = 10;
constexpr int kItemHeight = 100;
constexpr int kListHeight = 50;
// The widths are counted in capital M of the window's font, so they follow the font and not a
// fixed number of pixels.
constexpr int kLongWidthLetters = 48;
// The least width of the lists and the current error: a page narrower than the
// long width still shows them whole, their message column narrowed.
constexpr int kLeastWidthLetters = 28;
constexpr int kLeastMessageLetters = 12;
// What the notebook around a list and the list's frame take of its width.
constexpr int kNotebookPageMargin = 16;
const wxChar* const kShortWidthText = wxT("MMMMMMMMMM");

int TextWidth(wxWindow* window, const wxString& text)
{
    return window->GetTextExtent(text).x;
}

int LongWidth(wxWindow* window)
{
    return TextWidth(window, wxString(wxT('M'), kLongWidthLetters));
}

int LeastWidth(wxWindow* window)
{
    return TextWidth(window, wxString(wxT('M'), kLeastWidthLetters));
}

int LeastMessageWidth(wxWindow* window)
{
    return TextWidth(window, wxString(wxT('M'), kLeastMessageLetters));
}

wxListCtrl* MakeList(wxWindow* parent, int id, const wxString& name, int minWidth)
{
    auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator, name);
    list->SetMinSize(wxSize(minWidth, kListHeight));
    return list;
}

void AddColumn(wxListCtrl* list, const wxString& heading, int format, int width)
{
    list->AppendColumn(heading, static_cast<wxListColumnFormat>(format), width);
}

// A new last row with a blank first cell; returns its index.
long AppendRow(wxListCtrl* list, const wxString& firstCell = wxT(" "))
{
    return list->InsertItem(list->GetItemCount(), firstCell);
}

void ShowNoError(wxListCtrl* list, int column)
{
    const long row = AppendRow(list, wxString());
    list->SetItem(row, column, GetApplicationText(wxT("noErr")));
}

// The counters name their errors by the first family's texts, whichever
// family the drive belongs to.
wxString CounterErrorText(uint32_t errorNumber)
{
    DravonParameterTemplates templates;
    return templates.GetDeviceErrorText(errorNumber);
}

template <typename Entry>
bool IsUnchanged(const std::vector<Entry>& entries, const std::vector<Entry>& shown)
{
    // An empty reading is never taken as unchanged. The shown entries start out empty, so a plain
    // comparison would skip the first rebuild of an error-free drive, and the list would lack its
    // no-error row.
    return !entries.empty() && entries == shown;
}

// The drive's answer comes in the background, perhaps while a dialog runs.
void ReportFailure(wxWindow* window, int result, const wxChar* key)
{
    if (result != 0)
        ReportInBackground(window, GetApplicationText(key));
}

} // namespace

ErrorStatePanel::ErrorStatePanel(InverterDocument* doc, wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                 long /*style*/, const wxString& name)
    : wxPanel(parent, wxID_ANY, pos, size, 0, name), m_document(doc)
{
    SetBackgroundColour(parent->GetBackgroundColour());
    m_historyAllowed = GetAccessLevel() > 1;
    m_showHistory = true;
    // This has to come before BuildHistoryPart, which creates the columns from both members.
    // Without a document there are no value columns and no active time.
    if (m_document) {
        m_valueColumns = errorstate::MakeValueColumns(*m_document);
        m_extendedHistory = errorstate::HasExtendedHistory(*m_document);
    }

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    BuildCurrentErrorPart(m_mainSizer);
    BuildHistoryPart(m_mainSizer);
    SetSizer(m_mainSizer);

    // The counter list is null when the access level or the document does not allow it.
    for (wxListCtrl* list : {m_historyList, m_counterList}) {
        if (!list)
            continue;
        lmx::RestoreListColumnWidths(list);
        // Comes after the restore, so that the blank first column is one pixel wide whatever width
        // was stored.
        list->SetColumnWidth(0, 1);
        // The message takes what the other columns leave; a list of a few
        // columns is made wide enough to show them all.
        const int message = MessageColumn(list);
        // Suppose an M is 10 pixels wide. The least message width of 120 plus the margin of 16 is
        // 136; other columns of 1, 100 and 70 bring the sum to 307.
        int columns = LeastMessageWidth(this) + kNotebookPageMargin;
        for (int col = 0; col < list->GetColumnCount(); ++col)
            if (col != message)
                columns += list->GetColumnWidth(col);
        // The limits are then 280 and 480, so 307 stays as it is. A list with many value columns
        // would pass 480; it is held there and scrolls sideways.
        list->SetMinSize(wxSize(std::clamp(columns, LeastWidth(this), LongWidth(this)), kListHeight));
        // A message width the user stored stays as it is.
        if (message >= 0 && list->GetColumnWidth(message) == LongWidth(this))
            lmx::StretchColumnToFill(list, message, LeastMessageWidth(this));
    }
    // BuildHistoryPart gave the notebook the list's first minimum size; the loop above has changed
    // it, so it is passed on again.
    if (m_notebookItem && m_historyList)
        m_notebookItem->SetMinSize(m_historyList->GetMinSize());

    wxEvtHandler::Connect(wxID_ANY, DravonErrorAckReplyWxEvent::EventType,
                          wxCommandEventHandler(ErrorStatePanel::OnErrorAckReply));
    wxEvtHandler::Connect(wxID_ANY, DravonDeleteErrorHistoryReplyWxEvent::EventType,
                          wxCommandEventHandler(ErrorStatePanel::OnDeleteHistoryReply));
    // The handlers are in place before the listener is registered below, so no tick finds the
    // panel without one.
    Bind(wxEVT_TEXT_ENTER, &ErrorStatePanel::OnValuesChanged, this, ValuesChangedId);
    Bind(wxEVT_BUTTON, &ErrorStatePanel::OnDelete, this, DeleteButtonId);

    if (m_document) {
        m_document->RegisterListener(this, ValuesChangedId, errorstate::kRoundId);
        // The lists are filled at once from what the document already holds, without waiting for
        // the first round.
        if (m_historyAllowed) {
            RefreshHistory();
            RefreshCounters();
        }
    }
}

ErrorStatePanel::~ErrorStatePanel()
{
    // Otherwise the document would go on sending events to a window that no longer exists.
    if (m_document)
        m_document->UnregisterListener(this);
    // The lists are child windows, which the base class deletes only after this body, so their
    // widths can still be read here.
    for (wxListCtrl* list : {m_historyList, m_counterList}) {
        if (list)
            lmx::SaveListColumnWidths(list);
    }
}

ControlItem* ErrorStatePanel::MakeItem(lmx::ParameterId id)
{
    return CreateParameterControlItem(lmx::PropertyMap(), this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                      wxT("ControlItem"), id, m_document);
}

void ErrorStatePanel::BuildCurrentErrorPart(wxBoxSizer* sizer)
{
    m_errorWords = MakeItem(errorstate::kErrorWordsId);
    // Without this item the part is left out, and the history gets the whole height.
    if (!m_errorWords)
        return;
    m_errorWords->SetMinSize(wxSize(LeastWidth(this), kItemHeight));
    auto* part = new wxBoxSizer(wxVERTICAL);
    part->Add(m_errorWords, 1, wxEXPAND);
    sizer->Add(part, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
}

void ErrorStatePanel::BuildHistoryPart(wxBoxSizer* sizer)
{
    m_historySizer = new wxBoxSizer(wxVERTICAL);
    m_historySizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
                        wxEXPAND);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxBoxSizer(wxVERTICAL);
    // Equal stretch above and below the label keeps it in the middle of the header's height,
    // however tall the item on the right is.
    label->AddStretchSpacer();
    label->Add(new wxStaticText(this, wxID_ANY, g_textHistoryLabel.GetText(), wxDefaultPosition, wxDefaultSize, 0,
                                wxT("staticText")));
    label->AddStretchSpacer();
    header->Add(label, 0, wxEXPAND);
    header->AddStretchSpacer();
    m_historyHeaderItem = MakeItem(errorstate::kHistoryHeaderItemId);
    if (m_historyHeaderItem)
        header->Add(m_historyHeaderItem, 0, wxEXPAND);
    m_historySizer->Add(header, 0, wxEXPAND | wxTOP | wxBOTTOM, kBorder);

    m_notebook = new wxNotebook(this, NotebookId, wxDefaultPosition, wxDefaultSize, 0, wxT("notebook"));
    m_historyList = MakeList(m_notebook, HistoryListId, wxT("ErrorHistoryList"), LeastWidth(this));
    AddHistoryColumns();
    m_notebook->AddPage(m_historyList, g_textChronology.GetText());
    AddCounterList();
    // The sizer item is kept because the constructor sets its minimum size again once the column
    // widths are known.
    m_notebookItem = m_historySizer->Add(m_notebook, 1, wxEXPAND);
    m_notebookItem->SetMinSize(m_historyList->GetMinSize());

    const int level = GetAccessLevel();
    // Deleting needs the extended history, access level 3 or higher and an online document. This
    // is checked once, while the panel is built; otherwise the button stays null, and its users
    // test for that.
    if (m_extendedHistory && level >= 3 && m_document && m_document->IsOnline()) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer();
        m_deleteButton = new wxButton(this, DeleteButtonId, g_textDelete.GetText(), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, wxT("button"));
        row->Add(m_deleteButton, 0);
        m_historySizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    }
    // The history's share is 2 against 1 for the current error: of 300 pixels to share it gets
    // 200, as long as the minimum sizes allow it.
    sizer->Add(m_historySizer, 2, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
}

void ErrorStatePanel::AddHistoryColumns()
{
    const int numberWidth = TextWidth(this, g_textNumber.GetText()) + 30;
    const int shortWidth = TextWidth(this, kShortWidthText);
    // AddHistoryRow fills the cells by counting up in this order, so a column added or moved here
    // needs the same change there. Number and message are columns 2 and 3, or 3 and 4 when the
    // active time stands before them.
    AddColumn(m_historyList, wxT(" "), wxLIST_FORMAT_RIGHT, 1);
    AddColumn(m_historyList, g_textTime.GetText(), wxLIST_FORMAT_RIGHT, shortWidth);
    if (m_extendedHistory)
        AddColumn(m_historyList, g_textActiveTime.GetText(), wxLIST_FORMAT_RIGHT, shortWidth);
    AddColumn(m_historyList, g_textNumber.GetText(), wxLIST_FORMAT_RIGHT, numberWidth);
    // The constructor takes exactly this width as the sign that no stored width was restored, and
    // only then stretches the column. A different starting width here would switch the stretching
    // off.
    AddColumn(m_historyList, g_textMessage.GetText(), wxLIST_FORMAT_LEFT, LongWidth(this));
    for (const errorstate::ErrorValueColumn& column : m_valueColumns)
        AddColumn(m_historyList, column.title, wxLIST_FORMAT_RIGHT, shortWidth);
}

int ErrorStatePanel::MessageColumn(wxListCtrl* list) const
{
    // The column is found by its heading because its index varies: 3 or 4 in the chronology, 2 in
    // the counters. A list without that heading gives -1, which callers must check.
    const wxString heading = g_textMessage.GetText();
    for (int col = 0; col < list->GetColumnCount(); ++col) {
        wxListItem item;
        // GetColumn fills only the fields named in the mask, so without this line the text would
        // not be fetched.
        item.SetMask(wxLIST_MASK_TEXT);
        if (list->GetColumn(col, item) && item.GetText() == heading)
            return col;
    }
    return -1;
}

void ErrorStatePanel::AddCounterList()
{
    // The counters ask for level 3, while the history as a whole is allowed from level 2. When
    // this returns early the list stays null, and RefreshCounters then does nothing.
    if (!m_document || !m_document->ParameterExists(errorstate::kCounterPresenceId) || GetAccessLevel() < 3)
        return;
    m_counterList = MakeList(m_notebook, CounterListId, wxT("ErrorCounterList"), LeastWidth(this));
    AddColumn(m_counterList, wxT(" "), wxLIST_FORMAT_RIGHT, 1);
    AddColumn(m_counterList, g_textNumber.GetText(), wxLIST_FORMAT_RIGHT, TextWidth(this, g_textNumber.GetText()) + 30);
    AddColumn(m_counterList, g_textMessage.GetText(), wxLIST_FORMAT_LEFT, LongWidth(this));
    AddColumn(m_counterList, g_textCount.GetText(), wxLIST_FORMAT_RIGHT, TextWidth(this, kShortWidthText));
    m_notebook->AddPage(m_counterList, g_textCounters.GetText());
}

void ErrorStatePanel::SetDocument(InverterDocument* doc)
{
    // The old document is left before the pointer changes; afterwards there would be no way to
    // reach it. A null document is allowed and just leaves the panel without a listener.
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = doc;
    if (m_document)
        m_document->RegisterListener(this, ValuesChangedId, errorstate::kRoundId);
    for (ControlItem* item : {m_errorWords, m_historyHeaderItem}) {
        if (item)
            item->SetDocument(doc);
    }
}

void ErrorStatePanel::RequestValues()
{
    // A hidden history is not requested, so such a round asks only for the error words and the
    // closing tick.
    if (m_document)
        errorstate::RequestErrorValues(*m_document, m_showHistory);
}

void ErrorStatePanel::SetShowHistory(bool show)
{
    // The access level has the last word: a caller that asks for the history at level 1 still gets
    // it hidden.
    m_showHistory = m_historyAllowed && show;
    m_mainSizer->Show(m_historySizer, m_showHistory, true);
    // Showing or hiding a sizer does not move anything by itself; only this call gives the freed
    // height to the current error or takes it back.
    Layout();
}

void ErrorStatePanel::RefreshHistory()
{
    if (!m_document || !m_historyList)
        return;
    std::vector<errorstate::ErrorHistoryEntry> entries = errorstate::ReadHistory(*m_document, GetAccessLevel());
    // A rebuild deletes all rows and with them the user's selection, so a round that brought
    // nothing new must leave the list alone.
    if (IsUnchanged(entries, m_shownEntries))
        return;
    m_shownEntries = std::move(entries);
    m_historyList->DeleteAllItems();
    // With no entry left there is nothing to delete, so the button follows the list.
    if (m_deleteButton)
        m_deleteButton->Enable(!m_shownEntries.empty());
    for (const errorstate::ErrorHistoryEntry& entry : m_shownEntries)
        AddHistoryRow(entry);
    if (m_shownEntries.empty())
        ShowNoError(m_historyList, 2);
}

void ErrorStatePanel::AddHistoryRow(const errorstate::ErrorHistoryEntry& entry)
{
    const long row = AppendRow(m_historyList);
    // Column 0 already holds the blank, so counting starts at 1 and goes one further when the
    // active time has a column.
    int column = 1;
    m_historyList->SetItem(row, column++, errorstate::FormatErrorTime(entry.timeStamp));
    if (m_extendedHistory)
        m_historyList->SetItem(row, column++, errorstate::FormatErrorTime(entry.activeTime));
    m_historyList->SetItem(row, column++, wxString::Format(wxT("%d"), static_cast<int>(entry.errorNumber)));
    m_historyList->SetItem(row, column++, m_document->GetDeviceErrorText(entry.errorNumber));
    // A slot the document no longer has keeps its time, number and message, and its value cells
    // stay blank.
    if (!m_document->ParameterExists(entry.id))
        return;
    for (const errorstate::ErrorValueColumn& value : m_valueColumns) {
        const double x = m_document->GetPropertyDouble(entry.id, value.key, 0.0);
        m_historyList->SetItem(row, column++,
                               lmx::FormatDouble(x, value.decimals, -1, value.unit, wxString(), wxString(), wxString()));
    }
}

void ErrorStatePanel::RefreshCounters()
{
    if (!m_document || !m_counterList)
        return;
    std::vector<errorstate::ErrorCounterEntry> counters = errorstate::ReadCounters(*m_document);
    if (IsUnchanged(counters, m_shownCounters))
        return;
    // The new entries become the measure for the next comparison, and the rows below are built
    // from them, so both always match.
    m_shownCounters = std::move(counters);
    m_counterList->DeleteAllItems();
    for (const errorstate::ErrorCounterEntry& entry : m_shownCounters)
        AddCounterRow(entry);
    if (m_shownCounters.empty())
        ShowNoError(m_counterList, 1);
}

void ErrorStatePanel::AddCounterRow(const errorstate::ErrorCounterEntry& entry)
{
    const long row = AppendRow(m_counterList);
    // The indexes can be fixed here, unlike in the chronology, because AddCounterList creates the
    // same four columns each time.
    m_counterList->SetItem(row, 1, wxString::Format(wxT("%d"), static_cast<int>(entry.errorNumber)));
    m_counterList->SetItem(row, 2, CounterErrorText(entry.errorNumber));
    m_counterList->SetItem(row, 3, wxString::Format(wxT("%d"), static_cast<int>(entry.count)));
}

void ErrorStatePanel::OnValuesChanged(wxCommandEvent&)
{
    // The listener is registered at each access level, so the tick also arrives where the history
    // is not allowed; the lists are then left alone.
    if (!m_document || !m_historyAllowed)
        return;
    RefreshHistory();
    RefreshCounters();
}

void ErrorStatePanel::OnErrorAckReply(wxCommandEvent& event)
{
    ReportFailure(this, static_cast<DravonErrorAckReplyWxEvent&>(event).GetResult(), wxT("E260"));
}

void ErrorStatePanel::OnDeleteHistoryReply(wxCommandEvent& event)
{
    ReportFailure(this, static_cast<DravonDeleteErrorHistoryReplyWxEvent&>(event).GetResult(), wxT("E261"));
}

// The panel passes itself as the receiver, so the drive's answer comes back later as
// OnDeleteHistoryReply. The rows are not touched here; they go when a later round reads an emptied
// chronology. The result 1 stands for a failure only because ReportFailure takes each value but 0
// as one.
void ErrorStatePanel::OnDelete(wxCommandEvent&)
{
    // A command that never reached the drive's queue failed as much as one the drive refused.
    if (m_document && !m_document->DeleteErrorHistory(this))
        ReportFailure(this, 1, wxT("E261"));
}
