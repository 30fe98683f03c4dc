// Runs modal dialogs without a person: each dialog that opens gets the next
// step, run inside its modal loop; a dialog that the step leaves open is
// ended after five seconds with -1, so a test fails instead of hanging.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <vector>

namespace lmtest {

class ModalDriver : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog*)>;

    explicit ModalDriver(std::vector<Step> steps = {}) : m_steps(steps.begin(), steps.end())
    {
        Register();
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_dialog && m_dialog->IsModal())
                m_dialog->EndModal(-1);
        });
    }
    ~ModalDriver() override { Unregister(); }

    void Add(Step step) { m_steps.push_back(std::move(step)); }
    // The class names of the dialogs that opened, in order.
    const std::vector<wxString>& Opened() const { return m_opened; }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_dialog = dialog;
        m_opened.push_back(dialog->GetClassInfo() ? wxString(dialog->GetClassInfo()->GetClassName()) : wxString());
        Step step;
        if (!m_steps.empty()) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
        }
        wxTheApp->CallAfter([dialog, step] {
            if (step)
                step(dialog);
            else if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        m_watchdog.StartOnce(5000);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_watchdog.Stop();
        m_dialog = nullptr;
    }

private:
    std::deque<Step> m_steps;
    std::vector<wxString> m_opened;
    wxDialog* m_dialog = nullptr;
    wxTimer m_watchdog;
};

// Presses a button of the dialog as a click would.
inline void PressButton(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace lmtest
