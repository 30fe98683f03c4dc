// Turns a multi-line text into a column of static texts for dialogs and popups.
#pragma once

#include <wx/string.h>

class wxBoxSizer;
class wxSizer;
class wxWindow;

namespace lmx {

// Splits a text into lines: at line feeds and, with a width limit, at the last
// blank of a line that grew wider than the limit.
class TextWrapper {
public:
    virtual ~TextWrapper() = default;

protected:
    // widthMax < 0: no limit. The window's font measures the text.
    void Wrap(wxWindow* window, const wxString& text, int widthMax);

    virtual void OnOutputLine(const wxString& line) = 0;
    // Called between two lines.
    virtual void OnNewLine() {}
};

// Puts each wrapped line into a sizer: a static text per non-empty line and a
// spacer of the window's character height per empty one.
class TextSizerWrapper : public TextWrapper {
public:
    explicit TextSizerWrapper(wxWindow* window);

    wxSizer* CreateSizer(const wxString& text, int widthMax);

protected:
    void OnOutputLine(const wxString& line) override;

private:
    wxWindow* m_window;
    wxSizer* m_sizer = nullptr;
    int m_emptyLineHeight = 0;
};

// A new vertical sizer with the text's lines as static texts of parent; an
// "&" in the text is shown as it stands. The caller adds it to its own sizer.
wxBoxSizer* CreateTextSizer(wxWindow* parent, const wxString& text);

} // namespace lmx
