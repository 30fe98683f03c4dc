/*
 * Tests the recognition of a drag gesture and the data objects that carry the dragged thing. For
 * the gesture, a fixture plays synthetic mouse events on a panel; the monitor watching it posts
 * command events to a counter, which sees them once the pending events are processed. The data
 * objects are tested for two channels at once: the bytes they hand to a receiver, and static state
 * that tells the running program what is being dragged. That static state follows the lifetime of
 * the objects, so the tests use inner blocks to see it cleared.
 */
#include "common.wx/lmxdragdata.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the monitor's events once the queue has been worked off.
class EventCounter : public wxEvtHandler {
public:
    EventCounter()
    {
        Bind(lmxEVT_DRAG_START, [this](wxCommandEvent& e) { ++starts; lastId = e.GetId(); });
        Bind(lmxEVT_DRAG_BUTTON_DOWN, [this](wxCommandEvent&) { ++presses; });
    }
    int starts = 0;
    int presses = 0;
    int lastId = 0;
};

class DragStartMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("drag"));
        m_panel = new wxPanel(m_frame);
        m_monitor = std::make_unique<lmx::DragStartMonitor>(&m_counter);
        m_monitor->AddWindow(m_panel);
    }
    void TearDown() override
    {
        // The monitor goes first, while the panel it has handlers on still exists. Destroy may
        // delay the actual deletion of the frame, hence the round of pending events after it.
        m_monitor.reset();
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // Plays a sequence: 'D' left down, 'M' motion with the left button held,
    // 'm' motion without a button, 'U' left up, 'C' double-click, 'L' leaving.
    void Play(const std::string& steps)
    {
        for (char step : steps) {
            wxMouseEvent event(TypeOf(step));
            event.SetEventObject(m_panel);
            // Sets the button state a real event would have: held during 'M', 'D' and 'C',
            // released for the rest.
            event.SetLeftDown(step == 'M' || step == 'D' || step == 'C');
            // The monitor's handlers run inside this call, but what they post waits in the queue
            // until ProcessPendingEvents below.
            m_panel->GetEventHandler()->ProcessEvent(event);
        }
        wxTheApp->ProcessPendingEvents();
    }

    static wxEventType TypeOf(char step)
    {
        switch (step) {
        case 'D': return wxEVT_LEFT_DOWN;
        case 'U': return wxEVT_LEFT_UP;
        case 'C': return wxEVT_LEFT_DCLICK;
        case 'L': return wxEVT_LEAVE_WINDOW;
        // Serves both 'M' and 'm', which differ in the button state alone.
        default: return wxEVT_MOTION;
        }
    }

    // Declared before the monitor, so it is destroyed after the object that posts to it.
    EventCounter m_counter;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    std::unique_ptr<lmx::DragStartMonitor> m_monitor;
};

// A press arms the monitor and is reported at once; the third motion in a row with the button held
// reports the drag and disarms it. In "DMMMDMMM" this happens twice, while in "DMMUM" the release
// comes after two motions and the last one no longer counts.
TEST_F(DragStartMonitorTest, ThreeButtonHeldMotionsStartOneDrag)
{
    struct Case {
        const char* steps;
        int starts;
        int presses;
    };
    const Case cases[] = {
        {"DMMM", 1, 1},
        {"DMMMMMM", 1, 1},          // nothing more until the next press
        {"DMMMDMMM", 2, 2},
        {"DMMUM", 0, 1},            // released before the threshold
        {"DMMmM", 0, 1},            // a motion without button disarms
        {"DMMLM", 0, 1},            // leaving the window disarms
        {"DDMMM", 0, 1},            // a second press while armed disarms
        {"DUDMMM", 1, 2},           // a press after a release arms again
        {"DMCMMM", 0, 1},           // the double-click event disarms too
        {"MMM", 0, 0},              // no press, no drag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        m_counter.starts = m_counter.presses = 0;
        // Starts each sequence from a released button, whatever the one before left behind. It
        // adds nothing to the counters, which have just been cleared.
        Play("U");
        Play(c.steps);
        EXPECT_EQ(m_counter.starts, c.starts);
        EXPECT_EQ(m_counter.presses, c.presses);
    }
    // The counter's field starts at 0, so -1 must have come with a posted event.
    EXPECT_EQ(m_counter.lastId, -1);
}

TEST_F(DragStartMonitorTest, WindowListAndUnbinding)
{
    EXPECT_TRUE(m_monitor->HasWindow(m_panel));
    EXPECT_FALSE(m_monitor->HasWindow(nullptr));
    m_monitor->AddWindow(m_panel); // a second add must not double the handlers
    m_monitor->AddWindow(nullptr);
    Play("DMMM");
    EXPECT_EQ(m_counter.presses, 1);
    EXPECT_EQ(m_counter.starts, 1);

    m_monitor->RemoveWindow(m_panel);
    EXPECT_FALSE(m_monitor->HasWindow(m_panel));
    Play("DMMM");
    EXPECT_EQ(m_counter.starts, 1);

    m_monitor->AddWindow(m_panel);
    m_monitor->RemoveAllWindows();
    Play("DMMM");
    // Still the one press from the first sequence: neither of the two later ones, played after
    // RemoveWindow and after RemoveAllWindows, was seen.
    EXPECT_EQ(m_counter.presses, 1);
}

TEST_F(DragStartMonitorTest, WithoutTargetNothingIsPosted)
{
    // Two monitors now watch the same panel. The one bound last gets the events first, so the
    // count of 1 also shows that it passes them on instead of swallowing them.
    lmx::DragStartMonitor silent;
    silent.AddWindow(m_panel);
    Play("DMMM");
    EXPECT_EQ(m_counter.starts, 1); // only the monitor with a target posted
    silent.RemoveAllWindows();
}

// The names are what a drop target recognises the data by, so changing one breaks the exchange
// with any program that expects it.
TEST(DragDataObjects, FormatsCarryTheirNames)
{
    EXPECT_EQ(lmx::DataObjectColumn().GetFormat().GetId(), wxT("application/vnd.lm-wxgrid-column"));
    EXPECT_EQ(lmx::DataObjectZSPNativeID().GetFormat().GetId(), wxT("application/vnd.zsp-nativeid"));
    EXPECT_EQ(lmx::DataObjectValue().GetFormat().GetId(), wxT("application/vnd.lm-double-value"));
}

TEST(DragDataObjects, ColumnPublishesAPointerSizedWindowToken)
{
    wxFrame frame(nullptr, wxID_ANY, wxT("grid"));
    const auto token = reinterpret_cast<uintptr_t>(&frame);
    {
        // Just the column number goes into the four bytes, low byte first. The source window is
        // published through a static value instead, as an integer wide enough for a pointer.
        lmx::DataObjectColumn column(7, token);
        EXPECT_EQ(lmx::DataObjectColumn::GetDragSourceWindow(), token);
        unsigned char buffer[4];
        ASSERT_EQ(column.GetDataSize(), 4u);
        ASSERT_TRUE(column.GetDataHere(buffer));
        EXPECT_EQ(0, std::memcmp(buffer, "\x07\0\0\0", 4));
        EXPECT_FALSE(column.GetDataHere(nullptr));

        lmx::DataObjectColumn received;
        EXPECT_EQ(lmx::DataObjectColumn::GetDragSourceWindow(), token); // the default one leaves it
        // Three bytes are too few for the number: the data is refused and the column keeps its
        // initial 0.
        EXPECT_FALSE(received.SetData(3, buffer));
        EXPECT_EQ(received.GetColumn(), 0);
        EXPECT_TRUE(received.SetData(4, buffer));
        EXPECT_EQ(received.GetColumn(), 7);
    }
    // Both objects are gone, and the token with them.
    EXPECT_EQ(lmx::DataObjectColumn::GetDragSourceWindow(), 0u);
    // This value needs 39 bits. A token kept in 32 bits would come back as 0x12345678.
    const uintptr_t high = uintptr_t(0x7F12345678ull);
    lmx::DataObjectColumn far(1, high);
    EXPECT_EQ(lmx::DataObjectColumn::GetDragSourceWindow(), high);
}

TEST(DragDataObjects, ParameterIdIsPublishedWhileTheObjectLives)
{
    {
        // The top bit is set, so an id passed through a signed or narrower type on the way would
        // be likely to show.
        lmx::DataObjectZSPNativeID id(0x80020005u);
        EXPECT_EQ(lmx::DataObjectZSPNativeID::GetDraggedId(), 0x80020005u);
        unsigned char buffer[4];
        ASSERT_TRUE(id.GetDataHere(buffer));
        EXPECT_EQ(0, std::memcmp(buffer, "\x05\0\x02\x80", 4));
        // Building an object with an id publishes that id, here 1. SetData then changes the
        // object's own id but not the published one.
        lmx::DataObjectZSPNativeID received(1);
        EXPECT_TRUE(received.SetData(4, buffer));
        EXPECT_EQ(received.GetId(), 0x80020005u);
        EXPECT_EQ(lmx::DataObjectZSPNativeID::GetDraggedId(), 1u); // the last one built is the drag
    }
    EXPECT_EQ(lmx::DataObjectZSPNativeID::GetDraggedId(), 0u);
}

TEST(DragDataObjects, ValueWithoutValueOrUnit)
{
    {
        lmx::DataObjectValue value;
        EXPECT_FALSE(lmx::DataObjectValue::HasUnit());
        unsigned char buffer[208];
        // 8 bytes for the double and 100 UTF-16 code units of 2 bytes each: 8 + 200 = 208. The
        // size is fixed, however short the unit.
        ASSERT_EQ(value.GetDataSize(), 208u);
        ASSERT_TRUE(value.GetDataHere(buffer));
        double carried = 0;
        std::memcpy(&carried, buffer, 8);
        // A missing value travels as NaN, and a missing unit as the text "#noUnit#".
        EXPECT_TRUE(std::isnan(carried));
        lmx::DataObjectValue received(wxT("V"), 3.0);
        EXPECT_TRUE(lmx::DataObjectValue::HasUnit());
        EXPECT_TRUE(received.SetData(sizeof buffer, buffer));
        EXPECT_EQ(received.GetUnit(), wxT("#noUnit#"));
        EXPECT_EQ(lmx::DataObjectValue::GetDraggedUnit(), wxT("V")); // taking data leaves the variable
    }
    EXPECT_EQ(lmx::DataObjectValue::GetDraggedUnit(), wxT("#noUnit#"));
}

TEST(DragDataObjects, ValueTransfersUnitCutTo99Characters)
{
    // The unit field has 100 code units, one of them for the terminating zero, so 99 of the 150
    // characters remain. The published unit is cut in the same way, so both channels agree.
    const wxString unit(wxT('u'), 150);
    lmx::DataObjectValue value(unit, -12.25);
    EXPECT_EQ(lmx::DataObjectValue::GetDraggedUnit(), unit.Left(99));
    std::vector<unsigned char> buffer(208);
    ASSERT_TRUE(value.GetDataHere(buffer.data()));
    lmx::DataObjectValue received;
    // One byte short is refused as a whole, and the value stays NaN as in a new object.
    EXPECT_FALSE(received.SetData(207, buffer.data()));
    EXPECT_TRUE(std::isnan(received.GetValue()));
    EXPECT_TRUE(received.SetData(208, buffer.data()));
    EXPECT_EQ(received.GetValue(), -12.25);
    EXPECT_EQ(received.GetUnit(), unit.Left(99));
}

} // namespace
