// The stop and the release of manual control that a close, a disconnect or
// the program's end queued are never dropped: the document waits until the
// drive took them or the link's own time-out decided, and shows that it waits;
// when they could not be delivered, the user is told plainly that the drive
// may still be running.
#pragma once

#include "src/comm/invertercomthread.h"
#include "src/documents/controlstate.h"

#include <wx/string.h>

class wxWindow;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stopdelivery {

// Steady milliseconds; tests make the waiting time pass faster.
using Clock = std::function<int64_t()>;
void SetClock(Clock clock);
void ResetClock();

// Each call on the link ends by the link's own time-out well before this; the
// limit only keeps a library that never returns from holding the program for good.
constexpr int64_t kLimitMs = 120000;
// A wait longer than this shows a note that the program waits for the drive.
constexpr int64_t kShowWaitingAfterMs = 300;

// Waits until the commands before the mark ran (or the thread ended); true
// when all of them reached the drive.
bool WaitFor(const InverterComThread& thread, const InverterComThread::Delivery& delivery);

// The drive, named as the user knows it, may still be running: a box, or in a
// batch run a console line and the exit code 1.
void ReportNotDelivered(const wxString& driveName);
// The same for a link lost while the program controlled the drive. The loss
// is found in the background: while a dialog runs modally it is said in the
// status line of the window's frame, so that no box stands over the dialog.
void ReportLostUnderControl(const wxString& driveName, wxWindow* window);
// The link to the drive is lost: a reset, or what would restart it, sent nothing.
void ReportNotReachable(const wxString& driveName);
// The document has no link, and the drive may still hold what the program
// set on it: a reset, or what would restart it, sent nothing.
void ReportOwedWhileDisconnected(const wxString& driveName);

// The stops and releases a document queued on its thread. Each goes between
// a start and a delivery mark of its own, so only its own failure counts
// against it: a command queued before it that failed is none of its business.
class Ledger {
public:
    // Queues one stop or release through send (0: queued) between its own
    // marks; what send returns, or the send failure when the queue takes no
    // mark (nothing is sent then). Calls nest: the outermost one sets the marks.
    // owed is what the program owed the drive before the send: what the stop
    // or release was to end.
    int Queue(InverterComThread& thread, const std::function<int()>& send, const ControlState::Debt& owed = {});
    // A stop was owed to a drive that no thread can reach any more.
    void NoteUndeliverable() { m_undeliverable = true; }
    // How many stops and releases were queued so far, delivered or not: whether
    // a step queued any, also when the drive took it before anyone asked.
    size_t QueuedSoFar() const { return m_queuedSoFar; }
    // A give-up (Device > Reset, the error list's reset, Close, Exit,
    // Disconnect, lending the thread) answers only for its own stops: the
    // stops and releases that ended undelivered before it are forgotten here, and what they were to end is returned, for the
    // control state to owe again (the give-up gives it back as its own, as
    // far as the drive still holds it); none when none ended so.
    // SettleOwn() answers for what is queued from then on and what was still
    // under way. Asked again before that, it sets nothing aside: what ended
    // since is the give-up's own (Close and Exit send their stops before the
    // views go, and answer for them when the thread is released).
    std::optional<ControlState::Debt> SetAsideWhatEnded();
    // What SetAsideWhatEnded() would return now, left where it is.
    std::optional<ControlState::Debt> WhatEnded() const;
    enum class Own { Nothing, Delivered, NotDelivered };
    Own SettleOwn(const InverterComThread* thread);

private:
    struct Group {
        std::shared_ptr<const InverterComThread::DeliveryStart> start;
        std::shared_ptr<const InverterComThread::Delivery> end;
        ControlState::Debt owed;
    };
    // Groups that went out cleanly need no more waiting.
    void ForgetDelivered();
    enum class Fate { UnderWay, Delivered, Undelivered };
    // What became of a group, its mark read once: the thread may reach it at
    // any moment, so a second read could sort it as neither.
    static Fate FateOf(const Group& group);
    // Waits for the last group's end as far as the thread still runs, and
    // forgets what went out cleanly.
    void AwaitLast(const InverterComThread* thread);

    std::vector<Group> m_groups;
    int m_depth = 0;
    bool m_queuedInGroup = false;
    ControlState::Debt m_owedBeforeGroup;
    bool m_undeliverable = false;
    // A give-up set aside what ended before it, and has not settled yet.
    bool m_giveUpBegun = false;
    size_t m_queuedSoFar = 0;
};

} // namespace stopdelivery
