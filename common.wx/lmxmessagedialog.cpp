/*
 * Shows message boxes, with standard buttons chosen by style bits or with up to four of the
 * caller's own, and returns the id of the answer. The Show functions fill a request and offer it
 * to RouteMessageBox first; if that gives no answer, a program without windows writes the text to
 * standard error, and any other runs a MessageDialog modally. The dialog is built in a fixed
 * order: Build makes the sizers, the buttons go into them, and FinishLayout sizes the whole.
 */
#include "common.wx/lmxmessagedialog.h"

#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"
#include "core/lmwstring.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <array>
#include <cstdio>

namespace lmx {

ResText ErrorMessageTitle(wxT("ErrorMessage"), wxT("Title"), wxT("Error - $1"));

namespace {

constexpr MessageStyle kIconMask = MD_ICON_WARNING | MD_ICON_ERROR | MD_ICON_QUESTION | MD_ICON_INFORMATION;
constexpr MessageStyle kEscapeBits[4] = {MD_ESCAPE_BUTTON1, MD_ESCAPE_BUTTON2, MD_ESCAPE_BUTTON3, MD_ESCAPE_BUTTON4};
constexpr MessageStyle kEscapeMask = MD_ESCAPE_BUTTON1 | MD_ESCAPE_BUTTON2 | MD_ESCAPE_BUTTON3 | MD_ESCAPE_BUTTON4;
constexpr MessageStyle kStandardButtonMask = MD_OK | MD_CANCEL | MD_YES | MD_NO | MD_YES_TO_ALL | MD_NO_TO_ALL |
                                             MD_ABORT | MD_RETRY | MD_IGNORE | MD_CLOSE;
constexpr int kBorder = 10;
const wxSize kDetailListSize(500, 300);
constexpr int kDetailColumnWidth = 1024;

struct StandardButton {
    MessageStyle bit;
    int id;
    const ResTextButton& label;
};

// In the order they appear in the box.
const StandardButton kStandardButtons[] = {
    {MD_OK, wxID_OK, stdtext::ButtonOk},
    {MD_CANCEL, wxID_CANCEL, stdtext::ButtonCancel},
    {MD_YES, wxID_YES, stdtext::ButtonYes},
    {MD_NO, wxID_NO, stdtext::ButtonNo},
    {MD_YES_TO_ALL, wxID_YESTOALL, stdtext::ButtonYesToAll},
    {MD_NO_TO_ALL, wxID_NOTOALL, stdtext::ButtonNoToAll},
    {MD_ABORT, wxID_ABORT, stdtext::ButtonAbort},
    {MD_RETRY, wxID_RETRY, stdtext::ButtonRetry},
    {MD_IGNORE, wxID_IGNORE, stdtext::ButtonIgnore},
    {MD_CLOSE, wxID_CLOSE, stdtext::ButtonClose},
};

// No range check: the index must be 0 to 3, the button's slot among the caller's four, not its
// place among the buttons shown.
MessageStyle EscapeBit(int buttonIndex)
{
    return kEscapeBits[buttonIndex];
}

// A box that names no button gets OK: no box is left without a way out.
MessageStyle WithSomeButton(MessageStyle style)
{
    return (style & kStandardButtonMask) ? style : style | MD_OK;
}

struct EscapeAnswer {
    MessageStyle bit;
    int id;
};

// What Esc and the close box answer in a box of standard buttons: whatever
// stops or declines comes first, so that a question closed without a choice
// keeps everything as it was. Yes, Retry and Ignore are never taken.
const EscapeAnswer kEscapeAnswers[] = {
    {MD_CANCEL, wxID_CANCEL}, {MD_NO, wxID_NO}, {MD_NO_TO_ALL, wxID_NOTOALL},
    {MD_ABORT, wxID_ABORT},   {MD_CLOSE, wxID_CLOSE}, {MD_OK, wxID_OK},
};

// The first match in table order wins: MD_YES | MD_NO gives wxID_NO, and adding MD_CANCEL gives
// wxID_CANCEL. MD_RETRY | MD_IGNORE matches nothing and gives 0, and StandardWindowStyle then
// leaves out the close box.
int ButtonEscapeAnswer(MessageStyle style)
{
    for (const EscapeAnswer& answer : kEscapeAnswers) {
        if (style & answer.bit)
            return answer.id;
    }
    return 0;
}

long StandardWindowStyle(MessageStyle style)
{
    long windowStyle = wxCAPTION | wxSYSTEM_MENU;
    if (ButtonEscapeAnswer(style) != 0)
        windowStyle |= wxCLOSE_BOX;
    if (style & MD_DETAILS)
        windowStyle |= wxRESIZE_BORDER;
    return windowStyle;
}

// The caller's box gets a close box when a style bit flags an escape button or when one of the ids
// is wxID_CANCEL.
long OwnButtonsWindowStyle(MessageStyle style, const int ids[4])
{
    bool closable = static_cast<bool>(style & kEscapeMask);
    for (int i = 0; i < 4; ++i)
        closable = closable || ids[i] == wxID_CANCEL;
    return wxCAPTION | wxSYSTEM_MENU | (closable ? wxCLOSE_BOX : 0);
}

wxArtID IconArtId(MessageStyle style)
{
    const MessageStyle icon = style & kIconMask;
    if (icon == MD_ICON_WARNING)
        return wxART_WARNING;
    if (icon == MD_ICON_ERROR)
        return wxART_ERROR;
    if (icon == MD_ICON_QUESTION)
        return wxART_QUESTION;
    if (icon == MD_ICON_INFORMATION)
        return wxART_INFORMATION;
    // None, or more than one icon bit: an empty picture.
    return wxArtID();
}

} // namespace

wxBEGIN_EVENT_TABLE(MessageDialog, wxDialog)
    EVT_KEY_UP(MessageDialog::OnKeyUp)
    EVT_MENU(wxID_COPY, MessageDialog::OnCopy)
    EVT_CONTEXT_MENU(MessageDialog::OnContextMenu)
wxEND_EVENT_TABLE()

MessageDialog::MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, StandardWindowStyle(WithSomeButton(style)),
               wxT("dialog")),
      m_style(WithSomeButton(style))
{
    // The base class is constructed before m_style, so the initializers apply WithSomeButton
    // twice; both must see the same style, or the close box would not match the buttons added
    // here.
    Build(message, true);
    AddStandardButtons();
    FinishLayout();
}

MessageDialog::MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                             int id1, const wxString& label1, int id2, const wxString& label2, int id3,
                             const wxString& label3, int id4, const wxString& label4)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               OwnButtonsWindowStyle(style, std::array<int, 4>{id1, id2, id3, id4}.data()), wxT("dialog")),
      m_style(style)
{
    Build(message, false);
    const int ids[4] = {id1, id2, id3, id4};
    const wxString labels[4] = {label1, label2, label3, label4};
    AddOwnButtons(ids, labels);
    FinishLayout();
}

// Makes the parts that the later steps add to, so it must run before any button is added. The
// sizers belong to no window until FinishLayout hands m_topSizer to the dialog.
void MessageDialog::Build(const wxString& message, bool withCopyEntry)
{
    m_copyText = message;
    m_withCopyEntry = withCopyEntry;
    m_smallScreen = wxSystemSettings::GetScreenType() <= wxSYS_SCREEN_PDA;
    m_topSizer = new wxBoxSizer(wxVERTICAL);
    m_row = new wxBoxSizer(wxHORIZONTAL);
    // Goes before the text, because a sizer lays out its items in the order of adding: the icon
    // stands left of the message, or above it on a small screen.
    AddIcon();
    m_row->Add(CreateTextSizer(message), 0, wxALIGN_CENTER | wxLEFT, kBorder);
    m_topSizer->Add(m_row, 0, wxCENTRE | wxLEFT | wxRIGHT | wxTOP, kBorder);
    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
}

// Runs last in both constructors, since SetSizeHints measures the content and the buttons must be
// in their row by then.
void MessageDialog::FinishLayout()
{
    m_topSizer->Add(m_buttonRow, 0, wxALL | wxCENTRE, kBorder);
    SetSizer(m_topSizer);
    m_topSizer->SetSizeHints(this);
    WidenDialog(this);
    PlaceNearParent(this);
    SetAppIcon(this);
}

void MessageDialog::AddIcon()
{
    if (!(m_style & kIconMask))
        return;
    const wxArtID art = IconArtId(m_style);
    const wxBitmap bitmap = art.empty() ? wxBitmap() : wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, 0,
                                    wxT("staticBitmap"));
    if (m_smallScreen)
        m_topSizer->Add(icon, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
    else
        m_row->Add(icon, 0, wxCENTRE);
}

void MessageDialog::AddButton(int id, const wxString& label)
{
    auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                wxT("button"));
    m_buttonRow->Add(button, 0, wxALL, kBorder);
    // A button's command event rises to the dialog, so the handler is bound here by id. Run-time
    // bindings are tried before event tables and OnButton does not skip, so wxDialog's own
    // handling of OK and Cancel does not run.
    Bind(wxEVT_BUTTON, &MessageDialog::OnButton, this, id);
    // Buttons hold the focus, and their key events do not reach the dialog.
    button->Bind(wxEVT_KEY_UP, &MessageDialog::OnKeyUp, this);
    // MD_NO_DEFAULT has an effect only when a No button is added; the keyboard focus then starts
    // on it.
    if (id == wxID_NO && (m_style & MD_NO_DEFAULT))
        button->SetFocus();
}

void MessageDialog::AddStandardButtons()
{
    for (const StandardButton& standard : kStandardButtons) {
        if (m_style & standard.bit)
            AddButton(standard.id, standard.label.GetText());
    }
    // A cancel command (from outside the buttons) ends a closable box as cancelled.
    if ((m_style & (MD_OK | MD_CLOSE)) && !(m_style & MD_CANCEL))
        Bind(wxEVT_BUTTON, &MessageDialog::OnButton, this, wxID_CANCEL);
    // Esc then acts as a click on that button. Without an answer wxWidgets keeps its default
    // search for a Cancel or OK button, and finds neither, as either would have given an answer
    // here.
    if (const int escapeId = ButtonEscapeAnswer(m_style))
        SetEscapeId(escapeId);
}

// A slot with id 0 or an empty label makes no button, but the others keep their slot numbers: with
// only slots 0 and 2 filled, MD_ESCAPE_BUTTON3 still flags the last button. m_buttonIds records
// the ids by slot for OnCancelCommand.
void MessageDialog::AddOwnButtons(const int ids[4], const wxString* labels)
{
    bool hasCancelButton = false;
    for (int n = 0; n < 4; ++n) {
        if (ids[n] == 0 || labels[n].empty())
            continue;
        m_buttonIds[n] = ids[n];
        AddButton(ids[n], labels[n]);
        hasCancelButton = hasCancelButton || ids[n] == wxID_CANCEL;
        if (m_style & EscapeBit(n))
            SetEscapeId(ids[n]);
    }
    // A button of its own with the cancel id answers for itself.
    if ((m_style & kEscapeMask) && !hasCancelButton)
        Bind(wxEVT_BUTTON, &MessageDialog::OnCancelCommand, this, wxID_CANCEL);
}

// Adds to a layout the constructor has finished, so it is called before the box is shown. The
// copied text grows too: "Failed" with details "a" and "b" becomes "Failed", a blank line, "a" and
// "b", each on its own line. Null changes nothing.
void MessageDialog::AddDetails(const wxArrayString* details)
{
    if (!details)
        return;
    m_copyText += wxT("\n\n");
    auto* list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, kDetailListSize, wxLC_REPORT,
                                  wxDefaultValidator, wxT("listCtrl"));
    list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT);
    list->SetColumnWidth(0, kDetailColumnWidth);
    for (size_t i = 0; i < details->size(); ++i) {
        list->InsertItem(static_cast<long>(i), (*details)[i]);
        m_copyText += (*details)[i] + wxT("\n");
    }
    // wxEXPAND already fills the width; box sizers refuse an alignment beside it.
    m_topSizer->Insert(1, list, 1, wxEXPAND | wxALL, kBorder);
    m_topSizer->Layout();
    // FinishLayout measured the box before the list existed, so the minimum size is set again. The
    // list alone has a proportion of 1 and so takes the height gained when the user enlarges the
    // box.
    m_topSizer->SetSizeHints(this);
}

// EndModal is valid only while ShowModal runs, so a box shown modelessly is hidden instead and its
// answer stays readable as the return code.
void MessageDialog::EndWith(int id)
{
    SetReturnCode(id);
    if (IsModal())
        EndModal(id);
    else
        Hide();
}

void MessageDialog::OnButton(wxCommandEvent& event)
{
    EndWith(event.GetId());
}

// Answers a cancel command when no button of the caller's has wxID_CANCEL. With wxID_OK and
// wxID_ABORT in slots 0 and 1 and MD_ESCAPE_BUTTON2 set, the loop stops at n = 1 and the box ends
// with wxID_ABORT.
void MessageDialog::OnCancelCommand(wxCommandEvent&)
{
    if (m_style & MD_CANCEL) {
        EndWith(wxID_CANCEL);
        return;
    }
    for (int n = 0; n < 4; ++n) {
        if (m_buttonIds[n] != 0 && (m_style & EscapeBit(n))) {
            EndWith(m_buttonIds[n]);
            return;
        }
    }
}

// Serves the dialog and, through AddButton, its buttons. Only Ctrl+C without Alt or Shift is
// taken; other keys are skipped so that their usual handling goes on.
void MessageDialog::OnKeyUp(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (IsEnabled() && (key == 'c' || key == 'C') && event.ControlDown() && !event.AltDown() &&
        !event.ShiftDown()) {
        CopyToClipboard();
        return;
    }
    event.Skip();
}

void MessageDialog::OnCopy(wxCommandEvent&)
{
    CopyToClipboard();
}

void MessageDialog::OnContextMenu(wxContextMenuEvent& event)
{
    // GTK dialogs have no system menu: its Copy entry lives in the context menu.
    if (!m_withCopyEntry) {
        event.Skip();
        return;
    }
    // PopupMenu sends the chosen entry's event to this dialog, where the event table leads
    // wxID_COPY to OnCopy.
    wxMenu menu;
    menu.Append(wxID_COPY, stdtext::MenuEditCopy.GetText());
    PopupMenu(&menu);
}

// Open can fail, for instance while another program holds the clipboard, and then nothing is
// copied and no message appears. SetData takes ownership of the data object, so it is not deleted
// here.
void MessageDialog::CopyToClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(m_copyText));
    wxTheClipboard->Close();
}

wxString GetErrorCaption()
{
    // A console application (batch runs, headless tests) is no wxApp; its display name serves too.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return ErrorMessageTitle.Format(app ? app->GetAppDisplayName() : wxString());
}

namespace {

bool HasGui()
{
    return wxTheApp && wxTheApp->IsGUI();
}

// The same for the caller's own buttons: the flagged button, else a cancel button.
int OwnEscapeAnswer(MessageStyle style, const std::array<MessageBoxButton, 4>& buttons)
{
    // A flagged slot wins over a cancel button. For wxID_OK and wxID_ABORT, MD_ESCAPE_BUTTON2
    // gives wxID_ABORT; without an escape bit the result is 0.
    for (int n = 0; n < 4; ++n) {
        if (buttons[n].id != 0 && !buttons[n].label.empty() && (style & EscapeBit(n)))
            return buttons[n].id;
    }
    for (const MessageBoxButton& button : buttons) {
        if (button.id == wxID_CANCEL && !button.label.empty())
            return wxID_CANCEL;
    }
    return 0;
}

// A program without windows writes the box to standard error and takes its escape answer.
int WriteToConsole(const MessageBoxRequest& request, int escapeAnswer)
{
    wxString line = request.caption.empty() ? request.message : request.caption + wxT(": ") + request.message;
    for (const wxString& detail : request.details)
        line += wxT("\n  ") + detail;
    // The text goes through "%s", so a percent sign in a message is printed as it stands.
    std::fprintf(stderr, "%s\n", lm::EncodeUtf8(line.ToStdWstring()).c_str());
    return escapeAnswer;
}

MessageBoxRequest MakeRequest(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style)
{
    MessageBoxRequest request;
    request.parent = parent;
    request.message = message;
    request.caption = caption;
    request.style = style;
    return request;
}

// Routing comes before the test for windows, so a routed box is answered in console programs too.
// The result counts only when RouteMessageBox returns true.
int ShowStandard(const MessageBoxRequest& request)
{
    int result = 0;
    if (RouteMessageBox(request, result))
        return result;
    if (!HasGui())
        return WriteToConsole(request, StandardEscapeAnswer(request.style));
    MessageDialog dialog(request.parent, request.message, request.caption, request.style);
    if (request.hasDetails)
        dialog.AddDetails(&request.details);
    return dialog.ShowModal();
}

// The request lists just the usable buttons, closed up, while OwnEscapeAnswer and the dialog get
// all four slots, since the escape bits count slots.
int ShowWithButtons(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                    const std::array<MessageBoxButton, 4>& buttons)
{
    MessageBoxRequest request = MakeRequest(parent, message, caption, style);
    for (const MessageBoxButton& button : buttons) {
        if (button.id != 0 && !button.label.empty())
            request.buttons.push_back(button);
    }
    int result = 0;
    if (RouteMessageBox(request, result))
        return result;
    if (!HasGui())
        return WriteToConsole(request, OwnEscapeAnswer(style, buttons));
    MessageDialog dialog(parent, message, caption, style, buttons[0].id, buttons[0].label, buttons[1].id,
                         buttons[1].label, buttons[2].id, buttons[2].label, buttons[3].id, buttons[3].label);
    return dialog.ShowModal();
}

} // namespace

// Adds the default OK first, as the dialog does, so a style without buttons answers wxID_OK, not
// 0.
int StandardEscapeAnswer(MessageStyle style)
{
    return ButtonEscapeAnswer(WithSomeButton(style));
}

int ShowMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style)
{
    return ShowStandard(MakeRequest(parent, message, caption, style));
}

int ShowMessageDialogOneButton(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                               int id, const wxString& label)
{
    return ShowWithButtons(parent, message, caption, style, {{{id, label}, {}, {}, {}}});
}

// OK is slot 0 and Abort slot 1, so Esc answers Abort only with MD_ESCAPE_BUTTON2 in the style;
// without an escape bit the window has no close box.
int ShowMessageDialogTwoButtons(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                                const wxString& okLabel, const wxString& abortLabel)
{
    return ShowWithButtons(parent, message, caption, style, {{{wxID_OK, okLabel}, {wxID_ABORT, abortLabel}, {}, {}}});
}

// A secondId of wxID_CANCEL gives the window its close box even without an escape bit.
int ShowMessageDialogThreeButtons(wxWindow* parent, const wxString& message, const wxString& caption,
                                  MessageStyle style,
                                  const wxString& saveLabel, int secondId, const wxString& secondLabel,
                                  const wxString& abortLabel)
{
    return ShowWithButtons(parent, message, caption, style,
                           {{{wxID_SAVE, saveLabel}, {secondId, secondLabel}, {wxID_ABORT, abortLabel}, {}}});
}

int ShowMessageDialogFourButtons(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                                 int id1, const wxString& label1, int id2, const wxString& label2, int id3,
                                 const wxString& label3, int id4, const wxString& label4)
{
    return ShowWithButtons(parent, message, caption, style,
                           {{{id1, label1}, {id2, label2}, {id3, label3}, {id4, label4}}});
}

// Whether details is null decides the form, not how many lines it has: an empty array still adds
// MD_DETAILS, which makes the box resizable, and shows an empty list. A style without button bits
// gets OK.
int ShowErrorMessage(wxWindow* parent, const wxString& message, const wxArrayString* details, MessageStyle style)
{
    MessageBoxRequest request = MakeRequest(parent, message, GetErrorCaption(), details ? (style | MD_DETAILS) : style);
    if (details) {
        request.details = *details;
        request.hasDetails = true;
    }
    return ShowStandard(request);
}

} // namespace lmx
