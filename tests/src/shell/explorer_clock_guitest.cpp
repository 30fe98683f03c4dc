// The explorer's waits on the program's clock: while nothing is under way the
// clock moves to its next deadline, so that a wait the program's own timers
// end passes at once, and a dialog nobody ends is ended by the dialog watch
// as a trap once its limit passed on that clock, however its loops nest.
#include "tests/src/shell/explorer_support.h"

#include "common.wx/lmxclock.h"

#include <wx/app.h>
#include <wx/dialog.h>

#include <gtest/gtest.h>

namespace {

constexpr int64_t kSecondUs = 1000 * 1000;

// The watch over a line that carries nothing and has nothing under way.
struct QuietLine {
    explorer::DialogWatch dialogs{[] { return size_t{0}; }, [] { return true; }};
};

TEST(ExplorerClock, AWaitEndsAsSoonAsTheProgramsTimerEndsItOnTheProgramsClock)
{
    const QuietLine line;
    bool fired = false;
    lmx::ClockTimer timer;
    timer.Bind(wxEVT_TIMER, [&fired](wxTimerEvent&) { fired = true; });
    const int64_t began = lmx::ClockNowUs();
    timer.StartOnce(20000);
    EXPECT_TRUE(explorer::WaitOnClock([&] { return fired; }, 60000));
    const int64_t passed = lmx::ClockNowUs() - began;
    EXPECT_GE(passed, 20 * kSecondUs);
    EXPECT_LT(passed, 60 * kSecondUs) << "the wait ended with the timer, not at its limit";

    const int64_t again = lmx::ClockNowUs();
    EXPECT_FALSE(explorer::WaitOnClock([] { return false; }, 45000));
    EXPECT_GE(lmx::ClockNowUs() - again, 45 * kSecondUs);
    EXPECT_LT(lmx::ClockNowUs() - again, 60 * kSecondUs) << "the clock moves no further than the wait's limit";
}

// A dialog that waits for a user who never comes, and (optionally) a box over
// it that the program's own timer ends after ten seconds.
class DialogNobodyEnds : public wxDialog {
public:
    explicit DialogNobodyEnds(bool boxOverIt) : wxDialog(nullptr, wxID_ANY, wxT("Nobody ends me"))
    {
        if (!boxOverIt)
            return;
        m_openBox.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OpenTheBox(); });
        m_openBox.StartOnce(1000);
    }
    int boxResult = 0;

private:
    void OpenTheBox()
    {
        wxDialog box(this, wxID_ANY, wxT("Box"));
        lmx::ClockTimer ends;
        ends.Bind(wxEVT_TIMER, [&box](wxTimerEvent&) {
            if (box.IsModal())
                box.EndModal(wxID_OK);
        });
        ends.StartOnce(10000);
        boxResult = box.ShowModal();
    }

    lmx::ClockTimer m_openBox;
};

TEST(ExplorerClock, ADialogNobodyEndsIsEndedAtItsLimitOnTheProgramsClockAndNamedATrap)
{
    for (const bool boxOverIt : {false, true}) {
        SCOPED_TRACE(boxOverIt ? "a box that ends by its timer opened over it" : "the dialog alone");
        const QuietLine line;
        DialogNobodyEnds dialog(boxOverIt);
        const int64_t began = lmx::ClockNowUs();
        EXPECT_EQ(dialog.ShowModal(), -1);
        EXPECT_GE(lmx::ClockNowUs() - began, 30 * kSecondUs);
        if (boxOverIt) {
            EXPECT_EQ(dialog.boxResult, wxID_OK) << "the box ended by its own timer, not as a trap";
        }
        ASSERT_EQ(line.dialogs.Traps().size(), 1u);
        EXPECT_NE(line.dialogs.Traps().front().find("with the line quiet"), std::string::npos)
            << line.dialogs.Traps().front();
    }
}

// A dialog that asks its user one question after another over a line that
// carries nothing (a transfer whose every request fails at once, the user
// reading each question for 20 s before answering Ignore), then ends itself.
class DialogAskingInTurn : public wxDialog {
public:
    explicit DialogAskingInTurn(int questions) : wxDialog(nullptr, wxID_ANY, wxT("Asks in turn")), m_left(questions)
    {
        m_ask.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Ask(); });
        m_ask.StartOnce(1000);
    }
    int answered = 0;

private:
    void Ask()
    {
        wxDialog question(this, wxID_ANY, wxT("Reading parameter failed!"));
        lmx::ClockTimer read;
        read.Bind(wxEVT_TIMER, [&question](wxTimerEvent&) {
            if (question.IsModal())
                question.EndModal(wxID_IGNORE);
        });
        read.StartOnce(20000);
        if (question.ShowModal() == wxID_IGNORE)
            ++answered;
        if (--m_left > 0)
            m_ask.StartOnce(1000);
        else
            EndModal(wxID_OK);
    }

    lmx::ClockTimer m_ask;
    int m_left;
};

TEST(ExplorerClock, TheTimeABoxOverADialogIsReadIsNotTheQuietLineTheDialogWaitsIn)
{
    const QuietLine line;
    DialogAskingInTurn dialog(3);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK) << "ended as a trap: " << line.dialogs.Traps().front();
    EXPECT_EQ(dialog.answered, 3);
    EXPECT_TRUE(line.dialogs.Traps().empty());
}

TEST(ExplorerClock, ADialogWhoseLineNeverGoesQuietIsEndedAtItsOpenLimitAndNamedATrap)
{
    // A transfer retried again and again: every look finds a new exchange.
    size_t exchanges = 0;
    const explorer::DialogWatch dialogs{[&exchanges] { return ++exchanges; }, [] { return true; }};
    DialogNobodyEnds dialog(false);
    const int64_t began = lmx::ClockNowUs();
    EXPECT_EQ(dialog.ShowModal(), -1);
    EXPECT_GE(lmx::ClockNowUs() - began, 300 * kSecondUs);
    ASSERT_EQ(dialogs.Traps().size(), 1u);
    EXPECT_NE(dialogs.Traps().front().find("with the line busy"), std::string::npos) << dialogs.Traps().front();
}

} // namespace
