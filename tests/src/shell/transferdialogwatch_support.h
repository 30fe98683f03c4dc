// Watches the transfer dialogs a test opens: gives them a short reply limit
// as they open, so that waits for a silent drive stay short, notes how long
// the watched one stayed open, and ends one by force that would stay open for
// ever, so that a dialog that waits on is a failure, not a hang.
#pragma once

#include "src/kit/accessparametersdialog.h"

#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <functional>

namespace lmtest {

class TransferDialogWatch : public wxModalDialogHook {
public:
    enum Watched { FirstOnly, EveryOne };

    TransferDialogWatch(int replyLimitMs, int forcedEndMs, Watched watched)
        : m_replyLimitMs(replyLimitMs), m_forcedEndMs(forcedEndMs), m_watched(watched)
    {
        Register();
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_dialog == nullptr)
                return;
            m_forced = true;
            m_dialog->EndModal(wxID_CANCEL);
        });
    }
    ~TransferDialogWatch() override { Unregister(); }
    TransferDialogWatch(const TransferDialogWatch&) = delete;
    TransferDialogWatch& operator=(const TransferDialogWatch&) = delete;

    bool Opened() const { return m_opened; }
    bool EndedByItself() const { return m_opened && !m_forced && m_dialog == nullptr; }
    // Real time the last watched dialog stayed open.
    long OpenMs() const { return m_openMs; }
    // Runs when a watched dialog opens.
    std::function<void()> onOpen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* transfer = dynamic_cast<AccessParametersDialog*>(dialog);
        if (transfer == nullptr || (m_watched == FirstOnly && m_opened))
            return wxID_NONE;
        transfer->SetTimeLimits(m_replyLimitMs, AccessParametersDialog::kCloseDelayMs);
        m_dialog = dialog;
        m_opened = true;
        m_open.Start();
        m_watchdog.StartOnce(m_forcedEndMs);
        if (onOpen)
            onOpen();
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog != m_dialog)
            return;
        m_openMs = m_open.Time();
        m_watchdog.Stop();
        m_dialog = nullptr;
    }

private:
    const int m_replyLimitMs;
    const int m_forcedEndMs;
    const Watched m_watched;
    wxDialog* m_dialog = nullptr;
    wxTimer m_watchdog;
    wxStopWatch m_open;
    long m_openMs = 0;
    bool m_opened = false;
    bool m_forced = false;
};

} // namespace lmtest
