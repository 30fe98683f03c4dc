// Translatable texts: every text the user sees is a global ResText that
// registers itself at start-up; the language files later fill its translation.
#pragma once

#include <wx/string.h>

#include <vector>

namespace lmx {

class ResText {
public:
    ResText(const wxString& group, const wxString& key, const wxString& defaultText);
    // A text that goes (one a window or a test held) leaves the registry, so
    // that no look-up meets it after.
    virtual ~ResText();

    // The translation when there is one, else the English default.
    const wxString& GetText() const;

    // GetText with "$1" to "$4" filled, each placeholder in turn over the whole text.
    wxString Format(const wxString& a1) const;
    wxString Format(const wxString& a1, const wxString& a2) const;
    wxString Format(const wxString& a1, const wxString& a2, const wxString& a3) const;
    wxString Format(const wxString& a1, const wxString& a2, const wxString& a3, wxString a4) const;

    virtual wxString GetTextType() const;

    const wxString& GetGroup() const { return m_group; }
    const wxString& GetKey() const { return m_key; }
    const wxString& GetDefaultText() const { return m_defaultText; }
    const wxString& GetTranslation() const { return m_translation; }

    // Written only by the language-file functions.
    void SetTranslation(const wxString& text) { m_translation = text; }

private:
    wxString m_group;
    wxString m_key;
    wxString m_translation;
    wxString m_defaultText;
};

class ResTextError : public ResText {
public:
    using ResText::ResText;
    wxString GetTextType() const override;
};

class ResTextMenu : public ResText {
public:
    using ResText::ResText;
    wxString GetTextType() const override;
};

// A button's label is its own key: "&Cancel" is stored under "Cancel" and shows "&Cancel".
class ResTextButton : public ResText {
public:
    ResTextButton(const wxString& group, const wxString& key);
    wxString GetTextType() const override;
};

class ResTextStatus : public ResText {
public:
    using ResText::ResText;
    wxString GetTextType() const override;
};

// Every registered text in the order of construction. Never null entries.
const std::vector<ResText*>& GetResTextRegistry();

ResText* FindDynamicResText(const wxString& group, const wxString& key);
ResText* GetDynamicResText(const wxString& group, const wxString& key, const wxString& defaultText);

// The current text of the first registered text with that type, group and key,
// else "type|group|key".
wxString GetResourceText(const wxString& textType, const wxString& group, const wxString& key);

// "resource:Type|Group|Key" names a registered text; anything else comes back unchanged.
wxString ResolveResourceText(const wxString& text);

wxString EscapeXml(wxString text);

// The "resources" folder of the program's data folder, without a trailing separator.
wxString GetResourcesDir();
wxString GetResourceFilePath(const wxString& fileName);
// Points GetResourcesDir at another folder (tests, relocated installs); empty restores the default.
void SetResourcesDir(const wxString& dir);

// The program's data folder: the folder of the executable, or <prefix>/share/<program>
// when the executable lies in an installed "bin" folder.
wxString GetProgramDataDir();
// Points GetProgramDataDir (and the default resources folder) at another
// folder (tests); empty restores the default.
void SetProgramDataDir(const wxString& dir);
// The folder <prefix>/<kind>/<program> of a program that lies in an installed
// "<prefix>/bin" folder; empty for a program anywhere else.
wxString GetInstalledProgramFolder(const wxString& programPath, const wxString& kind);

void ReleaseResTextRegistries();

} // namespace lmx
