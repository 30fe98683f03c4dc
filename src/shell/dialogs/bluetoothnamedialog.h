// Reads and writes the name under which a drive announces itself on its
// Bluetooth link (the text property "usr_name" of parameter 0x200BD). All
// traffic goes through the drive's document: a read arrives as a
// notification, a write answers with a reply.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/dialog.h>

#include <cstdint>

class InverterDocumentInterface;
class wxButton;
class wxStatusBar;
class wxTextCtrl;

namespace bluetoothtext {
extern lmx::ResTextButton Read;
extern lmx::ResTextButton Write;
extern lmx::ResTextError InvalidName;
// "Bluetooth Name": the caller's title.
extern lmx::ResText Name;
} // namespace bluetoothtext

// False for 0 to 10 letters a to z (either case), digits, "-", " " and "_".
bool IsInvalidBluetoothName(const wxString& name);

class BluetoothNameDialog : public wxDialog {
public:
    static constexpr uint32_t kNameParameterId = 0x200BD;
    static constexpr size_t kMaxTypedLength = 10;
    // Written for an empty field: the drive's own text for "no name".
    static const wxChar* const kUnusedName;
    enum { ID_NAME = 6047, ID_READ = 6048, ID_WRITE = 6049, ID_WRITE_REPLY = 6050, ID_NAME_NOTIFIED = 6051 };

    // document may be null (no drive); it must outlive the dialog.
    BluetoothNameDialog(InverterDocumentInterface* document, wxWindow* parent, const wxString& title,
                        const wxString& name);
    ~BluetoothNameDialog() override;

private:
    void BuildLayout();
    void ReportMissingDocument(int line);
    void ShowWriteError(int result);

    void OnExit(wxCommandEvent& event);
    void OnRead(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    void OnNameChar(wxKeyEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnNameNotification(wxCommandEvent& event);
    void OnWriteReply(wxCommandEvent& event);

    InverterDocumentInterface* m_document;
    wxTextCtrl* m_nameText = nullptr;
    wxButton* m_writeButton = nullptr;
    wxStatusBar* m_statusBar = nullptr;

    wxDECLARE_ABSTRACT_CLASS(BluetoothNameDialog);
    wxDECLARE_EVENT_TABLE();
};
