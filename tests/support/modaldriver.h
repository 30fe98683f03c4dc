// Runs modal dialogs without a person: each dialog that opens gets the next
// step, run inside its modal loop; a dialog that the step leaves open is
// ended five seconds (or the given time) after the step returned, with -1, so
// a test fails instead of hanging. The time counts from the step's end, not
// the dialog's start: a step that drives a dialog for long on a loaded machine
// keeps it. A dialog that ends by itself after long work gets a longer time.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lmtest {

class ModalDriver : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog*)>;

    explicit ModalDriver(std::vector<Step> steps = {}, int giveUpMs = 5000)
        : m_steps(steps.begin(), steps.end()), m_giveUpMs(giveUpMs)
    {
        Register();
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (IsOpen(m_watched) && m_watched->IsModal())
                m_watched->EndModal(-1);
        });
    }
    ~ModalDriver() override
    {
        *m_alive = false;
        Unregister();
    }

    void Add(Step step) { m_steps.push_back(std::move(step)); }
    // The class names of the dialogs that opened, in order.
    const std::vector<wxString>& Opened() const { return m_opened; }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_open.push_back(dialog);
        m_opened.push_back(dialog->GetClassInfo() ? wxString(dialog->GetClassInfo()->GetClassName()) : wxString());
        Step step;
        if (!m_steps.empty()) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
        }
        wxTheApp->CallAfter([this, alive = m_alive, dialog, step] {
            // A dialog that ended before its step came is gone: nothing to drive.
            if (!*alive || !IsOpen(dialog))
                return;
            if (step)
                step(dialog);
            else if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            if (*alive && IsOpen(dialog) && dialog->IsModal()) {
                m_watched = dialog;
                m_watchdog.StartOnce(m_giveUpMs);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        m_open.erase(std::remove(m_open.begin(), m_open.end(), dialog), m_open.end());
        if (dialog == m_watched) {
            m_watchdog.Stop();
            m_watched = nullptr;
        }
    }

private:
    bool IsOpen(wxDialog* dialog) const
    {
        return dialog != nullptr && std::find(m_open.begin(), m_open.end(), dialog) != m_open.end();
    }

    std::deque<Step> m_steps;
    int m_giveUpMs;
    std::vector<wxString> m_opened;
    // The dialogs whose modal loops run, innermost last.
    std::vector<wxDialog*> m_open;
    wxDialog* m_watched = nullptr;
    wxTimer m_watchdog;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
