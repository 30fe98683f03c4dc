// The program's about box: name, version and build, a description and notice
// from the brand texts, the edition's logo (a link to the vendor's page when
// the brand names one) and the maker's logo with a link to the maker's page.
// Ctrl+C or the context menu's Copy puts its text on the clipboard.
#pragma once

#include "common.wx/lmxrestext.h"

#include <wx/dialog.h>

class wxGenericStaticBitmap;

namespace abouttext {
extern lmx::ResText Title;
extern lmx::ResText Version;
extern lmx::ResText Description;
extern lmx::ResText Notice;
extern lmx::ResText SoftwareBy;
} // namespace abouttext

class AboutDialog : public wxDialog {
public:
    // The maker's web page behind its logo.
    static const wxChar* const kMakerAddress;

    // The title is always "About <application>"; the one passed is not used.
    AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                const wxString& name);

    const wxString& GetCopyText() const { return m_copyText; }
    wxGenericStaticBitmap* GetProductLogo() const { return m_productLogo; }
    wxGenericStaticBitmap* GetMakerLogo() const { return m_makerLogo; }
    // Puts the copy text on the clipboard; nothing when it cannot be opened.
    void CopyToClipboard();
    // The product logo's file: "logo.png" in the resources, else "logo.jpg"; empty when neither exists.
    static wxString FindProductLogoFile();

private:
    void BuildContents();
    wxGenericStaticBitmap* MakeLogo(const wxString& path, const wxString& address);
    void OnKeyUp(wxKeyEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxString m_copyText;
    wxGenericStaticBitmap* m_productLogo = nullptr;
    wxGenericStaticBitmap* m_makerLogo = nullptr;

    wxDECLARE_ABSTRACT_CLASS(AboutDialog);
    wxDECLARE_EVENT_TABLE();
};
