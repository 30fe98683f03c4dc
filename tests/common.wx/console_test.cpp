/*
 * Tests the console, which keeps lines in a store, writes them to the standard streams while
 * attached and tells registered panels about new ones. Attaching decides whether the streams are
 * used, and its result holds until the next attach, so tests of output attach first. StreamCapture
 * then swaps a stream for a file, and asking for its text ends the capture. The store is shared by
 * the tests of the process, so they look at its last line or fill it up from whatever size it has.
 */
#include "common.wx/lmxconsole.h"
#include "tests/support/tempdir.h"

#include <wx/event.h>
#include <wx/msgout.h>

#include <wx/app.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sends one standard stream into a file for the life of the object.
class StreamCapture {
public:
    explicit StreamCapture(int descriptor) : m_descriptor(descriptor)
    {
        // Text still buffered must leave before the swap, or it would end up in the capture file.
        std::fflush(nullptr);
        m_saved = dup(descriptor);
        const int file = open(m_dir.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, descriptor);
        close(file);
    }
    ~StreamCapture() { Restore(); }
    // Ends the capture before reading, so buffered text has reached the file; later output goes to
    // the real stream again.
    std::string Text()
    {
        Restore();
        return lmtest::ReadFileBytes(m_dir.File("out"));
    }

private:
    // Runs from both Text and the destructor; a saved descriptor of -1 marks the work as done. The
    // flush must come before the swap back, while the stream still leads to the file.
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(nullptr);
        dup2(m_saved, m_descriptor);
        close(m_saved);
        m_saved = -1;
    }
    lmtest::TempDir m_dir;
    int m_descriptor;
    int m_saved = -1;
};

// A console page stand-in that counts its notifications.
class CountingPanel : public wxEvtHandler {
public:
    CountingPanel() { Bind(wxEVT_COMMAND_ENTER, &CountingPanel::OnLines, this); }
    // Gives the total since the panel was made, not the number since the last call.
    int Received()
    {
        // The application delivers what was queued to every handler that has something.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return m_received;
    }

private:
    void OnLines(wxCommandEvent& event)
    {
        EXPECT_EQ(event.GetId(), lmx::kConsoleLinesEventId);
        ++m_received;
    }
    int m_received = 0;
};

// The array's Last may not be called when it is empty, hence the test. The line is returned as a
// copy, as the store changes with later lines.
wxString LastLine()
{
    const wxArrayString& lines = lmx::GetConsoleLines();
    return lines.empty() ? wxString() : lines.Last();
}

} // namespace

TEST(Console, ProgressGoesToStandardOutputAndErrorsToStandardError)
{
    ASSERT_TRUE(lmx::AttachParentConsole());
    StreamCapture out(STDOUT_FILENO);
    StreamCapture err(STDERR_FILENO);
    // The bytes C3 BC are one letter in UTF-8 and must come out of the stream as the same two
    // bytes.
    lmx::ConsoleOutput(wxString::FromUTF8("Download to COM3: Drehzahl \xC3\xBC"));
    EXPECT_EQ(LastLine(), wxString::FromUTF8("Download to COM3: Drehzahl \xC3\xBC"));
    lmx::ConsoleError(wxT("E4201 File 'a.dpx' not found!"));
    EXPECT_EQ(LastLine(), wxT("Error: E4201 File 'a.dpx' not found!"));

    EXPECT_EQ(out.Text(), "Download to COM3: Drehzahl \xC3\xBC\n");
    EXPECT_EQ(err.Text(), "Error: E4201 File 'a.dpx' not found!\n");
}

TEST(Console, ToolkitMessagesTakeTheConsoleRoadOnceAttached)
{
    ASSERT_TRUE(lmx::AttachParentConsole());
    StreamCapture out(STDOUT_FILENO);
    wxMessageOutput::Get()->Output(wxT("Usage: dravonpc [-b]"));
    EXPECT_EQ(LastLine(), wxT("Usage: dravonpc [-b]"));
    EXPECT_EQ(out.Text(), "Usage: dravonpc [-b]\n");
}

TEST(Console, WithoutStandardStreamsLinesAreStillStored)
{
    std::fflush(nullptr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    // The result is only kept here and checked once the streams are back, since a failure could
    // not be printed while they are closed.
    const bool attached = lmx::AttachParentConsole();
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    EXPECT_FALSE(attached);

    {
        StreamCapture out(STDOUT_FILENO);
        StreamCapture err(STDERR_FILENO);
        lmx::ConsoleOutput(wxT("nobody listens"));
        EXPECT_EQ(LastLine(), wxT("nobody listens"));
        // The streams are open again, but the failed attach still counts, so standard output gets
        // nothing. A debug build echoes the line to standard error instead.
        EXPECT_EQ(out.Text(), "");
#ifndef NDEBUG
        EXPECT_EQ(err.Text(), "Console: nobody listens\n");
#else
        EXPECT_EQ(err.Text(), "");
#endif
    }
    // Attaches again, so that later tests do not inherit the detached state.
    EXPECT_TRUE(lmx::AttachParentConsole());
}

TEST(Console, TheLineStoreDropsItsOldestHundredPastTenThousand)
{
    while (lmx::GetConsoleLines().size() < 10001)
        lmx::AddConsoleLine(wxString::Format("line %zu", lmx::GetConsoleLines().size()));
    const wxString hundredth = lmx::GetConsoleLines()[100];
    ASSERT_EQ(lmx::GetConsoleLines().size(), 10001u);

    lmx::AddConsoleLine(wxT("one more"));
    // 10001 lines less the oldest 100, plus the new one, make 9902.
    EXPECT_EQ(lmx::GetConsoleLines().size(), 9902u);
    EXPECT_EQ(lmx::GetConsoleLines()[0], hundredth);
    EXPECT_EQ(LastLine(), wxT("one more"));
}

TEST(Console, ListenersAreNotifiedOncePerLine)
{
    CountingPanel panel;
    CountingPanel other;
    lmx::RegisterConsolePanel(&panel);
    // Registering the same panel twice must not make it hear of a line twice.
    lmx::RegisterConsolePanel(&panel);
    lmx::RegisterConsolePanel(&other);
    lmx::AddConsoleLine(wxT("first"));
    EXPECT_EQ(panel.Received(), 1);
    EXPECT_EQ(other.Received(), 1);

    lmx::UnregisterConsolePanel(&panel);
    lmx::AddConsoleLine(wxT("second"));
    EXPECT_EQ(panel.Received(), 1);
    EXPECT_EQ(other.Received(), 2);
    // The panels are locals registered by pointer, so both must be off the list before they go out
    // of scope.
    lmx::UnregisterConsolePanel(&other);
}

TEST(Console, ErrorPrefixIsTheCommandLineText)
{
    EXPECT_EQ(lmx::GetConsoleErrorPrefix(), wxT("Error: "));
}

TEST(Console, CodePagesMapToTheirEncodingOrTo437)
{
    struct Case {
        uint32_t codePage;
        wxFontEncoding encoding;
    };
    // Code pages without an entry of their own, here 65001, 1258 and 0, fall back to 437.
    const Case cases[] = {
        {1254, wxFONTENCODING_CP1254}, {850, wxFONTENCODING_CP850}, {932, wxFONTENCODING_CP932},
        {1257, wxFONTENCODING_CP1257}, {65001, wxFONTENCODING_CP437}, {437, wxFONTENCODING_CP437},
        {1258, wxFONTENCODING_CP437},  {0, wxFONTENCODING_CP437},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lmx::ConsoleCodePageToEncoding(c.codePage), c.encoding) << c.codePage;
}
