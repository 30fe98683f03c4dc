// Text commands: a window or a communication component asks the main frame to
// do something by posting an event whose text is name(argument,argument,...).
#pragma once

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>

// The process-wide event type of text commands.
extern const wxEventType lmxEVT_COMMAND_TEXT;

class lmxCommandEvent : public wxCommandEvent {
public:
    explicit lmxCommandEvent(const wxString& command);
    lmxCommandEvent(wxEventType type, int id);
    lmxCommandEvent(const lmxCommandEvent& other);
    ~lmxCommandEvent() override;

    wxEvent* Clone() const override;
};

namespace lmx {

// Splits a command text into its name and arguments.
class CommandString {
public:
    CommandString() = default;
    explicit CommandString(const wxString& text);

    void SetText(const wxString& text);
    const wxString& GetText() const { return m_text; }
    // Empty for an object that was never given a text.
    wxString GetName() const;
    int GetArgumentCount() const { return static_cast<int>(m_parts.size()) - 1; }
    wxString GetArgument(size_t index, const wxString& defaultValue) const;
    // The one argument as a number (decimal, 0x hexadecimal, leading 0 octal); -1 otherwise.
    int32_t GetLongArgument() const;
    double GetDoubleArgument(int index, double defaultValue) const;

private:
    void Parse();

    wxString m_text;
    wxArrayString m_parts;
};

} // namespace lmx
