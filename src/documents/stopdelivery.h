// The stop and the release of manual control that a close, a disconnect or
// the program's end queued are never dropped: the document waits until the
// drive took them or the link's own time-out decided, and shows that it waits;
// when they could not be delivered, the user is told plainly that the drive
// may still be running.
#pragma once

#include "src/comm/invertercomthread.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>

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
// The same for a link lost while the program controlled the drive.
void ReportLostUnderControl(const wxString& driveName);

} // namespace stopdelivery
