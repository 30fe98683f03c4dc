// A process-wide hook in front of every message box.
//
// Tests and batch runs install a handler so that no modal box ever waits for
// a person: the handler sees what would have been shown and returns the
// button id that the box would have returned.
#pragma once

#include <wx/string.h>
#include <wx/arrstr.h>

#include <functional>
#include <vector>

class wxWindow;

namespace lmx {

// The style of a message box: its buttons, icon, Esc button and details. A
// type of its own, so that the toolkit's wxOK, wxYES_NO or wxICON_* (other
// numbers with other meanings) passed to a box do not compile.
class MessageStyle {
public:
    constexpr MessageStyle() = default;
    // Only for the named styles of lmxmessagedialog.h.
    constexpr explicit MessageStyle(long bits) : m_bits(bits) {}

    constexpr MessageStyle operator|(MessageStyle other) const { return MessageStyle(m_bits | other.m_bits); }
    constexpr MessageStyle operator&(MessageStyle other) const { return MessageStyle(m_bits & other.m_bits); }
    constexpr MessageStyle operator~() const { return MessageStyle(~m_bits); }
    MessageStyle& operator|=(MessageStyle other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    constexpr bool operator==(MessageStyle other) const { return m_bits == other.m_bits; }
    constexpr bool operator!=(MessageStyle other) const { return m_bits != other.m_bits; }
    // True when any style is set.
    constexpr explicit operator bool() const { return m_bits != 0; }
    // The number, for logs and test output.
    constexpr long Bits() const { return m_bits; }

private:
    long m_bits = 0;
};

struct MessageBoxButton {
    int id = 0;
    wxString label;
};

struct MessageBoxRequest {
    wxWindow* parent = nullptr;
    wxString message;
    wxString caption;
    MessageStyle style;
    // Detail lines listed under the message; empty when none were given.
    wxArrayString details;
    bool hasDetails = false;
    // The caller's own buttons (forms with chosen labels); empty for the standard buttons.
    std::vector<MessageBoxButton> buttons;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs a handler and returns the one it replaces (empty when none).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// True when a handler is installed.
bool HasMessageBoxHandler();

// Hands the request to the installed handler. Returns false when there is none;
// otherwise stores the handler's answer in result.
bool RouteMessageBox(const MessageBoxRequest& request, int& result);

} // namespace lmx
