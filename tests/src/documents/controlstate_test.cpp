// The control state on its own: what the program holds, what it owes the
// drive, and what the windows may show, over replies, lost links, returning
// links and new ones.
#include "src/documents/controlstate.h"

#include "src/documents/documentkeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr lmx::ParameterId kSetpoint = 0xD005D;
constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;

class ControlStateTest : public testing::Test {
protected:
    // The override of the value as the document holds it.
    void ShowOverride(lmx::ParameterId id, bool set)
    {
        m_parameters.CreateAndSetProperty(id, documentkeys::kManualOverride, lm::Variant(set),
                                          lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    // The user ticks the override, and it goes to the drive.
    void TakeControl(lmx::ParameterId id)
    {
        ShowOverride(id, true);
        m_state.NoteOverrideSent(id, true);
    }

    lmx::ParameterObjectVector m_parameters;
    ControlState m_state{m_parameters};
};

TEST_F(ControlStateTest, ControlIsConfirmedOnlyByAReplyWithoutErrorWhileTheOverrideIsSet)
{
    EXPECT_FALSE(m_state.OwesRelease());
    TakeControl(kSetpoint);
    EXPECT_FALSE(m_state.IsConfirmed()) << "asked, not yet answered";
    EXPECT_TRUE(m_state.OwesRelease());
    m_state.NoteReply(kSetpoint, false);
    EXPECT_FALSE(m_state.IsConfirmed());
    m_state.NoteReply(kSetpoint, true);
    EXPECT_TRUE(m_state.IsConfirmed());
    // The box unticked in the document: nothing it shows is confirmed.
    ShowOverride(kSetpoint, false);
    EXPECT_FALSE(m_state.IsConfirmed());
    m_state.NoteOverrideSent(kSetpoint, false);
    EXPECT_FALSE(m_state.HoldsControlOf(kSetpoint));
    EXPECT_FALSE(m_state.OwesRelease());
}

// A reply to a request of the old link arrives after the link was lost: it
// confirms nothing, neither control nor the state the windows show.
TEST_F(ControlStateTest, AReplyThatCrossedALostLinkConfirmsNothing)
{
    TakeControl(kSetpoint);
    m_state.NoteLinkLost();
    m_state.NoteReply(kSetpoint, true);
    EXPECT_FALSE(m_state.IsConfirmed());
    EXPECT_FALSE(m_state.IsStateKnown());
    EXPECT_FALSE(m_state.IsStateKnownOf(kSetpoint));
    m_state.NoteDriveRead();
    EXPECT_FALSE(m_state.IsStateKnown()) << "nothing is read over a lost link";

    // On the returned link the drive's own answer counts again.
    m_state.NoteLinkRegained();
    EXPECT_FALSE(m_state.IsConfirmed()) << "a returning link confirms nothing by itself";
    EXPECT_FALSE(m_state.IsStateKnown());
    m_state.NoteReply(kSetpoint, true);
    EXPECT_TRUE(m_state.IsConfirmed());
    EXPECT_TRUE(m_state.IsStateKnownOf(kSetpoint));
    // The drive said nothing of the remote word: it stays unknown.
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    EXPECT_FALSE(m_state.IsStateKnown());
}

// What the program set on the drive stays owed over a lost link and its
// return, whichever of control, run command, set-point and stimulation it was.
TEST_F(ControlStateTest, ALostLinkEndsControlButNotWhatIsOwed)
{
    struct Case {
        const char* what;
        void (*set)(ControlState&);
    };
    const Case cases[] = {
        {"control asked for", [](ControlState& s) { s.NoteOverrideSent(kRemoteOnOff, true); }},
        {"a run command", [](ControlState& s) { s.NoteRunCommand(true); }},
        {"a set-point other than 0", [](ControlState& s) { s.NoteValueSent(kSetpoint, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlState state(m_parameters);
        c.set(state);
        ASSERT_TRUE(state.OwesRelease());
        state.NoteLinkLost();
        EXPECT_TRUE(state.IsLinkLost());
        EXPECT_FALSE(state.IsConfirmed());
        EXPECT_TRUE(state.OwesRelease());
        state.NoteLinkRegained();
        EXPECT_TRUE(state.OwesRelease());
        // Settled by the release that went out, not by a set-point of 0 alone.
        state.NoteReleased();
        EXPECT_EQ(state.OwesRelease(), state.IsRunCommandSent());
        state.NoteRunCommand(false);
        EXPECT_FALSE(state.OwesRelease());
    }
}

TEST_F(ControlStateTest, ASetpointOf0SettlesTheSetpointAlone)
{
    m_state.NoteValueSent(kSetpoint, true);
    m_state.NoteValueSent(kSetpoint, false);
    EXPECT_FALSE(m_state.OwesRelease());
}

// The windows show the state as unknown from the loss until the drive
// answered again: its values read, or a control write confirmed.
TEST_F(ControlStateTest, TheStateIsUnknownFromALostLinkUntilTheDriveIsReadAgain)
{
    EXPECT_TRUE(m_state.IsStateKnown());
    m_state.NoteLinkLost();
    EXPECT_FALSE(m_state.IsStateKnown());
    m_state.NoteLinkRegained();
    EXPECT_FALSE(m_state.IsStateKnown());
    m_state.NoteReply(kSetpoint, false);
    EXPECT_FALSE(m_state.IsStateKnown()) << "a refusal tells nothing of the state";
    m_state.NoteDriveRead();
    EXPECT_TRUE(m_state.IsStateKnown());
}

// After a lost link, a read of the drive's values holds no word of control:
// what the program still owes stays unknown until the drive answers a write
// of it, and the rest is known again.
TEST_F(ControlStateTest, AReadAfterALostLinkLeavesWhatIsOwedUnknown)
{
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    m_state.NoteLinkLost();
    m_state.NoteLinkRegained();
    m_state.NoteDriveRead();
    EXPECT_TRUE(m_state.IsStateKnownOf(kSetpoint));
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff)) << "the drive may still hold the program's control";
    m_state.NoteReply(kRemoteOnOff, true);
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
}

// Control taken and given back after a lost link came back, its release
// refused by the drive (a run command may still stand): a later read of the
// drive's values holds no word of control and leaves that value unknown.
TEST_F(ControlStateTest, AReadAfterALostLinkLeavesAReleaseTheDriveRefusedUnknown)
{
    m_state.NoteLinkLost();
    m_state.NoteLinkRegained();
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    ShowOverride(kRemoteOnOff, false);
    m_state.NoteOverrideSent(kRemoteOnOff, false);
    m_state.NoteReply(kRemoteOnOff, false);
    ASSERT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    m_state.NoteDriveRead();
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff)) << "the drive did not answer the release";
    EXPECT_TRUE(m_state.IsStateKnownOf(kSetpoint));
    m_state.NoteReply(kRemoteOnOff, true);
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
}

// A release on its way is not yet a released drive: the value is unknown
// until the drive answers, and stays so when the answer is an error.
TEST_F(ControlStateTest, AReleaseIsUnknownUntilTheDriveAnswersIt)
{
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "not answered");
        ControlState state(m_parameters);
        ShowOverride(kRemoteOnOff, true);
        state.NoteOverrideSent(kRemoteOnOff, true);
        state.NoteReply(kRemoteOnOff, true);
        ShowOverride(kRemoteOnOff, false);
        state.NoteOverrideSent(kRemoteOnOff, false);
        EXPECT_FALSE(state.IsStateKnownOf(kRemoteOnOff));
        EXPECT_TRUE(state.IsStateKnownOf(kSetpoint));
        state.NoteReply(kRemoteOnOff, taken);
        EXPECT_EQ(state.IsStateKnownOf(kRemoteOnOff), taken);
    }
}

// A stop on its way is not yet a stopped drive: the value is unknown until
// the drive answers it, and stays so when the answer is an error.
TEST_F(ControlStateTest, AStopIsUnknownUntilTheDriveAnswersIt)
{
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        ControlState state(m_parameters);
        ShowOverride(kRemoteOnOff, true);
        state.NoteOverrideSent(kRemoteOnOff, true);
        state.NoteReply(kRemoteOnOff, true);
        state.NoteStopSent(kRemoteOnOff);
        EXPECT_FALSE(state.IsStateKnownOf(kRemoteOnOff));
        EXPECT_TRUE(state.IsStateKnownOf(kSetpoint));
        state.NoteReply(kRemoteOnOff, taken);
        EXPECT_EQ(state.IsStateKnownOf(kRemoteOnOff), taken);
    }
}

// After a lost link the error reset's stop takes PC control again, and the
// drive confirms it, while the override shows control given back: what the
// windows would show is not the drive's state, so it stays unknown until the
// user takes or gives back that control.
TEST_F(ControlStateTest, ControlAskedWhileTheOverrideShowsItGivenBackIsUnknown)
{
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    m_state.NoteLinkLost();
    ShowOverride(kRemoteOnOff, false);
    m_state.NoteLinkRegained();
    m_state.NoteDriveRead();
    m_state.NoteOverrideSent(kRemoteOnOff, true); // the error reset's stop
    m_state.NoteReply(kRemoteOnOff, true);
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    EXPECT_TRUE(m_state.IsStateKnownOf(kSetpoint));
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
}

// A link the user asks for has confirmed nothing of an earlier one, and what
// the program owes the drive it still owes: only the drive's answer settles it.
TEST_F(ControlStateTest, ANewLinkConfirmsNothingAndKeepsWhatIsOwed)
{
    TakeControl(kSetpoint);
    m_state.NoteReply(kSetpoint, true);
    m_state.NoteValueSent(kSetpoint, true);
    m_state.NoteLinkLost();
    m_state.NoteNewLink();
    EXPECT_FALSE(m_state.IsLinkLost());
    EXPECT_FALSE(m_state.IsConfirmed());
    EXPECT_TRUE(m_state.HoldsControlOf(kSetpoint));
    EXPECT_TRUE(m_state.OwesRelease());
}

// A give-up (a disconnect) whose stop and release the drive did not take
// leaves the debt as it was before it, over a new link too: the run command
// is still owed its stop, and the value shows unknown, not released.
TEST_F(ControlStateTest, AGiveUpTheDriveDidNotTakeKeepsTheDebt)
{
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    m_state.NoteRunCommand(true);
    const ControlState::Debt owed = m_state.Owed();
    m_state.NoteRunCommand(false); // the stop, queued
    m_state.NoteReleased();
    ShowOverride(kRemoteOnOff, false);
    m_state.NoteNeverSent(kRemoteOnOff); // the release, held back without a link
    m_state.NoteReleaseNotDelivered(owed);
    m_state.NoteNewLink();
    EXPECT_TRUE(m_state.OwesRelease());
    EXPECT_TRUE(m_state.IsRunCommandSent());
    EXPECT_TRUE(m_state.HoldsControlOf(kRemoteOnOff));
    EXPECT_FALSE(m_state.IsConfirmed());
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    // The new link's read shows the drive released: settled, and shown so.
    EXPECT_TRUE(m_state.NoteDriveHoldsNothing(m_state.WritesNoted()));
    EXPECT_FALSE(m_state.OwesRelease());
    EXPECT_FALSE(m_state.IsRunCommandSent());
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
}

// After a link came back the windows cannot say what the drive holds; a read
// of its control tables showing nothing held tells them, whether or not the
// program owed anything, so the user can take control again. With the state
// known and nothing owed the read tells nothing new.
TEST_F(ControlStateTest, AReadShowingNothingHeldMakesTheReturnedLinksStateKnown)
{
    ShowOverride(kRemoteOnOff, false);
    EXPECT_FALSE(m_state.NoteDriveHoldsNothing(m_state.WritesNoted())) << "known, nothing owed";
    m_state.NoteLinkLost();
    m_state.NoteLinkRegained();
    ASSERT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    EXPECT_TRUE(m_state.NoteDriveHoldsNothing(m_state.WritesNoted()));
    EXPECT_TRUE(m_state.IsStateKnown());
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
}

// Writes the communication layer held back without a link reached no drive:
// what only they asked is not owed. Each value is judged on its own writes,
// so one that may have reached the drive (any other answer, a lost reply
// included) keeps the value owed, and a later write owes again.
TEST_F(ControlStateTest, ControlAskedOnlyByWritesNeverSentIsNotOwed)
{
    // Steps on the set point: a = control asked and a value queued,
    // n = a write answered never sent, r = answered without error,
    // l = answered with an error (its reply lost).
    const struct {
        const char* steps;
        bool owed;
    } cases[] = {
        {"an", false},   {"aann", false}, {"anan", false}, {"aran", true},
        {"alan", true},  {"ana", true},   {"anar", true},
    };
    ShowOverride(kSetpoint, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        ControlState state(m_parameters);
        for (const char* step = c.steps; *step != 0; ++step) {
            if (*step == 'a') {
                state.NoteOverrideSent(kSetpoint, true);
                state.NoteValueSent(kSetpoint, true);
            } else if (*step == 'n') {
                state.NoteNeverSent(kSetpoint);
            } else {
                state.NoteReply(kSetpoint, *step == 'r');
            }
        }
        EXPECT_EQ(state.HoldsControlOf(kSetpoint), c.owed);
        EXPECT_EQ(state.OwesRelease(), c.owed);
        if (c.steps[std::char_traits<char>::length(c.steps) - 1] == 'n') {
            EXPECT_FALSE(state.IsConfirmed()) << "a write never sent confirms nothing";
        }
    }
}

// A value never sent leaves the others owed: the remote word the drive took
// is still given back.
TEST_F(ControlStateTest, AWriteNeverSentLeavesOtherValuesOwed)
{
    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    TakeControl(kSetpoint);
    m_state.NoteValueSent(kSetpoint, true);
    m_state.NoteNeverSent(kSetpoint);
    EXPECT_FALSE(m_state.HoldsControlOf(kSetpoint));
    EXPECT_TRUE(m_state.HoldsControlOf(kRemoteOnOff));
    EXPECT_TRUE(m_state.OwesRelease());
}

// After a link came back only the drive's own control tables settle the
// debt: all released settles it, unless a control write was queued after the
// read was asked (the read may not show it) or the link went again.
TEST_F(ControlStateTest, OnlyADriveReadShowingAllReleasedSettlesTheDebt)
{
    const struct {
        const char* what;
        bool writeAfterTheRead;
        bool linkLostAgain;
        bool settled;
    } cases[] = {
        {"read on the link that came back", false, false, true},
        {"a write queued after the read was asked", true, false, false},
        {"the link lost again before the answer", false, true, false},
    };
    ShowOverride(kRemoteOnOff, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlState state(m_parameters);
        state.NoteOverrideSent(kRemoteOnOff, true);
        state.NoteReply(kRemoteOnOff, true);
        state.NoteRunCommand(true);
        state.NoteLinkLost();
        state.NoteLinkRegained();
        const uint64_t asked = state.WritesNoted();
        if (c.writeAfterTheRead)
            state.NoteValueSent(kSetpoint, true);
        if (c.linkLostAgain)
            state.NoteLinkLost();
        EXPECT_EQ(state.NoteDriveHoldsNothing(asked), c.settled);
        EXPECT_EQ(state.OwesRelease(), !c.settled);
        EXPECT_EQ(state.IsRunCommandSent(), !c.settled);
    }
}

// A give-up whose release of one value the drive took, while another's reply
// came back garbled, failed as a whole: the debt it restores leaves out the
// value the drive took the release of, which shows released (known), so the
// user's next click asks for control instead of giving back a released value.
// What the drive did not confirm stays owed and unknown.
TEST_F(ControlStateTest, AReleaseTheDriveTookIsSettledThoughItsGiveUpFailed)
{
    const struct {
        const char* what;
        bool repliesBeforeTheFailure;
    } cases[] = {
        {"the replies come after the give-up failed", false},
        {"the replies come before the give-up failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlState state(m_parameters);
        ShowOverride(kRemoteOnOff, true);
        ShowOverride(kSetpoint, true);
        state.NoteOverrideSent(kRemoteOnOff, true);
        state.NoteReply(kRemoteOnOff, true);
        state.NoteValueSent(kSetpoint, true);
        state.NoteReply(kSetpoint, true);
        const ControlState::Debt owed = state.Owed();
        // The give-up: everything shown released, then the releases go out.
        state.NoteReleased();
        ShowOverride(kRemoteOnOff, false);
        ShowOverride(kSetpoint, false);
        state.NoteValueSent(kSetpoint, false);
        state.NoteOverrideSent(kRemoteOnOff, false);
        const auto replies = [&] {
            state.NoteReply(kSetpoint, false); // garbled
            state.NoteReply(kRemoteOnOff, true);
        };
        if (c.repliesBeforeTheFailure)
            replies();
        state.NoteReleaseNotDelivered(owed);
        if (!c.repliesBeforeTheFailure)
            replies();
        EXPECT_FALSE(state.HoldsControlOf(kRemoteOnOff));
        EXPECT_TRUE(state.IsStateKnownOf(kRemoteOnOff));
        EXPECT_TRUE(state.OwesRelease()) << "the set point's release is not confirmed";
        EXPECT_FALSE(state.IsStateKnownOf(kSetpoint));
    }
}

// A release taken settles only what it gave back: a set point of 0 the drive
// took while the override stays set leaves control of the value owed, and a
// write that asks for control again after a release owes it again.
TEST_F(ControlStateTest, ATakenReleaseSettlesOnlyWhatItGaveBack)
{
    TakeControl(kSetpoint);
    m_state.NoteValueSent(kSetpoint, true);
    m_state.NoteReply(kSetpoint, true);
    m_state.NoteValueSent(kSetpoint, false);
    m_state.NoteReply(kSetpoint, true);
    EXPECT_TRUE(m_state.HoldsControlOf(kSetpoint)) << "the override is still set";

    TakeControl(kRemoteOnOff);
    m_state.NoteReply(kRemoteOnOff, true);
    ShowOverride(kRemoteOnOff, false);
    m_state.NoteOverrideSent(kRemoteOnOff, false);
    TakeControl(kRemoteOnOff); // ticked again before the release was answered
    m_state.NoteReply(kRemoteOnOff, true); // the release's reply
    EXPECT_TRUE(m_state.HoldsControlOf(kRemoteOnOff));
}

// The drive refused the write that took control: the value shows unknown
// until the drive tells what it holds, and what was owed stays owed.
TEST_F(ControlStateTest, ARefusedTakeOfControlLeavesTheValueUnknown)
{
    TakeControl(kRemoteOnOff);
    ASSERT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
    m_state.NoteReply(kRemoteOnOff, false);
    m_state.NoteControlRefused(kRemoteOnOff);
    ShowOverride(kRemoteOnOff, false);
    EXPECT_FALSE(m_state.IsConfirmedOf(kRemoteOnOff));
    EXPECT_FALSE(m_state.IsStateKnownOf(kRemoteOnOff));
    EXPECT_TRUE(m_state.OwesRelease());
    // The drive's tables, read then, show it released.
    EXPECT_TRUE(m_state.NoteDriveHolds({}, {kRemoteOnOff}, m_state.WritesNoted()));
    EXPECT_TRUE(m_state.IsStateKnownOf(kRemoteOnOff));
    EXPECT_FALSE(m_state.OwesRelease());
}

} // namespace
