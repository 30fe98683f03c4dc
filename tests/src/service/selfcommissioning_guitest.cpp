// The self-commissioning wizard as a user meets it: the pages follow the drive's
// state word (fed as the document's notifications), Next opens only when the
// drive may go on, one start command is sent and only from the activation page,
// and every ending (finished, failed, lost, cancelled) is told apart.
#include "src/service/selfcommissioning.h"

#include "src/comm/commresults.h"
#include "src/comm/dravonreplyevents.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using lmtest::Settle;
using Family = selfcom::Family;
using Page = SelfCommissioning::Page;

// Lets one helper both add a value that a test sets for the first time and replace it later.
constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;
const wxColour kGold(255, 215, 0);
const wxColour kLightRed(255, 64, 64);

TEST(SelfCommissioningStates, EachFamilyReadsItsOwnStateCodes)
{
    struct Case {
        // The flags are independent columns and not one choice out of seven, because a single
        // state code can satisfy several questions at once.
        Family family;
        unsigned long state;
        bool ready, releaseMissing, fault, backToRelease, measuring, failed, finished;
    };
    // The same code is read differently by different pages. For the first family 3 is both ready
    // and finished, 2 is both release missing and finished, and 5 is both a fault and a failed
    // measurement. A document of neither family answers no to everything, even for codes 0 and 3
    // that mean ready elsewhere.
    const Case cases[] = {
        {Family::First, 3, true, false, false, false, false, false, true},
        {Family::First, 2, false, true, false, false, false, false, true},
        {Family::First, 5, false, false, true, false, false, true, false},
        {Family::First, 4, false, false, false, false, true, false, false},
        {Family::First, 7, false, false, false, false, false, false, false},
        {Family::Second, 0, true, false, false, false, false, false, true},
        {Family::Second, 3, false, true, false, false, false, false, false},
        {Family::Second, 2, false, false, true, false, false, true, false},
        {Family::Second, 5, false, false, false, false, true, false, false},
        {Family::Second, 7, false, false, false, true, false, false, false},
        {Family::None, 0, false, false, false, false, false, false, false},
        {Family::None, 3, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, for example "1 state 5"; without it all rows would fail on
        // the same lines.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.family) << " state " << c.state);
        EXPECT_EQ(selfcom::IsReady(c.family, c.state), c.ready);
        EXPECT_EQ(selfcom::IsReleaseMissing(c.family, c.state), c.releaseMissing);
        EXPECT_EQ(selfcom::IsFault(c.family, c.state), c.fault);
        EXPECT_EQ(selfcom::IsBackToRelease(c.family, c.state), c.backToRelease);
        EXPECT_EQ(selfcom::IsMeasuring(c.family, c.state), c.measuring);
        EXPECT_EQ(selfcom::HasMeasurementFailed(c.family, c.state), c.failed);
        EXPECT_EQ(selfcom::IsFinished(c.family, c.state), c.finished);
    }
    // Standstill: the first family by its speed value (a missing value reads -1), the second by its state.
    EXPECT_TRUE(selfcom::IsStandstill(Family::First, 7, 0.0));
    // State 3 is ready for this family, yet -1.0 keeps it from counting as standstill: the state
    // has no say here, only the speed.
    EXPECT_FALSE(selfcom::IsStandstill(Family::First, 3, -1.0));
    EXPECT_FALSE(selfcom::IsStandstill(Family::First, 3, 12.5));
    // The reverse for the second family: state 0 is enough although the speed reads -1.0, and
    // below state 5 is not, although the speed is 0.0.
    EXPECT_TRUE(selfcom::IsStandstill(Family::Second, 0, -1.0));
    EXPECT_FALSE(selfcom::IsStandstill(Family::Second, 5, 0.0));
    // With no family neither rule applies, so even state 0 with speed 0.0 is not standstill.
    EXPECT_FALSE(selfcom::IsStandstill(Family::None, 0, 0.0));
}

// The codes of one family for the wizard's road.
struct Road {
    // Tells the helpers which reply to expect and whether a speed value is needed on the way to
    // the start.
    Family family;
    // Roles, not distinct codes: one number may fill two of them, and the page the wizard is on
    // decides which is meant. "other" has to be a code that is neither ready, release missing nor
    // a fault, so that it brings up the third message on the Release page.
    unsigned long ready, releaseMissing, fault, other, measuring, initialising, finished, failed;
};
// Initialising is 3, the same as ready, and finished is 2, the same as release missing. A run is
// therefore told apart by the order of the states and not by the codes alone.
const Road kFirst{Family::First, 3, 2, 5, 7, 4, 3, 2, 5};
// Ready and finished are both 0, so a drive that has not begun to measure looks like one that is
// done. For "other" 9 is used and not 7, since 7 sends this family back to Release.
const Road kSecond{Family::Second, 0, 3, 2, 9, 5, 9, 0, 2};

// Plays both sides of the wizard. The document stands in for the drive: tests put values into its
// parameter vector and notify its listeners, while its call records show what the wizard asked for
// or sent. Message boxes go to a recorder. Values, answers and calls last for the whole test, so a
// test that runs the wizard several times has to clear or set again what it counts on.
class SelfCommissioningTest : public testing::Test {
protected:
    void SetUp() override
    {
        doc.answers.connected = true;
        // Gives fault 17 a text, which the failure cases expect to find in the error message.
        doc.Templates().deviceErrorTexts = {{17, wxT("Motor not connected")}};
    }

    void UseFamily(Family family)
    {
        // Family::None clears both answers, which makes a document that belongs to neither family.
        doc.answers.dravon = family == Family::First;
        doc.answers.solmara = family == Family::Second;
    }

    void Set(lmx::ParameterId id, const lm::Variant& value)
    {
        InverterParameterObjectVector& vector = *doc.GetParameterVector();
        // The value has to exist before it is set, so the first call for an id creates it. It then
        // stays for later runs in the same test.
        if (!vector.Exists(id))
            vector.Create(id, nullptr);
        vector.SetProperty(id, wxT("value"), value, kAssign, nullptr);
    }

    // The drive reports a new state word.
    void State(unsigned long state)
    {
        // The value is stored before the notification, so that listeners read the new state and
        // not the one before. Settle() then lets queued events run, and the caller can check the
        // page at once.
        Set(selfcom::kStateWordId, lm::Variant(static_cast<uint32_t>(state)));
        doc.NotifyParameterChanged(selfcom::kStateWordId);
        Settle();
    }

    void Speed(double value)
    {
        // Matters to the first family only; the second reads standstill from its state word.
        Set(selfcom::kStandstillId, lm::Variant(value));
        doc.NotifyParameterChanged(selfcom::kStandstillId);
        Settle();
    }

    // Runs the wizard modally; the script plays the user and the drive inside it.
    bool Run(const std::function<void(SelfCommissioning*)>& script)
    {
        // RunSelfCommissioning() blocks in the modal loop, so the script has to run from inside
        // it. The driver hands over the dialog that opened, and the result is known only after the
        // script has closed the wizard.
        lmtest::ModalDriver driver({[&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<SelfCommissioning*>(dialog);
            ASSERT_NE(wizard, nullptr);
            // A failed ASSERT in the script leaves only the script, so control comes back here and
            // the wizard still gets closed instead of blocking the test.
            script(wizard);
            // A script that leaves the wizard open ends it as the close box would.
            if (wizard->IsModal())
                lmtest::PressButton(wizard, wxID_CANCEL);
        }});
        return RunSelfCommissioning(&doc, nullptr);
    }

    // The page is told by its address: GetPage() has to return the same window that the wizard
    // shows as its current page.
    static bool On(SelfCommissioning* wizard, Page page) { return wizard->GetCurrentPage() == wizard->GetPage(page); }
    static bool Enabled(SelfCommissioning* wizard, int id)
    {
        // A button that is missing or hidden counts as not enabled, so a false result does not
        // prove that the button is there but greyed.
        wxWindow* button = wizard->FindWindow(id);
        return button && button->IsShown() && button->IsEnabled();
    }
    static void Next(SelfCommissioning* wizard)
    {
        // Presses whatever the forward button means at the moment; on the Done page it carries the
        // label "&Finish" and ends the wizard.
        lmtest::PressButton(wizard, wxID_FORWARD);
        Settle();
    }
    // The page's text line with this label, or null.
    static wxStaticText* Line(wxWindow* page, const wxString& label)
    {
        // Looks at direct children only and compares the whole label, including the blanks around
        // texts such as " Please clear faults! ".
        for (wxWindow* child : page->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (text && text->GetLabel() == label)
                return text;
        }
        return nullptr;
    }
    static bool HasText(wxWindow* window, const wxString& part)
    {
        // Unlike Line(), this goes down through all levels and accepts a part of a label, so it
        // also finds text inside nested panels.
        for (wxWindow* child : window->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if ((text && text->GetLabel().Contains(part)) || HasText(child, part))
                return true;
        }
        return false;
    }

    // From Intro to the start command, by the family's codes.
    void ToActivation(SelfCommissioning* wizard, const Road& road)
    {
        // A failed ASSERT in this helper returns to the script and does not end it, which is why
        // callers check the page again before they go on.
        State(road.releaseMissing);
        ASSERT_TRUE(On(wizard, Page::Intro));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Release));
        // Next is closed while the release is missing, so the ready state has to arrive before the
        // button is pressed.
        State(road.ready);
        ASSERT_TRUE(Enabled(wizard, wxID_FORWARD));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Standstill));
        // The first family needs a speed of 0.0 to leave Standstill. The second already stands by
        // its ready state 0.
        if (road.family == Family::First)
            Speed(0.0);
        ASSERT_TRUE(Enabled(wizard, wxID_FORWARD));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Start));
        // Reaching the Start page must not send anything; the command belongs to the next press
        // alone.
        EXPECT_TRUE(doc.CallsNamed("StartSelfCommissioning").empty());
        Next(wizard);
    }

    // The drive's answer to the start.
    void Answer(int32_t result)
    {
        // The recorded call keeps the handler that the wizard passed along, and the answer goes
        // straight to it. Exactly one start must have been made, otherwise it would be unclear
        // which one is answered.
        const auto starts = doc.CallsNamed("StartSelfCommissioning");
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_NE(starts[0].handler, nullptr);
        // Each family answers with its own reply: the second starts by a parameter write.
        if (doc.answers.solmara) {
            // The result travels as the last argument; 0 means that the drive took the start, any
            // other value is a refusal or a fault on the link.
            SolmaraParameterSetWxEvent reply(SolmaraParameterSetWxEvent::EventType, 0, 0, result);
            starts[0].handler->ProcessEvent(reply);
        } else {
            DravonStartSelfComReplyWxEvent reply(result);
            starts[0].handler->ProcessEvent(reply);
        }
        Settle();
    }

    // The wizard reads the time from the test, which moves it on by hand.
    void UseTestClock(SelfCommissioning* wizard)
    {
        // The lambda reads m_now on each call, so adding to it is seen by the wizard at its next
        // look at the clock. Tests can thus pass a time limit without waiting for it.
        wizard->SetClock([this] { return m_now; });
    }

    lmtest::MessageRecorder messages;
    lmtest::TestFamilyDocument doc;
    // Starts at the real time, but moves only when a test adds to it.
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
};

TEST_F(SelfCommissioningTest, TheReleasePageSaysWhatIsMissingAndOpensNextOnlyWhenReady)
{
    // Both families go through the same steps with their own codes, which shows that the texts and
    // colours do not depend on the family.
    for (const Road& road : {kFirst, kSecond}) {
        SCOPED_TRACE(static_cast<int>(road.family));
        UseFamily(road.family);
        Run([&](SelfCommissioning* wizard) {
            // The state is reported while the wizard is still on Intro, so the Release page has to
            // read it on entry; no further notification comes before Next is checked.
            State(road.ready);
            Next(wizard);
            ASSERT_TRUE(On(wizard, Page::Release));
            wxWindow* page = wizard->GetPage(Page::Release);
            EXPECT_TRUE(Enabled(wizard, wxID_FORWARD));
            EXPECT_EQ(wizard->FindWindow(wxID_FORWARD)->GetLabel(), wxT("&Next"));
            EXPECT_EQ(wizard->FindWindow(wxID_BACKWARD)->GetLabel(), wxT("&Back"));
            // One row for each way of not being ready. Gold asks the user for an ordinary step,
            // light red marks a fault or a state that rules the run out.
            const struct {
                unsigned long state;
                const wchar_t* message;
                wxColour colour;
            } steps[] = {{road.releaseMissing, L" Please assert the release input! ", kGold},
                         {road.fault, L" Please clear faults! ", kLightRed},
                         {road.other, L" Self commissioning not possible for this state ", kLightRed}};
            for (const auto& step : steps) {
                State(step.state);
                EXPECT_FALSE(Enabled(wizard, wxID_FORWARD)) << step.state;
                wxStaticText* line = Line(page, step.message);
                ASSERT_NE(line, nullptr) << step.state;
                EXPECT_EQ(line->GetBackgroundColour(), step.colour);
                // The same state again leaves the line as it is.
                line->SetBackgroundColour(*wxBLUE);
                State(step.state);
                EXPECT_EQ(line->GetBackgroundColour(), *wxBLUE);
                // Puts the real colour back, so that the marker does not show in the screenshot
                // below.
                line->SetBackgroundColour(step.colour);
            }
            if (road.family == Family::First)
                lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_release"));
            State(road.ready);
            EXPECT_TRUE(Enabled(wizard, wxID_FORWARD));
            // The last message shown was the one for "other"; a ready drive must take it away and
            // not only open Next.
            EXPECT_EQ(Line(page, L" Self commissioning not possible for this state "), nullptr);
            EXPECT_FALSE(doc.CallsNamed("ShowActualState").empty());
        });
    }
    // Both runs were cancelled before a start was sent, and such an ending brings no message box.
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(SelfCommissioningTest, StandstillAndStartGoBackWhenTheDriveLeavesTheirCondition)
{
    UseFamily(Family::First);
    Run([&](SelfCommissioning* wizard) {
        State(kFirst.ready);
        // The drive is already ready, so two presses lead from Intro over Release to Standstill.
        Next(wizard);
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Standstill));
        // No speed value at all is not standstill.
        EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
        wxWindow* page = wizard->GetPage(Page::Standstill);
        // Without a speed value the page asks for the inverter to be switched off; a speed of 0.0
        // replaces this with the reminder about the motor.
        ASSERT_NE(Line(page, L" Please switch off the inverter! "), nullptr);
        EXPECT_EQ(Line(page, L" Please switch off the inverter! ")->GetBackgroundColour(), kGold);
        Speed(0.0);
        EXPECT_TRUE(Enabled(wizard, wxID_FORWARD));
        EXPECT_NE(Line(page, L"Please make sure that the motor doesn't rotate."), nullptr);
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_standstill"));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Start));
        EXPECT_TRUE(HasText(wizard->GetPage(Page::Start), wxT("Please press button \"Next\" to start.")));
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_start"));
        // The motor turns: back to Standstill; the drive leaves its ready state: back to Release.
        Speed(3.0);
        // Only the speed changed and the drive is still ready, so the wizard goes back one page
        // and not to Release.
        EXPECT_TRUE(On(wizard, Page::Standstill));
        Speed(0.0);
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Start));
        // Now the speed is still 0.0 but the release is gone, and this takes the wizard back two
        // pages, past Standstill.
        State(kFirst.releaseMissing);
        EXPECT_TRUE(On(wizard, Page::Release));
    });
    // Going back and cancelling on these pages must not have sent the command.
    EXPECT_TRUE(doc.CallsNamed("StartSelfCommissioning").empty());

    // The second family: state 7 means back to Release, any other state but 0 back to Standstill.
    UseFamily(Family::Second);
    Run([&](SelfCommissioning* wizard) {
        State(kSecond.ready);
        Next(wizard);
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Standstill));
        // No Speed() call in this run: state 0 alone opens Next for the second family.
        EXPECT_TRUE(Enabled(wizard, wxID_FORWARD));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Start));
        // 3 is this family's code for a missing release, yet from the Start page it leads to
        // Standstill. Only 7 leads back to Release.
        State(3);
        ASSERT_TRUE(On(wizard, Page::Standstill));
        EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
        // The drive stands again: its state word is what opens Next here.
        State(kSecond.ready);
        EXPECT_TRUE(Enabled(wizard, wxID_FORWARD));
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Start));
        State(7);
        EXPECT_TRUE(On(wizard, Page::Release));
    });
    EXPECT_TRUE(doc.CallsNamed("StartSelfCommissioning").empty());
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(SelfCommissioningTest, AFullRunSendsOneStartAndFinishesOnlyAfterTheMeasurementWasSeen)
{
    for (const Road& road : {kFirst, kSecond}) {
        SCOPED_TRACE(static_cast<int>(road.family));
        UseFamily(road.family);
        // The counts below are for one family, so the calls of the run before have to go first.
        doc.ClearCalls();
        const bool finished = Run([&](SelfCommissioning* wizard) {
            ToActivation(wizard, road);
            ASSERT_TRUE(On(wizard, Page::ProcessActivate));
            // While the start is unanswered the user can go neither on nor back, so the command
            // can't be sent a second time.
            EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
            EXPECT_FALSE(Enabled(wizard, wxID_BACKWARD));
            Answer(0);
            // The answer moves the wizard to the next page, but Next stays closed: from here on
            // only the drive's states turn the pages.
            ASSERT_TRUE(On(wizard, Page::ProcessActive));
            EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
            State(road.measuring);
            EXPECT_TRUE(On(wizard, Page::ProcessActive));
            if (road.family == Family::First)
                lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_active"));
            // For the first family this is 3, which IsFinished() also accepts. The wizard must
            // still show the reset page first and not jump to Done.
            State(road.initialising);
            ASSERT_TRUE(On(wizard, Page::ProcessReset));
            State(road.measuring);
            // A late measuring report does not turn the wizard back once the reset page has been
            // reached.
            EXPECT_TRUE(On(wizard, Page::ProcessReset));
            State(road.finished);
            ASSERT_TRUE(On(wizard, Page::Done));
            // The run has changed the drive's motor data, and the wizard asks for the listed
            // values once on reaching Done.
            EXPECT_EQ(doc.CallsNamed("RequestListedValues").size(), 1u);
            EXPECT_FALSE(Enabled(wizard, wxID_BACKWARD));
            // On the Done page Finish is the only way left, so a completed run can't be cancelled
            // by its buttons.
            EXPECT_FALSE(Enabled(wizard, wxID_CANCEL));
            EXPECT_EQ(wizard->FindWindow(wxID_FORWARD)->GetLabel(), wxT("&Finish"));
            EXPECT_TRUE(HasText(wizard->GetPage(Page::Done),
                                wxT("The Inverter Self Commissioning is finished successfully.")));
            if (road.family == Family::First)
                lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_done"));
            // This press is Finish: it closes the wizard and makes Run() return true.
            Next(wizard);
        });
        EXPECT_TRUE(finished);
        EXPECT_EQ(doc.CallsNamed("StartSelfCommissioning").size(), 1u);
    }
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// Every way a run fails or is broken off ends with exactly one message, and
// its words say what the drive is in: unchanged while no start reached it,
// possibly measuring once the start went out, measuring on without the wizard
// once it was seen measuring. A message shown on the Error page is the one
// message; a run left elsewhere says it in a box when the wizard closes.
TEST_F(SelfCommissioningTest, EveryFailureEndsWithOneMessageSayingWhatTheDriveIsIn)
{
    // Each entry picks one branch of the switch below, which brings the wizard to the point where
    // the run breaks off. Closing it afterwards is common to all.
    enum class Fault {
        CancelBeforeStart,
        LinkLostBeforeStart,
        StartNotSent,
        StartRefused,
        StartReplyLost,
        StartReplyGarbled,
        LinkLostAwaitingStartReply,
        CancelAwaitingStartReply,
        CancelAfterStartTaken,
        MeasurementFailed,
        NeverMeasured,
        CancelWhileMeasuring,
        CloseBoxWhileMeasuring,
        LinkLostWhileMeasuring,
        CancelWhileInitialising,
        LinkLostWhileInitialising,
    };
    // The expected texts are put together from a headline that says what went wrong and a sentence
    // that says what the drive is in. The same headline can come with different sentences: a lost
    // link before the start adds "unchanged", one during the measurement adds "measuring".
    const std::wstring activate = L"ERROR:\nThe Inverter Self Commissioning cannot be activated.\n";
    const std::wstring lost = L"ERROR:\nThe connection to the device is lost!\n";
    const std::wstring cancelled = L"The Inverter Self Commissioning was cancelled.\n";
    const std::wstring unchanged = L"The drive is unchanged: no measurement was started.";
    const std::wstring unconfirmed =
        L"The start command was sent but not confirmed: the drive may be measuring the motor.";
    const std::wstring taken =
        L"The drive took the start command: it may be measuring the motor; the outcome is not known here.";
    const std::wstring measuring = L"The drive goes on measuring the motor; the outcome is not known here.";
    struct Case {
        // Shown by SCOPED_TRACE, as the cases share every check below.
        const char* name;
        Road road;
        Fault fault;
        bool onErrorPage;     // the message is the Error page's; otherwise a box after the wizard closed
        std::wstring message; // empty: no message at all
        // What GetDriveState() must return just before the wizard is closed.
        selfcom::DriveState state;
    };
    using Drive = selfcom::DriveState;
    // The cases differ mainly in how much is known about the drive. A refusal proves that nothing
    // started, while a lost or garbled reply leaves it open, so the same "cannot be activated"
    // headline ends with "unchanged" in one case and with "may be measuring" in the other.
    const Case cases[] = {
        {"cancel before the start", kFirst, Fault::CancelBeforeStart, false, L"", Drive::Unchanged},
        {"link lost before the start", kFirst, Fault::LinkLostBeforeStart, true, lost + unchanged, Drive::Unchanged},
        {"start not sent", kSecond, Fault::StartNotSent, true, activate + unchanged, Drive::Unchanged},
        {"start refused by the drive", kFirst, Fault::StartRefused, true, activate + unchanged, Drive::Unchanged},
        {"start reply lost", kFirst, Fault::StartReplyLost, true, activate + unconfirmed, Drive::StartUnconfirmed},
        {"start reply garbled", kSecond, Fault::StartReplyGarbled, true, activate + unconfirmed,
         Drive::StartUnconfirmed},
        {"link lost awaiting the start reply", kFirst, Fault::LinkLostAwaitingStartReply, true, lost + unconfirmed,
         Drive::StartUnconfirmed},
        {"cancel awaiting the start reply", kSecond, Fault::CancelAwaitingStartReply, false, cancelled + unconfirmed,
         Drive::StartUnconfirmed},
        {"cancel after the start was taken", kFirst, Fault::CancelAfterStartTaken, false, cancelled + taken,
         Drive::StartTaken},
        {"first family fails", kFirst, Fault::MeasurementFailed, true,
         L"Motor not connected\nThe drive stopped the measurement with this fault.", Drive::Failed},
        {"second family fails", kSecond, Fault::MeasurementFailed, true,
         L"Motor not connected\nThe drive stopped the measurement with this fault.", Drive::Failed},
        {"never measured", kSecond, Fault::NeverMeasured, true,
         activate + L"The drive took the start command but shows no measurement.", Drive::NotMeasuring},
        {"cancel while measuring", kFirst, Fault::CancelWhileMeasuring, false, cancelled + measuring,
         Drive::Measuring},
        {"second family cancelled while measuring", kSecond, Fault::CancelWhileMeasuring, false,
         cancelled + measuring, Drive::Measuring},
        {"close box while measuring", kSecond, Fault::CloseBoxWhileMeasuring, false, cancelled + measuring,
         Drive::Measuring},
        {"link lost while measuring", kFirst, Fault::LinkLostWhileMeasuring, true, lost + measuring,
         Drive::Measuring},
        {"cancel while initialising", kFirst, Fault::CancelWhileInitialising, false,
         cancelled + L"The measurement is over: the drive is initialising its motor parameters.",
         Drive::Initialising},
        {"link lost while initialising", kSecond, Fault::LinkLostWhileInitialising, true,
         lost + L"The measurement is over: the drive is initialising its motor parameters.", Drive::Initialising},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFamily(c.road.family);
        doc.ClearCalls();
        messages.Clear();
        // A case before may have dropped the link or left a message behind, so each one starts
        // from a connected document and empty records.
        doc.answers.connected = true;
        // False makes the document turn the start down, so the command never leaves and the drive
        // stays unchanged.
        doc.answers.queued = c.fault != Fault::StartNotSent;
        // Set without a notification: the wizard has to read the fault number itself when the
        // drive reports a failed measurement.
        Set(selfcom::kDeviceErrorId, lm::Variant(static_cast<int32_t>(17)));
        // No case expects Finished, so a script that stops early at a failed ASSERT also fails the
        // comparison after the run.
        selfcom::DriveState endState = Drive::Finished;
        bool endedOnErrorPage = false;
        const auto loseLink = [&](SelfCommissioning* wizard) {
            // Nothing is notified when the link drops; the wizard finds out at its next tick,
            // which is called by hand here to avoid waiting for the timer.
            doc.answers.connected = false;
            wizard->OnTick();
        };
        const bool finished = Run([&](SelfCommissioning* wizard) {
            // Set before the start is sent, so that the wait for the measurement is counted on the
            // test's clock from its beginning.
            UseTestClock(wizard);
            switch (c.fault) {
            case Fault::CancelBeforeStart:
            case Fault::LinkLostBeforeStart:
                State(c.road.ready);
                Next(wizard);
                ASSERT_TRUE(On(wizard, Page::Release));
                if (c.fault == Fault::LinkLostBeforeStart)
                    loseLink(wizard);
                break;
            case Fault::StartNotSent:
            // Neither case needs more than the walk to the start. With queued false the last press
            // already ends on the Error page; otherwise the start is simply left unanswered.
            case Fault::CancelAwaitingStartReply: ToActivation(wizard, c.road); break;
            case Fault::LinkLostAwaitingStartReply:
                ToActivation(wizard, c.road);
                loseLink(wizard);
                break;
            case Fault::StartRefused:
                ToActivation(wizard, c.road);
                // The drive's own answer that it does not take the write.
                Answer(CommResult::kUnknownWriteMode);
                break;
            case Fault::StartReplyLost:
                ToActivation(wizard, c.road);
                // No reply does not tell whether the command arrived, so the drive may be
                // measuring. This is why the expected state is StartUnconfirmed and not Unchanged.
                Answer(CommResult::kNoReply);
                break;
            case Fault::StartReplyGarbled:
                ToActivation(wizard, c.road);
                Answer(CommResult::kChecksumError);
                break;
            case Fault::CancelAfterStartTaken:
                ToActivation(wizard, c.road);
                // The answer is in, but no measuring state has been reported, so the wizard may
                // only say that the start was taken.
                Answer(0);
                ASSERT_TRUE(On(wizard, Page::ProcessActive));
                break;
            case Fault::MeasurementFailed:
                ToActivation(wizard, c.road);
                Answer(0);
                // The measurement is seen first and fails afterwards, which makes the fault code
                // the end of a measurement and not a start that came to nothing.
                State(c.road.measuring);
                State(c.road.failed);
                break;
            case Fault::NeverMeasured:
                ToActivation(wizard, c.road);
                Answer(0);
                // Moves the clock by exactly the limit, so the limit itself already counts as too
                // late. The state report after it makes the wizard look at the time; moving the
                // clock alone changes nothing.
                m_now += SelfCommissioning::kTimeToStartMeasuring;
                State(c.road.ready);
                break;
            case Fault::CancelWhileMeasuring:
            case Fault::CloseBoxWhileMeasuring:
            case Fault::LinkLostWhileMeasuring:
                ToActivation(wizard, c.road);
                Answer(0);
                State(c.road.measuring);
                ASSERT_TRUE(On(wizard, Page::ProcessActive));
                if (c.fault == Fault::LinkLostWhileMeasuring)
                    loseLink(wizard);
                break;
            case Fault::CancelWhileInitialising:
            case Fault::LinkLostWhileInitialising:
                ToActivation(wizard, c.road);
                Answer(0);
                State(c.road.measuring);
                // After a measuring state this means that the measurement is over, so the expected
                // message speaks of initialising and no longer of measuring.
                State(c.road.initialising);
                ASSERT_TRUE(On(wizard, Page::ProcessReset));
                if (c.fault == Fault::LinkLostWhileInitialising)
                    loseLink(wizard);
                break;
            }
            // State and page are read here, while the dialog is still open and before the closing
            // step below can change them.
            endState = wizard->GetDriveState();
            endedOnErrorPage = On(wizard, Page::Error);
            if (endedOnErrorPage) {
                // The page shows the message line by line; its last line says the drive's state.
                const std::wstring stateLine = c.message.substr(c.message.rfind(L'\n') + 1);
                // rfind() finds the last line break and the text behind it is kept: lost +
                // unchanged gives "The drive is unchanged: no measurement was started." The
                // headline is covered by the comparison of the whole text below.
                EXPECT_TRUE(HasText(wizard->GetPage(Page::Error), stateLine)) << stateLine;
                EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
                EXPECT_FALSE(Enabled(wizard, wxID_BACKWARD));
                // Next and Back are closed on the Error page, so Cancel has to stay open as the
                // way out.
                EXPECT_TRUE(Enabled(wizard, wxID_CANCEL));
                EXPECT_EQ(wizard->GetErrorText(), wxString(c.message));
                if (c.fault == Fault::StartReplyLost)
                    lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_error_start_unconfirmed"));
                if (c.fault == Fault::MeasurementFailed && c.road.family == Family::First)
                    lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_error"));
            }
            // The close box has to end the run just as Cancel does, with the same message and the
            // same drive state.
            if (c.fault == Fault::CloseBoxWhileMeasuring)
                wizard->Close();
            else
                lmtest::PressButton(wizard, wxID_CANCEL);
            Settle();
            // The wizard must have ended by itself at the first press; if it were still modal,
            // Run() would press Cancel again and hide that.
            EXPECT_FALSE(wizard->IsModal());
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(endState, c.state);
        EXPECT_EQ(endedOnErrorPage, c.onErrorPage);
        // The Error page's text is the one message: no box repeats it.
        const size_t boxes = c.onErrorPage || c.message.empty() ? 0u : 1u;
        ASSERT_EQ(messages.Count(), boxes) << messages.LastMessage();
        if (boxes == 1) {
            EXPECT_EQ(messages.LastMessage(), wxString(c.message));
        }
        // Cancel never sends anything: at most the one start went to the drive.
        EXPECT_LE(doc.CallsNamed("StartSelfCommissioning").size(), 1u);
    }
    doc.answers.queued = true;
    doc.answers.connected = true;
}

TEST_F(SelfCommissioningTest, AMeasurementAlreadyRunningCountsAndALostLinkDuringItIsShownAtOnce)
{
    UseFamily(Family::First);
    const bool finished = Run([&](SelfCommissioning* wizard) {
        ToActivation(wizard, kFirst);
        // The drive measures before the start's answer arrives.
        Set(selfcom::kStateWordId, lm::Variant(static_cast<uint32_t>(kFirst.measuring)));
        Answer(0);
        ASSERT_TRUE(On(wizard, Page::ProcessActive));
        // The link drops while the drive measures: the page says so with what the drive is in.
        doc.answers.connected = false;
        wizard->OnTick();
        ASSERT_TRUE(On(wizard, Page::Error));
        // The measurement counts as seen although no measuring state was ever notified during this
        // run.
        EXPECT_EQ(wizard->GetDriveState(), selfcom::DriveState::Measuring);
        EXPECT_TRUE(wizard->GetErrorText().StartsWith(wxT("ERROR:\nThe connection to the device is lost!")))
            << wizard->GetErrorText();
        // Cancel ends the wizard and sends nothing more.
        lmtest::PressButton(wizard, wxID_CANCEL);
    });
    EXPECT_FALSE(finished);
    // The Error page has already shown the message, so cancelling from it adds no box.
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    EXPECT_EQ(doc.CallsNamed("StartSelfCommissioning").size(), 1u);
    // The pages let go of the document with the wizard.
    Settle();
    // A listener left behind would be called after its page is gone, at the document's next
    // notification.
    EXPECT_TRUE(doc.GetListeners().empty());
}

// A second-family drive may take its time to start measuring: the wizard
// waits the whole start time whatever the number of state reports, gives up
// after it, and still follows a measurement the drive shows afterwards.
TEST_F(SelfCommissioningTest, ASlowStartIsGivenUpOnlyAfterItsTimeAndALaterMeasurementIsFollowed)
{
    UseFamily(Family::Second);
    // A twentieth of the limit, so 19 steps stay below it and the 20th reaches it exactly. This
    // division drops fractions of a millisecond, so the limit must be a multiple of 20 ms;
    // otherwise the last report would fall short of it.
    const auto step = std::chrono::milliseconds(SelfCommissioning::kTimeToStartMeasuring) / 20;
    const bool finished = Run([&](SelfCommissioning* wizard) {
        UseTestClock(wizard);
        ToActivation(wizard, kSecond);
        Answer(0);
        ASSERT_TRUE(On(wizard, Page::ProcessActive));
        for (int report = 1; report < 20; ++report) {
            m_now += step;
            // State 0 is this family's ready and also its finished code. As no measurement has
            // been seen, it must lead neither to Done nor, before the time is up, to Error.
            State(kSecond.ready);
            ASSERT_TRUE(On(wizard, Page::ProcessActive)) << report;
        }
        m_now += step;
        State(kSecond.ready);
        ASSERT_TRUE(On(wizard, Page::Error));
        EXPECT_EQ(wizard->GetErrorText(), wxT("ERROR:\nThe Inverter Self Commissioning cannot be activated.\n"
                                              "The drive took the start command but shows no measurement."));
        lmtest::SaveScreenshot(wizard, wxT("selfcommissioning_given_up"));
        // The drive starts measuring after all: the wizard shows it and follows it to the end.
        State(kSecond.ready);
        // A further ready report is no news and leaves the Error page up; only a measuring state
        // takes the wizard back into the run.
        EXPECT_TRUE(On(wizard, Page::Error));
        State(kSecond.measuring);
        ASSERT_TRUE(On(wizard, Page::ProcessActive));
        // The page is the same as after an ordinary start, with Next closed until the drive is
        // through.
        EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
        State(kSecond.initialising);
        ASSERT_TRUE(On(wizard, Page::ProcessReset));
        State(kSecond.finished);
        ASSERT_TRUE(On(wizard, Page::Done));
        Next(wizard);
    });
    // Having been on the Error page does not count against the run: it ends as finished, with the
    // one start sent at the beginning and no message box.
    EXPECT_TRUE(finished);
    EXPECT_EQ(doc.CallsNamed("StartSelfCommissioning").size(), 1u);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(SelfCommissioningTest, TheTimerAsksForTheStateAndADocumentOfNeitherFamilyIsReported)
{
    UseFamily(Family::First);
    Run([&](SelfCommissioning* wizard) {
        // Drops the calls made while the wizard opened, so that only those of the tick are
        // compared.
        doc.ClearCalls();
        wizard->OnTick();
        std::vector<lmx::ParameterId> asked;
        for (const auto& call : doc.CallsNamed("RequestValue"))
            asked.push_back(call.id);
        // The comparison covers order and number as well: the state word first, then the speed,
        // each asked for once.
        EXPECT_EQ(asked, (std::vector<lmx::ParameterId>{selfcom::kStateWordId, selfcom::kStandstillId}));
        EXPECT_TRUE(wizard->GetTitle().Contains(wxT(" - Self Commissioning : ")));
        EXPECT_EQ(wizard->FindWindow(wxID_CANCEL)->GetLabel(), wxT("&Cancel"));
    });

    UseFamily(Family::None);
    Run([&](SelfCommissioning* wizard) {
        Next(wizard);
        ASSERT_TRUE(On(wizard, Page::Release));
        EXPECT_FALSE(Enabled(wizard, wxID_FORWARD));
        // Next is closed for a document of neither family, so the page is opened directly to see
        // how it takes a state report.
        wizard->ShowPageForward(Page::Start);
        State(3);
        // The state checks say no for this family, and yet the wizard must not turn back to
        // Release or Standstill.
        EXPECT_TRUE(On(wizard, Page::Start));
    });
    // Counts both runs together. The first was cancelled before a start and left no box, so the
    // one message comes from the second, which reports the unknown family once and not again on
    // each page or state.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("E99998"))) << messages.LastMessage();
    EXPECT_TRUE(messages.LastMessage().Contains(wxT("src/selfcommissioning")));
}

} // namespace
