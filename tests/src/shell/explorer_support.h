// Sequences of steps for the explorer: the steps a user and the world take,
// written as one line ("enable,start,link-lost:3,error-reset,exit"), made from
// a seed, and shrunk to a shortest one that still breaks the same rule.
#pragma once

#include "common.wx/lmxmessagehook.h"

#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ControlItem;
class InverterDocument;
class MainFrame;
class wxButton;
class wxDocument;
class wxToggleButton;

namespace fakedrive {
class FakeDrive;
}
namespace lmx {
class CheckBox;
class DocManager;
using ParameterId = uint32_t;
}

namespace explorer {

// One step: its name and, for steps that take one, a whole number (seconds,
// a set point).
struct Step {
    std::string name;
    int argument = -1; // -1: none

    bool operator==(const Step& other) const { return name == other.name && argument == other.argument; }
};
using Sequence = std::vector<Step>;

// "name" or "name:argument", joined by commas.
std::string LineOf(const Sequence& sequence);
// The sequence a line names; nothing when a step is not "name" or "name:number".
std::optional<Sequence> ParseLine(const std::string& line);

// What a generator may choose: a step's name, how often it is chosen against
// the others, and the range of its argument (none when lo > hi).
struct StepChoice {
    const char* name;
    int weight;
    int argumentLo = 0;
    int argumentHi = -1;
};

// Steps that come naturally right after a step: a user who resets the drive
// writes the values back, one who takes control starts or quits at once, a
// fault of the link meets what the user does next. After the step named,
// the next one is chosen among these in percent of the sequences' places.
struct FollowUp {
    const char* after;
    int percent;
    std::vector<StepChoice> next;
};

// A sequence of length steps (the last one chosen among the endings) from the seed.
Sequence Generate(uint64_t seed, size_t length, const std::vector<StepChoice>& steps,
                  const std::vector<StepChoice>& endings, const std::vector<FollowUp>& followUps = {});
// The length of the seed's sequence: 3 to 30.
size_t LengthOf(uint64_t seed);

// What broke: the rule's number (1-7), the step it broke at, in words.
struct Violation {
    int invariant = 0;
    size_t step = 0;
    std::string text;
};

// Drops steps (halves, quarters, ... single steps) and lowers arguments (but
// for an answer's: answer, answer-slowly) while the sequence still breaks the
// same rule; the shortest sequence found.
// A question no step answered is a trap of its own kind: a sequence broken
// otherwise does not shrink into one that leaves a question unanswered.
Sequence Shrink(const Sequence& failing, int invariant,
                const std::function<std::optional<Violation>(const Sequence&)>& run, bool leftUnanswered = false);

// ---- What both families' runners share ----

// What the explorer walked in this process: the sequences begun and the
// steps taken, shrinking's runs among them.
struct Walk {
    size_t sequences = 0;
    size_t steps = 0;
    // Seconds of real time spent in the steps' actions, in the waits after
    // them and in the rules; the rest of a run opens and closes sessions.
    double actSeconds = 0;
    double quietSeconds = 0;
    double checkSeconds = 0;
};
Walk& Walked();

// The variable's value; null when it is unset or empty.
const char* Environment(const char* name);
// The rules EXPLORER_RULES names ("1,4"); empty for all of them.
std::set<int> RulesFromEnvironment();
// "rule N broken at step K (its step): what broke".
std::string Describe(const Sequence& sequence, const Violation& violation);
// An event posted now is handled within five seconds.
bool TheEventLoopAnswers();

// One family's explorer: its steps, its endings and a run of a sequence in a
// fresh session (the first rule broken; the wire log and messages into report
// when given and a rule broke, or always under EXPLORER_VERBOSE).
struct Runner {
    int family = 1;
    std::vector<StepChoice> steps;
    std::vector<StepChoice> endings;
    std::function<std::optional<Violation>(const Sequence&, std::string* report)> run;
    std::vector<FollowUp> followUps = {};
    // The answers the generated user gives, named as steps of the generated
    // sequence: added without a random draw, so a seed's other steps stay
    // as they were.
    std::function<void(Sequence&)> nameTheAnswers = {};
};

// Runs the seed's sequence; on a broken rule, shrinks it (unless
// EXPLORER_NO_SHRINK) and fails the test with the line that replays the
// shortest one. False when a rule broke.
bool ExploreSeed(uint64_t seed, const Runner& runner);
// The seeds CI runs: those picked for what they reach, then a block of
// consecutive seeds from blockStart, each run once, for what the CI budget
// can find beyond them.
std::vector<uint64_t> CiSeeds(std::initializer_list<uint64_t> picked, uint64_t blockStart, int blockCount);
// The test's body: the line EXPLORER_REPLAY names, the seeds EXPLORER_SEED,
// EXPLORER_COUNT and EXPLORER_MINUTES choose, else the CI seeds. Under
// EXPLORER_FAMILY=N the other family's runner skips itself.
void ExploreAsTheEnvironmentSays(const Runner& runner, const std::vector<uint64_t>& ciSeeds);
// A replay case: the line keeps the rules.
void ExpectReplayKeeps(const Runner& runner, const char* line);

// Message boxes recorded instead of shown. Nothing answers a question for
// the user: a box with one button (a notice) takes it, as the user who read
// it closes it; a question (a box that offers a choice) takes the next
// answer a step queued for it, else the answer a step named for every
// question from then on, where the question offers it. A question no step
// answered stays open, shown as the program shows it, until the dialog watch
// ends it at its limit as a trap (rule 6); without a watch (a window test)
// it is recorded and takes its escape answer.
class Boxes {
public:
    Boxes();
    ~Boxes();
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    // The answers of the next questions, in order: each goes to the next
    // question that offers it (a dialog of the caller's own, which names no
    // buttons, takes any).
    void Answer(std::vector<int> answers) { m_answers = std::move(answers); }
    // The answer of the very next question, where it offers it, ahead of
    // those queued: a user who reads that question answers it so, and the
    // queued answers stay, in order, for the questions after it.
    void AnswerNextQuestion(int answer) { m_nextQuestion = answer; }
    // From now on a question that takes no queued answer gets the first of
    // these it offers (none: it stays open).
    void AnswerFromNowOn(std::vector<int> answers) { m_fromNowOn = std::move(answers); }
    // A user answering Retry from now on gives up after so many Retries in a
    // row: the next such question gets the next answer named that it offers
    // (0: never gives up).
    void GiveUpRetryAfter(int retries) { m_giveUpRetryAfter = std::max(retries, 0); }
    // The answers that keep and change nothing, the first a question offers:
    // Abort (a failed transfer's end, a close question's "Abort close"),
    // Cancel (the port choice, a question of Save or Cancel), No.
    static std::vector<int> Declining();
    const std::vector<lmx::MessageBoxRequest>& Messages() const { return m_messages; }
    size_t Count() const { return m_messages.size(); }
    wxString LastMessage() const { return m_messages.empty() ? wxString() : m_messages.back().message; }
    // Whether a box from the first'th on contains the text, in its message or
    // in the lines listed under it.
    bool SaidSince(size_t first, const std::string& text) const;
    // Every box, "[caption] message" a line.
    std::string Text() const;
    // The class of the dialog that ran modally when box i opened, where the
    // box was not that dialog's own; empty otherwise.
    const std::string& OverAnotherDialog(size_t i) const { return m_overOthers[i]; }

    static std::string ClassName(const wxWindow* window);
    // How many questions took no answer a step queued for them: the answer
    // named from now on, or none (left open).
    size_t UnqueuedAnswers() const { return m_unqueuedAnswers; }
    // How many questions no step answered.
    size_t Unanswered() const { return m_unanswered; }
    // Whether the broken rule is a question no step answered, left open.
    static bool LeftUnanswered(const Violation& violation);

private:
    int Take(const lmx::MessageBoxRequest& request);
    int LeaveOpen(const lmx::MessageBoxRequest& request);

    size_t m_unqueuedAnswers = 0;
    int m_giveUpRetryAfter = 0;
    int m_retriesInARow = 0;
    size_t m_unanswered = 0;
    std::vector<int> m_fromNowOn;
    std::vector<int> m_answers;
    int m_nextQuestion = 0;
    std::vector<lmx::MessageBoxRequest> m_messages;
    std::vector<std::string> m_overOthers;
    lmx::MessageBoxHandler m_previous;
};

// ---- The program's clock, moved on while nothing is under way ----

// A limit on the program's clock that a wait, a dialog or a step sets while it
// lasts: the clock moves on no further than the innermost one. Without one it
// runs with real time.
class ClockHorizon {
public:
    explicit ClockHorizon(int64_t untilUs);
    ~ClockHorizon();
    ClockHorizon(const ClockHorizon&) = delete;
    ClockHorizon& operator=(const ClockHorizon&) = delete;

    void MoveTo(int64_t untilUs) { m_untilUs = untilUs; }
    int64_t Until() const { return m_untilUs; }

private:
    int64_t m_untilUs;
};
// Something that looks at the program before each move of its clock while
// it lives: a user's hand that acts once the program reached a point sees
// that point before time passes on.
class BeforeClockMoves {
public:
    explicit BeforeClockMoves(std::function<void()> look);
    ~BeforeClockMoves();
    BeforeClockMoves(const BeforeClockMoves&) = delete;
    BeforeClockMoves& operator=(const BeforeClockMoves&) = delete;

    void Look() const { m_look(); }

private:
    std::function<void()> m_look;
};
// The line's own idleness (the drive has no request arriving and no reply to
// send), which the clock's moves ask as well; none set: always idle.
void SetLineIdle(std::function<bool()> idle);
// While the program and the line have nothing under way, moves the program's
// clock on to its next deadline (a timer's, a waiting thread's), no further
// than the innermost limit; what was due then fires. True when it moved.
bool MoveClockOn();
// Runs the toolkit's loop until the condition holds or limitMs have passed on
// the program's clock, which moves on whenever nothing is under way: a wait
// the program's own timers end passes at once.
bool WaitOnClock(const std::function<bool()>& condition, long limitMs);
// Holds the main thread, as a wait of the program's own does (no posted event
// delivered, no timer fired), until the condition holds or limitMs have
// passed on the program's clock, which moves to the threads' next deadline
// whenever they and the line have nothing under way.
bool WaitOnThreadsClock(const std::function<bool()>& condition, long limitMs);

// Modal dialogs that open during a step run their course: nothing presses a
// key a step did not name. The port choice that a download or connect while
// disconnected asks gets the answer a step named for it (Cancel), else it
// stays open; so does a question no step answered (Boxes). One still open
// once the line has been quiet for the step's limit (kQuietLimitMs of the program's clock) is ended
// by force and named: a trap; so is one open longer than kOpenLimitMs of the
// program's clock or kRealLimitMs of real time, whatever the line does. While a dialog runs, the watch moves the
// program's clock on whenever nothing is under way, up to the dialog's limit.
class DialogWatch : public wxModalDialogHook {
public:
    // exchanges: how many exchanges the line carried so far; idle: the line
    // has nothing under way.
    explicit DialogWatch(std::function<size_t()> exchanges, std::function<bool()> idle = {});
    explicit DialogWatch(const fakedrive::FakeDrive& drive);
    ~DialogWatch() override;

    // From now on the port choice gets this answer (0: none, it stays open).
    void AnswerPortChoice(int answer) { m_portChoice = answer; }
    // The dialogs that did not end within the limit, by class name.
    const std::vector<std::string>& Traps() const { return m_traps; }
    void ForgetTraps() { m_traps.clear(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override;

private:
    // A dialog running modally, with its clocks: the program's since it
    // opened and since the line last carried an exchange, and the real one.
    struct Watched {
        wxDialog* dialog = nullptr;
        size_t seen = 0;
        int64_t openedAtUs = 0;
        int64_t quietSinceUs = 0;
        // Since when a box over it has been read: a user is there, so that
        // time is not the line's quiet the dialog waits in (-1: none).
        int64_t coveredSinceUs = -1;
        int64_t hiddenAtUs = -1;
        wxStopWatch real;
        std::unique_ptr<ClockHorizon> horizon;
    };

    void Look();
    // The loop of a dialog went idle: where the clock can move on now, it
    // does so at once rather than at the watch's next look.
    void OnIdle(wxIdleEvent& event);
    void EndALoopLeftBehind(Watched& watched);
    void EndAsATrap(Watched& watched, const std::string& why);
    // Moves the clock on from the loop's posted work, not from the watch's
    // own timer: a dialog that opens on what fires then is watched too.
    void QueueClockMove();

    std::function<size_t()> m_exchanges;
    // Innermost last: a box over a dialog is watched first, then the dialog.
    std::vector<std::unique_ptr<Watched>> m_dialogs;
    wxTimer m_timer;
    std::shared_ptr<bool> m_moveQueued = std::make_shared<bool>(false);
    // Longer than any dialog's own silence limit (three reply limits).
    static constexpr long kQuietLimitMs = 30000;
    // A dialog whose line never goes quiet (a transfer the user has retried
    // again and again) still ends: after this long on the program's clock,
    // or of real time.
    static constexpr long kOpenLimitMs = 300000;
    static constexpr long kRealLimitMs = 180000;
    static constexpr long kHiddenLimitMs = 5000;
    std::vector<std::string> m_traps;
    int m_portChoice = 0;
};


// ---- The user's steps on a main frame, and the waits between them ----

// Whether the manager still holds the document.
bool IsOpen(const lmx::DocManager* manager, const wxDocument* document);
// The frame's menu command, as the menu sends it; nothing without a frame.
void SendMenuCommand(MainFrame* frame, int id);
// Whether the frame's menu holds the item enabled, as the user sees it once
// the frame brought its menu states up to date.
bool MenuOffers(MainFrame* frame, int id);
// The frame's checkable menu item set ticked or unticked and its command
// sent, as a click on it sends it; false when the frame has none.
bool TickMenuItem(MainFrame* frame, int id, bool on);
// Window > My Controls ticked, as the user shows the side bar: its error
// list's Reset button, else null.
wxButton* ShowErrorListReset(MainFrame* frame);
// Whether the frame shows its drive disconnected: the Disconnect tool pressed.
bool ShowsDisconnected(MainFrame* frame);
// Whether the frame shows its drive reached: the status bar's connection
// field says connected.
bool ShowsConnected(MainFrame* frame);
// Whether the frame shows its drive reached and its values read: connected,
// and the Device menu offers Close, which it offers only once the drive's
// values were read (not while the program connects or reads them).
bool ShowsTheDriveReady(MainFrame* frame);
// The frame's Disconnect tool pressed (disconnected) or released, as the user
// toggles it; false when it is so already or the frame has none.
bool PressDisconnectTool(MainFrame* frame, bool disconnected);
// The program ends, or closes the document, by the frame's command, the
// question about changes (if one comes) answered so (Cancel: its Abort);
// waits until the document closed unless the answer was Cancel or a later
// question kept it open.
void EndByCommand(Boxes& boxes, MainFrame* frame, int commandId, int answer,
                  const std::function<bool()>& documentOpen);
// Whether the program has nothing under way: every communication thread
// idle (those a document lent or let go among them) and no posted event
// left undelivered.
bool ProgramIdle();
// Delivers the program's posted work until nothing is under way: the
// program idle, no thread the clock woke still to run and idle() true (the
// drive has no request arriving and no reply to send) at a few looks in a row
// with no exchange between them; or,
// without idle or while it never holds, until the line carried no exchange
// for 400 ms (30 s at the most).
void DeliverUntilQuiet(const std::function<size_t()>& exchanges, const std::function<bool()>& idle = {});
// ---- The Control page's items, worked as the user works them ----

// The run command's item (its override box, Start and Stop), in both families.
constexpr lmx::ParameterId kRunCommandItem = 0xD005E;

// The frame's Control page, shown from the task bar as the user opens it; the
// item that shows the value, else null.
ControlItem* ControlPageItem(MainFrame* frame, const InverterDocument* document, lmx::ParameterId id);
template <class Item> Item* ControlPageItemAs(MainFrame* frame, const InverterDocument* document, lmx::ParameterId id)
{
    return dynamic_cast<Item*>(ControlPageItem(frame, document, id));
}
// The item where the Control page is the page shown, else null: what a rule
// reads, since a rule changes no page the user did not open.
ControlItem* ShownControlPageItem(MainFrame* frame, const InverterDocument* document, lmx::ParameterId id);
// The user ticks (on) or unticks an item's override box, as the step names
// it, where the box does not show so already (undetermined it takes the
// click); the warning that comes with taking control is confirmed. A greyed
// box takes no click.
void SetOverride(Boxes& boxes, lmx::CheckBox* box, bool on);
// The user clicks the start or stop button the step names where it does not
// show pressed already; a greyed button takes no click.
void PressUnlessShownPressed(wxToggleButton* button);
// Enable ticked or unticked: the run command's override box.
void TickEnable(Boxes& boxes, MainFrame* frame, const InverterDocument* document, bool on);
// Start or Stop of the run command's item.
void PressStartOrStop(MainFrame* frame, const InverterDocument* document, bool start);

// ---- What the Control page's items show, read as the user sees them ----

// An override box ticked (held), unticked (released) or undetermined
// (unknown); a start pressed (held), or stopped (released), or start and stop
// both unpressed and greyed (unknown).
enum class Shown { Held, Released, Unknown };
Shown BoxShows(lmx::CheckBox* box);
Shown RunShows(const wxToggleButton* start, const wxToggleButton* stop);
// The words for what is shown: held, released or "unknown".
const char* Words(Shown shown, const char* held, const char* released);

// Rule 6: the event loop answers a posted event, and every dialog ended
// within its limit; the trap found, once.
std::optional<Violation> NoTrap(DialogWatch& dialogs);
// Rule 6, judged whichever rules are checked: a question no step answered
// was left open (a line names every answer its user gives); found once.
std::optional<Violation> NoQuestionLeftOpen(DialogWatch& dialogs);

// What one run of a sequence does around each step.
struct StepHooks {
    std::function<bool()> documentAlive;
    std::function<void()> before;              // notes the state the step starts from
    std::function<bool(const Step&)> act;      // false: no such step
    std::function<void()> quiet;               // waits for the program and the drive
    std::function<std::string()> verboseText;  // printed after the step with EXPLORER_VERBOSE
    std::function<std::optional<Violation>(const Step&)> check;
};
// Runs the steps while the document lives, checking the rules after each; the
// first rule broken, with its step.
std::optional<Violation> RunSteps(const Sequence& sequence, const StepHooks& hooks);

} // namespace explorer
