#include "tests/src/shell/explorer_support.h"

#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxclock.h"
#include "common.wx/lmxdevicecomthread.h"
#include "common.wx/lmxdocview.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstatusbar.h"
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/documents/inverterdocument.h"
#include "src/kit/portdialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/sidebarpanel.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/scope/scopepane_support.h"
#include "tests/support/eventpump.h"
#include "tools/fakedrive/fakedrive.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/tglbtn.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

namespace explorer {

std::string LineOf(const Sequence& sequence)
{
    std::string line;
    for (const Step& step : sequence) {
        if (!line.empty())
            line += ',';
        line += step.name;
        if (step.argument >= 0)
            line += ':' + std::to_string(step.argument);
    }
    return line;
}

std::optional<Sequence> ParseLine(const std::string& line)
{
    Sequence sequence;
    std::istringstream in(line);
    std::string text;
    while (std::getline(in, text, ',')) {
        const size_t begin = text.find_first_not_of(' ');
        const size_t end = text.find_last_not_of(' ');
        if (begin == std::string::npos)
            return std::nullopt;
        text = text.substr(begin, end - begin + 1);
        Step step;
        const size_t colon = text.find(':');
        step.name = text.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string number = text.substr(colon + 1);
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
                return std::nullopt;
            step.argument = std::stoi(number);
        }
        if (step.name.empty())
            return std::nullopt;
        sequence.push_back(step);
    }
    return sequence;
}

Walk& Walked()
{
    static Walk walk;
    return walk;
}

namespace {

// Seconds of processor time this process has used, all its threads together.
double ProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds of processor time the calling thread has used.
double ThreadProcessorSeconds()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9;
}

// How fast the explorer walked since the walk began: printed at the end of
// each run, so that two versions can be compared on the same machine. Steps
// per minute of the one process's wall time is the figure per core while no
// more explorers run than there are cores.
void PrintPace(const Walk& start, const std::chrono::steady_clock::time_point& began, double processorBegan,
               double mainThreadBegan)
{
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60.0;
    const size_t steps = Walked().steps - start.steps;
    const size_t sequences = Walked().sequences - start.sequences;
    std::printf("[explorer] pace: %zu steps, %zu sequences, %.2f minutes, 1 process: %.1f steps per minute "
                "per core (%.2f processor minutes, %.1f steps per processor minute)\n",
                steps, sequences, minutes, minutes > 0 ? static_cast<double>(steps) / minutes : 0.0,
                (ProcessorSeconds() - processorBegan) / 60.0,
                ProcessorSeconds() > processorBegan
                    ? static_cast<double>(steps) * 60.0 / (ProcessorSeconds() - processorBegan)
                    : 0.0);
    // Where the wall time went: the steps' actions, the waits after them,
    // the rules, and the sessions opened and closed around the sequences.
    const double seconds = minutes * 60.0;
    const double act = Walked().actSeconds - start.actSeconds;
    const double quiet = Walked().quietSeconds - start.quietSeconds;
    const double check = Walked().checkSeconds - start.checkSeconds;
    std::printf("[explorer] time: %.1f s in actions, %.1f s in waits after them, %.1f s in the rules, "
                "%.1f s opening and closing sessions\n",
                act, quiet, check, std::max(0.0, seconds - act - quiet - check));
    // How much of it the main thread (the program's windows, the steps, the
    // rules) spent working: the rest it waited, for the program's other
    // threads, the X server, a pause of the explorer's or a processor.
    const double mainThreadWorked = ThreadProcessorSeconds() - mainThreadBegan;
    std::printf("[explorer] main thread: %.1f s working, %.1f s waiting\n", mainThreadWorked,
                std::max(0.0, seconds - mainThreadWorked));
    std::fflush(stdout);
}

} // namespace

namespace {

Step Choose(std::mt19937_64& random, const std::vector<StepChoice>& choices)
{
    int total = 0;
    for (const StepChoice& choice : choices)
        total += choice.weight;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const StepChoice& choice : choices) {
        if (pick >= choice.weight) {
            pick -= choice.weight;
            continue;
        }
        Step step{choice.name};
        if (choice.argumentLo <= choice.argumentHi)
            step.argument = std::uniform_int_distribution<int>(choice.argumentLo, choice.argumentHi)(random);
        return step;
    }
    return Step{choices.back().name};
}

} // namespace

size_t LengthOf(uint64_t seed)
{
    std::mt19937_64 random(seed);
    return std::uniform_int_distribution<size_t>(3, 30)(random);
}

Sequence Generate(uint64_t seed, size_t length, const std::vector<StepChoice>& steps,
                  const std::vector<StepChoice>& endings, const std::vector<FollowUp>& followUps)
{
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + 1);
    Sequence sequence;
    // Without follow-ups a seed makes the sequence it always made.
    const auto followUpOf = [&]() -> const FollowUp* {
        if (sequence.empty())
            return nullptr;
        for (const FollowUp& followUp : followUps)
            if (sequence.back().name == followUp.after)
                return std::uniform_int_distribution<int>(0, 99)(random) < followUp.percent ? &followUp : nullptr;
        return nullptr;
    };
    while (sequence.size() + 1 < length) {
        const FollowUp* followUp = followUpOf();
        sequence.push_back(Choose(random, followUp != nullptr ? followUp->next : steps));
    }
    sequence.push_back(Choose(random, endings));
    return sequence;
}

namespace {

bool StillBreaks(const Sequence& candidate, int invariant, bool leftUnanswered,
                 const std::function<std::optional<Violation>(const Sequence&)>& run)
{
    if (candidate.empty())
        return false;
    const std::optional<Violation> violation = run(candidate);
    return violation && violation->invariant == invariant && Boxes::LeftUnanswered(*violation) == leftUnanswered;
}

} // namespace

Sequence Shrink(const Sequence& failing, int invariant,
                const std::function<std::optional<Violation>(const Sequence&)>& run, bool leftUnanswered)
{
    Sequence best = failing;
    // Drop chunks, from halves down to single steps, while the rule still breaks.
    for (size_t chunk = best.size() / 2; chunk >= 1; chunk /= 2) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (size_t at = 0; at + chunk <= best.size();) {
                Sequence candidate = best;
                candidate.erase(candidate.begin() + static_cast<long>(at),
                                candidate.begin() + static_cast<long>(at + chunk));
                if (StillBreaks(candidate, invariant, leftUnanswered, run)) {
                    best = candidate;
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
        }
    }
    // Then the smallest arguments that still break it (seconds of a lost link,
    // set points). An answer's number is a choice, not an amount: a lower one
    // is another answer, which the user did not give.
    for (Step& step : best) {
        while (step.argument > 1 && step.name.rfind("answer", 0) != 0) {
            Sequence candidate = best;
            candidate[static_cast<size_t>(&step - best.data())].argument = step.argument / 2;
            if (!StillBreaks(candidate, invariant, leftUnanswered, run))
                break;
            step.argument /= 2;
        }
    }
    return best;
}

// ---- What both families' runners share ----

const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::set<int> RulesFromEnvironment()
{
    std::set<int> rules;
    if (const char* text = Environment("EXPLORER_RULES")) {
        std::istringstream in(text);
        std::string number;
        while (std::getline(in, number, ','))
            rules.insert(std::atoi(number.c_str()));
    }
    return rules;
}

std::string Describe(const Sequence& sequence, const Violation& violation)
{
    const std::string step = violation.step < sequence.size() ? LineOf({sequence[violation.step]}) : "?";
    return "rule " + std::to_string(violation.invariant) + " broken at step " + std::to_string(violation.step + 1) +
           " (" + step + "): " + violation.text;
}

bool TheEventLoopAnswers()
{
    const auto answered = std::make_shared<bool>(false);
    wxTheApp->CallAfter([answered] { *answered = true; });
    lmtest::YieldUntil([&] { return *answered; }, 5000);
    return *answered;
}

bool ExploreSeed(uint64_t seed, const Runner& runner)
{
    Sequence sequence = Generate(seed, LengthOf(seed), runner.steps, runner.endings, runner.followUps);
    if (runner.nameTheAnswers)
        runner.nameTheAnswers(sequence);
    std::printf("[explorer] seed %llu: %s\n", static_cast<unsigned long long>(seed), LineOf(sequence).c_str());
    std::fflush(stdout);
    const wxStopWatch watch;
    const std::optional<Violation> broken = runner.run(sequence, nullptr);
    if (!broken) {
        std::printf("[explorer] seed %llu: kept the rules (%ld s)\n", static_cast<unsigned long long>(seed),
                    watch.Time() / 1000);
        return true;
    }
    if (broken->invariant == 0) {
        ADD_FAILURE() << "seed " << seed << ": " << broken->text;
        return false;
    }
    std::printf("[explorer] seed %llu: %s\n", static_cast<unsigned long long>(seed),
                Describe(sequence, *broken).c_str());
    std::fflush(stdout);
    if (Environment("EXPLORER_NO_SHRINK") != nullptr) {
        ADD_FAILURE() << "seed " << seed << ": " << Describe(sequence, *broken);
        return false;
    }
    const Sequence shortest =
        Shrink(sequence, broken->invariant, [&](const Sequence& candidate) { return runner.run(candidate, nullptr); },
               Boxes::LeftUnanswered(*broken));
    std::string report;
    const std::optional<Violation> again = runner.run(shortest, &report);
    ADD_FAILURE() << "seed " << seed << ": " << Describe(shortest, again.value_or(*broken))
                  << "\nreplay with: EXPLORER_REPLAY=\"" << LineOf(shortest) << "\"\n"
                  << report;
    return false;
}

std::vector<uint64_t> CiSeeds(std::initializer_list<uint64_t> picked, uint64_t blockStart, int blockCount)
{
    std::vector<uint64_t> seeds(picked);
    for (int i = 0; i < blockCount; ++i)
        seeds.push_back(blockStart + static_cast<uint64_t>(i));
    return seeds;
}

void ExploreAsTheEnvironmentSays(const Runner& runner, const std::vector<uint64_t>& ciSeeds)
{
    if (const char* family = Environment("EXPLORER_FAMILY"); family != nullptr && std::atoi(family) != runner.family)
        GTEST_SKIP() << "EXPLORER_FAMILY chooses the other family";
    if (const char* line = Environment("EXPLORER_REPLAY")) {
        const std::optional<Sequence> sequence = ParseLine(line);
        ASSERT_TRUE(sequence.has_value()) << line;
        std::string report;
        const std::optional<Violation> broken = runner.run(*sequence, &report);
        EXPECT_FALSE(broken) << Describe(*sequence, *broken) << "\n" << report;
        if (!broken && Environment("EXPLORER_VERBOSE") != nullptr)
            std::printf("%s", report.c_str());
        return;
    }
    const Walk start = Walked();
    const auto began = std::chrono::steady_clock::now();
    const double processorBegan = ProcessorSeconds();
    const double mainThreadBegan = ThreadProcessorSeconds();
    struct PaceAtTheEnd {
        std::function<void()> print;
        ~PaceAtTheEnd() { print(); }
    } pace{[&] { PrintPace(start, began, processorBegan, mainThreadBegan); }};
    const char* seedText = Environment("EXPLORER_SEED");
    const char* countText = Environment("EXPLORER_COUNT");
    const char* minutesText = Environment("EXPLORER_MINUTES");
    if (seedText == nullptr && countText == nullptr && minutesText == nullptr) {
        for (uint64_t seed : ciSeeds)
            ExploreSeed(seed, runner);
        return;
    }
    const uint64_t first = seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : 1;
    const long count = countText != nullptr ? std::atol(countText) : (minutesText != nullptr ? -1 : 1);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::minutes(minutesText != nullptr ? std::atol(minutesText) : 0);
    for (uint64_t seed = first;; ++seed) {
        if (count >= 0 && static_cast<long>(seed - first) >= count)
            break;
        if (count < 0 && std::chrono::steady_clock::now() >= until)
            break;
        ExploreSeed(seed, runner);
    }
}

void ExpectReplayKeeps(const Runner& runner, const char* line)
{
    const std::optional<Sequence> sequence = ParseLine(line);
    ASSERT_TRUE(sequence.has_value()) << line;
    std::string report;
    const std::optional<Violation> broken = runner.run(*sequence, &report);
    EXPECT_FALSE(broken) << line << "\n" << Describe(*sequence, *broken) << "\n" << report;
}

namespace {

// The dialog that opened last of those running modally.
wxDialog* InnermostModalDialog()
{
    wxDialog* innermost = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
            innermost = dialog;
    return innermost;
}

bool OpenedBy(const lmx::MessageBoxRequest& request, wxDialog* dialog)
{
    return request.parent != nullptr && wxGetTopLevelParent(request.parent) == dialog;
}

// A box over a dialog runs its own loop inside the dialog's while the user
// reads it: the dialog below may end meanwhile.
void StayOpenAWhile()
{
    wxGUIEventLoop loop;
    lmx::ClockTimer close;
    close.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    close.StartOnce(1000);
    loop.Run();
}

} // namespace

namespace {

// The rules read the widgets, the dialogs and the drive, never the pixels:
// while the explorer runs, the top-level windows' updates are frozen in GDK,
// so the invalid areas are gathered rather than painted (a fifth of the
// processor time otherwise). Not wx's own Freeze: that detaches the data of
// some controls (a data view's model, a text view's buffer) while it lasts.
using GdkWindowCall = void (*)(GdkWindow*);

GdkWindowCall GdkCall(const char* name)
{
    return reinterpret_cast<GdkWindowCall>(dlsym(RTLD_DEFAULT, name));
}

struct HeldWindow {
    wxWeakRef<wxWindow> window;
    GdkWindow* gdkWindow;
};

std::vector<HeldWindow>& HeldWindows()
{
    static std::vector<HeldWindow> held;
    return held;
}

// Freezes the updates of the top-level windows shown since the last look.
void HoldBackPainting()
{
    static const GdkWindowCall freeze = GdkCall("gdk_window_freeze_updates");
    if (freeze == nullptr)
        return;
    std::vector<HeldWindow>& held = HeldWindows();
    held.erase(std::remove_if(held.begin(), held.end(), [](const HeldWindow& h) { return !h.window; }), held.end());
    for (wxWindow* window : wxTopLevelWindows) {
        GdkWindow* gdkWindow = window->IsShown() ? window->GTKGetDrawingWindow() : nullptr;
        if (gdkWindow == nullptr || std::any_of(held.begin(), held.end(), [&](const HeldWindow& h) {
                return h.window == window && h.gdkWindow == gdkWindow;
            }))
            continue;
        freeze(gdkWindow);
        held.push_back({window, gdkWindow});
    }
}

// The windows still open paint what they gathered.
void LetPaintingGo()
{
    static const GdkWindowCall thaw = GdkCall("gdk_window_thaw_updates");
    for (const HeldWindow& h : HeldWindows())
        if (h.window && thaw != nullptr && h.window->GTKGetDrawingWindow() == h.gdkWindow)
            thaw(h.gdkWindow);
    HeldWindows().clear();
}

} // namespace

namespace {

std::vector<ClockHorizon*>& Horizons()
{
    static std::vector<ClockHorizon*> horizons;
    return horizons;
}

std::vector<const BeforeClockMoves*>& Lookers()
{
    static std::vector<const BeforeClockMoves*> lookers;
    return lookers;
}

std::function<bool()>& LineIdle()
{
    static std::function<bool()> idle;
    return idle;
}

template <class T> void Forget(std::vector<T*>& list, const void* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

ClockHorizon::ClockHorizon(int64_t untilUs) : m_untilUs(untilUs)
{
    Horizons().push_back(this);
}

ClockHorizon::~ClockHorizon()
{
    Forget(Horizons(), this);
}

BeforeClockMoves::BeforeClockMoves(std::function<void()> look) : m_look(std::move(look))
{
    Lookers().push_back(this);
}

BeforeClockMoves::~BeforeClockMoves()
{
    Forget(Lookers(), this);
}

void SetLineIdle(std::function<bool()> idle)
{
    LineIdle() = std::move(idle);
}

namespace {

// The main thread waits inside the program (for a stop's delivery, say) and
// its loop does not run meanwhile: once the threads and the drive have
// nothing to do, the clock moves on from the wait itself, to the earliest
// thread's deadline (the wait's own among them). The timers fire when the
// loop runs again, as they would after a real wait.
bool MoveClockOnFromTheMainThreadsWait()
{
    if (Horizons().empty() || !lmx::DeviceComThread::AllIdle() || (LineIdle() && !LineIdle()()))
        return false;
    const int64_t now = lmx::ClockNowUs();
    const int64_t until = std::min(lmx::clockwarp::NextThreadDueUs(), Horizons().back()->Until());
    if (until <= now) {
        // A thread whose deadline passed and still waits missed its wake-up:
        // woken again (the timers wait for the main loop).
        if (lmx::clockwarp::NextThreadDueUs() <= now)
            lmx::clockwarp::Advance(0, false);
        return false;
    }
    lmx::clockwarp::Advance(until - now, false);
    return true;
}

// A test helper's wait for the toolkit's loop (lmtest::YieldUntil) runs on
// the clock as WaitOnClock does, no further than the limit around it.
bool YieldUntilOnClock(const std::function<bool()>& condition, long limitMs)
{
    if (!Horizons().empty()) {
        const int64_t leftMs = (Horizons().back()->Until() - lmx::ClockNowUs()) / 1000;
        limitMs = std::max<long>(1, std::min<long>(limitMs, static_cast<long>(leftMs)));
    }
    return WaitOnClock(condition, limitMs);
}

} // namespace

namespace {

// Whether MoveClockOn would move the clock now, or wake what is due already:
// the program and the line have nothing under way, and a deadline comes
// before the innermost limit or has passed.
bool ClockCanMoveOn()
{
    if (Horizons().empty() || !ProgramIdle() || (LineIdle() && !LineIdle()()))
        return false;
    const int64_t now = lmx::ClockNowUs();
    const int64_t next = lmx::clockwarp::NextDueUs();
    return next <= now || std::min(next, Horizons().back()->Until()) > now;
}

} // namespace

bool MoveClockOn()
{
    if (Horizons().empty() || !wxThread::IsMain())
        return false;
    for (const BeforeClockMoves* looker : std::vector<const BeforeClockMoves*>(Lookers()))
        looker->Look();
    if (!ProgramIdle() || (LineIdle() && !LineIdle()()))
        return false;
    const int64_t now = lmx::ClockNowUs();
    const int64_t until = std::min(lmx::clockwarp::NextDueUs(), Horizons().back()->Until());
    // Something is due already: a thread about to wake, or a timer a wait of
    // the main thread held back, which fires now rather than on its real
    // timer; only what is due is woken.
    if (until <= now) {
        lmx::clockwarp::FireDue();
        return false;
    }
    lmx::clockwarp::Advance(until - now);
    return true;
}

bool WaitOnThreadsClock(const std::function<bool()>& condition, long limitMs)
{
    const ClockHorizon horizon(lmx::ClockNowUs() + static_cast<int64_t>(limitMs) * 1000);
    while (!condition() && lmx::ClockNowUs() < horizon.Until()) {
        if (!MoveClockOnFromTheMainThreadsWait())
            wxMilliSleep(1);
    }
    return condition();
}

bool WaitOnClock(const std::function<bool()>& condition, long limitMs)
{
    const ClockHorizon horizon(lmx::ClockNowUs() + static_cast<int64_t>(limitMs) * 1000);
    while (!condition() && lmx::ClockNowUs() < horizon.Until()) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        if (!condition() && !MoveClockOn())
            wxMilliSleep(1);
    }
    return condition();
}

namespace {

// The dialog watch that lives, if one does: a question left open is ended by it.
const DialogWatch*& LivingWatch()
{
    static const DialogWatch* watch = nullptr;
    return watch;
}

// A question left open is shown under this name, and its trap says so.
const wxString kLeftUnanswered = wxT(" that no step answered");

struct StandardAnswer {
    lmx::MessageStyle bit;
    int id;
};
const StandardAnswer kStandardAnswers[] = {
    {lmx::MD_OK, wxID_OK},         {lmx::MD_CANCEL, wxID_CANCEL},     {lmx::MD_YES, wxID_YES},
    {lmx::MD_NO, wxID_NO},         {lmx::MD_YES_TO_ALL, wxID_YESTOALL}, {lmx::MD_NO_TO_ALL, wxID_NOTOALL},
    {lmx::MD_ABORT, wxID_ABORT},   {lmx::MD_RETRY, wxID_RETRY},       {lmx::MD_IGNORE, wxID_IGNORE},
    {lmx::MD_CLOSE, wxID_CLOSE},
};

// The answers the box offers, its buttons' ids; empty for a dialog of the
// caller's own, whose request names no buttons (the manual-control warning).
std::vector<int> AnswersOffered(const lmx::MessageBoxRequest& request)
{
    std::vector<int> ids;
    for (const lmx::MessageBoxButton& button : request.buttons)
        if (button.id != 0 && !button.label.empty())
            ids.push_back(button.id);
    if (!request.buttons.empty())
        return ids;
    for (const StandardAnswer& answer : kStandardAnswers)
        if (request.style & answer.bit)
            ids.push_back(answer.id);
    return ids;
}

bool Offers(const lmx::MessageBoxRequest& request, int answer)
{
    const std::vector<int> offered = AnswersOffered(request);
    return answer != 0 && (offered.empty() || std::find(offered.begin(), offered.end(), answer) != offered.end());
}

// What Esc or the close box answers: the button the style names for it, else
// the box's standard escape; Cancel for a dialog of the caller's own.
int EscapeAnswerOf(const lmx::MessageBoxRequest& request)
{
    const std::vector<int> offered = AnswersOffered(request);
    if (offered.empty())
        return wxID_CANCEL;
    if (request.buttons.empty())
        return lmx::StandardEscapeAnswer(request.style);
    const lmx::MessageStyle escapes[] = {lmx::MD_ESCAPE_BUTTON1, lmx::MD_ESCAPE_BUTTON2, lmx::MD_ESCAPE_BUTTON3,
                                         lmx::MD_ESCAPE_BUTTON4};
    for (size_t i = 0; i < 4 && i < request.buttons.size(); ++i)
        if (request.style & escapes[i])
            return request.buttons[i].id;
    return std::find(offered.begin(), offered.end(), wxID_CANCEL) != offered.end() ? wxID_CANCEL : offered.back();
}

} // namespace

Boxes::Boxes()
{
    m_previous = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) { return Take(request); });
}

int Boxes::Take(const lmx::MessageBoxRequest& request)
{
    m_messages.push_back(request);
    wxDialog* below = InnermostModalDialog();
    m_overOthers.push_back(below != nullptr && !OpenedBy(request, below) ? ClassName(below) : std::string());
    const std::vector<int> offered = AnswersOffered(request);
    const int forThisQuestion = std::exchange(m_nextQuestion, 0);
    int answer = 0;
    bool unqueued = false;
    if (offered.size() == 1) {
        // A notice: the user who read it closes it; there is nothing to choose.
        answer = offered.front();
    } else if (forThisQuestion != 0 && Offers(request, forThisQuestion)) {
        answer = forThisQuestion;
    } else if (!m_answers.empty() && Offers(request, m_answers.front())) {
        answer = m_answers.front();
        m_answers.erase(m_answers.begin());
    } else {
        ++m_unqueuedAnswers;
        unqueued = true;
        const bool givesUp = m_giveUpRetryAfter > 0 && m_retriesInARow >= m_giveUpRetryAfter;
        const auto offered = std::find_if(m_fromNowOn.begin(), m_fromNowOn.end(), [&](int named) {
            return Offers(request, named) && !(givesUp && named == wxID_RETRY);
        });
        if (offered != m_fromNowOn.end())
            answer = *offered;
    }
    // Retries in a row of the answer named from now on.
    m_retriesInARow = answer == wxID_RETRY && unqueued ? m_retriesInARow + 1 : 0;
    if (answer == 0)
        return LeaveOpen(request);
    if (below != nullptr)
        StayOpenAWhile();
    return answer;
}

// Nobody answers: the question waits, shown as the program shows it, while the
// program's clocks run on, until the dialog watch ends it as a trap.
int Boxes::LeaveOpen(const lmx::MessageBoxRequest& request)
{
    ++m_unanswered;
    const int escape = EscapeAnswerOf(request);
    if (LivingWatch() == nullptr || !wxThread::IsMain())
        return escape;
    std::unique_ptr<lmx::MessageDialog> shown;
    if (request.buttons.empty()) {
        shown = std::make_unique<lmx::MessageDialog>(request.parent, request.message, request.caption, request.style);
    } else {
        int ids[4] = {0, 0, 0, 0};
        wxString labels[4];
        for (size_t i = 0; i < 4 && i < request.buttons.size(); ++i) {
            ids[i] = request.buttons[i].id;
            labels[i] = request.buttons[i].label;
        }
        shown = std::make_unique<lmx::MessageDialog>(request.parent, request.message, request.caption, request.style,
                                                     ids[0], labels[0], ids[1], labels[1], ids[2], labels[2], ids[3],
                                                     labels[3]);
    }
    const wxString firstLine = request.message.BeforeFirst(wxT('\n'));
    shown->SetName(wxT("the question '") + (firstLine.empty() ? request.caption : firstLine) + wxT("'") +
                   kLeftUnanswered);
    const int ended = shown->ShowModal();
    return ended > 0 ? ended : escape;
}

std::vector<int> Boxes::Declining()
{
    return {wxID_ABORT, wxID_CANCEL, wxID_NO};
}

bool Boxes::LeftUnanswered(const Violation& violation)
{
    return violation.text.find(kLeftUnanswered.utf8_string()) != std::string::npos;
}

std::string Boxes::ClassName(const wxWindow* window)
{
    const wxClassInfo* info = window != nullptr ? window->GetClassInfo() : nullptr;
    return info != nullptr ? wxString(info->GetClassName()).utf8_string() : "a dialog";
}

Boxes::~Boxes()
{
    lmx::SetMessageBoxHandler(m_previous);
}

bool Boxes::SaidSince(size_t first, const std::string& text) const
{
    const wxString wanted = wxString::FromUTF8(text);
    for (size_t i = first; i < m_messages.size(); ++i) {
        // A box's lines listed under its message are shown with it.
        const lmx::MessageBoxRequest& box = m_messages[i];
        if (box.message.Contains(wanted) ||
            std::any_of(box.details.begin(), box.details.end(), [&](const wxString& line) { return line.Contains(wanted); }))
            return true;
    }
    return false;
}

std::string Boxes::Text() const
{
    std::string text;
    for (const lmx::MessageBoxRequest& box : m_messages)
        text += "  [" + box.caption.utf8_string() + "] " + box.message.utf8_string() + "\n";
    return text;
}

DialogWatch::DialogWatch(std::function<size_t()> exchanges, std::function<bool()> idle)
    : m_exchanges(std::move(exchanges))
{
    LivingWatch() = this;
    Register();
    SetLineIdle(std::move(idle));
    lmx::clockwarp::SetMainThreadWaitHook([] { MoveClockOnFromTheMainThreadsWait(); });
    lmtest::WaitsOnTheClock() = {YieldUntilOnClock, MoveClockOnFromTheMainThreadsWait};
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    wxTheApp->Bind(wxEVT_IDLE, &DialogWatch::OnIdle, this);
    // Also between dialogs: a step's waits and the program's own move the clock on.
    m_timer.Start(5);
}

DialogWatch::DialogWatch(const fakedrive::FakeDrive& drive)
    : DialogWatch([&drive] { return drive.ExchangeCount(); }, [&drive] { return drive.Idle(); })
{
}

DialogWatch::~DialogWatch()
{
    m_timer.Stop();
    wxTheApp->Unbind(wxEVT_IDLE, &DialogWatch::OnIdle, this);
    LetPaintingGo();
    lmtest::WaitsOnTheClock() = {};
    lmx::clockwarp::SetMainThreadWaitHook({});
    SetLineIdle({});
    Unregister();
    if (LivingWatch() == this)
        LivingWatch() = nullptr;
}

int DialogWatch::Enter(wxDialog* dialog)
{
    // A download or connect while the drive is disconnected asks for the port
    // in a dialog that waits for the user: Cancel where a step named it,
    // else it stays open like every question no step answered.
    if (auto* ports = dynamic_cast<SelectComPortDialog*>(dialog); ports != nullptr && m_portChoice != 0) {
        const wxWeakRef<wxDialog> open(ports);
        wxTheApp->CallAfter([open, answer = m_portChoice] {
            if (open && open->IsModal())
                open->EndModal(answer);
        });
    }
    if (!m_dialogs.empty() && m_dialogs.back()->coveredSinceUs < 0)
        m_dialogs.back()->coveredSinceUs = lmx::ClockNowUs();
    auto watched = std::make_unique<Watched>();
    watched->dialog = dialog;
    watched->seen = m_exchanges();
    watched->openedAtUs = watched->quietSinceUs = lmx::ClockNowUs();
    watched->horizon = std::make_unique<ClockHorizon>(watched->quietSinceUs + kQuietLimitMs * 1000);
    m_dialogs.push_back(std::move(watched));
    return wxID_NONE;
}

void DialogWatch::Exit(wxDialog* dialog)
{
    m_dialogs.erase(std::remove_if(m_dialogs.begin(), m_dialogs.end(),
                                   [dialog](const std::unique_ptr<Watched>& watched) {
                                       return watched->dialog == dialog;
                                   }),
                    m_dialogs.end());
    // The dialog below waits on as it did before the box opened: the quiet
    // line it waits in runs on from where it stood (its time open does not).
    if (m_dialogs.empty() || m_dialogs.back()->coveredSinceUs < 0)
        return;
    Watched& below = *m_dialogs.back();
    below.quietSinceUs += lmx::ClockNowUs() - below.coveredSinceUs;
    below.coveredSinceUs = -1;
    below.horizon->MoveTo(below.quietSinceUs + kQuietLimitMs * 1000);
}

void DialogWatch::Look()
{
    HoldBackPainting();
    if (m_dialogs.empty()) {
        QueueClockMove();
        return;
    }
    Watched& watched = *m_dialogs.back();
    if (!watched.dialog->IsModal()) {
        EndALoopLeftBehind(watched);
        return;
    }
    const size_t now = m_exchanges();
    if (now != watched.seen) {
        watched.seen = now;
        watched.quietSinceUs = lmx::ClockNowUs();
        watched.horizon->MoveTo(watched.quietSinceUs + kQuietLimitMs * 1000);
    }
    // Nothing presses a key or a button no step named: a dialog still open
    // once the line has been quiet for the step's limit waits for a user who
    // is not coming. It is a trap, ended by force and named, never cancelled
    // as though the user had.
    if (lmx::ClockNowUs() - watched.quietSinceUs >= kQuietLimitMs * 1000) {
        EndAsATrap(watched, "open " + std::to_string(kQuietLimitMs / 1000) + " s with the line quiet");
        return;
    }
    if (lmx::ClockNowUs() - watched.openedAtUs >= kOpenLimitMs * 1000) {
        EndAsATrap(watched, "open " + std::to_string(kOpenLimitMs / 1000) + " s with the line busy");
        return;
    }
    if (watched.real.Time() >= kRealLimitMs) {
        EndAsATrap(watched, "open " + std::to_string(kRealLimitMs / 1000) + " s of real time");
        return;
    }
    QueueClockMove();
}

void DialogWatch::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // A dialog's loop that waits for a timer of the program would otherwise
    // sit in the toolkit's wait until the watch looks again: the clock moves
    // from the loop's posted work as the watch's looks move it. While
    // something is under way, the work's own events wake the loop.
    if (!m_dialogs.empty() && m_dialogs.back()->dialog->IsModal() && ClockCanMoveOn())
        QueueClockMove();
}

void DialogWatch::EndAsATrap(Watched& watched, const std::string& why)
{
    // A question no step answered is named by its text.
    const wxString name = watched.dialog->GetName();
    m_traps.push_back((name.EndsWith(kLeftUnanswered) ? name.utf8_string() : Boxes::ClassName(watched.dialog)) + " (" +
                      why + ")");
    watched.openedAtUs = watched.quietSinceUs = lmx::ClockNowUs();
    watched.real.Start();
    watched.dialog->EndModal(-1);
}

// A dialog that ended while a box stood over it must end its own loop once
// the box has gone; one hidden whose loop still runs after five seconds is a
// trap, and its loop is ended here.
void DialogWatch::EndALoopLeftBehind(Watched& watched)
{
    if (watched.dialog->IsShown()) {
        watched.hiddenAtUs = -1;
        return;
    }
    if (watched.hiddenAtUs < 0)
        watched.hiddenAtUs = lmx::ClockNowUs();
    if (lmx::ClockNowUs() - watched.hiddenAtUs < kHiddenLimitMs * 1000) {
        QueueClockMove();
        return;
    }
    m_traps.push_back(Boxes::ClassName(watched.dialog) + " (hidden, its loop still running)");
    watched.hiddenAtUs = -1;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->Exit();
}

void DialogWatch::QueueClockMove()
{
    if (*m_moveQueued)
        return;
    *m_moveQueued = true;
    wxTheApp->CallAfter([queued = std::weak_ptr<bool>(m_moveQueued)] {
        if (const std::shared_ptr<bool> alive = queued.lock()) {
            *alive = false;
            MoveClockOn();
        }
    });
}

bool IsOpen(const lmx::DocManager* manager, const wxDocument* document)
{
    if (manager == nullptr || document == nullptr)
        return false;
    for (wxDocument* doc : manager->GetDocumentsVector())
        if (doc == document)
            return true;
    return false;
}

void SendMenuCommand(MainFrame* frame, int id)
{
    if (frame == nullptr)
        return;
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(command);
}

bool MenuOffers(MainFrame* frame, int id)
{
    if (frame == nullptr)
        return false;
    frame->UpdateMenuStates();
    frame->UpdateWindowUI();
    wxMenuBar* menuBar = frame->GetMenuBar();
    return menuBar != nullptr && menuBar->FindItem(id) != nullptr && menuBar->IsEnabled(id);
}

bool TickMenuItem(MainFrame* frame, int id, bool on)
{
    wxMenuBar* menuBar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    if (menuBar == nullptr || menuBar->FindItem(id) == nullptr)
        return false;
    menuBar->Check(id, on);
    SendMenuCommand(frame, id);
    return true;
}

wxButton* ShowErrorListReset(MainFrame* frame)
{
    TickMenuItem(frame, cmd::MyControls, true);
    auto* sideBar = frame != nullptr ? dynamic_cast<SideBarPanel*>(frame->GetSideBar()) : nullptr;
    auto* errors = sideBar != nullptr ? dynamic_cast<ControlItemError*>(sideBar->GetErrorItem()) : nullptr;
    return errors != nullptr ? errors->GetResetButton() : nullptr;
}

bool ShowsDisconnected(MainFrame* frame)
{
    wxToolBar* toolBar = frame != nullptr ? frame->GetToolBar() : nullptr;
    return toolBar != nullptr && toolBar->FindById(cmd::DisconnectTool) != nullptr &&
           toolBar->GetToolState(cmd::DisconnectTool);
}

bool ShowsConnected(MainFrame* frame)
{
    auto* statusBar = frame != nullptr ? dynamic_cast<lmx::StatusBar*>(frame->GetStatusBar()) : nullptr;
    return statusBar != nullptr && (statusBar->GetConnectionState() == lmx::StatusBar::Connected ||
                                    statusBar->GetConnectionState() == lmx::StatusBar::Active);
}

bool ShowsTheDriveReady(MainFrame* frame)
{
    // The menu as the frame last brought it up to date: looking changes nothing.
    wxMenuBar* menuBar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    return ShowsConnected(frame) && menuBar != nullptr && menuBar->FindItem(cmd::DeviceClose) != nullptr &&
           menuBar->IsEnabled(cmd::DeviceClose);
}

bool PressDisconnectTool(MainFrame* frame, bool disconnected)
{
    wxToolBar* toolBar = frame != nullptr ? frame->GetToolBar() : nullptr;
    if (toolBar == nullptr || toolBar->FindById(cmd::DisconnectTool) == nullptr)
        return false;
    if (ShowsDisconnected(frame) == disconnected)
        return false;
    toolBar->ToggleTool(cmd::DisconnectTool, disconnected);
    SendMenuCommand(frame, cmd::DisconnectTool);
    return true;
}

void EndByCommand(Boxes& boxes, MainFrame* frame, int commandId, int answer,
                  const std::function<bool()>& documentOpen)
{
    // The question's own word for Cancel is its Abort button ("Abort close").
    boxes.Answer({answer == wxID_CANCEL ? wxID_ABORT : answer});
    const size_t unqueuedBefore = boxes.UnqueuedAnswers();
    SendMenuCommand(frame, commandId);
    // A later question that took the answer named from now on (Abort keeps
    // the document open) or none: wait a little for a close that still
    // comes, not the whole wait limit.
    std::optional<ClockHorizon> kept;
    lmtest::DeliverUntil([&] {
        if (!documentOpen() || answer == wxID_CANCEL)
            return true;
        if (!kept && boxes.UnqueuedAnswers() > unqueuedBefore)
            kept.emplace(lmx::ClockNowUs() + 3000 * 1000);
        if (!kept || lmx::ClockNowUs() >= kept->Until())
            return kept.has_value();
        MoveClockOn();
        return false;
    });
    boxes.Answer({});
}

bool ProgramIdle()
{
    return lmx::DeviceComThread::AllIdle() && !wxTheApp->HasPendingEvents();
}

namespace {

// Whether a thread waiting on the program's clock has its deadline behind it
// and still waits: it was woken, or is about to be, and has not run yet; a
// sleeping thread counts as idle until it runs. It is woken again, in case
// its wake-up came between its look at the clock and its wait.
bool AThreadIsStillToRun()
{
    if (lmx::clockwarp::NextThreadDueUs() > lmx::ClockNowUs())
        return false;
    lmx::clockwarp::Advance(0, false);
    return true;
}

} // namespace

void DeliverUntilQuiet(const std::function<size_t()>& exchanges, const std::function<bool()>& idle)
{
    // Looks a few milliseconds apart: an item the program queues on a reply it
    // was just handed shows in one of them.
    // Without idle, the quiet that ends it passes on the program's clock.
    // A request under way (a reply awaited to its time-out, a write queued
    // behind it) is waited out on the clock, as the user would see it end; a
    // thread that goes on trying a link that is gone is left after a while.
    constexpr int kIdleLooks = 3;
    // Idle looks follow each other closely: a thread the clock woke and that
    // has not run yet is seen at the look itself (its deadline passed and it
    // still waits), not left to a pause long enough for it to run. While
    // something is under way the looks are further apart, as it works.
    constexpr unsigned long kIdleLooksApartUs = 500;
    constexpr long kQuietMs = 400;
    constexpr long kWorkEndsWithinMs = 5000;
    const lmx::ClockStopWatch watch;
    size_t seen = exchanges();
    long quietSince = watch.Time();
    // How far the clock may move meanwhile: to the quiet's end, or with a
    // drive that says when it is idle, to the end of the wait for work under way.
    const int64_t clockMayMoveUs = (idle ? kWorkEndsWithinMs : kQuietMs) * 1000;
    ClockHorizon quietEnds(lmx::ClockNowUs() + clockMayMoveUs);
    const auto workUnderWay = [&] {
        return idle && watch.Time() - quietSince < kWorkEndsWithinMs && lmx::DeviceComThread::AnyWorkUnderWay();
    };
    int idleLooks = 0;
    while ((watch.Time() - quietSince < kQuietMs || workUnderWay()) && watch.Time() < 30000) {
        lmtest::Settle();
        const size_t now = exchanges();
        bool waitsOnTheClock = false;
        if (now != seen) {
            seen = now;
            quietSince = watch.Time();
            quietEnds.MoveTo(lmx::ClockNowUs() + clockMayMoveUs);
            idleLooks = 0;
        } else if (idle && idle() && ProgramIdle() && !AThreadIsStillToRun()) {
            waitsOnTheClock = workUnderWay();
            if (!waitsOnTheClock && ++idleLooks >= kIdleLooks)
                break;
        } else {
            idleLooks = 0;
        }
        if ((idle && !waitsOnTheClock) || !MoveClockOn()) {
            if (idleLooks > 0 && !waitsOnTheClock)
                wxMicroSleep(kIdleLooksApartUs);
            else
                wxMilliSleep(idle ? 2 : 20);
        }
    }
    lmtest::Settle();
}

ControlItem* ControlPageItem(MainFrame* frame, const InverterDocument* document, lmx::ParameterId id)
{
    // Whether the drive has the item the user learns from the page itself.
    if (frame == nullptr || document == nullptr)
        return nullptr;
    const auto page = [frame] { return dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()); };
    // A task bar an earlier step hid offers no group to click: the step does nothing.
    if (page() == nullptr && scopetest::TaskBarOf(frame) != nullptr) {
        scopetest::ClickGroup(frame, TaskBarPanel::kControlId);
        WaitOnClock([&] { return page() != nullptr; }, 3000);
    }
    return page() != nullptr ? setpointtest::ItemOf<ControlItem>(page(), id) : nullptr;
}

ControlItem* ShownControlPageItem(MainFrame* frame, const InverterDocument* document, lmx::ParameterId id)
{
    if (frame == nullptr || document == nullptr)
        return nullptr;
    auto* page = dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage());
    return page != nullptr ? setpointtest::ItemOf<ControlItem>(page, id) : nullptr;
}

void SetOverride(Boxes& boxes, lmx::CheckBox* box, bool on)
{
    // The user reads the box: ticked, unticked, or undetermined, which a
    // click ticks or unticks as the step names it.
    if (box == nullptr || !box->IsEnabled() || BoxShows(box) == (on ? Shown::Held : Shown::Released))
        return;
    boxes.Answer({wxID_FORWARD});
    valuerowtest::Tick(box, on);
    boxes.Answer({});
}

void PressUnlessShownPressed(wxToggleButton* button)
{
    if (button == nullptr || !button->IsEnabled() || button->GetValue())
        return;
    setpointtest::Click(button);
}

void TickEnable(Boxes& boxes, MainFrame* frame, const InverterDocument* document, bool on)
{
    if (auto* item = ControlPageItemAs<ControlItemPCOnOff>(frame, document, kRunCommandItem))
        SetOverride(boxes, item->GetOverrideBox(), on);
}

void PressStartOrStop(MainFrame* frame, const InverterDocument* document, bool start)
{
    if (auto* item = ControlPageItemAs<ControlItemPCOnOff>(frame, document, kRunCommandItem))
        PressUnlessShownPressed(start ? item->GetStartButton() : item->GetStopButton());
}

std::optional<Violation> RunSteps(const Sequence& sequence, const StepHooks& hooks)
{
    ++Walked().sequences;
    for (size_t i = 0; i < sequence.size(); ++i) {
        if (!hooks.documentAlive())
            break; // the program ended or closed the drive: the steps after have nothing to act on
        ++Walked().steps;
        hooks.before();
        const Step& step = sequence[i];
        const wxStopWatch watch;
        const lmx::ClockStopWatch programWatch;
        const auto startedAt = std::chrono::steady_clock::now();
        {
            // While the step acts, its waits and the program's own pass on the
            // program's clock, up to the longest wait of a step.
            const ClockHorizon stepLimit(lmx::ClockNowUs() + lmtest::kWaitLimitMs * 1000);
            if (!hooks.act(step))
                return Violation{0, i, "no such step: " + LineOf({step})};
        }
        const auto actedAt = std::chrono::steady_clock::now();
        hooks.quiet();
        const auto quietAt = std::chrono::steady_clock::now();
        Walked().actSeconds += std::chrono::duration<double>(actedAt - startedAt).count();
        Walked().quietSeconds += std::chrono::duration<double>(quietAt - actedAt).count();
        if (Environment("EXPLORER_VERBOSE") != nullptr)
            std::printf("[explorer]   %s: %ld ms (%ld ms of the program's clock)%s\n", LineOf({step}).c_str(),
                        watch.Time(), programWatch.Time(), hooks.verboseText().c_str());
        std::optional<Violation> broken = hooks.check(step);
        Walked().checkSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - quietAt).count();
        if (broken) {
            broken->step = i;
            return broken;
        }
    }
    return std::nullopt;
}

std::optional<Violation> NoQuestionLeftOpen(DialogWatch& dialogs)
{
    const std::vector<std::string>& traps = dialogs.Traps();
    const auto open = std::find_if(traps.begin(), traps.end(), [](const std::string& trap) {
        return trap.find(kLeftUnanswered.utf8_string()) != std::string::npos;
    });
    if (open == traps.end())
        return std::nullopt;
    const std::string trap = *open;
    dialogs.ForgetTraps();
    return Violation{6, 0, trap + " was still open at its limit"};
}

Shown BoxShows(lmx::CheckBox* box)
{
    const wxCheckBox* inner = box != nullptr ? box->GetInnerCheckBox() : nullptr;
    if (inner == nullptr)
        return Shown::Unknown;
    const wxCheckBoxState state =
        inner->Is3State() ? inner->Get3StateValue() : (inner->GetValue() ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    return state == wxCHK_CHECKED ? Shown::Held : state == wxCHK_UNCHECKED ? Shown::Released : Shown::Unknown;
}

Shown RunShows(const wxToggleButton* start, const wxToggleButton* stop)
{
    if (start == nullptr || stop == nullptr)
        return Shown::Unknown;
    if (start->GetValue())
        return Shown::Held;
    return !start->IsEnabled() && !stop->IsEnabled() && !stop->GetValue() ? Shown::Unknown : Shown::Released;
}

const char* Words(Shown shown, const char* held, const char* released)
{
    return shown == Shown::Held ? held : shown == Shown::Released ? released : "unknown";
}

std::optional<Violation> NoTrap(DialogWatch& dialogs)
{
    if (!TheEventLoopAnswers())
        return Violation{0, 0, "the event loop did not answer a posted event within 5 s"};
    if (dialogs.Traps().empty())
        return std::nullopt;
    const std::string trap = dialogs.Traps().front();
    dialogs.ForgetTraps();
    if (trap.rfind("the question", 0) == 0)
        return Violation{0, 0, trap + " was still open at its limit"};
    return Violation{0, 0, "the dialog " + trap + " did not end within its limit"};
}

} // namespace explorer
