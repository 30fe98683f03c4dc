/*
 * Lays a text out as a column of labels, with a width limit only on small screens. CreateTextSizer
 * picks the limit and Wrap cuts the text, handing each line to OnOutputLine. That method adds to
 * m_sizer, so CreateSizer has to set it before calling Wrap.
 */
#include "common.wx/lmxtextsizer.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace lmx {

namespace {
// Blank between text and spacer lines, in pixels.
constexpr int kEmptyLineWidth = 5;
// How much narrower than the screen a text may be on a small screen.
constexpr int kSmallScreenMargin = 25;
} // namespace

void TextWrapper::Wrap(wxWindow* window, const wxString& text, int widthMax)
{
    const wxArrayString lines = wxSplit(text, wxT('\n'), wxT('\0'));
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n > 0)
            OnNewLine();
        wxString line = lines[n];
        if (widthMax >= 0) {
            size_t lastBlank = wxString::npos;
            for (size_t pos = 0; pos < line.length(); ++pos) {
                if (line[pos] == wxT(' '))
                    lastBlank = pos;
                // Without a blank to cut at, a long word stays whole and may exceed the limit.
                // With room for five equally wide characters, "aaa bb cc" overflows at the sixth,
                // "aaa" goes out and scanning restarts on "bb cc".
                if (lastBlank == wxString::npos || window->GetTextExtent(line.Left(pos + 1)).x <= widthMax)
                    continue;
                OnOutputLine(line.Left(lastBlank));
                line.erase(0, lastBlank + 1);
                // The loop's increment wraps this to 0, the start of the remaining line.
                pos = static_cast<size_t>(-1);
                lastBlank = wxString::npos;
            }
        }
        OnOutputLine(line);
    }
}

TextSizerWrapper::TextSizerWrapper(wxWindow* window) : m_window(window) {}

wxSizer* TextSizerWrapper::CreateSizer(const wxString& text, int widthMax)
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    Wrap(m_window, text, widthMax);
    return m_sizer;
}

void TextSizerWrapper::OnOutputLine(const wxString& line)
{
    if (!line.empty()) {
        m_sizer->Add(new wxStaticText(m_window, wxID_ANY, line, wxDefaultPosition, wxDefaultSize, 0,
                                      wxT("staticText")));
        return;
    }
    if (m_emptyLineHeight == 0)
        m_emptyLineHeight = m_window->GetCharHeight();
    m_sizer->Add(kEmptyLineWidth, m_emptyLineHeight);
}

wxBoxSizer* CreateTextSizer(wxWindow* parent, const wxString& text)
{
    int widthMax = -1;
    if (wxSystemSettings::GetScreenType() <= wxSYS_SCREEN_PDA)
        widthMax = wxSystemSettings::GetMetric(wxSYS_SCREEN_X) - kSmallScreenMargin;
    wxString shown = text;
    // wxStaticText takes a single ampersand as a mnemonic mark, so it must be doubled to show.
    shown.Replace(wxT("&"), wxT("&&"));
    TextSizerWrapper wrapper(parent);
    return static_cast<wxBoxSizer*>(wrapper.CreateSizer(shown, widthMax));
}

} // namespace lmx
