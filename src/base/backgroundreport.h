// Reports that come in the background (a reply to an earlier request, a poll's
// failure, a time-out) and the modal dialogs they must not stand over.
#pragma once

class wxDialog;
class wxString;
class wxWindow;

// The dialog that opened last of those running modally; null when none runs.
wxDialog* InnermostModalDialog();

// True while any dialog runs modally.
bool AnyDialogRunsModally();

// Shows a message in the status line of the window's frame (and the debug log).
void ShowInStatusLine(wxWindow* window, const wxString& message);

// Reports a failure that came in the background: in an error box, or, while a
// dialog runs modally (a service's above all), in the status line, so that no
// box stands over the dialog or outlives it.
void ReportInBackground(wxWindow* window, const wxString& message);

// An error report's background form: the console line, then, unless the
// program runs quiet or in batch mode, ReportInBackground.
void ReportErrorInBackground(wxWindow* window, const wxString& message);
