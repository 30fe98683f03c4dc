/*
 * Swaps the message box handler for one that stores each request, and puts the earlier handler
 * back on destruction.
 */
#include "tests/support/messagerecorder.h"

namespace lmtest {

MessageRecorder::MessageRecorder(int answer) : m_answer(answer)
{
    // The lambda reads m_answer at each call, so SetAnswer also governs boxes that come later.
    m_previous = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) {
        m_messages.push_back(request);
        return m_answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    lmx::SetMessageBoxHandler(m_previous);
}

wxString MessageRecorder::LastMessage() const
{
    return m_messages.empty() ? wxString() : m_messages.back().message;
}

wxString MessageRecorder::FirstContaining(const wxString& text) const
{
    for (const lmx::MessageBoxRequest& request : m_messages)
        if (request.message.Contains(text))
            return request.message;
    return wxString();
}

} // namespace lmtest
