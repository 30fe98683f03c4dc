// The document's notices in a frame's status bar: "Manual" on yellow while the
// drive confirmed a control value's manual override, and the progress of a transfer.
#include "src/documents/inverterdocument.h"

#include "common.wx/lmxstatusbar.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

namespace {

// The tests find the notice through this field id. It has to equal the id under which
// UpdateFrameStatusBar adds the control, or the checks for a missing notice would pass without
// testing anything.
constexpr int kManualField = 6042;

// A family document whose transfer progress the test sets.
class ProgressDocument : public lmtest::TestFamilyDocument {
public:
    void SetProgress(uint32_t value, int32_t range)
    {
        m_progressValue = value;
        m_progressRange = range;
    }
};

class DocumentStatusBar : public testing::Test {
protected:
    // The bar is created as a child of the frame and then installed with SetStatusBar. The control
    // value 0xD005D starts at 0.0 with no override, so a test begins without a notice.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("Status"), wxDefaultPosition, wxSize(600, 120));
        m_bar = new lmx::StatusBar(m_frame);
        m_frame->SetStatusBar(m_bar);
        m_frame->Show();
        m_document.AddControlValue(0, 0xD005D, lm::Variant(0.0));
        m_document.answers.connected = true;
    }
    // The frame deletes its children, the bar included, so m_bar must not be deleted as well.
    // Destroy defers the deletion of a top-level window until its pending events are handled.
    void TearDown() override { m_frame->Destroy(); }

    // The override as the user set it, and as the drive confirmed it.
    void SetOverride(bool on)
    {
        m_document.GetParameterVector()->SetProperty(0xD005D, wxT("manual override"), lm::Variant(on),
                                                     lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        // Reply code 0 stands for the drive's confirmation. Setting the property alone brings up
        // no notice, as the first test shows before it calls this helper.
        m_document.NoteControlReply(0xD005D, 0);
    }

    lmtest::MessageRecorder m_messages;
    ProgressDocument m_document;
    wxFrame* m_frame = nullptr;
    lmx::StatusBar* m_bar = nullptr;
};

TEST_F(DocumentStatusBar, ManualOverrideShowsAYellowNoticeUntilItEnds)
{
    m_document.UpdateFrameStatusBar(m_frame);
    EXPECT_EQ(m_bar->GetTextCtrl(kManualField), nullptr);

    // Ticked, but not confirmed by the drive: no notice.
    m_document.GetParameterVector()->SetProperty(0xD005D, wxT("manual override"), lm::Variant(true),
                                                 lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    m_document.UpdateFrameStatusBar(m_frame);
    EXPECT_EQ(m_bar->GetTextCtrl(kManualField), nullptr);

    SetOverride(true);
    m_document.UpdateFrameStatusBar(m_frame);
    // The second update runs with the notice already there and must leave it in place.
    m_document.UpdateFrameStatusBar(m_frame);
    wxTextCtrl* notice = m_bar->GetTextCtrl(kManualField);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetValue(), wxT("Manual"));
    EXPECT_EQ(notice->GetBackgroundColour(), wxColour(255, 255, 0));
    lmtest::SaveScreenshot(m_bar, wxT("inverterdocument_statusbar_manual"));

    SetOverride(false);
    m_document.UpdateFrameStatusBar(m_frame);
    EXPECT_EQ(m_bar->GetTextCtrl(kManualField), nullptr);
}

TEST_F(DocumentStatusBar, TheProgressGaugeStaysWithinItsRange)
{
    struct Case {
        uint32_t value;
        int32_t range;
        int shown; // -1: no gauge
    };
    // A value above the range is shown as the range: 301 of 300 gives 300. A range of 0 or -1
    // gives no gauge. These two cases come last on purpose, because the bar is shared by the cases
    // and a gauge left from 5000/300 has to disappear.
    const Case cases[] = {{20, 300, 20}, {301, 300, 300}, {5000, 300, 300}, {5, 0, -1}, {5, -1, -1}};
    for (const Case& c : cases) {
        m_document.SetProgress(c.value, c.range);
        m_document.UpdateFrameStatusBar(m_frame);
        wxGauge* gauge = m_bar->GetGauge(lmx::StatusBar::GaugeId);
        if (c.shown < 0) {
            EXPECT_EQ(gauge, nullptr) << c.value << "/" << c.range;
            continue;
        }
        ASSERT_NE(gauge, nullptr) << c.value << "/" << c.range;
        EXPECT_EQ(gauge->GetRange(), c.range);
        EXPECT_EQ(gauge->GetValue(), c.shown) << c.value << "/" << c.range;
        EXPECT_TRUE(gauge->HasFlag(wxGA_SMOOTH));
    }
    // The last case left the bar without a gauge, so this update has to bring it back, half full
    // at 150 of 300.
    m_document.SetProgress(150, 300);
    m_document.UpdateFrameStatusBar(m_frame);
    lmtest::SaveScreenshot(m_bar, wxT("inverterdocument_statusbar_progress"));
}

// A frame without the program's status bar is left alone.
TEST_F(DocumentStatusBar, OtherFramesAreLeftAlone)
{
    SetOverride(true);
    // The override is on, so there is a notice to show. The frame is tried first with no status
    // bar, then with a plain wxStatusBar, which must gain no child control. A null frame is
    // accepted too.
    auto* plain = new wxFrame(nullptr, wxID_ANY, wxT("Plain"));
    m_document.UpdateFrameStatusBar(plain);
    wxStatusBar* other = plain->CreateStatusBar();
    m_document.UpdateFrameStatusBar(plain);
    EXPECT_EQ(other->GetChildren().GetCount(), 0u);
    m_document.UpdateFrameStatusBar(nullptr);
    plain->Destroy();
}

} // namespace
