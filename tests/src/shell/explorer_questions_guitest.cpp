// The explorer answers no question for its user: a box with one button (a
// notice) is closed as read, a question takes the answer a step queued or
// named for it where the question offers that answer, and a question no step
// answered stays open until the dialog watch ends it as a trap (rule 6).
// Shrinking never turns another broken rule into a question left open.
#include "tests/src/shell/explorer_support.h"

#include "common.wx/lmxclock.h"
#include "common.wx/lmxmessagedialog.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using explorer::Boxes;

int AskRetryIgnoreAbort()
{
    return lmx::ShowMessageDialog(nullptr, wxT("Writing parameter failed!"), wxT("Error"),
                                  lmx::MD_ICON_WARNING | lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE);
}
int AskSaveDiscardAbort()
{
    return lmx::ShowMessageDialogThreeButtons(nullptr, wxT("Save the data?"), wxT("close"),
                                              lmx::MD_ICON_QUESTION | lmx::MD_ESCAPE_BUTTON3, wxT("&Save and close"),
                                              wxID_CLOSE, wxT("&Discard and close"), wxT("&Abort close"));
}
int AskSaveOrCancel()
{
    return lmx::ShowMessageDialog(nullptr, wxT("Save the values?"), wxT("Values"), lmx::MD_OK | lmx::MD_CANCEL);
}
int TellNotice()
{
    return lmx::ShowErrorMessage(nullptr, wxT("The link to the drive was lost."));
}

TEST(ExplorerQuestions, EachBoxTakesOnlyAnAnswerItOffersAndANoticeTakesItsOwnButton)
{
    struct Case {
        const char* name;
        std::vector<int> queued;
        std::vector<int> fromNowOn;
        int (*ask)();
        int expected;
        size_t unanswered;
    };
    const Case cases[] = {
        {"a notice, nothing queued", {}, {}, TellNotice, wxID_CLOSE, 0},
        {"a notice leaves the queued answer to the question", {wxID_RETRY}, {}, TellNotice, wxID_CLOSE, 0},
        {"the queued answer the question offers", {wxID_IGNORE}, Boxes::Declining(), AskRetryIgnoreAbort, wxID_IGNORE,
         0},
        // A Yes the question does not offer is no Retry.
        {"a queued answer not offered: the one named from now on", {wxID_YES}, Boxes::Declining(),
         AskRetryIgnoreAbort, wxID_ABORT, 0},
        {"the answer named from now on", {}, Boxes::Declining(), AskSaveDiscardAbort, wxID_ABORT, 0},
        {"the first named answer the question offers", {}, Boxes::Declining(), AskSaveOrCancel, wxID_CANCEL, 0},
        // Without a watch (a window test) it is counted and takes its escape.
        {"nothing named: left unanswered", {}, {}, AskRetryIgnoreAbort, wxID_ABORT, 1},
        {"named, but not offered: left unanswered", {}, {wxID_RETRY}, AskSaveDiscardAbort, wxID_ABORT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        boxes.Answer(c.queued);
        boxes.AnswerFromNowOn(c.fromNowOn);
        EXPECT_EQ(c.ask(), c.expected);
        EXPECT_EQ(boxes.Unanswered(), c.unanswered);
        EXPECT_EQ(boxes.Count(), 1u);
    }
}

// A user who reads a question answers it as the reading step chose; the
// answers a step queued for the questions after it stay, in order, and an
// answer for the next question that it does not offer goes to no later one.
TEST(ExplorerQuestions, AnAnswerForTheNextQuestionKeepsTheQueuedOnesInOrder)
{
    struct Case {
        const char* name;
        int nextQuestion;
        std::vector<int (*)()> asked;
        std::vector<int> expected;
        size_t unqueued;
    };
    const Case cases[] = {
        {"read, then the queued answer for the question after it", wxID_IGNORE,
         {AskRetryIgnoreAbort, AskSaveDiscardAbort, AskSaveDiscardAbort},
         {wxID_IGNORE, wxID_SAVE, wxID_CLOSE},
         0},
        {"not offered: the queued answer, and no later question takes it", wxID_IGNORE,
         {AskSaveDiscardAbort, AskRetryIgnoreAbort},
         {wxID_SAVE, wxID_ABORT},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        boxes.Answer({wxID_SAVE, wxID_CLOSE});
        boxes.AnswerFromNowOn(Boxes::Declining());
        boxes.AnswerNextQuestion(c.nextQuestion);
        std::vector<int> answered;
        for (int (*ask)() : c.asked)
            answered.push_back(ask());
        EXPECT_EQ(answered, c.expected);
        EXPECT_EQ(boxes.UnqueuedAnswers(), c.unqueued);
        EXPECT_EQ(boxes.Unanswered(), 0u);
    }
}

// A user who answers Retry at once wherever a question offers it gives up
// after so many Retries in a row: the question after them gets the next
// answer named (Abort), so a drive that refuses a value again and again
// ends its transfer instead of a question asked for ever. A question
// answered otherwise in between starts the count afresh; with none given the
// user never gives up.
TEST(ExplorerQuestions, ARetryAtOnceGivesUpAfterTheRetriesInARowAStepNamed)
{
    struct Case {
        const char* name;
        int giveUpAfter;
        std::vector<int (*)()> asked;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"gives up after two", 2,
         {AskRetryIgnoreAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort},
         {wxID_RETRY, wxID_RETRY, wxID_ABORT, wxID_RETRY}},
        {"another question in between starts afresh", 2,
         {AskRetryIgnoreAbort, AskSaveDiscardAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort},
         {wxID_RETRY, wxID_ABORT, wxID_RETRY, wxID_RETRY, wxID_ABORT}},
        {"never without a number", 0,
         {AskRetryIgnoreAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort, AskRetryIgnoreAbort},
         {wxID_RETRY, wxID_RETRY, wxID_RETRY, wxID_RETRY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        std::vector<int> answers = Boxes::Declining();
        answers.insert(answers.begin(), wxID_RETRY);
        boxes.AnswerFromNowOn(answers);
        boxes.GiveUpRetryAfter(c.giveUpAfter);
        std::vector<int> answered;
        for (int (*ask)() : c.asked)
            answered.push_back(ask());
        EXPECT_EQ(answered, c.expected);
        EXPECT_EQ(boxes.Unanswered(), 0u);
    }
}

TEST(ExplorerQuestions, AQuestionNoStepAnsweredStaysOpenUntilTheWatchNamesItATrap)
{
    Boxes boxes;
    explorer::DialogWatch dialogs{[] { return size_t{0}; }, [] { return true; }};
    boxes.AnswerFromNowOn({wxID_SAVE});
    const int64_t began = lmx::ClockNowUs();
    EXPECT_EQ(AskRetryIgnoreAbort(), wxID_ABORT) << "ended by force, the box answers as its close box";
    EXPECT_GE(lmx::ClockNowUs() - began, 30 * 1000 * 1000) << "open until the watch's limit";
    EXPECT_EQ(boxes.Unanswered(), 1u);
    const std::optional<explorer::Violation> open = explorer::NoQuestionLeftOpen(dialogs);
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->invariant, 6);
    EXPECT_TRUE(Boxes::LeftUnanswered(*open)) << open->text;
    EXPECT_NE(open->text.find("Writing parameter failed!"), std::string::npos) << open->text;
    EXPECT_FALSE(explorer::NoQuestionLeftOpen(dialogs).has_value()) << "found once";
    // The question the step did answer takes its answer at once.
    EXPECT_EQ(AskSaveDiscardAbort(), wxID_SAVE);
    EXPECT_TRUE(dialogs.Traps().empty());
}

// A stand-in run: "ask" opens a question, left unanswered unless "answer"
// came before it; "trap" after an answered question ends another dialog by
// force. Both break rule 6.
std::optional<explorer::Violation> StandInRun(const explorer::Sequence& sequence)
{
    bool answered = false;
    bool asked = false;
    for (size_t i = 0; i < sequence.size(); ++i) {
        const std::string& name = sequence[i].name;
        answered = answered || (name == "answer" && sequence[i].argument == 2);
        if (name == "ask" && !answered)
            return explorer::Violation{6, i, "the question 'Save?' that no step answered (open 30 s) was still open"};
        asked = asked || name == "ask";
        if (name == "trap" && asked)
            return explorer::Violation{6, i, "the dialog PortDialog (open 300 s) did not end within its limit"};
    }
    return std::nullopt;
}

TEST(ExplorerQuestions, ShrinkingKeepsTheAnswerAStepNamed)
{
    const explorer::Sequence failing = *explorer::ParseLine("answer:2,read,ask,read,trap,read");
    const std::optional<explorer::Violation> broken = StandInRun(failing);
    ASSERT_TRUE(broken.has_value());
    ASSERT_FALSE(Boxes::LeftUnanswered(*broken));
    EXPECT_EQ(explorer::LineOf(explorer::Shrink(failing, broken->invariant, StandInRun,
                                                Boxes::LeftUnanswered(*broken))),
              "answer:2,ask,trap")
        << "dropping the answer would leave its question open: another fault than the trap found";
    EXPECT_EQ(explorer::LineOf(explorer::Shrink(*explorer::ParseLine("read,ask,read"), 6, StandInRun, true)), "ask");
}

} // namespace
