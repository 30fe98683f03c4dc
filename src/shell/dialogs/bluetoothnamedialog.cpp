/*
 * Lets the user read, edit and write one text property of a drive through a document object. The
 * constructor registers the dialog as listener and asks for the value; the answer comes back as an
 * event and fills the text field. Each change of the field runs the name rule, which sets the
 * status line and switches the write button. A write can fail twice, at once through its return
 * value or later through a reply event, and both end in the same error box. A null document turns
 * the handlers into no-ops or error reports.
 */
#include "src/shell/dialogs/bluetoothnamedialog.h"

#include "src/comm/inverterdocumentinterface.h"

#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/button.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

namespace bluetoothtext {
lmx::ResTextButton Read(wxT("BluetoothNameDialog"), wxT("&Read"));
lmx::ResTextButton Write(wxT("BluetoothNameDialog"), wxT("&Write"));
lmx::ResTextError InvalidName(wxT("BluetoothNameDialog"), wxT("invalidName"), wxT("Invalid Bluetooth name"));
lmx::ResText Name(wxT("BluetoothNameDialog"), wxT("Name"), wxT("Bluetooth Name"));
} // namespace bluetoothtext

const wxChar* const BluetoothNameDialog::kUnusedName = wxT("nicht verwendet");

namespace {
constexpr lmx::MessageStyle kErrorBoxStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;
constexpr int kBorder = 10;
const char* const kSourceName = "src/shell/dialogs/bluetoothnamedialog.cpp";
const wxChar* const kNameKey = wxT("usr_name");
} // namespace

bool IsInvalidBluetoothName(const wxString& name)
{
    // Compiled once, at the first call. The anchors make the rule cover the whole text, so 11
    // letters fail although their first 10 would match.
    static const wxRegEx rule(wxT("^[a-z0-9\\-\\ \\_]{0,10}$"), wxRE_ADVANCED | wxRE_ICASE);
    // A rule that cannot be compiled lets every name pass.
    return rule.IsValid() && !rule.Matches(name);
}

// The abstract variant fits because the class has no default constructor: it gets run-time type
// information but cannot be created by name.
wxIMPLEMENT_ABSTRACT_CLASS(BluetoothNameDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(BluetoothNameDialog, wxDialog)
    EVT_MENU(wxID_EXIT, BluetoothNameDialog::OnExit)
    EVT_BUTTON(ID_READ, BluetoothNameDialog::OnRead)
    EVT_BUTTON(ID_WRITE, BluetoothNameDialog::OnWrite)
    EVT_TEXT(ID_NAME, BluetoothNameDialog::OnTextChanged)
    EVT_TEXT_ENTER(ID_NAME_NOTIFIED, BluetoothNameDialog::OnNameNotification)
    EVT_TEXT_ENTER(ID_WRITE_REPLY, BluetoothNameDialog::OnWriteReply)
wxEND_EVENT_TABLE()
// clang-format on

BluetoothNameDialog::BluetoothNameDialog(InverterDocumentInterface* document, wxWindow* parent,
                                         const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN, name)
    , m_document(document)
{
    lmx::SetAppIcon(this);
    BuildLayout();
    lmx::PlaceNearParent(this);
    // The controls must exist and the listener must be registered before the request, since the
    // answer is written into the text field by OnNameNotification.
    if (m_document) {
        m_document->RegisterListener(this, ID_NAME_NOTIFIED, kNameParameterId);
        m_document->RequestValue(kNameParameterId);
    }
    m_statusBar->SetStatusText(wxString(), 0);
}

BluetoothNameDialog::~BluetoothNameDialog()
{
    // Null after OnExit, which has already unregistered, so the listener is not removed twice.
    if (m_document)
        m_document->UnregisterListener(this);
}

void BluetoothNameDialog::BuildLayout()
{
    // A dialog does not manage a status bar as a frame does, so this one is placed by the sizer
    // like any other control.
    m_statusBar = new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE, wxT("statusBar"));
    m_nameText = new wxTextCtrl(this, ID_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                wxT("text"));
    // The limit holds for typing only: GTK's own limit would also cut a longer
    // name that the drive reports, which must be shown as it is.
    m_nameText->Bind(wxEVT_CHAR, &BluetoothNameDialog::OnNameChar, this);
    m_writeButton = new wxButton(this, ID_WRITE, bluetoothtext::Write.GetText());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_READ, bluetoothtext::Read.GetText()), 0, wxALL, kBorder);
    buttons->Add(m_writeButton, 0, wxALL, kBorder);
    buttons->AddStretchSpacer();
    // wxDialog itself handles wxID_CANCEL, so this button needs no entry in the event table.
    buttons->Add(new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonClose.GetText()), 0, wxALL, kBorder);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_nameText, 0, wxEXPAND | wxALL, kBorder);
    box->Add(buttons, 0, wxEXPAND);
    box->Add(m_statusBar, 0, wxEXPAND);
    SetSizerAndFit(box);
    Layout();
}

void BluetoothNameDialog::ReportMissingDocument(int line)
{
    lmx::ShowErrorMessage(nullptr, lmx::g_textInternal.Format(wxString::FromUTF8(kSourceName),
                                                              wxString::Format(wxT("%d"), line)),
                          nullptr, kErrorBoxStyle);
}

// Dereferences m_document, so callers must have checked it, as OnWrite and OnWriteReply do.
void BluetoothNameDialog::ShowWriteError(int result)
{
    lmx::ShowErrorMessage(this, m_document->GetParameterErrorText(result, kNameParameterId), nullptr,
                          kErrorBoxStyle);
}

void BluetoothNameDialog::OnExit(wxCommandEvent&)
{
    if (m_document)
        m_document->UnregisterListener(this);
    // Late events and the destructor now see no document and leave it alone.
    m_document = nullptr;
    Close(false);
}

void BluetoothNameDialog::OnRead(wxCommandEvent&)
{
    if (!m_document) {
        ReportMissingDocument(__LINE__);
        return;
    }
    m_document->RequestValue(kNameParameterId);
}

void BluetoothNameDialog::OnWrite(wxCommandEvent&)
{
    if (!m_document) {
        ReportMissingDocument(__LINE__);
        return;
    }
    wxString name = m_nameText->GetValue();
    if (name.empty()) {
        name = kUnusedName;
        // SetValue raises a text event, so OnTextChanged also judges the text put in here.
        m_nameText->SetValue(name);
    }
    // A non-zero result is reported here at once; the later outcome arrives in OnWriteReply under
    // ID_WRITE_REPLY.
    const int result = m_document->SetParameterProperty(kNameParameterId, kNameKey, lm::Variant(name.ToStdWstring()),
                                                        true, this, ID_WRITE_REPLY);
    if (result != 0)
        ShowWriteError(result);
}

void BluetoothNameDialog::OnNameChar(wxKeyEvent& event)
{
    long from = 0;
    long to = 0;
    m_nameText->GetSelection(&from, &to);
    // Selected characters do not count, because the typed one replaces them: with 10 characters
    // and 3 selected, 7 are kept and the key passes; with none selected, 10 are kept and it is
    // swallowed.
    const size_t kept = m_nameText->GetValue().length() - static_cast<size_t>(to - from);
    const wxChar key = event.GetUnicodeKey();
    // Backspace lies below WXK_SPACE, and arrow keys have no Unicode value, so editing keys still
    // work in a full field. Ctrl and Alt combinations pass too; a long paste is therefore not
    // stopped here but judged by OnTextChanged.
    const bool typesCharacter = key >= WXK_SPACE && key != WXK_DELETE && !event.HasModifiers();
    if (typesCharacter && kept >= kMaxTypedLength)
        return;
    event.Skip();
}

void BluetoothNameDialog::OnTextChanged(wxCommandEvent&)
{
    if (!m_document)
        return;
    const bool invalid = IsInvalidBluetoothName(m_nameText->GetValue());
    m_statusBar->SetStatusText(invalid ? bluetoothtext::InvalidName.GetText() : wxString(), 0);
    m_writeButton->Enable(!invalid);
}

// The text-enter event type only carries the document's message: no control of this dialog has the
// id ID_NAME_NOTIFIED. The event's integer holds the parameter id.
void BluetoothNameDialog::OnNameNotification(wxCommandEvent& event)
{
    if (!m_document || static_cast<uint32_t>(event.GetInt()) != kNameParameterId)
        return;
    m_nameText->SetValue(m_document->GetPropertyText(kNameParameterId, kNameKey, wxString()));
}

void BluetoothNameDialog::OnWriteReply(wxCommandEvent& event)
{
    // The extra long carries the result; 0 means success and shows nothing.
    if (m_document && event.GetExtraLong() != 0)
        ShowWriteError(static_cast<int>(event.GetExtraLong()));
}
