/*
 * Brackets each stop or release queued on a drive's communication thread with a start and an end
 * mark, and later tells from the end mark whether the drive took it. Ledger::Queue sends the
 * command and records the marks as a group, together with what was owed before it. A give-up
 * begins with SetAsideWhatEnded, which hands back the debts of groups that already failed.
 * SettleOwn closes it by waiting through WaitFor for the last mark and judging what remains. The
 * Report functions tell the user, on the console in a batch run and otherwise in a window.
 */
#include "src/documents/stopdelivery.h"

#include "common.wx/lmxclock.h"

#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/comm/commresults.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxrestext.h"
#include "common.wx/lmxthread.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace stopdelivery {

namespace {

lmx::ResText g_textWaiting(wxT("ManualControl"), wxT("waiting for stop"),
                           wxT("Waiting for the drive to take the stop ..."));
lmx::ResText g_textNotDelivered(wxT("ManualControl"), wxT("stop not delivered"),
                                wxT("The stop could not be delivered to the drive $1. The drive may still be "
                                    "running: check it and stop it at the drive."));
lmx::ResText g_textNotReachable(wxT("ManualControl"), wxT("not reachable"),
                                wxT("The drive $1 cannot be reached: the link to it is lost. Nothing was sent to it."));
lmx::ResText g_textOwedWhileDisconnected(
    wxT("ManualControl"), wxT("owed while disconnected"),
    wxT("The drive $1 is not connected, and it may still run under the PC's control: nothing was sent to it. "
        "Connect it first, so that the program can stop and release it."));
lmx::ResText g_textLostUnderControl(wxT("ManualControl"), wxT("lost under control"),
                                    wxT("The link to the drive $1 was lost while the PC controlled it. The drive "
                                        "may still be running: check it and stop it at the drive."));

// In a batch run nobody can answer a box, so the text goes to the console and the run is marked as
// failed. Otherwise the box opens without a parent window.
void Report(const wxString& text)
{
    if (IsBatchMode()) {
        lmx::ConsoleError(text);
        SetBatchFailed();
        return;
    }
    lmx::ShowErrorMessage(nullptr, text);
}

int64_t SteadyMs()
{
    return lmx::ClockNowMs();
}

// Returns a reference to the one stored clock, so SetClock and ResetClock replace it for every
// later reading.
Clock& TheClock()
{
    static Clock clock = SteadyMs;
    return clock;
}

// False without an application object, in a console application and in a batch run. WaitFor
// creates its cursor, window disabler and note only when this holds.
bool ShowsWindows()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    return app != nullptr && app->IsGUI() && !IsBatchMode();
}

// The wait runs on the GUI thread and holds back the main loop, so the note
// would stay an empty window: the toolkit is let run its repaint and layout
// events alone. The user's input and the events posted to the program (the
// threads' replies among them) wait until the wait is over.
void LetTheNotePaint()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (loop == nullptr || app == nullptr)
        return;
    // Posted events are held only around the yield. Each suspend needs its resume, or the
    // program's posted events would stay held after the wait.
    app->SuspendProcessingOfPendingEvents();
    loop->YieldFor(wxEVT_CATEGORY_UI);
    app->ResumeProcessingOfPendingEvents();
}

} // namespace

void SetClock(Clock clock)
{
    TheClock() = std::move(clock);
}

void ResetClock()
{
    TheClock() = SteadyMs;
}

// Polls the mark about every 10 ms until it is reached, the thread ends or kLimitMs has passed.
// With the default clock, a mark reached after 200 ms shows no note, while one still open at 300
// ms brings up the note once. The locals are destroyed in reverse order: the note goes first, then
// the windows take input again, then the cursor returns.
bool WaitFor(const InverterComThread& thread, const InverterComThread::Delivery& delivery)
{
    const Clock& clock = TheClock();
    const int64_t start = clock();
    std::optional<wxBusyCursor> cursor;
    // While the note shows, the other windows take no input: a close asked
    // from them cannot start inside this one.
    std::optional<wxWindowDisabler> disabled;
    std::unique_ptr<wxBusyInfo> note;
    bool told = false;
    if (ShowsWindows())
        cursor.emplace();
    while (!delivery.reached.load() && thread.IsRunning()) {
        const int64_t waited = clock() - start;
        if (waited >= kLimitMs)
            break;
        if (!told && waited >= kShowWaitingAfterMs) {
            told = true;
            if (ShowsWindows()) {
                // The windows are disabled before the note exists, so the note is not among those
                // disabled.
                disabled.emplace();
                note = std::make_unique<wxBusyInfo>(g_textWaiting.GetText());
            } else if (IsBatchMode()) {
                lmx::ConsoleOutput(g_textWaiting.GetText());
            }
        }
        if (note)
            LetTheNotePaint();
        lmx::SleepMs(10);
    }
    // The mark is read again because the thread may have reached it just before ending. A time-out
    // or an ended thread counts as delivered only if the mark was reached without a failure.
    return delivery.reached.load() && !delivery.failed.load();
}

void ReportNotDelivered(const wxString& driveName)
{
    Report(g_textNotDelivered.Format(driveName));
}

void ReportLostUnderControl(const wxString& driveName, wxWindow* window)
{
    const wxString text = g_textLostUnderControl.Format(driveName);
    if (IsBatchMode() || !AnyDialogRunsModally()) {
        Report(text);
        return;
    }
    ReportErrorInBackground(window, text);
}

void ReportNotReachable(const wxString& driveName)
{
    Report(g_textNotReachable.Format(driveName));
}

void ReportOwedWhileDisconnected(const wxString& driveName)
{
    Report(g_textOwedWhileDisconnected.Format(driveName));
}

// Only the outermost call sets marks and keeps its owed value. If its send calls Queue twice more,
// those run at depth 1, and all of it becomes one group that raises m_queuedSoFar by one.
int Ledger::Queue(InverterComThread& thread, const std::function<int()>& send, const ControlState::Debt& owed)
{
    const bool outermost = m_depth == 0;
    std::shared_ptr<const InverterComThread::DeliveryStart> start;
    if (outermost) {
        m_queuedInGroup = false;
        m_owedBeforeGroup = owed;
        start = thread.QueueDeliveryStart();
        // A queue that takes no command now takes no stop either: it is owed,
        // and the close tells that it could not be delivered.
        if (start == nullptr) {
            m_undeliverable = true;
            return CommResult::kSendFailed;
        }
    }
    ++m_depth;
    const int result = send();
    --m_depth;
    // Set on success and not cleared by a later failure, so a group with one queued command is
    // recorded even when the outermost send returns an error.
    if (result == 0)
        m_queuedInGroup = true;
    if (outermost && m_queuedInGroup) {
        // A missing end mark leaves the group undelivered, never delivered.
        m_groups.push_back({start, thread.QueueDeliveryMark(start), std::move(m_owedBeforeGroup)});
        ++m_queuedSoFar;
    }
    return result;
}

// Failed groups, unreached groups and groups without an end mark stay, so an empty list afterwards
// means that nothing is left undelivered.
void Ledger::ForgetDelivered()
{
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [](const Group& group) {
                                      return group.end != nullptr && group.end->reached.load() &&
                                             !group.end->failed.load();
                                  }),
                   m_groups.end());
}

void Ledger::AwaitLast(const InverterComThread* thread)
{
    // The thread runs its commands in turn: the last mark comes after every other.
    const auto last = std::find_if(m_groups.rbegin(), m_groups.rend(),
                                   [](const Group& group) { return group.end != nullptr; });
    // The result of WaitFor is not needed, since ForgetDelivered reads the marks themselves. With
    // no running thread the marks are judged as they stand.
    if (thread != nullptr && thread->IsRunning() && last != m_groups.rend())
        WaitFor(*thread, *last->end);
    ForgetDelivered();
}

std::optional<ControlState::Debt> Ledger::SetAsideWhatEnded()
{
    // The first call of a give-up sets the flag and goes on. Later calls return nothing until
    // SettleOwn clears it.
    if (std::exchange(m_giveUpBegun, true))
        return std::nullopt;
    std::optional<ControlState::Debt> owed;
    std::vector<Group> underWay;
    // Of three groups, one delivered, one failed and one under way, the first is dropped, the
    // second's debt is returned and the third is kept. Kept groups stay in queue order, which
    // AwaitLast relies on.
    for (Group& group : m_groups) {
        const Fate fate = FateOf(group);
        if (fate == Fate::UnderWay)
            underWay.push_back(std::move(group));
        else if (fate == Fate::Undelivered)
            ControlState::AddDebt(owed ? *owed : owed.emplace(), group.owed);
    }
    m_groups = std::move(underWay);
    m_undeliverable = false;
    return owed;
}

std::optional<ControlState::Debt> Ledger::WhatEnded() const
{
    if (m_giveUpBegun)
        return std::nullopt;
    std::optional<ControlState::Debt> owed;
    for (const Group& group : m_groups)
        if (FateOf(group) == Fate::Undelivered)
            ControlState::AddDebt(owed ? *owed : owed.emplace(), group.owed);
    return owed;
}

Ledger::Fate Ledger::FateOf(const Group& group)
{
    if (group.end == nullptr)
        return Fate::Undelivered;
    if (!group.end->reached.load())
        return Fate::UnderWay;
    // The thread marks a failure before it marks the group reached.
    return group.end->failed.load() ? Fate::Undelivered : Fate::Delivered;
}

// Ends the give-up even when there is nothing to settle, so the next SetAsideWhatEnded sorts
// afresh. A group still unreached after the wait counts as not delivered, and the ledger is
// emptied whatever the outcome.
Ledger::Own Ledger::SettleOwn(const InverterComThread* thread)
{
    m_giveUpBegun = false;
    if (m_groups.empty() && !m_undeliverable)
        return Own::Nothing;
    AwaitLast(thread);
    const bool delivered = !m_undeliverable && m_groups.empty();
    m_groups.clear();
    m_undeliverable = false;
    return delivered ? Own::Delivered : Own::NotDelivered;
}

} // namespace stopdelivery
