// The firmware update's steps: each goes on only on the drive's own answer,
// and what the update sends last and says the drive is in follow from the last
// step the drive confirmed.
#include "src/service/firmwaresteps.h"

#include "src/comm/commresults.h"
#include "src/kit/connectionsuspender.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace {

using DriveState = FirmwareSteps::DriveState;
using Step = FirmwareSteps::Step;
using lmtest::TestFamilyDocument;

const wxString kPort = wxT("serial.zsp:COM3");
// A manual-control value: the set-point.
constexpr lmx::ParameterId kSetpoint = 0xD005D;
// A refusal the drive answers with a device error.
constexpr int kRefused = 0x86;

// ---- Taking the drive over from the frame's document

struct TakeOverCase {
    const char* name;
    bool document;
    bool online;      // it has a communication thread
    bool ready;       // it had read the drive
    bool connected;   // its link is up
    bool owesRelease; // the drive confirmed the program's control of a value
    bool leftInBootLoader; // an earlier update of the document left the drive there
    bool stopDelivered;
    bool goesOn;
    bool linkLostSaid;
    bool disconnected;
    // The stop owed did not reach a drive an earlier update left in its boot
    // loader: the update goes on to look for the boot loader, never restarts
    // the drive, and the document lets go of its port without another stop.
    bool restartHeldBack = false;
};

void PrintTo(const TakeOverCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareTakeOver : public testing::TestWithParam<TakeOverCase> {};

TEST_P(FirmwareTakeOver, GoesOnOnlyWhereTheStopWasDeliveredOrTheBootLoaderWaits)
{
    const TakeOverCase& c = GetParam();
    lmtest::MessageRecorder messages;
    TestFamilyDocument document;
    document.SetDevicePort(DevicePort(kPort));
    document.answers.comThread = c.online;
    document.answers.connected = c.connected;
    document.answers.stopDelivered = c.stopDelivered;
    if (c.owesRelease) {
        document.AddControlValue(0, kSetpoint, lm::Variant(0.0));
        document.GetParameterVector()->SetProperty(kSetpoint, wxT("manual override"), lm::Variant(true),
                                                   lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        document.NoteControlReply(kSetpoint, 0);
    }
    document.SetDriveLeftInBootLoader(c.leftInBootLoader);
    document.SetState(c.ready ? InverterDocument::StateReady : InverterDocument::StateConnectingAfterOpen);
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    EXPECT_EQ(steps.TakeOverFrom(c.document ? &document : nullptr, suspender, nullptr), c.goesOn);
    EXPECT_EQ(steps.MayRestart(), c.goesOn && !c.restartHeldBack);
    EXPECT_EQ(steps.GetStep(), !c.goesOn ? Step::Failed : c.restartHeldBack ? Step::Running : Step::StopDelivered);
    EXPECT_EQ(steps.WhyNoRestart().empty(), !c.restartHeldBack) << steps.WhyNoRestart();
    // An update that ends now leaves the drive as it found it: one an earlier
    // update left in its boot loader may still wait there.
    EXPECT_EQ(steps.GetDriveState(),
              c.goesOn && c.leftInBootLoader ? DriveState::MayBeInBootLoader : DriveState::Unchanged);
    EXPECT_FALSE(steps.ClosingCommand().has_value());
    EXPECT_EQ(document.CountCalls("ReleaseComThread"), c.disconnected ? 1u : 0u);
    EXPECT_EQ(document.CountCalls("DetachComThread"), c.restartHeldBack && !c.disconnected ? 1u : 0u);
    if (c.linkLostSaid) {
        ASSERT_EQ(messages.Count(), 1u);
        // Nothing was sent: a drive an earlier update left in its boot loader may still wait there.
        const wxString state = c.leftInBootLoader ? g_textFirmwareMayBeInBootLoader.GetText()
                                                  : g_textFirmwareUnchanged.GetText();
        EXPECT_EQ(messages.LastMessage(),
                  g_textFirmwareLinkLost.Format(document.GetUserReadableName()) + wxT("\n") + state);
    } else {
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    }
}

const TakeOverCase kTakeOverCases[] = {
    {"NoDocument", false, false, false, false, false, false, true, true, false, false},
    {"DriveConnected", true, true, true, true, false, false, true, true, false, true},
    {"DriveUnderControl", true, true, true, true, true, false, true, true, false, true},
    {"DriveDisconnectedByTheUser", true, false, true, false, false, false, true, true, false, false},
    {"DriveStillConnecting", true, true, false, false, false, false, true, true, false, true},
    // Nothing is sent and nothing waits: the document keeps its link and its reconnect.
    {"LinkLost", true, true, true, false, false, false, true, false, true, false},
    {"LinkLostOwingAStop", true, true, true, false, true, false, true, false, true, false},
    // A drive an earlier update left waiting in its boot loader never answers
    // the document's link: the update goes on to look for it on its own link.
    {"LinkLostWithTheBootLoaderWaiting", true, true, true, false, false, true, true, true, false, true},
    // Owing a stop there as well, which the drive could not hear: the update
    // goes on to the boot loader, sends no stop over the lost link and no restart.
    {"LinkLostWithTheBootLoaderWaitingOwingAStop", true, true, true, false, true, true, true, true, false, false, true},
    // The document's disconnect told the user that the drive may still run.
    {"StopAtTheDisconnectNotDelivered", true, true, true, true, false, false, false, false, false, true},
    {"StopAtTheDisconnectNotDeliveredWithTheBootLoaderWaiting", true, true, true, true, true, true, false, true, false,
     true, true},
};

INSTANTIATE_TEST_SUITE_P(Document, FirmwareTakeOver, testing::ValuesIn(kTakeOverCases),
                         [](const testing::TestParamInfo<TakeOverCase>& info) { return std::string(info.param.name); });

// ---- What the update's end leaves the document knowing

// A ready document whose thread runs, over its link or after the link was
// lost; its stop is delivered, as the document's answers have it by default.
void ReadyToBeTakenOver(TestFamilyDocument& document, bool connected, bool leftInBootLoader)
{
    document.SetDevicePort(DevicePort(kPort));
    document.answers.comThread = true;
    document.answers.connected = connected;
    document.SetState(InverterDocument::StateReady);
    document.SetDriveLeftInBootLoader(leftInBootLoader);
}

struct OutcomeCase {
    const char* name;
    bool leftBefore; // an earlier update left the drive in its boot loader
    std::function<void(FirmwareSteps&)> run; // from the drive taken over, its stop delivered
    bool leftAfter;
};

void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareOutcomeOnTheDocument : public testing::TestWithParam<OutcomeCase> {};

TEST_P(FirmwareOutcomeOnTheDocument, KeepsWhetherTheDriveWaitsInItsBootLoader)
{
    const OutcomeCase& c = GetParam();
    TestFamilyDocument document;
    ReadyToBeTakenOver(document, true, c.leftBefore);
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    ASSERT_TRUE(steps.TakeOverFrom(&document, suspender, nullptr));
    c.run(steps);
    steps.TellTheDocumentWhatTheDriveIsIn();
    EXPECT_EQ(document.IsDriveLeftInBootLoader(), c.leftAfter);
}

void TakenByTheBootLoader(FirmwareSteps& steps)
{
    ASSERT_TRUE(steps.RestartAnswered(0));
    steps.LinkAnsweredAtBootLoaderRate();
    ASSERT_TRUE(steps.StartAnswered(0));
    steps.ProgrammingBegins();
}

const OutcomeCase kOutcomeCases[] = {
    {"StartTaken", false, [](FirmwareSteps& s) { TakenByTheBootLoader(s); s.Fail(); }, true},
    {"StartReplyLost", false,
     [](FirmwareSteps& s) {
         ASSERT_TRUE(s.RestartAnswered(0));
         s.LinkAnsweredAtBootLoaderRate();
         EXPECT_FALSE(s.StartAnswered(CommResult::kNoReply));
         s.Fail();
     },
     true},
    {"NormalModeUnconfirmed", false,
     [](FirmwareSteps& s) {
         TakenByTheBootLoader(s);
         s.AllPagesWritten();
         s.Fail();
     },
     true},
    {"UpdatedAfterTheBootLoaderWaited", true,
     [](FirmwareSteps& s) {
         TakenByTheBootLoader(s);
         s.AllPagesWritten();
         s.NormalModeConfirmed();
     },
     false},
    // A drive nothing reached is as the update found it: still waiting.
    {"NothingReachedTheWaitingBootLoader", true, [](FirmwareSteps& s) { s.Fail(); }, true},
    {"RestartRefused", false, [](FirmwareSteps& s) { EXPECT_FALSE(s.RestartAnswered(kRefused)); }, false},
};

INSTANTIATE_TEST_SUITE_P(Update, FirmwareOutcomeOnTheDocument, testing::ValuesIn(kOutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// ---- The update run again on a drive an earlier update left in its boot loader

struct RunAgainCase {
    const char* name;
    std::function<void(FirmwareSteps&)> run; // from the drive taken over over the document's lost link
    DriveState state;
};

void PrintTo(const RunAgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareRunAgain : public testing::TestWithParam<RunAgainCase> {};

// Until the drive answers in its firmware or the update changes something,
// an update that ends says the drive may still wait in its boot loader:
// never that it is unchanged, which reads as running its firmware.
TEST_P(FirmwareRunAgain, SaysTheDriveMayStillWaitInItsBootLoaderUntilItAnswersInItsFirmware)
{
    const RunAgainCase& c = GetParam();
    TestFamilyDocument document;
    ReadyToBeTakenOver(document, false, true);
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    ASSERT_TRUE(steps.TakeOverFrom(&document, suspender, nullptr));
    c.run(steps);
    EXPECT_EQ(steps.GetDriveState(), c.state);
    EXPECT_NE(steps.DriveStateText(), g_textFirmwareUnchanged.GetText());
}

const RunAgainCase kRunAgainCases[] = {
    {"EndedBeforeAnyAnswer", [](FirmwareSteps& s) { s.Fail(); }, DriveState::MayBeInBootLoader},
    {"BootLoaderAnsweredStartRefused",
     [](FirmwareSteps& s) {
         s.LinkAnsweredAtBootLoaderRate();
         EXPECT_FALSE(s.StartAnswered(kRefused));
         s.Fail();
     },
     DriveState::MayBeInBootLoader},
    {"BootLoaderTookTheStart",
     [](FirmwareSteps& s) {
         s.LinkAnsweredAtBootLoaderRate();
         EXPECT_TRUE(s.StartAnswered(0));
         s.Fail();
     },
     DriveState::InBootLoader},
    {"AnsweredInItsFirmwareThenRestartedAndLost",
     [](FirmwareSteps& s) {
         s.LinkAnsweredAtFirmwareRate();
         EXPECT_TRUE(s.RestartAnswered(CommResult::kNoReply));
         s.Fail();
     },
     DriveState::MayBeInBootLoader},
};

INSTANTIATE_TEST_SUITE_P(Update, FirmwareRunAgain, testing::ValuesIn(kRunAgainCases),
                         [](const testing::TestParamInfo<RunAgainCase>& info) { return std::string(info.param.name); });

// A drive that answered in its firmware and refused the restart runs on as it was.
TEST(FirmwareRunAgainOnTheBootLoader, ADriveThatAnswersInItsFirmwareIsUnchangedByARefusedRestart)
{
    TestFamilyDocument document;
    ReadyToBeTakenOver(document, true, true);
    ConnectionSuspender suspender(nullptr);
    FirmwareSteps steps;
    ASSERT_TRUE(steps.TakeOverFrom(&document, suspender, nullptr));
    steps.LinkAnsweredAtFirmwareRate();
    EXPECT_FALSE(steps.RestartAnswered(kRefused));
    EXPECT_EQ(steps.GetDriveState(), DriveState::Unchanged);
}

// Only the drive's firmware answers the document's link: its return ends the wait.
TEST(FirmwareOutcomeOnTheDocument, TheDocumentsLinkComingBackEndsTheBootLoadersWait)
{
    TestFamilyDocument document;
    document.SetDriveLeftInBootLoader(true);
    document.FollowLinkState(false);
    EXPECT_TRUE(document.IsDriveLeftInBootLoader());
    document.FollowLinkState(true);
    EXPECT_FALSE(document.IsDriveLeftInBootLoader());
}

// ---- From the restart on

struct StepsCase {
    const char* name;
    std::function<void(FirmwareSteps&)> run; // from a drive on a free port, its stop delivered
    Step step;
    DriveState state;
    std::optional<int> closing;
    bool closingWithoutLink;
};

void PrintTo(const StepsCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareStepsAnswered : public testing::TestWithParam<StepsCase> {};

TEST_P(FirmwareStepsAnswered, SayWhatTheDriveIsInAndWhatEndsTheUpdate)
{
    const StepsCase& c = GetParam();
    FirmwareSteps steps = FirmwareSteps::OnAFreePort();
    c.run(steps);
    EXPECT_EQ(steps.GetStep(), c.step);
    EXPECT_EQ(steps.GetDriveState(), c.state);
    const auto closing = steps.ClosingCommand();
    ASSERT_EQ(closing.has_value(), c.closing.has_value());
    if (closing) {
        EXPECT_EQ(closing->command, *c.closing);
        EXPECT_EQ(closing->evenWithoutLink, c.closingWithoutLink);
    }
}

void Restarted(FirmwareSteps& steps)
{
    ASSERT_TRUE(steps.RestartAnswered(0));
    steps.LinkAnsweredAtBootLoaderRate();
}

void Started(FirmwareSteps& steps)
{
    Restarted(steps);
    ASSERT_TRUE(steps.StartAnswered(0));
    steps.ProgrammingBegins();
}

constexpr int kReset = FirmwareSteps::kCommandReset;
constexpr int kNormal = FirmwareSteps::kCommandNormalMode;

const StepsCase kStepsCases[] = {
    // Nothing more is sent to a drive that runs on as it was.
    {"RestartRefused", [](FirmwareSteps& s) { EXPECT_FALSE(s.RestartAnswered(kRefused)); }, Step::Failed,
     DriveState::Unchanged, std::nullopt, false},
    // The drive may restart before its answer leaves.
    {"RestartReplyLost", [](FirmwareSteps& s) { EXPECT_TRUE(s.RestartAnswered(CommResult::kNoReply)); },
     Step::RestartTaken, DriveState::MayBeInBootLoader, std::nullopt, false},
    {"BootLoaderNeverAnswers",
     [](FirmwareSteps& s) {
         s.RestartAnswered(0);
         s.Fail();
     },
     Step::Failed, DriveState::MayBeInBootLoader, std::nullopt, false},
    // A drive that answers at the boot loader's rate is not taken for a boot
    // loader until it takes the start.
    {"AnsweredAtTheRateWithoutOurRestartStartRefused",
     [](FirmwareSteps& s) {
         s.LinkAnsweredAtBootLoaderRate();
         EXPECT_FALSE(s.StartAnswered(kRefused));
         s.Fail();
     },
     Step::Failed, DriveState::Unchanged, std::nullopt, false},
    {"AfterOurRestartStartRefused",
     [](FirmwareSteps& s) {
         Restarted(s);
         EXPECT_FALSE(s.StartAnswered(kRefused));
         s.Fail();
     },
     Step::Failed, DriveState::MayBeInBootLoader, kNormal, false},
    {"StartTaken",
     [](FirmwareSteps& s) {
         Restarted(s);
         EXPECT_TRUE(s.StartAnswered(0));
     },
     Step::StartTaken, DriveState::InBootLoader, kReset, true},
    // A start whose reply was lost or garbled confirms nothing: no restart
    // follows it. The boot loader our restart brought up goes back to normal
    // mode, and is said to have perhaps erased the firmware.
    {"StartReplyGarbledAfterOurRestart",
     [](FirmwareSteps& s) {
         Restarted(s);
         EXPECT_FALSE(s.StartAnswered(CommResult::kChecksumError));
         s.Fail();
     },
     Step::Failed, DriveState::StartUnconfirmed, kNormal, false},
    {"StartReplyLostAfterOurRestart",
     [](FirmwareSteps& s) {
         Restarted(s);
         EXPECT_FALSE(s.StartAnswered(CommResult::kNoReply));
         s.Fail();
     },
     Step::Failed, DriveState::StartUnconfirmed, kNormal, false},
    // A drive found at that rate without our restart is left as it was found.
    {"StartReplyLostWithoutOurRestart",
     [](FirmwareSteps& s) {
         s.LinkAnsweredAtBootLoaderRate();
         EXPECT_FALSE(s.StartAnswered(CommResult::kNoReply));
         s.Fail();
     },
     Step::Failed, DriveState::Unchanged, std::nullopt, false},
    {"PageWriteFailed",
     [](FirmwareSteps& s) {
         Started(s);
         s.Fail();
     },
     Step::Failed, DriveState::InBootLoader, kReset, true},
    {"AllPagesWritten",
     [](FirmwareSteps& s) {
         Started(s);
         s.AllPagesWritten();
     },
     Step::Programmed, DriveState::Unconfirmed, kNormal, true},
    {"NormalModeConfirmed",
     [](FirmwareSteps& s) {
         Started(s);
         s.AllPagesWritten();
         s.NormalModeConfirmed();
     },
     Step::Done, DriveState::Updated, std::nullopt, false},
    // Back in normal mode before anything was written, the drive only restarted.
    {"NormalModeAfterAnAbortedStart",
     [](FirmwareSteps& s) {
         Restarted(s);
         s.Fail();
         s.NormalModeConfirmed();
     },
     Step::Failed, DriveState::BackInFirmware, kNormal, false},
    // A boot loader that confirmed the return to normal mode after a start
    // whose reply was garbled has left for the firmware no page touched.
    {"NormalModeConfirmedAfterAnUnconfirmedStart",
     [](FirmwareSteps& s) {
         Restarted(s);
         EXPECT_FALSE(s.StartAnswered(CommResult::kChecksumError));
         s.Fail();
         s.NormalModeConfirmed();
     },
     Step::Failed, DriveState::BackInFirmware, kNormal, false},
    // The restart went and its reply is still on its way: the drive may
    // have taken it, and nothing can be sent until the boot loader answers.
    {"RestartReplyOnItsWay",
     [](FirmwareSteps& s) {
         s.RestartSent();
         s.Fail();
     },
     Step::Failed, DriveState::MayBeInBootLoader, std::nullopt, false},
    {"RestartOnItsWayThenRefused",
     [](FirmwareSteps& s) {
         s.RestartSent();
         EXPECT_FALSE(s.RestartAnswered(kRefused));
     },
     Step::Failed, DriveState::Unchanged, std::nullopt, false},
};

INSTANTIATE_TEST_SUITE_P(Drive, FirmwareStepsAnswered, testing::ValuesIn(kStepsCases),
                         [](const testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.name); });

// An update that ends between the restart and the boot loader's first answer
// reaches the boot loader first: from the restart on, whether its reply came
// or is on its way, until a link at the boot loader's rate answered; never
// before the restart, and never for a restart the drive refused.
TEST(FirmwareStepsBringingTheDriveBack, TheBootLoaderIsReachedFirstOnlyBetweenTheRestartAndItsAnswer)
{
    FirmwareSteps steps = FirmwareSteps::OnAFreePort();
    EXPECT_FALSE(steps.MustReachTheBootLoader());
    steps.RestartSent();
    EXPECT_TRUE(steps.MustReachTheBootLoader());
    ASSERT_TRUE(steps.RestartAnswered(CommResult::kNoReply));
    EXPECT_TRUE(steps.MustReachTheBootLoader());
    steps.LinkAnsweredAtBootLoaderRate();
    EXPECT_FALSE(steps.MustReachTheBootLoader());

    FirmwareSteps refused = FirmwareSteps::OnAFreePort();
    refused.RestartSent();
    EXPECT_FALSE(refused.RestartAnswered(kRefused));
    EXPECT_FALSE(refused.MustReachTheBootLoader());
}

} // namespace
