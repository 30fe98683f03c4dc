/*
 * Carries a text command in an event and takes such a text apart. CommandString parses once, when
 * the text is set, into m_parts, with the name at index 0 and the arguments after it; the getters
 * only read that array.
 */
#include "common.wx/lmxcommandevent.h"

#include <wx/tokenzr.h>

#include <cerrno>
#include <cstdlib>

const wxEventType lmxEVT_COMMAND_TEXT = wxNewEventType();

lmxCommandEvent::lmxCommandEvent(const wxString& command) : wxCommandEvent(lmxEVT_COMMAND_TEXT, 0)
{
    SetString(command);
}

lmxCommandEvent::lmxCommandEvent(wxEventType type, int id) : wxCommandEvent(type, id) {}

lmxCommandEvent::lmxCommandEvent(const lmxCommandEvent& other) : wxCommandEvent(other) {}

lmxCommandEvent::~lmxCommandEvent() = default;

// An event queue keeps a clone, so the copy must have this class's type.
wxEvent* lmxCommandEvent::Clone() const
{
    return new lmxCommandEvent(*this);
}

namespace lmx {

CommandString::CommandString(const wxString& text) : m_text(text)
{
    Parse();
}

void CommandString::SetText(const wxString& text)
{
    m_text = text;
    Parse();
}

void CommandString::Parse()
{
    // The text Go(a,,b) gives the parts Go, a, an empty one and b. Without an opening parenthesis
    // the whole text is the name; without a closing one the arguments run to the end.
    m_parts.clear();
    const size_t open = m_text.find(wxT('('));
    m_parts.Add(open == wxString::npos ? m_text : m_text.substr(0, open));
    if (open == wxString::npos)
        return;
    const size_t close = m_text.find(wxT(')'), open + 1);
    const wxString arguments =
        m_text.substr(open + 1, close == wxString::npos ? wxString::npos : close - open - 1);
    // Empty arguments between commas keep their place, but an empty one after the last comma is
    // not returned. Commas cannot be quoted.
    wxStringTokenizer tokens(arguments, wxT(","), wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens())
        m_parts.Add(tokens.GetNextToken());
}

wxString CommandString::GetName() const
{
    return m_parts.empty() ? wxString() : m_parts[0];
}

wxString CommandString::GetArgument(size_t index, const wxString& defaultValue) const
{
    return index + 1 < m_parts.size() ? m_parts[index + 1] : defaultValue;
}

int32_t CommandString::GetLongArgument() const
{
    if (GetArgumentCount() != 1)
        return -1;
    // The leading number counts even when other characters follow it.
    const wxScopedCharBuffer text = m_parts[1].utf8_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.data(), &end, 0);
    // The range is checked before narrowing to 32 bits. A result of -1 may therefore be a failure
    // or the argument -1 itself.
    if (end == text.data() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return -1;
    return static_cast<int32_t>(value);
}

double CommandString::GetDoubleArgument(int index, double defaultValue) const
{
    if (index < 0 || index >= GetArgumentCount())
        return defaultValue;
    double value = defaultValue;
    // Unlike the integer getter, this one takes the default when other characters follow the
    // number.
    return m_parts[static_cast<size_t>(index) + 1].ToDouble(&value) ? value : defaultValue;
}

} // namespace lmx
