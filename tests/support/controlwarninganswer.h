// Answers the manual-control warning without a window: each time the document
// would ask, the question goes to the message hook (a MessageRecorder records
// it and gives its answer) or, without a hook, gets the answer given here.
#pragma once

#include "src/cockpit/controlwarningdialog.h"

#include "common.wx/lmxmessagehook.h"

#include <wx/defs.h>

namespace lmtest {

class ControlWarningAnswer {
public:
    explicit ControlWarningAnswer(int answer = wxID_CANCEL) : m_answer(answer)
    {
        SetControlWarningDialog([this](wxWindow* parent) {
            ++m_count;
            lmx::MessageBoxRequest request;
            request.parent = parent;
            request.caption = wxT("Manual Control");
            int result = m_answer;
            lmx::RouteMessageBox(request, result);
            return result;
        });
    }
    ~ControlWarningAnswer() { SetControlWarningDialog({}); }
    ControlWarningAnswer(const ControlWarningAnswer&) = delete;
    ControlWarningAnswer& operator=(const ControlWarningAnswer&) = delete;

    void SetAnswer(int answer) { m_answer = answer; }
    int Count() const { return m_count; }

private:
    int m_answer;
    int m_count = 0;
};

} // namespace lmtest
