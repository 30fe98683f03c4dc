// Console and log output: progress and error lines of batch runs go to the
// standard streams and into a process-wide line store that the console page
// shows. Everything here belongs to the GUI thread.
#pragma once

#include <wx/arrstr.h>
#include <wx/fontenc.h>
#include <wx/string.h>

class wxEvtHandler;

namespace lmx {

// The command id of the notification that console pages receive.
constexpr int kConsoleLinesEventId = 6001;
// The line store drops its oldest lines in steps of this many once it holds
// more than kConsoleMaxLineIndex + 1 lines.
constexpr size_t kConsoleMaxLineIndex = 10000;
constexpr size_t kConsoleDropLines = 100;

// Connects console output to the standard streams (here: whenever standard
// output or standard error is open) and routes the toolkit's message output
// through ConsoleOutput. Returns whether it is connected.
bool AttachParentConsole();

// A progress line: stored, then written to standard output.
void ConsoleOutput(const wxString& text);
// An error line: the error prefix, a blank and the text, stored, then written
// to standard error.
void ConsoleError(const wxString& text);
// Stores a line and notifies the console pages.
void AddConsoleLine(const wxString& text);
// Posts a command-enter event with kConsoleLinesEventId to every listener.
void NotifyConsolePanels();
const wxArrayString& GetConsoleLines();
// "Error: " in the current language.
wxString GetConsoleErrorPrefix();

// Adds the handler once; removing takes away every entry of the handler.
void RegisterConsolePanel(wxEvtHandler* handler);
void UnregisterConsolePanel(wxEvtHandler* handler);

// The toolkit encoding of a console code page: the same code page for the ones
// the toolkit knows, else code page 437.
wxFontEncoding ConsoleCodePageToEncoding(uint32_t codePage);

} // namespace lmx
