/*
 * Collects the output lines of the program in one process-wide state, writes them to the standard
 * streams and tells the registered console pages about them. ConsoleOutput and ConsoleError both
 * store the line through AddConsoleLine, which notifies the listeners, and then write it. Where it
 * is written depends on the attached flag, which AttachParentConsole sets, so that call has to
 * come before output meant for the streams. Toolkit messages join the same path through
 * wxMessageOutputConsole.
 */
#include "common.wx/lmxconsole.h"

#include "common.wx/lmxrestext.h"
#include "core/lmwstring.h"

#include <wx/event.h>
#include <wx/msgout.h>

#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace lmx {

namespace {

ResText g_errorPrefix(wxT("CommandLine"), wxT("Error"), wxT("Error: "));

struct Listener {
    wxEvtHandler* handler;
    int eventId;
};

struct ConsoleState {
    bool attached = false;
    wxArrayString lines;
    std::vector<Listener> listeners;
};

ConsoleState& State()
{
    // Created on first use, so it is ready whenever the first line arrives.
    static ConsoleState state;
    return state;
}

bool IsOpenDescriptor(int descriptor)
{
    // Reading the descriptor flags changes nothing and fails for a descriptor that is not open.
    return fcntl(descriptor, F_GETFD) != -1;
}

// The console speaks UTF-8 here; write errors are ignored.
void WriteLine(FILE* stream, const wxString& line)
{
    // The bytes are encoded here instead of by the stream, so the result does not depend on the C
    // locale.
    const std::string bytes = lm::EncodeUtf8(line.ToStdWstring());
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Without a console the lines go to the developer's output, which is standard
// error in debug builds and nowhere otherwise.
void WriteDebuggerLine(const wxString& line)
{
#ifndef NDEBUG
    WriteLine(stderr, wxT("Console: ") + line);
#else
    (void)line;
#endif
}

// Toolkit messages (such as the command-line usage text) take the console road.
class wxMessageOutputConsole : public wxMessageOutput {
public:
    void Output(const wxString& text) override { ConsoleOutput(text); }
};

} // namespace

bool AttachParentConsole()
{
    ConsoleState& state = State();
    state.attached = IsOpenDescriptor(STDOUT_FILENO) || IsOpenDescriptor(STDERR_FILENO);
    // Set hands back the previous message output, which the caller then owns and must delete.
    if (state.attached)
        delete wxMessageOutput::Set(new wxMessageOutputConsole);
    return state.attached;
}

void ConsoleOutput(const wxString& text)
{
    // The stored line has no line break; only the written one gets it.
    AddConsoleLine(text);
    const wxString line = text + wxT("\n");
    if (State().attached)
        WriteLine(stdout, line);
    else
        WriteDebuggerLine(line);
}

void ConsoleError(const wxString& text)
{
    // One blank between the prefix and the text, whether or not the prefix ends in one.
    wxString prefix = GetConsoleErrorPrefix();
    prefix.Trim(true);
    const wxString line = prefix + wxT(" ") + text;
    AddConsoleLine(line);
    if (State().attached)
        WriteLine(stderr, line + wxT("\n"));
    else
        WriteDebuggerLine(line + wxT("\n"));
}

void AddConsoleLine(const wxString& text)
{
    wxArrayString& lines = State().lines;
    lines.Add(text);
    // With the limit at 10000, the line that makes 10002 triggers the drop and leaves 9902.
    // Dropping in blocks avoids shifting the array for every new line. The subtraction cannot
    // wrap, because a line was just added.
    if (lines.size() - 1 > kConsoleMaxLineIndex)
        lines.RemoveAt(0, kConsoleDropLines);
    NotifyConsolePanels();
}

void NotifyConsolePanels()
{
    for (const Listener& listener : State().listeners) {
        wxCommandEvent event(wxEVT_COMMAND_ENTER, listener.eventId);
        // Posting only queues a copy of the event, so no handler runs inside this loop and changes
        // the list under it.
        wxPostEvent(listener.handler, event);
    }
}

const wxArrayString& GetConsoleLines()
{
    return State().lines;
}

wxString GetConsoleErrorPrefix()
{
    return g_errorPrefix.GetText();
}

// The handler is kept as a plain pointer: it must be unregistered before it is destroyed.
void RegisterConsolePanel(wxEvtHandler* handler)
{
    std::vector<Listener>& listeners = State().listeners;
    for (const Listener& listener : listeners) {
        if (listener.handler == handler && listener.eventId == kConsoleLinesEventId)
            return;
    }
    listeners.push_back({handler, kConsoleLinesEventId});
}

void UnregisterConsolePanel(wxEvtHandler* handler)
{
    std::vector<Listener>& listeners = State().listeners;
    std::vector<Listener> kept;
    for (const Listener& listener : listeners) {
        if (listener.handler != handler)
            kept.push_back(listener);
    }
    listeners = std::move(kept);
}

wxFontEncoding ConsoleCodePageToEncoding(uint32_t codePage)
{
    static const std::pair<uint32_t, wxFontEncoding> known[] = {
        {850, wxFONTENCODING_CP850},   {852, wxFONTENCODING_CP852},   {855, wxFONTENCODING_CP855},
        {866, wxFONTENCODING_CP866},   {874, wxFONTENCODING_CP874},   {932, wxFONTENCODING_CP932},
        {936, wxFONTENCODING_CP936},   {949, wxFONTENCODING_CP949},   {950, wxFONTENCODING_CP950},
        {1250, wxFONTENCODING_CP1250}, {1251, wxFONTENCODING_CP1251}, {1252, wxFONTENCODING_CP1252},
        {1253, wxFONTENCODING_CP1253}, {1254, wxFONTENCODING_CP1254}, {1255, wxFONTENCODING_CP1255},
        {1256, wxFONTENCODING_CP1256}, {1257, wxFONTENCODING_CP1257},
    };
    // A page outside the table, such as 65001, ends at the fallback below.
    for (const auto& entry : known) {
        if (entry.first == codePage)
            return entry.second;
    }
    return wxFONTENCODING_CP437;
}

} // namespace lmx
