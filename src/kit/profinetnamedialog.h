// Shows and edits the PROFINET station name of a connected first-family drive.
// Every edit is checked against the PROFINET naming rules and against the room
// the drive keeps for each label; the first violation shows in the status bar
// and keeps Write disabled.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/dialog.h>

#include <cstdint>

class InverterDocumentInterface;
class wxButton;
class wxStatusBar;
class wxTextCtrl;

extern lmx::ResText g_textProfinetNameTitle;
extern lmx::ResTextError g_textProfinetTooLong;
extern lmx::ResTextError g_textProfinetInvalidChar;
extern lmx::ResTextError g_textProfinetInvalidFirstChar;
extern lmx::ResTextError g_textProfinetInvalidLastChar;
extern lmx::ResTextError g_textProfinetInvalidName;
extern lmx::ResTextError g_textProfinetInvalidSubstring;
extern lmx::ResTextError g_textProfinetSubTooLong;

// True for an empty text or an optionally signed run of digits.
bool IsEmptyOrNumber(const wxString& text);
// Position (from 1) of the first character outside a-z, 0-9, "-" and "."; 0 when none.
size_t FindInvalidProfinetNameChar(const wxString& name);
// port-xyz or port-xyz-rstuv with digits in place of the letters.
bool IsProfinetPortName(const wxString& name);
// Four dotted runs of one to three digits.
bool IsProfinetNameIpv4Form(const wxString& name);

enum class ProfinetLabelCheck { Valid = 0, InvalidName = 1, InvalidSubstring = 2, SubstringTooLong = 3 };
// The "."-separated labels: at most four, none empty or beginning or ending
// with "-", each within the room the drive keeps for it (63, 55, 56, 63).
ProfinetLabelCheck CheckProfinetNameLabels(const wxString& name);

// The message of the first rule the name breaks; empty for a valid name.
// emptyAllowed: the drive accepts an empty name.
wxString GetProfinetNameError(const wxString& name, bool emptyAllowed);

class ProfinetNameDialog : public wxDialog {
public:
    static constexpr uint32_t kNameParameterId = 0x160001;
    enum {
        ID_NAME = 6047,
        ID_READ = 6048,
        ID_WRITE = 6049,
        ID_WRITE_REPLY = 6050,
        ID_NAME_NOTIFIED = 6051,
    };

    // document must outlive the dialog.
    ProfinetNameDialog(InverterDocumentInterface* document, wxWindow* parent, const wxString& title,
                       const wxString& name);
    ~ProfinetNameDialog() override;

private:
    void CreateControls();
    void ShowWriteError(int result);
    void ReportMissingDocument(int line);

    void OnExit(wxCommandEvent& event);
    void OnRead(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    void OnNameChanged(wxCommandEvent& event);
    void OnNameNotified(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);

    InverterDocumentInterface* m_document;
    wxTextCtrl* m_nameText = nullptr;
    wxButton* m_readButton = nullptr;
    wxButton* m_writeButton = nullptr;
    wxStatusBar* m_statusBar = nullptr;

    wxDECLARE_ABSTRACT_CLASS(ProfinetNameDialog);
    wxDECLARE_EVENT_TABLE();
};
