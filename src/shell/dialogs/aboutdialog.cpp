/*
 * Builds a dialog from resource and brand texts and puts its main texts on the clipboard as one
 * string. BuildContents runs once, from the constructor: it formats the texts, loads the two
 * logos, lays everything out and stores the string in m_copyText, which both ways of copying read
 * later. Either logo may be missing; its place in the layout is then left out. Key events of the
 * child windows are handed to the dialog, so that its shortcut works wherever the focus is.
 */
#include "src/shell/dialogs/aboutdialog.h"

#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/kit/externalopen.h"

#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxversion.h"
#include "common.wx/lmxwindowpos.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/generic/statbmpg.h>
#include <wx/stattext.h>

namespace abouttext {
lmx::ResText Title(wxT("About"), wxT("Title"), wxT("About $1"));
// BuildContents passes the application name, the version and the build number, in this order, for
// $1, $2 and $3.
lmx::ResText Version(wxT("About"), wxT("Version"), wxT("$1\nVersion $2 (Build $3)"));
lmx::ResText Description(wxT("About"), wxT("Description"), wxT("This is the PC user interface for $1 of $2"));
lmx::ResText Notice(wxT("About"), wxT("Notice"), wxT("Copyright $1. All rights reserved."));
lmx::ResText SoftwareBy(wxT("About"), wxT("SWby"), wxT("Software by"));
} // namespace abouttext

const wxChar* const AboutDialog::kMakerAddress = wxT("https://www.tarnweller.com");

namespace {

constexpr int kBorder = 10;
const wxChar* const kBitmapName = wxT("staticBitmap");

wxString AppName()
{
    // Without an application object the name is empty, and the texts are formatted all the same.
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
}

// Every key-up inside the dialog reaches it, wherever the focus is (key
// events do not travel up to the parent by themselves).
void ForwardKeyUp(wxWindow* window, wxEvtHandler* dialog)
{
    window->Bind(wxEVT_KEY_UP, [dialog](wxKeyEvent& event) {
        // OnKeyUp skips the keys it does not use, so ProcessEvent returns false for them and the
        // window's own handling goes on. A handled key stops here.
        if (!dialog->ProcessEvent(event))
            event.Skip();
    });
    for (wxWindow* child : window->GetChildren())
        ForwardKeyUp(child, dialog);
}

} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(AboutDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog)
    EVT_KEY_UP(AboutDialog::OnKeyUp)
    EVT_MENU(wxID_COPY, AboutDialog::OnCopy)
    EVT_CONTEXT_MENU(AboutDialog::OnContextMenu)
wxEND_EVENT_TABLE()
// clang-format on

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID, const wxString&, const wxPoint&, const wxSize&,
                         const wxString& name)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN, name)
{
    // The contents come first: they give the dialog its final size, which must be known before it
    // is placed near the parent.
    BuildContents();
    SetTitle(abouttext::Title.Format(AppName()));
    lmx::SetAppIcon(this);
    lmx::PlaceNearParent(this);
}

wxString AboutDialog::FindProductLogoFile()
{
    for (const wxChar* name : {wxT("logo.png"), wxT("logo.jpg")}) {
        const wxString path = GetResourcePath(name);
        if (wxFileName::FileExists(path))
            return path;
    }
    return wxString();
}

// Returns null for a missing or unreadable picture, a plain picture when the address is empty, and
// otherwise a picture that acts as a link. The control is created only after the image has loaded,
// so a failure leaves no empty child window behind.
wxGenericStaticBitmap* AboutDialog::MakeLogo(const wxString& path, const wxString& address)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return nullptr;
    wxImage image;
    {
        // Keeps wxWidgets from showing its own error for a file that is no readable image; logging
        // is back at the end of this block.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
            return nullptr;
    }
    // The generic control is a window of its own: GTK's image gets no mouse events.
    auto* logo = new wxGenericStaticBitmap(this, wxID_ANY, wxBitmap(image), wxDefaultPosition, wxDefaultSize, 0, kBitmapName);
    if (address.empty())
        return logo;
    // The handlers run long after this method has returned, so they hold the address by value. The
    // hand cursor is set on the dialog, and the leave handler has to take back both the cursor and
    // the tooltip.
    logo->Bind(wxEVT_ENTER_WINDOW, [this, logo, address](wxMouseEvent& event) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        logo->SetToolTip(address);
        event.Skip();
    });
    logo->Bind(wxEVT_LEAVE_WINDOW, [this, logo](wxMouseEvent& event) {
        SetCursor(wxNullCursor);
        logo->UnsetToolTip();
        event.Skip();
    });
    logo->Bind(wxEVT_LEFT_UP, [address](wxMouseEvent& event) {
        external::OpenWebAddress(address);
        event.Skip();
    });
    return logo;
}

void AboutDialog::BuildContents()
{
    const wxString version = abouttext::Version.Format(AppName(), lmx::GetProgramVersion(), lmx::GetBuildNumber());
    const wxString vendorLong = brand::Text(brand::kVendorLong);
    const wxString description = abouttext::Description.Format(brand::Text(brand::kProduct), vendorLong) +
                                 wxT("\n\n") + abouttext::Notice.Format(vendorLong);
    m_productLogo = MakeLogo(FindProductLogoFile(), brand::Text(brand::kVendorUrl));
    m_makerLogo = MakeLogo(GetResourcePath(wxT("tarnweller.png")), kMakerAddress);

    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The spacer takes the free height, which moves the version text down to the lower edge of the
    // product logo.
    column->AddStretchSpacer();
    column->Add(new wxStaticText(this, wxID_ANY, version), 0, wxEXPAND | wxALL, kBorder);
    top->Add(column, 1, wxEXPAND);
    if (m_productLogo)
        top->Add(m_productLogo, 0, wxALL, kBorder);
    box->Add(top, 0, wxEXPAND);
    box->Add(new wxStaticText(this, wxID_ANY, description), 0, wxALIGN_CENTER | wxALL, kBorder);
    if (m_makerLogo) {
        auto* label = new wxBoxSizer(wxHORIZONTAL);
        label->AddStretchSpacer();
        label->Add(new wxStaticText(this, wxID_ANY, abouttext::SoftwareBy.GetText(), wxDefaultPosition,
                                    wxDefaultSize, 0, wxT("staticText")),
                   0, wxTOP | wxRIGHT, kBorder);
        box->Add(label, 0, wxEXPAND);
        auto* logo = new wxBoxSizer(wxHORIZONTAL);
        logo->AddStretchSpacer();
        logo->Add(m_makerLogo, 0, wxBOTTOM | wxRIGHT, kBorder);
        box->Add(logo, 0, wxEXPAND);
    }
    // The box's one button is OK; Esc, which the dialog maps to it, ends the box too.
    box->Add(new wxButton(this, wxID_OK, lmx::stdtext::ButtonOk.GetText()), 0, wxALIGN_CENTER | wxALL, kBorder);
    // The blank line separates the two blocks, as in "Name", "Version 1.2 (Build 34)", an empty
    // line, then the description and the notice.
    m_copyText = version + wxT("\n\n") + description;
    SetSizerAndFit(box);
    // Must stay after the last child is created: a window added later would not pass its key
    // events on.
    for (wxWindow* child : GetChildren())
        ForwardKeyUp(child, GetEventHandler());
}

void AboutDialog::OnKeyUp(wxKeyEvent& event)
{
    const bool copyKey = event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c';
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+C is passed on. Returning without Skip
    // marks the key as handled, also for the child window that forwarded it.
    if (IsEnabled() && copyKey && event.GetModifiers() == wxMOD_CONTROL) {
        CopyToClipboard();
        return;
    }
    event.Skip();
}

void AboutDialog::CopyToClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(m_copyText));
    wxTheClipboard->Close();
}

void AboutDialog::OnCopy(wxCommandEvent&)
{
    CopyToClipboard();
}

// GTK gives dialogs no system menu: its Copy item lives in a context menu.
void AboutDialog::OnContextMenu(wxContextMenuEvent&)
{
    // The menu can live on the stack because PopupMenu returns only after it has closed. Its
    // command arrives at OnCopy through the event table.
    wxMenu menu;
    menu.Append(wxID_COPY, lmx::stdtext::MenuEditCopy.GetText());
    PopupMenu(&menu);
}
