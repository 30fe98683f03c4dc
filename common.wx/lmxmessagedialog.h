// The system's message box: standard or caller-chosen buttons, an icon, which
// button Esc and the close box stand for, optional detail lines, and Ctrl+C
// (or the context menu's Copy) to put the text on the clipboard.
//
// Every box first goes through the message-box hook (lmxmessagehook.h), so
// that tests and batch runs never wait on a modal window. A program without a
// GUI application writes the box to standard error and takes its escape answer.
#pragma once

#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxBoxSizer;
class wxWindow;

namespace lmx {

// The styles a box is made of (MessageStyle, lmxmessagehook.h).
inline constexpr MessageStyle MD_OK{0x1};
inline constexpr MessageStyle MD_CANCEL{0x2};
inline constexpr MessageStyle MD_YES{0x8};
inline constexpr MessageStyle MD_NO{0x10};
inline constexpr MessageStyle MD_YES_TO_ALL{0x20};
inline constexpr MessageStyle MD_NO_TO_ALL{0x40};
inline constexpr MessageStyle MD_ABORT{0x80};
inline constexpr MessageStyle MD_RETRY{0x100};
inline constexpr MessageStyle MD_IGNORE{0x200};
inline constexpr MessageStyle MD_CLOSE{0x400};
inline constexpr MessageStyle MD_ICON_WARNING{0x10000};
inline constexpr MessageStyle MD_ICON_ERROR{0x20000};
inline constexpr MessageStyle MD_ICON_QUESTION{0x40000};
inline constexpr MessageStyle MD_ICON_INFORMATION{0x80000};
inline constexpr MessageStyle MD_ESCAPE_BUTTON1{0x100000};
inline constexpr MessageStyle MD_ESCAPE_BUTTON2{0x200000};
inline constexpr MessageStyle MD_ESCAPE_BUTTON3{0x400000};
inline constexpr MessageStyle MD_ESCAPE_BUTTON4{0x800000};
inline constexpr MessageStyle MD_NO_DEFAULT{0x2000000};
inline constexpr MessageStyle MD_DETAILS{0x10000000};

// Title of every error box, "$1" the application's display name. The internal-error
// texts E99998 and E99999 live with their reports (lmxinternalerror.h).
extern ResText ErrorMessageTitle;

class MessageDialog : public wxDialog {
public:
    // The standard buttons that the style names.
    MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style);
    // Up to four buttons of the caller's choice; a pair with id 0 or an empty
    // label makes no button. Only the icon and escape bits of style count.
    MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style, int id1,
                  const wxString& label1, int id2, const wxString& label2, int id3, const wxString& label3,
                  int id4, const wxString& label4);

    // Lists the lines under the message and appends them to the copy text.
    void AddDetails(const wxArrayString* details);

    // What Ctrl+C puts on the clipboard: the message, then any detail lines.
    const wxString& GetCopyText() const { return m_copyText; }
    // Puts the copy text on the clipboard; nothing when the clipboard cannot be opened.
    void CopyToClipboard();

private:
    void Build(const wxString& message, bool withCopyEntry);
    void FinishLayout();
    void AddIcon();
    void AddButton(int id, const wxString& label);
    void AddStandardButtons();
    void AddOwnButtons(const int ids[4], const wxString* labels);
    void EndWith(int id);
    void OnButton(wxCommandEvent& event);
    void OnCancelCommand(wxCommandEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxString m_copyText;
    MessageStyle m_style;
    int m_buttonIds[4] = {0, 0, 0, 0};
    bool m_withCopyEntry = false;
    bool m_smallScreen = false;
    wxBoxSizer* m_topSizer = nullptr;
    wxBoxSizer* m_row = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// What Esc and the close box answer in a box of these standard buttons: Cancel,
// else No, No to All, Abort, Close, OK, the first the box has. A question
// closed without a choice keeps everything as it was.
int StandardEscapeAnswer(MessageStyle style);

int ShowMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style);

// Button 1 wxID_OK labelled okLabel, button 2 wxID_ABORT labelled abortLabel.
int ShowMessageDialogTwoButtons(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                                const wxString& okLabel, const wxString& abortLabel);
// Button 1 wxID_SAVE, button 2 secondId, button 3 wxID_ABORT.
int ShowMessageDialogThreeButtons(wxWindow* parent, const wxString& message, const wxString& caption,
                                  MessageStyle style,
                                  const wxString& saveLabel, int secondId, const wxString& secondLabel,
                                  const wxString& abortLabel);
int ShowMessageDialogOneButton(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                               int id, const wxString& label);
int ShowMessageDialogFourButtons(wxWindow* parent, const wxString& message, const wxString& caption, MessageStyle style,
                                 int id1, const wxString& label1, int id2, const wxString& label2, int id3,
                                 const wxString& label3, int id4, const wxString& label4);

// An error box titled GetErrorCaption(); with details it is resizable and lists them.
int ShowErrorMessage(wxWindow* parent, const wxString& message, const wxArrayString* details = nullptr,
                     MessageStyle style = MD_ICON_ERROR | MD_CLOSE);

// "Error - " and the application's display name (the title text filled).
wxString GetErrorCaption();

} // namespace lmx
