#include "src/kit/modalloops.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

// The dialogs in the order they opened modally; each leaves when its loop
// has ended. A dialog that another hook kept from showing never leaves, but
// it is never modal either.
class OpenedDialogs : public wxModalDialogHook {
public:
    static OpenedDialogs& Get()
    {
        static OpenedDialogs opened;
        return opened;
    }

    // Whether a dialog that opened after this one still runs modally.
    bool HasModalAbove(const wxDialog* dialog) const
    {
        auto it = std::find_if(m_opened.rbegin(), m_opened.rend(),
                               [dialog](const wxWeakRef<wxDialog>& opened) { return opened.get() == dialog; });
        if (it == m_opened.rend())
            return false;
        return std::any_of(m_opened.rbegin(), it,
                           [](const wxWeakRef<wxDialog>& opened) { return opened && opened->IsModal(); });
    }

    // Whether a dialog that opened modally has not yet left its loop (one
    // that ended is hidden while its loop still runs).
    bool AnyLoopRuns() const
    {
        return std::any_of(m_opened.begin(), m_opened.end(),
                           [](const wxWeakRef<wxDialog>& opened) { return opened.get() != nullptr; });
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_opened.erase(std::remove_if(m_opened.begin(), m_opened.end(),
                                      [](const wxWeakRef<wxDialog>& opened) { return !opened; }),
                       m_opened.end());
        m_opened.emplace_back(dialog);
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        const auto last = std::find_if(m_opened.rbegin(), m_opened.rend(),
                                       [dialog](const wxWeakRef<wxDialog>& opened) { return opened.get() == dialog; });
        if (last != m_opened.rend())
            m_opened.erase(std::next(last).base());
        // A dialog below that waited to end does so at the next idle.
        wxWakeUpIdle();
    }

private:
    OpenedDialogs() { Register(); }
    ~OpenedDialogs() override { Unregister(); }

    std::vector<wxWeakRef<wxDialog>> m_opened;
};

} // namespace

bool AnyDialogLoopRuns()
{
    return AnyDialogRunsModally() || OpenedDialogs::Get().AnyLoopRuns();
}

ModalLoopEnd::ModalLoopEnd(wxDialog* dialog) : m_dialog(dialog)
{
    OpenedDialogs::Get();
}

void ModalLoopEnd::End(int result)
{
    m_result = result;
    if (m_dialog->IsModal() && OpenedDialogs::Get().HasModalAbove(m_dialog)) {
        m_waiting = true;
        return;
    }
    EndNow();
}

void ModalLoopEnd::OnIdle()
{
    if (m_waiting && !OpenedDialogs::Get().HasModalAbove(m_dialog))
        EndNow();
}

void ModalLoopEnd::EndNow()
{
    m_waiting = false;
    if (m_dialog->IsModal()) {
        m_dialog->EndModal(m_result);
        return;
    }
    m_dialog->SetReturnCode(m_result);
    m_dialog->Hide();
}
