// The main frame of a drive the program opened on the fake drive is made
// taller and shorter: each time, the task bar paints the whole of its new size,
// not only the strip that the new size uncovered.
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"

#include <wx/dcclient.h>
#include <wx/region.h>

#include <gtest/gtest.h>

namespace {

using lmtest::YieldUntil;

constexpr int kComPort = 15;

// The part of the window's client area that its paint events covered.
class PaintedArea {
public:
    explicit PaintedArea(wxWindow* window) : m_window(window)
    {
        m_window->Bind(wxEVT_PAINT, &PaintedArea::OnPaint, this);
    }
    ~PaintedArea() { m_window->Unbind(wxEVT_PAINT, &PaintedArea::OnPaint, this); }
    PaintedArea(const PaintedArea&) = delete;
    PaintedArea& operator=(const PaintedArea&) = delete;

    void Clear()
    {
        m_painted.Clear();
        m_paints = 0;
    }
    int Paints() const { return m_paints; }
    // Whether every pixel of the client area was painted since Clear.
    bool CoversClientArea() const
    {
        wxRegion unpainted(wxRect(wxPoint(0, 0), m_window->GetClientSize()));
        unpainted.Subtract(m_painted);
        return unpainted.IsEmpty();
    }

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++m_paints;
        m_painted.Union(m_window->GetUpdateRegion());
        event.Skip();
    }

    wxWindow* m_window;
    wxRegion m_painted;
    int m_paints = 0;
};

class MainFrameResizeTest : public lmtest::DriveSessionTest {
protected:
    // The program opens the drive; its main frame shows the task bar, has its
    // first size and has painted.
    void OpenTheDrive()
    {
        ASSERT_TRUE(StartDrive(kComPort));
        DravonDeviceDocument* document = OpenDrive();
        ASSERT_NE(document, nullptr) << m_messages.LastMessage();
        m_main = dynamic_cast<MainFrame*>(document->GetDocumentWindow());
        ASSERT_NE(m_main, nullptr);
        m_taskBar = dynamic_cast<TaskBarPanel*>(m_main->GetTaskBar());
        ASSERT_NE(m_taskBar, nullptr);
        m_main->SetSize(wxSize(900, 640));
        YieldUntil([] { return false; }, 400);
        ASSERT_TRUE(m_taskBar->IsShownOnScreen());
    }

    MainFrame* m_main = nullptr;
    TaskBarPanel* m_taskBar = nullptr;
};

TEST_F(MainFrameResizeTest, TheTaskBarRepaintsAllOfItsNewSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive());
    MainFrame* main = m_main;
    TaskBarPanel* taskBar = m_taskBar;
    PaintedArea painted(taskBar);

    // Rows of one resize each, from the size the row before left: the task
    // bar is repainted whole, also where the old size showed it already.
    struct Row {
        const char* name;
        wxSize frame;
        const char* screenshot;
    };
    for (const Row& row : {Row{"taller", wxSize(900, 800), "mainframeresize_taller"},
                           Row{"shorter", wxSize(900, 560), "mainframeresize_shorter"},
                           Row{"only wider", wxSize(1100, 560), "mainframeresize_wider"},
                           Row{"narrower and taller", wxSize(820, 700), "mainframeresize_narrower"}}) {
        SCOPED_TRACE(row.name);
        const wxSize before = taskBar->GetClientSize();
        const wxSize frameBefore = main->GetSize();
        painted.Clear();
        main->SetSize(row.frame);
        // The window system delivers the new size; the task bar then paints.
        EXPECT_TRUE(YieldUntil([&] { return main->GetSize() == row.frame; }, 2000));
        // The task bar is as tall as the frame lets it be, and keeps its width.
        EXPECT_EQ(taskBar->GetClientSize().GetWidth(), before.GetWidth());
        EXPECT_EQ(taskBar->GetClientSize().GetHeight() - before.GetHeight(),
                  row.frame.GetHeight() - frameBefore.GetHeight());
        YieldUntil([&] { return painted.CoversClientArea(); }, 1000);
        EXPECT_GT(painted.Paints(), 0);
        EXPECT_TRUE(painted.CoversClientArea()) << taskBar->GetClientSize().GetWidth() << "x"
                                                << taskBar->GetClientSize().GetHeight();
        EXPECT_FALSE(lmtest::SaveScreenshot(main, row.screenshot).empty());
    }
}

// The docking manager sees the frame's size events before the frame and, on
// GTK 3, repaints the whole frame on each of them; elsewhere it repaints only
// its own borders, and the task bar is repainted because the frame refreshes
// it. The frame's own handling of a size event, without the docking
// manager's, shows that.
TEST_F(MainFrameResizeTest, TheFrameItselfRepaintsTheTaskBarOnASizeEvent)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDrive());
    PaintedArea painted(m_taskBar);
    wxSizeEvent size(m_main->GetSize(), m_main->GetId());
    size.SetEventObject(m_main);
    // The frame as an event handler of its own, below the docking manager.
    static_cast<wxEvtHandler*>(m_main)->ProcessEvent(size);
    YieldUntil([&] { return painted.CoversClientArea(); }, 1000);
    EXPECT_GT(painted.Paints(), 0);
    EXPECT_TRUE(painted.CoversClientArea());
    EXPECT_FALSE(lmtest::SaveScreenshot(m_main, wxT("mainframeresize_sizeevent")).empty());
}

} // namespace
