// Records message boxes instead of showing them, and answers with a chosen button.
#pragma once

#include "common.wx/lmxmessagehook.h"

#include <vector>

namespace lmtest {

class MessageRecorder {
public:
    // answer: the button id every recorded box returns (0: the box's escape answer is not
    // known here, so 0 is returned).
    explicit MessageRecorder(int answer = 0);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void SetAnswer(int answer) { m_answer = answer; }
    const std::vector<lmx::MessageBoxRequest>& Messages() const { return m_messages; }
    size_t Count() const { return m_messages.size(); }
    // The message text of the last box; empty when none was shown.
    wxString LastMessage() const;
    // The text of the first box whose message contains text; empty when none did.
    wxString FirstContaining(const wxString& text) const;
    void Clear() { m_messages.clear(); }

private:
    int m_answer;
    std::vector<lmx::MessageBoxRequest> m_messages;
    lmx::MessageBoxHandler m_previous;
};

} // namespace lmtest
