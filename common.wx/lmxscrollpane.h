// A scrolled pane whose content reaches below its bottom edge: its scroll bar
// stays on screen, and the mouse wheel over a control inside it scrolls the
// pane instead of changing the control's value.
#pragma once

class wxWindow;

namespace lmx {

// The pane's scroll bars are always drawn beside its content, never laid over
// it and hidden until the pointer comes near. Does nothing for a window
// without scroll bars of its own.
void KeepScrollBarsShown(wxWindow* scrolled);

// Asks the toolkit to lay out the top-level window around the scrolled pane
// again, and with it the pane and everything in it, as they are sized now. Needed
// where the pane's content changed its controls and size: GTK may still count
// the pane as waiting for a size from an earlier layout pass, and then drops
// the requests of everything inside it, so that new controls are never
// placed (they show nothing and take no click). Does nothing elsewhere.
void LayOutAroundScrolledPane(wxWindow* scrolled);

// The wheel over `control` scrolls the nearest scrolled window around it,
// unless the control has the keyboard focus: then the control takes it.
void PassWheelToScrolledParent(wxWindow* control);

// Scrolls the nearest scrolled window around `window` by `notches` wheel
// steps (positive: towards the top). False when there is none.
bool ScrollParentByWheel(wxWindow* window, int notches);

} // namespace lmx
