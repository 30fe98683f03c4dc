// Waits on the GUI thread while its events keep flowing: posted events (a
// communication thread's replies among them) and the windows' own events are
// handled until a condition holds or the time is up.
#pragma once

#include <chrono>
#include <functional>

// True as soon as the condition holds (it is checked after every batch of
// events); false when the time ran out first. An empty condition waits the
// whole time.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Handles what is pending and repaints the window at once, so that a console
// line or a page shows before long work starts.
class wxWindow;
void ShowPendingWork(wxWindow* window);
