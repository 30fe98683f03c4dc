/*
 * Checks a PROFINET station name and runs the dialog that reads, edits and writes it through an
 * InverterDocumentInterface. The document answers by events: a name notification fills the text
 * field, which raises a text event, and that handler runs GetProfinetNameError to set the status
 * bar and the Write button. A write can fail at once by return value or later by a reply event,
 * and both end in the same message box. The handlers share m_document, which turns null once
 * OnExit has detached the dialog, so each of them tests it first.
 */
#include "src/kit/profinetnamedialog.h"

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

#include <algorithm>
#include <array>

lmx::ResTextButton g_textProfinetRead(wxT("ProfinetNameDialog"), wxT("&Read"));
lmx::ResTextButton g_textProfinetWrite(wxT("ProfinetNameDialog"), wxT("&Write"));
lmx::ResText g_textProfinetNameTitle(wxT("ProfinetNameDialog"), wxT("Name"), wxT("PROFINET Name"));
lmx::ResTextError g_textProfinetTooLong(wxT("ProfinetNameDialog"), wxT("tooLong"), wxT("PROFINET name too long"));
lmx::ResTextError g_textProfinetInvalidChar(wxT("ProfinetNameDialog"), wxT("invalidChar"),
                                            wxT("Invalid character at position $1"));
lmx::ResTextError g_textProfinetInvalidFirstChar(wxT("ProfinetNameDialog"), wxT("invalidFirstChar"),
                                                 wxT("Invalid first character"));
lmx::ResTextError g_textProfinetInvalidLastChar(wxT("ProfinetNameDialog"), wxT("invalidLastChar"),
                                                wxT("Invalid last character"));
lmx::ResTextError g_textProfinetInvalidName(wxT("ProfinetNameDialog"), wxT("invalidName"),
                                            wxT("Invalid PROFINET name"));
lmx::ResTextError g_textProfinetInvalidSubstring(wxT("ProfinetNameDialog"), wxT("invalidSubstring"),
                                                 wxT("Invalid substring"));
lmx::ResTextError g_textProfinetSubTooLong(wxT("ProfinetNameDialog"), wxT("subTooLong"),
                                           wxT("Substring too long"));

namespace {

// Limits the whole text, dots included; the label rooms alone would let 63 + 55 + 56 + 63 plus
// three dots, 240 characters, through.
constexpr size_t kMaxNameLength = 127;
// The drive stores each label in a slot of its own; a longer label would be cut
// when written, so it is refused here instead.
constexpr std::array<size_t, 4> kLabelRoom = {63, 55, 56, 63};
constexpr lmx::MessageStyle kErrorBoxStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;
const wchar_t* const kFeatureEmptyName = L"FeatureProfiNetNameExtended";
const wchar_t* const kFeatureWriteName = L"FeatureWriteProfiNetName";
const char* const kSourceName = "src/profinetnamedialog";

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(const wxString& text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

// An empty label counts as false, which guards the index access and lets empty labels pass this
// test.
bool BeginsOrEndsWithDash(const wxString& label)
{
    return !label.empty() && (label[0] == '-' || label.Last() == '-');
}

bool IsDashOrDot(wxUniChar c)
{
    return c == '-' || c == '.';
}

} // namespace

bool IsEmptyOrNumber(const wxString& text)
{
    // A sign needs at least one digit after it: "+" gives start 1 at length 1 and fails, while
    // "-12" passes.
    if (text.empty())
        return true;
    const size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    return start < text.length() && AllDigits(text, start, text.length());
}

// Capital letters count as invalid too: "abC" returns 3.
size_t FindInvalidProfinetNameChar(const wxString& name)
{
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        if (!((c >= 'a' && c <= 'z') || IsDigit(c) || IsDashOrDot(c)))
            return i + 1;
    }
    return 0;
}

bool IsProfinetPortName(const wxString& name)
{
    // The end is capped at the text's length so that a short text such as "port-1" is not read
    // past its end; the length tests below then refuse it.
    if (!name.StartsWith(wxT("port-")) || !AllDigits(name, 5, std::min<size_t>(8, name.length())))
        return false;
    if (name.length() == 8)
        return true;
    // "port-001-00002" has 14 characters: the second dash at index 8 and five digits at 9 to 13.
    return name.length() == 14 && name[8] == '-' && AllDigits(name, 9, 14);
}

bool IsProfinetNameIpv4Form(const wxString& name)
{
    static const wxRegEx ipv4(wxT("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"), wxRE_EXTENDED);
    return ipv4.Matches(name);
}

// Room is tested before shape, so an overlong label that also ends with a dash yields
// SubstringTooLong. An empty first or last label is not looked for separately, since
// GetProfinetNameError refuses a leading or trailing dot before it calls this.
ProfinetLabelCheck CheckProfinetNameLabels(const wxString& name)
{
    // Labels 1 to 3 end at a dot; label 4 takes the rest, dots and all.
    std::array<wxString, 4> labels;
    size_t dots = 0;
    size_t start = 0;
    // Afterwards dots is the index of the last label filled: "a.b" leaves 1, with "a" and "b" in
    // labels 0 and 1 and the others empty.
    for (; dots < 3; ++dots) {
        const size_t dot = name.find('.', start);
        if (dot == wxString::npos)
            break;
        labels[dots] = name.substr(start, dot - start);
        start = dot + 1;
    }
    labels[dots] = name.substr(start);

    // "a.b.c.d.e" leaves "d.e" in the last label, so a dot remaining there means more than four
    // labels.
    if (dots == 3 && labels[3].find('.') != wxString::npos)
        return ProfinetLabelCheck::InvalidName;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].length() > kLabelRoom[i])
            return ProfinetLabelCheck::SubstringTooLong;
    // A label between two dots must not be empty.
    for (size_t i = 1; i < dots; ++i)
        if (labels[i].empty())
            return ProfinetLabelCheck::InvalidSubstring;
    for (size_t i = 0; i <= dots; ++i)
        if (BeginsOrEndsWithDash(labels[i]))
            return ProfinetLabelCheck::InvalidSubstring;
    // Still reachable with an empty text or a lone dot, where no label lies between two dots.
    const bool allEmpty = std::all_of(labels.begin(), labels.end(), [](const wxString& l) { return l.empty(); });
    return allEmpty ? ProfinetLabelCheck::InvalidName : ProfinetLabelCheck::Valid;
}

// The order matters: the empty test must come first because name[0] and name.Last() need a
// character, and the first rule broken decides the message. "a-.b" passes the tests of both ends
// and fails only at its labels, as an invalid substring.
wxString GetProfinetNameError(const wxString& name, bool emptyAllowed)
{
    if (name.empty())
        return emptyAllowed ? wxString() : g_textProfinetInvalidName.GetText();
    if (name.length() > kMaxNameLength)
        return g_textProfinetTooLong.GetText();
    if (const size_t position = FindInvalidProfinetNameChar(name))
        return g_textProfinetInvalidChar.Format(wxString::Format(wxT("%zu"), position));
    if (IsDashOrDot(name[0]))
        return g_textProfinetInvalidFirstChar.GetText();
    if (IsDashOrDot(name.Last()))
        return g_textProfinetInvalidLastChar.GetText();
    if (IsProfinetPortName(name) || IsProfinetNameIpv4Form(name))
        return g_textProfinetInvalidName.GetText();
    switch (CheckProfinetNameLabels(name)) {
    case ProfinetLabelCheck::Valid:
        return wxString();
    case ProfinetLabelCheck::InvalidName:
        return g_textProfinetInvalidName.GetText();
    case ProfinetLabelCheck::InvalidSubstring:
        return g_textProfinetInvalidSubstring.GetText();
    case ProfinetLabelCheck::SubstringTooLong:
        return g_textProfinetSubTooLong.GetText();
    }
    return wxString();
}

// Abstract because the class has no default constructor through which wxWidgets could create it by
// name.
wxIMPLEMENT_ABSTRACT_CLASS(ProfinetNameDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ProfinetNameDialog, wxDialog)
    EVT_MENU(wxID_EXIT, ProfinetNameDialog::OnExit)
    EVT_BUTTON(ID_READ, ProfinetNameDialog::OnRead)
    EVT_BUTTON(ID_WRITE, ProfinetNameDialog::OnWrite)
    EVT_TEXT(ID_NAME, ProfinetNameDialog::OnNameChanged)
    EVT_TEXT_ENTER(ID_NAME_NOTIFIED, ProfinetNameDialog::OnNameNotified)
    EVT_TEXT_ENTER(ID_WRITE_REPLY, ProfinetNameDialog::OnWriteReply)
wxEND_EVENT_TABLE()
// clang-format on

ProfinetNameDialog::ProfinetNameDialog(InverterDocumentInterface* document, wxWindow* parent,
                                       const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN, name),
      m_document(document)
{
    lmx::SetAppIcon(this);
    CreateControls();
    lmx::PlaceNearParent(this);
    // Registered before the value is requested, so that the answer finds its listener.
    m_document->RegisterListener(this, ID_NAME_NOTIFIED, kNameParameterId);
    // Write stays disabled until OnNameChanged has seen a valid name and the feature that permits
    // writing.
    m_writeButton->Disable();
    m_document->RequestValue(kNameParameterId);
    m_statusBar->SetStatusText(wxString(), 0);
}

ProfinetNameDialog::~ProfinetNameDialog()
{
    // Null after OnExit, which has already unregistered the dialog.
    if (m_document)
        m_document->UnregisterListener(this);
}

void ProfinetNameDialog::CreateControls()
{
    // No size grip, as the dialog has no resizable border.
    m_statusBar = new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP, wxT("statusBar"));
    m_nameText = new wxTextCtrl(this, ID_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxT("text"));
    m_readButton = new wxButton(this, ID_READ, g_textProfinetRead.GetText());
    m_writeButton = new wxButton(this, ID_WRITE, g_textProfinetWrite.GetText());
    wxButton* closeButton = new wxButton(this, wxID_CANCEL, lmx::stdtext::ButtonClose.GetText());

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_readButton, 0, wxALL, 10);
    buttons->Add(m_writeButton, 0, wxALL, 10);
    buttons->AddStretchSpacer();
    buttons->Add(closeButton, 0, wxALL, 10);

    wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_nameText, 0, wxEXPAND | wxALL, 10);
    box->Add(buttons, 0, wxEXPAND);
    box->Add(m_statusBar, 0, wxEXPAND);
    SetSizerAndFit(box);
    Layout();
}

// The line is the caller's __LINE__, so the message tells which handler found no document.
void ProfinetNameDialog::ReportMissingDocument(int line)
{
    lmx::ShowErrorMessage(this, lmx::g_textInternal.Format(wxString::FromUTF8(kSourceName),
                                                           wxString::Format(wxT("%d"), line)),
                          nullptr, kErrorBoxStyle);
}

void ProfinetNameDialog::ShowWriteError(int result)
{
    lmx::ShowErrorMessage(this, m_document->GetParameterErrorText(result, kNameParameterId), nullptr,
                          kErrorBoxStyle);
}

void ProfinetNameDialog::OnExit(wxCommandEvent&)
{
    // The dialog object can outlive Close, so it is detached here; a later Read or Write then
    // reports the missing document instead of using it.
    if (m_document)
        m_document->UnregisterListener(this);
    m_document = nullptr;
    Close();
}

void ProfinetNameDialog::OnRead(wxCommandEvent&)
{
    if (!m_document) {
        ReportMissingDocument(__LINE__);
        return;
    }
    m_document->RequestValue(kNameParameterId);
}

void ProfinetNameDialog::OnWrite(wxCommandEvent&)
{
    if (!m_document) {
        ReportMissingDocument(__LINE__);
        return;
    }
    const lm::Variant value(m_nameText->GetValue().ToStdWstring());
    // The name is not checked again here; the disabled Write button keeps invalid ones out. Zero
    // means only that no error came back at once, and the outcome follows in OnWriteReply.
    const int result =
        m_document->SetParameterProperty(kNameParameterId, wxT("value"), value, true, this, ID_WRITE_REPLY);
    if (result != 0)
        ShowWriteError(result);
}

void ProfinetNameDialog::OnNameChanged(wxCommandEvent&)
{
    if (!m_document)
        return;
    const wxString error =
        GetProfinetNameError(m_nameText->GetValue(), m_document->HasFeature(kFeatureEmptyName));
    m_statusBar->SetStatusText(error, 0);
    // A valid name without the write feature leaves the button as it is, which is disabled from
    // the constructor on.
    if (!error.empty())
        m_writeButton->Disable();
    else if (m_document->HasFeature(kFeatureWriteName))
        m_writeButton->Enable();
}

void ProfinetNameDialog::OnNameNotified(wxCommandEvent& event)
{
    if (!m_document || static_cast<uint32_t>(event.GetInt()) != kNameParameterId)
        return;
    // SetValue raises a text event, so OnNameChanged checks the name from the drive like a typed
    // one. Text the user has not yet written is replaced.
    m_nameText->SetValue(m_document->GetPropertyText(kNameParameterId, wxT("value"), wxString()));
}

void ProfinetNameDialog::OnWriteReply(wxCommandEvent& event)
{
    if (m_document && event.GetInt() != 0)
        ShowWriteError(event.GetInt());
}
