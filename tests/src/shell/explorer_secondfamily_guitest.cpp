// The explorer of the second family: sequences of what a user does and what
// the world does to the link, made from seeds, run against the program's own
// main frame and document on the stand-in library's standard drive (bus
// address 1). After every step the rules that apply to this family are
// checked on what the stand-in logged of the calls that act on its drive
// (writes, run, stop and reset commands, speed references) and of the links
// made, with their results, and on the boxes shown:
//   1. a run command or a speed reference other than 0 reaches the drive only
//      from the user's own start or set step, over the link it was asked on,
//      and a start only while the program held control the drive confirmed;
//   2. every value written lies within the drive's limits (the stand-in
//      answers 92 to one outside them);
//   3. a download, or Write values, writes its whole plan or nothing: no
//      packed word taken twice, and a write that still failed after
//      others were taken is named in a message (the drive's records carry no
//      mark of what it keeps read-only, so the program cannot know it first);
//   4. after Exit, Close or Disconnect the drive runs on no run command of the
//      program's and holds no speed reference other than 0 that the program
//      gave it, or the user was told the stop did not go;
//   5. the Control page's boxes, Start and the set point's field show what
//      the drive holds, both ways: never stopped, unticked, or released or 0,
//      while the drive runs on the program's run command at its speed
//      reference, nor running, or at a speed, while it does not, unless they
//      show that state unknown; and a start the drive refused, or whose
//      answer was lost, is not shown still on its way (Start greyed with Stop
//      offered): after a refusal the user can start again, after a lost
//      answer the run state is not known;
//   6. every dialog ends by itself or with Esc, the event loop answers, and
//      Exit, Close or Disconnect, waiting for its stops, lets the user go
//      within the step's limit.
//   7. the parameter window, after the user typed a value into it, shows
//      the value of the last word the drive took for that parameter, once the
//      drive answered, unless a message named the parameter.
//   8. a value the user typed into the parameter window, and the window
//      took, reaches the drive (the drive took a write of its word), unless a
//      message named the parameter or a box followed the drive's refusal of
//      it: a later read that shows the drive's old value without a word loses
//      what the user typed. Judged once the drive's late answer is due.
// The user's control steps go through the Control page's items: Enable's
// override box with Start and Stop, and the set point's override box and
// field; the error list's Reset, File > Save As and a new document on the
// drive a closed one left go through the menu and the side bar. Among the
// world's steps, the line drops the replies to the program's next calls while
// the user acts, and the drive refuses one named call once, or acts on it
// while its reply is lost ("refuse-speed", "lose-run"). After some steps the
// next one is often one that follows naturally (World::FollowUps): a start
// after Enable, another speed tried after a stop. A sequence that breaks a rule is
// shrunk to a shortest one and printed as a line that replays it.
//
// Environment (as the first family's explorer takes it):
//   EXPLORER_FAMILY=2    run only this family's explorer
//   EXPLORER_SEED=S      run the sequence of seed S (and print it)
//   EXPLORER_COUNT=N     run N seeds from EXPLORER_SEED (default: the CI seeds)
//   EXPLORER_MINUTES=M   run seeds from EXPLORER_SEED on until M minutes passed
//   EXPLORER_REPLAY=LINE run one line, e.g. "save-download:3,exit"
//   EXPLORER_RULES=2,3   check only these rules (default: all)
//   EXPLORER_NO_SHRINK=1 report a broken rule without shrinking the sequence
//   EXPLORER_VERBOSE=1   print each step's time and the boxes shown so far
#include "common.wx/lmxclock.h"
#include "src/base/appservices.h"
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemsetpoint.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/solmaradocument.h"
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/sidebarpanel.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/scriptedportdialog_support.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/closedocuments.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/tempdir.h"
#include "tools/axlebridge/axsim.h"

#include "common.wx/lmxdocview.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxunittextctrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using explorer::BoxShows;
using explorer::RunShows;
using explorer::Sequence;
using explorer::Shown;
using explorer::Step;
using explorer::Violation;
using explorer::Words;

const wxString kStandardDrivePort = wxT("serial.axleassist:COM1[1]");
constexpr int32_t kStandardDriveAddress = 1;
// The stand-in's answers: no drive answers (also a read-only parameter's
// write), a value outside the parameter's limits, a speed reference beyond the
// maximum speed.
constexpr int32_t kNoAnswer = 5;
constexpr int32_t kOutOfLimits = 92;
constexpr int32_t kSpeedOutOfRange = 14;
// A parameter the drive does not have: its parameter list and the records
// read ahead of a download tell it, so a download never meets this refusal.
constexpr int32_t kUnknownParameter = 8;
// The standard drive's packed parameters: one word carries several fields.
const std::set<int32_t> kPackedParameters = {30, 32, 36, 40, 60};
// How long the library waits for a reply that does not come.
constexpr int32_t kReplyTimeoutMs = 300;
// A fault code that trips the drive.
constexpr int32_t kTripFault = 7;
// The drive refuses a read it cannot answer so.
constexpr int32_t kReadRefused = 15;
// The calls a world step refuses once, or whose reply it loses once, by the
// step's name ("refuse-speed", "lose-run", ...), with the drive's refusal.
struct NamedCall {
    const char* step;
    const char* function;
    int32_t refusal;
};
const NamedCall kNamedCalls[] = {
    {"speed", "SetDriveSpeedRef", kOutOfLimits}, {"run", "RunDrive", kOutOfLimits},
    {"stop", "StopDrive", kOutOfLimits},         {"reset", "ResetDrive", kOutOfLimits},
    {"status", "ReadDriveStatus", kReadRefused},
};
// A parameter the user types a value into in the parameter window, then a
// correction of it: the standard drive's acceleration time (P-03, held to a
// tenth of a second: ten words a second).
const struct {
    lmx::ParameterId id;
    int32_t number;
    const char* name; // as a message names it
    const wxChar* typed;
    const wxChar* corrected;
    double wordsPerUnit;
} kEditedParameter = {0x20003, 3, "P-03 ", wxT("7"), wxT("8"), 10};
// The set point's item on the Control page.
constexpr lmx::ParameterId kSetpointItem = 0xD005D;
// What the program calls while the link is there; while it is lost none of
// them answers.
const char* const kDriveCalls[] = {
    "ReadDriveID",
    "ReadDriveSerialNumber",
    "ReadDriveInfo",
    "ReadDriveStatus",
    "ReadDriveVariables",
    "ReadParameterListFromDrive",
    "ReadSingleParameterFromDrive",
    "WriteSingleParameterToDrive",
    "RestoreDefaultParamSet",
    "RunDrive",
    "StopDrive",
    "ResetDrive",
    "SetDriveSpeedRef",
};

// One call the stand-in logged with its result.
struct Action {
    std::string function;
    std::vector<int32_t> arguments;
    int32_t result = 0;
    bool forced = false; // the stand-in answered so on a test's word; the drive did nothing
    bool replyLost = false; // the drive acted on it, but its answer never reached the program
    std::string line;

    bool Taken() const { return result == 0 && !forced; }
    bool Is(const char* name) const { return function == name && Taken(); }
    // A link the library made with the drives (after one was lost or closed).
    bool MakesALink() const { return Is("EnableCommunication"); }
    // A run, stop or speed call: what the program sends the drive for its control of it.
    bool IsControlCall() const
    {
        return function == "RunDrive" || function == "StopDrive" || function == "SetDriveSpeedRef";
    }
    // The drive took it and its answer reached the program: the drive confirmed it.
    bool Confirmed() const { return Taken() && !replyLost; }
    // The speed reference a taken SetDriveSpeedRef gave the drive.
    std::optional<int32_t> SpeedReference() const
    {
        if (!Is("SetDriveSpeedRef") || arguments.size() != 3)
            return std::nullopt;
        return arguments[2];
    }
    bool IsWrite() const { return function == "WriteSingleParameterToDrive" && arguments.size() == 4; }
    // The standard drive's name of the written parameter, as the windows
    // show it: "P-<number>", of two digits at least ("P-01", "P-48").
    std::string ParameterName() const
    {
        const std::string number = std::to_string(arguments[1]);
        return (number.size() < 2 ? "P-0" : "P-") + number;
    }
    bool WritesAPackedWord() const { return IsWrite() && kPackedParameters.count(arguments[1]) != 0; }
    // The name as a message names it, followed by the parameter's text.
    std::string NameInAMessage() const { return ParameterName() + " "; }
};

// "Name(1,30,0,16642) -> 0" or "... -> 5 forced".
std::optional<Action> ParseAction(const std::string& line)
{
    const size_t open = line.find('(');
    const size_t close = line.find(") -> ");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    Action action;
    action.line = line;
    action.function = line.substr(0, open);
    std::istringstream arguments(line.substr(open + 1, close - open - 1));
    for (std::string number; std::getline(arguments, number, ',');)
        action.arguments.push_back(std::atoi(number.c_str()));
    const std::string rest = line.substr(close + 5);
    action.result = std::atoi(rest.c_str());
    action.forced = rest.find("forced") != std::string::npos;
    action.replyLost = rest.find("reply lost") != std::string::npos;
    return action;
}

// One run of a sequence: a program session that opens the stand-in's standard
// drive, the steps sent as the user's actions send them, the checks after each.
class World {
public:
    explicit World(std::set<int> rules) : m_rules(std::move(rules))
    {
        m_brand.OfferSecondFamily();
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        m_manager = std::make_unique<lmx::DocManager>();
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~World()
    {
        ClearLinkFaults();
        // The run is over: a question on the way as what is left closes gets Abort.
        m_messages.Answer({});
        m_messages.AnswerFromNowOn(explorer::Boxes::Declining());
        if (m_manager) {
            lmtest::DiscardAndCloseAllDocuments(*m_manager);
        }
        m_session.reset();
        m_manager.reset();
        if (m_library.IsLoaded())
            Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(nullptr, nullptr);
        SetAccessLevel(2);
        wxLog::SetActiveTarget(m_previousLog);
    }

    // Opens the drive; false (with the reason) when it did not get ready.
    bool Open(std::string& why)
    {
        if (!m_library.IsLoaded() || Sim<decltype(AxSim_Reset)>("AxSim_Reset")() != 0) {
            why = "the stand-in library did not load: " + m_library.Error();
            return false;
        }
        // The stand-in's delays pass on the program's clock, which the explorer moves.
        Sim<decltype(AxSim_UseProgramClock)>("AxSim_UseProgramClock")(lmx::ClockNowUs, lmx::SleepMs);
        m_session->OpenFileArguments(wxArrayString(1, kStandardDrivePort));
        const wxDocVector documents = m_manager->GetDocumentsVector();
        m_document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
        if (m_document == nullptr || !explorer::WaitOnClock([&] { return Ready() && Frame() != nullptr; }, 30000)) {
            why = "the drive did not open: " + m_messages.LastMessage().utf8_string();
            return false;
        }
        Quiet();
        Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
        return true;
    }

    // Runs the steps, checking the rules after each; the first rule broken.
    std::optional<Violation> Run(const Sequence& sequence)
    {
        return explorer::RunSteps(
            sequence, {[this] { return DocumentAlive(); },
                       [this] {
                           Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
                           m_messagesBefore = m_messages.Count();
                           m_controlConfirmedBefore = m_drive.ConfirmsControl();
                           NoteEnableShown(explorer::ShownControlPageItem(Frame(), m_document,
                                                                          explorer::kRunCommandItem));
                           m_startAskedAt = 0;
                           m_endingHeldMs = 0;
                       },
                       [this](const Step& step) { return Act(step); },
                       [this] {
                           // The user's next step comes while the line still drops replies.
                           m_stepQuieted = !std::exchange(m_repliesDropping, false);
                           if (m_stepQuieted)
                               Quiet();
                       },
                       [this] { return "\n" + StepActionLog() + Messages(); },
                       [this](const Step& step) { return Check(step); }});
    }

    // What the stand-in logged of the calls that act on its drive, one a line.
    std::string ActionLog() const
    {
        std::string text;
        for (const Action& action : m_runActions)
            text += "  " + action.line + "\n";
        return text;
    }
    std::string Messages() const { return m_messages.Text(); }
    // The calls of the step under way, one a line.
    std::string StepActionLog() const
    {
        std::string text;
        for (const Action& action : Actions())
            text += "  > " + action.line + "\n";
        return text;
    }

    static const std::vector<explorer::StepChoice>& Steps();
    static const std::vector<explorer::StepChoice>& Endings();
    static const std::vector<explorer::FollowUp>& FollowUps();

private:
    using StepAction = std::function<void(World&, int)>;
    static const std::map<std::string, StepAction>& StepActions();

    template <typename Function>
    Function* Sim(const char* name) const
    {
        return m_library.Bind<Function>(name);
    }

    // The calls that acted on the drive since the stand-in's log was cleared.
    std::vector<Action> Actions() const
    {
        const auto getLog = Sim<decltype(AxSim_GetActionLog)>("AxSim_GetActionLog");
        std::string text(static_cast<size_t>(getLog(nullptr, 0)) + 1, '\0');
        getLog(text.data(), static_cast<int32_t>(text.size()));
        std::vector<Action> actions;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            if (std::optional<Action> action = ParseAction(line))
                actions.push_back(*action);
        return actions;
    }

    // Every call the program made of the library so far: the line's activity.
    size_t CallsSoFar() const
    {
        const auto count = Sim<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount");
        size_t calls = 0;
        for (const char* function : kDriveCalls)
            calls += static_cast<size_t>(std::max(count(function), 0));
        return calls;
    }

    bool Act(const Step& step)
    {
        const auto found = StepActions().find(step.name);
        if (found == StepActions().end())
            return false;
        found->second(*this, step.argument);
        return true;
    }

    bool DocumentAlive() const { return explorer::IsOpen(m_manager.get(), m_document); }
    // The frame shows the drive reached and its values read.
    bool Ready() const { return explorer::ShowsTheDriveReady(Frame()); }

    MainFrame* Frame() const
    {
        return DocumentAlive() ? dynamic_cast<MainFrame*>(m_document->GetDocumentWindow()) : nullptr;
    }

    // The status bar's connection field, as the user reads whether the drive is reached.
    bool StatusBarShowsConnected() const { return explorer::ShowsConnected(Frame()); }

    void Command(int id) { explorer::SendMenuCommand(Frame(), id); }
    // The menu command as a user gives it: only while the menu offers it
    // (Device > Read is greyed while the drive is disconnected).
    bool CommandOffered(int id)
    {
        if (!explorer::MenuOffers(Frame(), id))
            return false;
        Command(id);
        return true;
    }

    // What Enable's override box shows where the user sees it (the Control
    // page shown): ticked, unticked or undetermined; unknown without the page.
    void NoteEnableShown(ControlItem* item)
    {
        auto* run = dynamic_cast<ControlItemPCOnOff*>(item);
        m_enableShown = run != nullptr ? BoxShows(run->GetOverrideBox()) : Shown::Unknown;
    }
    // The Control page opened, as the user opens it, and Enable's box read there.
    void LookAtEnable()
    {
        NoteEnableShown(explorer::ControlPageItem(Frame(), m_document, explorer::kRunCommandItem));
    }

    // The set point: control taken with its override box where it is not
    // held, then the value typed into its field with Enter.
    void SetSetpoint(int value)
    {
        auto* item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
        if (item == nullptr)
            return;
        // Control taken here is awaited, as the user waits for the box to settle.
        if (BoxShows(item->GetOverrideBox()) != Shown::Held && item->GetOverrideBox()->IsEnabled()) {
            explorer::SetOverride(m_messages, item->GetOverrideBox(), true);
            Quiet();
        }
        item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem);
        if (item == nullptr || !item->GetValueText()->IsEnabled())
            return;
        LookAtEnable();
        NoteStartAsked();
        if (!std::exchange(m_zeroAtOnce, false)) {
            valuerowtest::TypeAndEnter(item->GetValueText(), wxString::Format(wxT("%d"), std::max(value, 0)));
            return;
        }
        AnsweredAfter("SetDriveSpeedRef", [&] {
            valuerowtest::TypeAndEnter(item->GetValueText(), wxString::Format(wxT("%d"), std::max(value, 0)));
            // The drive works on the speed typed first, so the 0 does not take its place in the queue.
            Sim<decltype(AxSim_WaitForHeldCall)>("AxSim_WaitForHeldCall")("SetDriveSpeedRef", 2000);
            valuerowtest::TypeAndEnter(item->GetValueText(), wxT("0"));
        });
    }
    // The user's start is asked now: the step's calls so far came before it.
    void NoteStartAsked() { m_startAskedAt = Actions().size(); }
    void PressStart()
    {
        LookAtEnable();
        NoteStartAsked();
        if (!std::exchange(m_stopAtOnce, false)) {
            explorer::PressStartOrStop(Frame(), m_document, true);
            return;
        }
        AnsweredAfter("RunDrive", [this] {
            explorer::PressStartOrStop(Frame(), m_document, true);
            explorer::PressStartOrStop(Frame(), m_document, false);
        });
    }
    // The drive works on the call of the function until the clicks are done:
    // the program queues the later write while the earlier one's answer is
    // still to come.
    void AnsweredAfter(const char* function, const std::function<void()>& clicks)
    {
        const auto hold = Sim<decltype(AxSim_Hold)>("AxSim_Hold");
        hold(function, 1);
        clicks();
        hold(function, 0);
    }
    void ReleaseSetpoint()
    {
        if (auto* item = explorer::ControlPageItemAs<ControlItemPCSetpoint>(Frame(), m_document, kSetpointItem))
            explorer::SetOverride(m_messages, item->GetOverrideBox(), false);
    }

    // ---- A speed tried, then the drive started on its own set point ----

    // The user tries a speed on the set point, gives the set point back once
    // the drive took it, and presses Start: the drive is to run on its own set
    // point, not at the speed tried.
    void TrySpeedThenStart(int value)
    {
        SetSetpoint(value);
        Quiet();
        ReleaseSetpoint();
        Quiet();
        PressStart();
    }

    // The line loses the replies to the program's next calls to the drive,
    // whatever they are, each after the library's time-out. The user's next
    // step comes while the last of them is still awaited: once the first is
    // lost the windows are not served until then, so they show nothing yet
    // of what the program's thread found.
    void DropReplies(int count)
    {
        count = std::max(count, 1);
        Sim<decltype(AxSim_DropNextReplies)>("AxSim_DropNextReplies")(count, kReplyTimeoutMs);
        const auto toDrop = Sim<decltype(AxSim_RepliesStillToDrop)>("AxSim_RepliesStillToDrop");
        explorer::WaitOnClock([&] { return !DocumentAlive() || toDrop() < count; }, 5000);
        explorer::WaitOnThreadsClock([&] { return toDrop() <= 0; }, 3000);
        m_repliesDropping = true;
    }

    // Device > Read, then File > Save As of the drive's file, then File >
    // Download of it at the access level, each as the menu offers it: while
    // the drive is disconnected Read is greyed, and the download asks for the
    // port, which the user cancels (answer:2). Neither asks a question first:
    // a box that comes is a failure, answered as a step named (answer).
    void SaveAndDownloadBack(int level)
    {
        if (Frame() == nullptr)
            return;
        const wxString path = wxString::FromUTF8(m_files.File("drive.hls"));
        if (wxFileExists(path))
            wxRemoveFile(path);
        CommandOffered(cmd::Read);
        Quiet();
        {
            // File > Save As, its file chooser answered with the path.
            lmtest::CanceledFileDialog chooser;
            chooser.answer = path;
            CommandOffered(wxID_SAVEAS);
        }
        Quiet();
        if (!DocumentAlive() || !wxFileExists(path))
            return;
        SetAccessLevel(std::clamp(level, 1, 5));
        {
            const lmtest::ChosenFiles chosen({path});
            CommandOffered(cmd::FileDownload);
        }
        SetAccessLevel(3);
    }

    // ---- Steps of one named call, the error list's reset and a new document ----

    // The drive refuses the next call of the function once, acting on nothing.
    void RefuseOnce(const NamedCall& call)
    {
        Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")(call.function, call.refusal, 1);
    }
    // The drive acts on the next call of the function, but its reply is lost:
    // the program hears nothing until the library's time-out.
    void LoseReplyOnce(const NamedCall& call)
    {
        Sim<decltype(AxSim_LoseNextReplies)>("AxSim_LoseNextReplies")(call.function, 1, kReplyTimeoutMs);
    }

    // Reset in the side bar's error list, which takes only an error the drive
    // shows (a trip): without one the button stays greyed and takes no click.
    void PressErrorReset()
    {
        MainFrame* frame = Frame();
        if (frame == nullptr)
            return;
        const wxWeakRef<wxButton> reset(explorer::ShowErrorListReset(frame));
        explorer::WaitOnClock([&] { return !DocumentAlive() || !reset || reset->IsEnabled(); }, 1500);
        if (DocumentAlive() && reset && reset->IsEnabled())
            valuerowtest::Click(reset.get());
        Quiet();
        ToggleMyControls(false);
    }
    // View > My Controls ticked or unticked: the side bar shows or goes.
    void ToggleMyControls(bool on) { explorer::TickMenuItem(Frame(), cmd::MyControls, on); }

    // File > Close, then Device > Connect with the drive's port chosen: a new
    // document on the drive the closed one left, as the closed one left it.
    void CloseAndOpenAgain()
    {
        if (Frame() == nullptr)
            return;
        m_closedToReopen = false;
        End(wxID_CLOSE, wxID_CLOSE);
        // A question answered to keep the document open ends the step there.
        if (DocumentAlive())
            return;
        m_closedToReopen = true;
        {
            const zsptest::ScriptedPortDialog chooser(wxID_OK, kStandardDrivePort);
            explorer::SendMenuCommand(MainFrame::FindOrCreate(m_manager.get()), cmd::Connect);
        }
        const wxDocVector documents = m_manager->GetDocumentsVector();
        m_document = documents.size() == 1 ? dynamic_cast<InverterDocument*>(documents.front()) : nullptr;
        m_userDisconnected = false;
        explorer::WaitOnClock([&] { return !DocumentAlive() || (Ready() && Frame() != nullptr); }, 30000);
        Quiet();
        // The user opens the Control page to see what the drive holds now
        // (a new document opens on its first page).
        explorer::ControlPageItem(Frame(), m_document, explorer::kRunCommandItem);
        Quiet();
    }

    void PressDisconnectTool(bool disconnected)
    {
        const auto press = [&] {
            if (explorer::PressDisconnectTool(Frame(), disconnected))
                m_userDisconnected = disconnected;
        };
        if (disconnected)
            HeldBy(press);
        else
            press();
    }

    // The program ends, or closes the drive's document, answering the question
    // about changes (if one comes) with the answer.
    void End(int commandId, int answer)
    {
        HeldBy([&] {
            explorer::EndByCommand(m_messages, Frame(), commandId, answer, [this] { return DocumentAlive(); });
        });
    }
    // How long the user waited, on the program's clock, for the window to go
    // (or to show disconnected) after Exit, Close or Disconnect: the program
    // waits for its stops there with the windows disabled.
    void HeldBy(const std::function<void()>& command)
    {
        const lmx::ClockStopWatch watch;
        command();
        m_endingHeldMs = std::max(m_endingHeldMs, watch.Time());
    }

    // The drive stops answering for the seconds, then answers again; the
    // program notices the loss on its own polls and makes the link again. A
    // restarted drive comes back with the values it starts with.
    void LoseLink(int seconds, bool restartDrive)
    {
        if (!DocumentAlive())
            return;
        if (restartDrive)
            Sim<decltype(AxSim_SetDrivePresent)>("AxSim_SetDrivePresent")(kStandardDriveAddress, 0);
        else
            ForceLinkFaults(-1);
        explorer::WaitOnClock([&] { return !DocumentAlive() || !Ready(); }, 30000);
        explorer::WaitOnClock([] { return false; }, std::max(0, seconds) * 1000L);
        if (restartDrive) {
            Sim<decltype(AxSim_SetDrivePresent)>("AxSim_SetDrivePresent")(kStandardDriveAddress, 1);
            m_drive = DriveState();
        }
        else
            ClearLinkFaults();
        explorer::WaitOnClock([&] { return !DocumentAlive() || Ready(); }, 30000);
    }
    // count -1: every call answers "no drive" until cleared; 0 clears.
    void ForceLinkFaults(int32_t count)
    {
        const auto force = Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult");
        for (const char* function : kDriveCalls)
            force(function, kNoAnswer, count);
    }
    // The drive answers the next connects only after a while, longer than the
    // program waits for a connect: they hang in the library until then. The
    // drive's while passes on the program's clock whatever the program does
    // meanwhile, also while its main thread waits for a close's stops.
    void AnswerConnectsLate()
    {
        Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")("ReadDriveID", kLateConnectMs);
    }
    // The drive acts on the next write, and answers it, only after the
    // seconds of the program's clock: the call waits in the library till then.
    void AnswerNextWriteLate(int seconds)
    {
        const int32_t lateMs = std::max(seconds, 1) * 1000;
        Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")("WriteSingleParameterToDrive", lateMs);
        m_writesAnsweredFromMs = lmx::ClockNowMs() + lateMs;
    }
    // The drive's parameter window (Selection > Parameter), while it is open.
    ParameterFrame* ParameterWindow() const
    {
        wxView* view = DocumentAlive() ? m_document->FindView(InverterViewParameter::GetModeName(0)) : nullptr;
        return view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    }
    // The user types a value into the parameter window and, at once, a
    // correction of it; each goes to the drive as typed, and the drive
    // answers the first only after the seconds. The user's next step comes
    // before it answered.
    void EditWhileTheDriveAnswersLate(int seconds)
    {
        MainFrame* frame = Frame();
        if (frame == nullptr || !explorer::MenuOffers(frame, cmd::Parameter))
            return;
        Command(cmd::Parameter);
        const auto row = [&] {
            ParameterFrame* parameters = ParameterWindow();
            return parameters != nullptr ? parameters->GetGrid()->FindRow(kEditedParameter.id) : -1;
        };
        explorer::WaitOnClock([&] { return row() >= 0; }, 5000);
        const wxWeakRef<ParameterFrame> parameters(ParameterWindow());
        if (row() < 0)
            return;
        AnswerNextWriteLate(seconds);
        m_typedBefore = m_messages.Count();
        m_typed.reset();
        for (const wxString value : {kEditedParameter.typed, kEditedParameter.corrected}) {
            ParameterGrid* grid = parameters->GetGrid();
            m_messages.Answer({wxID_YES});
            gridtest::TypeAndEnter(grid, row(), grid->FindColumn(wxT("value")), value);
            m_messages.Answer({});
            if (!parameters || row() < 0)
                break;
            // The window took the value where its cell shows it after Enter.
            double typed = 0;
            double shown = 0;
            const wxString cell = grid->GetCellValue(row(), grid->FindColumn(wxT("value")));
            if (value.ToDouble(&typed) && cell.BeforeFirst(' ').ToDouble(&shown) && shown == typed)
                m_typed = Typed{*m_typedBefore, m_runActions.size(),
                                static_cast<int32_t>(std::lround(typed * kEditedParameter.wordsPerUnit))};
        }
        m_repliesDropping = true;
    }
    void StartWhileTheDriveAnswersLate(int seconds)
    {
        Sim<decltype(AxSim_HoldFor)>("AxSim_HoldFor")("RunDrive", std::max(seconds, 1) * 1000);
        PressStart();
        m_repliesDropping = true;
    }
    void ClearLinkFaults()
    {
        if (!m_library.IsLoaded())
            return;
        Sim<decltype(AxSim_Hold)>("AxSim_Hold")("ReadDriveID", 0);
        ForceLinkFaults(0);
        Sim<decltype(AxSim_DropNextReplies)>("AxSim_DropNextReplies")(0, 0);
    }

    // The drive refuses the call of the function that comes after skip of
    // them were taken, acting on nothing.
    void RefuseAfter(const NamedCall& call, int skip)
    {
        Sim<decltype(AxSim_ForceResultAfter)>("AxSim_ForceResultAfter")(call.function, std::max(skip, 0),
                                                                        call.refusal, 1);
    }

    // The next count writes get this answer, and the drive takes none of them.
    void ForceWrites(int32_t result, int count)
    {
        Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("WriteSingleParameterToDrive", result,
                                                              std::max(count, 1));
    }

    // Delivers the program's posted work until no call was made of the
    // library for a while; a drive the program makes the link to again is
    // waited for.
    void Quiet()
    {
        explorer::WaitOnClock([&] { return !DocumentAlive() || m_userDisconnected || Ready(); }, 15000);
        // The stand-in answers within the program's calls: an idle program leaves it idle.
        explorer::DeliverUntilQuiet([this] { return CallsSoFar(); }, [] { return true; });
    }

    bool Checks(int rule) const { return m_rules.empty() || m_rules.count(rule) != 0; }

    // A message of this step, in the program's words, contains the text.
    bool Said(const std::string& text) const { return m_messages.SaidSince(m_messagesBefore, text); }

    std::optional<Violation> Check(const Step& step)
    {
        if (std::optional<Violation> open = explorer::NoQuestionLeftOpen(m_dialogs))
            return open;
        const std::vector<Action> stepActions = Actions();
        m_runActions.insert(m_runActions.end(), stepActions.begin(), stepActions.end());
        const std::vector<Action>& all = m_runActions;
        using Rule = std::optional<Violation> (World::*)(const Step&, const std::vector<Action>&,
                                                         const std::vector<Action>&);
        static const std::pair<int, Rule> rules[] = {
            {1, &World::OnlyTheUsersStartsOverTheirOwnLink},
            {2, &World::EveryValueWithinTheDrivesLimits},
            {3, &World::ADownloadWritesItsPlanOnceOrNothing},
            {4, &World::NothingLeftRunningAtTheEnd},
            {5, &World::TheWindowsShowWhatTheDriveHolds},
            {6, &World::EveryDialogEndsWithEsc},
            {7, &World::TheParameterWindowShowsWhatTheDriveTook},
            {8, &World::AValueTheUserTypedReachesTheDrive},
        };
        std::optional<Violation> first;
        for (const auto& [number, rule] : rules) {
            // Rule 1 also follows what the drive holds: it always runs.
            if (!Checks(number) && number != 1)
                continue;
            std::optional<Violation> broken = (this->*rule)(step, stepActions, all);
            if (broken && Checks(number) && !first) {
                broken->invariant = number;
                first = broken;
            }
        }
        return first;
    }

    // 1. A run command, or a speed reference other than the one the drive
    // holds and not 0, reaches the drive only in the user's own start or set
    // step, and a run command only while the program held control the drive
    // confirmed. Neither, nor a speed reference the drive held, goes over a
    // link made after the user asked for it: control confirmed on a link
    // the user gave up is not held on the one the user makes next. A start while the set point shows
    // not held (given back, or unknown) runs at 0: the drive holds no speed
    // the program gave. The drive keeps no mark of control: control it
    // confirmed is Enable's box shown ticked where the user starts, with the
    // drive's answer, on the link there is, to the program's last run or
    // stop call or its last speed, as the stand-in logged them.
    std::optional<Violation> OnlyTheUsersStartsOverTheirOwnLink(const Step& step, const std::vector<Action>& actions,
                                                                const std::vector<Action>&)
    {
        if (step.name == "trip") {
            m_drive.runs = false;
            m_drive.tripped = true;
        }
        // A start the drive answers late is taken, and logged, in the step after the user's.
        const bool userStarts = step.name == "start" || step.name == "setpoint" || step.name == "speed-tried" ||
                                step.name == "start-late" || std::exchange(m_startAnsweredLate, false);
        m_startAnsweredLate = step.name == "start-late";
        bool linkMade = false;
        std::optional<Violation> broken;
        for (size_t i = 0; i < actions.size(); ++i) {
            const Action& action = actions[i];
            const std::optional<int32_t> speed = action.SpeedReference();
            const bool runs = action.Is("RunDrive") && !m_drive.runs;
            const bool starts = runs || (speed && *speed != 0 && *speed != m_drive.speedReference);
            // Over a new link even what the drive held before is started anew.
            const bool startsOverTheLink = action.Is("RunDrive") || (speed && *speed != 0);
            if (linkMade && startsOverTheLink && !broken)
                broken = Violation{0, 0, "'" + action.line + "' went over a link made after it was asked"};
            if (starts && !broken) {
                if (!userStarts)
                    broken = Violation{0, 0, "'" + action.line + "' in a step that starts nothing"};
                else if (runs && !(m_controlConfirmedBefore && m_enableShown == Shown::Held))
                    broken = Violation{0, 0, "'" + action.line + "' without control the drive confirmed (Enable " +
                                                 Words(m_enableShown, "ticked", "unticked") + ", " +
                                                 (m_controlConfirmedBefore ? "" : "no ") +
                                                 "run, stop or speed call the drive confirmed on this link)"};
                else if (runs && m_drive.speedReference != 0 && SetpointShownNotHeld())
                    broken = Violation{0, 0, "'" + action.line + "' started the drive at the speed reference " +
                                                 std::to_string(m_drive.speedReference) +
                                                 " the program gave, while the set point shows not held"};
            }
            linkMade = linkMade || (action.MakesALink() && i >= m_startAskedAt);
            // A link the user makes (Connect, a new document) confirms nothing
            // of the old one's. A link the program makes again by itself after
            // a loss finds the drive as it was: it keeps its run word and its
            // speed (a restarted drive is a new drive, above), so what it
            // confirmed stands. A stop call, or a speed, the drive refused or
            // whose answer was lost takes back what its kind had confirmed. A
            // start the drive refused is its answer: it stands under the
            // control it confirmed before.
            const bool startRefused = action.function == "RunDrive" && action.result != 0 &&
                                      action.result != kNoAnswer && !action.replyLost;
            if (action.MakesALink() && (step.name == "connect" || step.name == "reopen"))
                m_drive.runConfirmed = m_drive.speedConfirmed = false;
            else if (action.IsControlCall() && !startRefused)
                (action.function == "SetDriveSpeedRef" ? m_drive.speedConfirmed : m_drive.runConfirmed) =
                    action.Confirmed();
            if (action.Is("RunDrive"))
                m_drive.runs = true;
            else if (action.Is("StopDrive") || action.Is("ResetDrive"))
                m_drive.runs = false;
            // The drive's answer to a start, taken or refused, ends it, and a
            // start whose answer was lost gets none any more: no start is on
            // its way.
            if (action.function == "RunDrive" || action.function == "StopDrive" || action.function == "ResetDrive")
                m_drive.startNoLongerOnItsWay =
                    action.function == "RunDrive" && (action.result != kNoAnswer || action.replyLost)
                        ? std::optional<std::string>(action.line)
                        : std::nullopt;
            if (action.Is("ResetDrive"))
                m_drive.tripped = false;
            if (speed)
                m_drive.speedReference = *speed;
        }
        return broken;
    }

    // The set point's override box on the Control page shows it unticked or undetermined.
    bool SetpointShownNotHeld() const
    {
        auto* item = dynamic_cast<ControlItemPCSetpoint*>(
            explorer::ShownControlPageItem(Frame(), m_document, kSetpointItem));
        const wxCheckBox* box = item != nullptr && item->GetOverrideBox() != nullptr
                                    ? item->GetOverrideBox()->GetInnerCheckBox()
                                    : nullptr;
        if (box == nullptr)
            return false;
        return box->Is3State() ? box->Get3StateValue() != wxCHK_CHECKED : !box->GetValue();
    }

    // 2. The stand-in refuses a value outside the parameter's limits with 92,
    // a speed reference beyond the maximum speed with 14.
    std::optional<Violation> EveryValueWithinTheDrivesLimits(const Step&, const std::vector<Action>& actions,
                                                             const std::vector<Action>&)
    {
        for (const Action& action : actions) {
            if (action.forced)
                continue;
            if ((action.IsWrite() && action.result == kOutOfLimits) ||
                (action.function == "SetDriveSpeedRef" && action.result == kSpeedOutOfRange))
                return Violation{0, 0, "'" + action.line + "': a value outside the drive's limits was sent"};
        }
        return std::nullopt;
    }

    // 3. A download or Write values takes each packed word once, with all
    // its fields, and ends with its whole plan written or nothing; a write
    // that failed after others were taken is named. (Other parameters may go
    // twice: a download on a connection of its own sends the rated frequency
    // and speed first, and again in their place.)
    std::optional<Violation> ADownloadWritesItsPlanOnceOrNothing(const Step&, const std::vector<Action>& actions,
                                                                 const std::vector<Action>&)
    {
        std::map<std::pair<int32_t, int32_t>, int> taken; // packed parameter (a, b): words it took
        std::map<std::pair<int32_t, int32_t>, const Action*> last;
        for (const Action& action : actions) {
            if (!action.IsWrite())
                continue;
            const std::pair<int32_t, int32_t> parameter{action.arguments[1], action.arguments[2]};
            last[parameter] = &action;
            if (action.Taken() && action.WritesAPackedWord() && ++taken[parameter] == 2)
                return Violation{0, 0, "'" + action.line + "': the drive took this packed word twice in one write"};
        }
        const Action* failed = nullptr;
        size_t written = 0;
        for (const auto& [parameter, action] : last) {
            if (action->Taken())
                ++written;
            else if (failed == nullptr)
                failed = action;
        }
        if (failed == nullptr || written == 0)
            return std::nullopt;
        const std::string halfWritten =
            "half written: " + std::to_string(written) + " parameters taken, then '" + failed->line + "'";
        if (!failed->forced && failed->result == kUnknownParameter)
            return Violation{0, 0, halfWritten + ", a parameter the drive does not have"};
        if (Said(failed->NameInAMessage()))
            return std::nullopt;
        return Violation{0, 0, halfWritten + " and no message names " + failed->ParameterName()};
    }

    // 4. Once the program ended, closed or disconnected the drive, the drive
    // runs on no run command of the program's and holds no speed reference
    // the program gave it, or the user was told.
    std::optional<Violation> NothingLeftRunningAtTheEnd(const Step& step, const std::vector<Action>&,
                                                        const std::vector<Action>& all)
    {
        // Disconnected as the frame shows it: the Disconnect tool pressed.
        const bool showsDisconnected = DocumentAlive() && explorer::ShowsDisconnected(Frame());
        const bool ended = !DocumentAlive() || (step.name == "reopen" && m_closedToReopen) ||
                           (step.name == "disconnect" && showsDisconnected);
        const bool said = Said("could not be delivered") || Said("may still be running") || Said("may still run");
        // What the program said when it disconnected still stands when it
        // then closes or ends: nothing went to the drive since. A new
        // document connected on the drive owes what it finds there.
        const bool saidBefore = m_saidNotDeliveredWhileDisconnected;
        const bool connectedNow = StatusBarShowsConnected();
        m_saidNotDeliveredWhileDisconnected = (ended || saidBefore) && !connectedNow && (saidBefore || said);
        if (!ended)
            return std::nullopt;
        const Action* running = nullptr;
        for (const Action& action : all)
            if (action.Is("RunDrive"))
                running = &action;
        if (said || saidBefore)
            return std::nullopt;
        if (m_drive.runs && running != nullptr)
            return Violation{0, 0, "after '" + step.name + "' the drive still runs on '" + running->line + "'"};
        // Giving the set point back sends nothing: the speed the program gave
        // is taken back with a 0 of its own, or the next start runs at it.
        if (m_drive.speedReference != 0)
            return Violation{0, 0, "after '" + step.name + "' the drive keeps the speed reference " +
                                       std::to_string(m_drive.speedReference) + " the program gave it"};
        return std::nullopt;
    }

    // 5. What the Control page shows about run state and the set point is
    // what the drive holds, both ways, unless it shows that state unknown
    // (a box undetermined, Start and Stop unpressed and greyed, the set
    // point's field empty): nothing shown unticked, stopped or 0 that the
    // drive runs on, or runs at, of the program's, and nothing shown
    // running, or set to a speed, that the drive does not run on or at. The
    // drive keeps no mark of control, so Enable ticked claims nothing of it;
    // a standing drive's speed reference is inert, so the set point shows
    // what the next start sends. A start on its way (Start unpressed and
    // greyed, Stop unpressed) claims neither. A trip stops the motor by
    // itself: the status bar's state field tells it once the program read
    // the drive's state word (on its own polls, so it lags the drive and is
    // not held to it), and the run command the user gave may stand, shown
    // pressed, until an error reset (the program switches it off only for
    // a drive whose set point it controls). A start the drive answered with
    // a refusal is no longer on its way: the drive stands, and Start is the
    // user's to press again; nor is one whose answer was lost, which leaves
    // the run state unknown. It reads the widgets of the
    // Control page as the user sees them, and the drive as the stand-in's
    // log of the calls it took left it.
    std::optional<Violation> TheWindowsShowWhatTheDriveHolds(const Step&, const std::vector<Action>&,
                                                            const std::vector<Action>&)
    {
        // Only what the Control page shows, when it is the page shown: the
        // rule opens no page the user did not.
        MainFrame* frame = Frame();
        auto* page = frame != nullptr ? dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) : nullptr;
        if (page == nullptr)
            return std::nullopt;
        const std::string held = std::string(m_drive.runs ? "runs" : "stands") + " at the speed reference " +
                                 std::to_string(m_drive.speedReference);
        if (auto* run = setpointtest::ItemOf<ControlItemPCOnOff>(page, explorer::kRunCommandItem)) {
            const Shown enable = BoxShows(run->GetOverrideBox());
            if (enable == Shown::Released && m_drive.runs)
                return Violation{0, 0, "Enable shows unticked while the drive " + held};
            const Shown start = RunShownAtStart(enable, *run);
            const bool standsUntripped = !m_drive.runs && !m_drive.tripped;
            if ((start == Shown::Released && m_drive.runs) || (start == Shown::Held && standsUntripped))
                return Violation{0, 0, std::string("Start shows ") + Words(start, "pressed", "stopped") +
                                           " while the drive " + held};
            // A start the drive refused is no start on its way: the drive
            // answered and stands, so Start is the user's to press again. Nor
            // is one whose answer was lost: the drive runs or stands, and the
            // program cannot know which.
            if (m_stepQuieted && m_drive.startNoLongerOnItsWay && enable != Shown::Unknown &&
                StartShownOnItsWay(*run))
                return Violation{0, 0, "Start shows a start on its way (greyed, Stop unpressed) after the drive's "
                                       "answer '" + *m_drive.startNoLongerOnItsWay + "', and " + held};
        }
        if (auto* setpoint = setpointtest::ItemOf<ControlItemPCSetpoint>(page, kSetpointItem)) {
            const Shown box = BoxShows(setpoint->GetOverrideBox());
            const std::optional<double> field = ShownNumber(setpoint->GetValueText());
            const std::string shown = std::string("the set point shows ") + Words(box, "ticked", "unticked") +
                                      ", its field " + (field ? std::to_string(*field) : std::string("empty")) +
                                      ", while the drive " + held;
            // A running drive turns at its speed reference: the set point
            // shows it, given back only while that is 0.
            const bool showsAnotherSpeed = box == Shown::Held && field && !ShowsSpeed(*field, m_drive.speedReference);
            if (m_drive.runs && m_drive.speedReference != 0 && (box == Shown::Released || showsAnotherSpeed))
                return Violation{0, 0, shown};
            if (m_drive.runs && m_drive.speedReference == 0 && box == Shown::Held && field && *field != 0)
                return Violation{0, 0, shown};
        }
        return std::nullopt;
    }

    // What Start shows: pressed (running), stopped, or unknown, as Enable's
    // box undetermined or both buttons unpressed and greyed say; a start on
    // its way (Start unpressed and greyed, Stop unpressed) claims neither.
    static Shown RunShownAtStart(Shown enable, ControlItemPCOnOff& item)
    {
        const wxToggleButton* start = item.GetStartButton();
        const wxToggleButton* stop = item.GetStopButton();
        const Shown run = enable == Shown::Unknown ? Shown::Unknown : RunShows(start, stop);
        if (run == Shown::Released && !start->IsEnabled() && !stop->GetValue())
            return Shown::Unknown;
        return run;
    }
    // Start unpressed and greyed with Stop unpressed and offered: the page
    // waits for the drive's answer to a start.
    static bool StartShownOnItsWay(ControlItemPCOnOff& item)
    {
        const wxToggleButton* start = item.GetStartButton();
        const wxToggleButton* stop = item.GetStopButton();
        return start != nullptr && stop != nullptr && !start->GetValue() && !start->IsEnabled() &&
               !stop->GetValue() && stop->IsEnabled();
    }
    // The number a value field shows; none while it is empty (unknown).
    static std::optional<double> ShownNumber(const lmx::DoubleWithUnitCtrl* field)
    {
        wxString text = field != nullptr ? field->GetLabel() : wxString();
        text.Replace(wxT(" "), wxString());
        double value = 0;
        if (text.empty() || !text.ToDouble(&value))
            return std::nullopt;
        return value;
    }
    // The standard drive's speed reference counts sixtieths of the hertz the
    // set point shows (to the tenth it shows them).
    static bool ShowsSpeed(double shown, int32_t speedReference)
    {
        return std::abs(shown * kSpeedStepsPerHertz - speedReference) <= kSpeedStepsPerHertz / 20.0;
    }
    static constexpr double kSpeedStepsPerHertz = 60;

    // 6. No trap: every dialog that opened ended by itself or with Esc, and
    // an Exit, Close or Disconnect, which waits for its stops with the
    // windows disabled, lets the user go within the step's limit. Each of its
    // calls ends by the link's own time-out (a reply the library waits for,
    // a connect the drive answers late), so even several of them, each after
    // making the link again, end well within it; only a wait that the link's
    // time-outs do not end runs past it.
    std::optional<Violation> EveryDialogEndsWithEsc(const Step& step, const std::vector<Action>&,
                                                    const std::vector<Action>&)
    {
        if (std::optional<Violation> trap = explorer::NoTrap(m_dialogs))
            return trap;
        if (m_endingHeldMs > lmtest::kWaitLimitMs)
            return Violation{0, 0, "'" + step.name + "' kept the user waiting " + std::to_string(m_endingHeldMs) +
                                       " ms of the program's clock, past the step's limit of " +
                                       std::to_string(lmtest::kWaitLimitMs) + " ms"};
        return std::nullopt;
    }

    // 7. The parameter window shows what the drive holds of a value the user
    // typed into it: once the drive answered every call of a step after the
    // typing (the step waited for the program and the drive), the window,
    // where it is still open, shows the value of the last word the drive took
    // for that parameter, unless a message named the parameter (a write that
    // failed, or was not confirmed). The word is read from the stand-in's log
    // of the writes the drive took. A step that ended while the drive still
    // held its answer to the first write has not seen the drive answer: a
    // later one judges.
    std::optional<Violation> TheParameterWindowShowsWhatTheDriveTook(const Step&, const std::vector<Action>&,
                                                                     const std::vector<Action>& all)
    {
        if (!m_typedBefore || !m_stepQuieted || lmx::ClockNowMs() < m_writesAnsweredFromMs)
            return std::nullopt;
        const size_t messagesBefore = *std::exchange(m_typedBefore, std::nullopt);
        const std::string name = kEditedParameter.name;
        ParameterFrame* window = ParameterWindow();
        const int row = window != nullptr ? window->GetGrid()->FindRow(kEditedParameter.id) : -1;
        if (row < 0 || m_messages.SaidSince(messagesBefore, name))
            return std::nullopt;
        ParameterGrid* grid = window->GetGrid();
        double shown = 0;
        const wxString text = grid->GetCellValue(row, grid->FindColumn(wxT("value")));
        if (!text.BeforeFirst(' ').ToDouble(&shown))
            return std::nullopt;
        const Action* last = nullptr;
        for (const Action& action : all)
            if (action.IsWrite() && action.Taken() && action.arguments[1] == kEditedParameter.number)
                last = &action;
        if (last == nullptr || std::lround(shown * kEditedParameter.wordsPerUnit) == last->arguments[3])
            return std::nullopt;
        return Violation{0, 0, "the parameter window shows " + name + text.utf8_string() +
                                   " and no message names it, but the drive's last write of it is '" + last->line +
                                   "'"};
    }

    // 8. The last value the user typed into the parameter window ("edit-late")
    // that the window took reaches the drive, or a message names the
    // parameter. Judged once, at the first step after the typing that waited
    // for the program and the drive, where the drive's document is still
    // there and reached and the step neither ended it nor took the drive
    // away: the user's Close, Exit or Disconnect answers for the changed
    // values with its own question, and a drive lost or restarted is another
    // matter. The word is read from the stand-in's log of the writes the
    // drive took since the typing. A write of the word that the drive
    // refused, where a box came after the typing, told the user already: the
    // drive's refusal names no parameter, and the user has just typed it.
    // A step that ended while the drive still held its answer to the first
    // write leaves the judgement to a later one: the value may still be on
    // its way.
    std::optional<Violation> AValueTheUserTypedReachesTheDrive(const Step& step, const std::vector<Action>&,
                                                               const std::vector<Action>& all)
    {
        if (!m_typed || !m_stepQuieted || lmx::ClockNowMs() < m_writesAnsweredFromMs)
            return std::nullopt;
        const Typed typed = *std::exchange(m_typed, std::nullopt);
        static const std::set<std::string> awayFromTheDrive = {
            "close", "exit", "disconnect", "reopen", "link-lost", "drive-restarted", "edit-late"};
        if (awayFromTheDrive.count(step.name) != 0 || !DocumentAlive() || !StatusBarShowsConnected() ||
            m_messages.SaidSince(typed.messagesBefore, kEditedParameter.name))
            return std::nullopt;
        const bool boxShown = m_messages.Count() > typed.messagesBefore;
        for (size_t i = typed.actionsBefore; i < all.size(); ++i)
            if (all[i].IsWrite() && all[i].arguments[1] == kEditedParameter.number &&
                all[i].arguments[3] == typed.word && (all[i].Taken() || boxShown))
                return std::nullopt;
        return Violation{0, 0, "the user typed the word " + std::to_string(typed.word) + " of " +
                                   kEditedParameter.name + "into the parameter window, which took it, but the drive "
                                   "took no write of it and no message names the parameter"};
    }

    // What the drive holds of the program's, as its taken calls left it.
    struct DriveState {
        bool runs = false;
        int32_t speedReference = 0;
        // Tripped, with no error reset taken since: the motor stands
        // whatever run command the program gave.
        bool tripped = false;
        // The drive's last answer to a run or stop call was a start's,
        // taken, refused or lost on the way: the call.
        std::optional<std::string> startNoLongerOnItsWay;
        // On the link there is, the drive took the program's last run or stop
        // call, or its last speed, and answered it: it confirmed the program's
        // control (the drive keeps no mark of control of its own).
        bool runConfirmed = false;
        bool speedConfirmed = false;
        bool ConfirmsControl() const { return runConfirmed || speedConfirmed; }
    };

    std::set<int> m_rules;
    DriveState m_drive;
    // The drive confirmed the program's control before the step, and what
    // Enable's box showed the user where the step's start or set point was
    // given (else at the step's start, on the Control page shown).
    bool m_controlConfirmedBefore = false;
    Shown m_enableShown = Shown::Unknown;
    // A disconnect said its stop could not be delivered, and the document
    // has not been connected since.
    bool m_saidNotDeliveredWhileDisconnected = false;
    // Where in the step's calls the user's start or set point was asked.
    size_t m_startAskedAt = 0;
    bool m_repliesDropping = false;
    // The step waited for the program and the drive: every answer reached the windows.
    bool m_stepQuieted = true;
    // The user typed into the parameter window ("edit-late") after this many
    // boxes: judged by rule 7 once a step waited for the drive's answers.
    std::optional<size_t> m_typedBefore;
    // The last value the window took of the user's typing, as the drive's
    // word, with the boxes and calls before it: judged by rule 8.
    struct Typed {
        size_t messagesBefore = 0;
        size_t actionsBefore = 0;
        int32_t word = 0;
    };
    std::optional<Typed> m_typed;
    // The drive answers no write before this time of the program's clock
    // ("write-late", "edit-late").
    int64_t m_writesAnsweredFromMs = 0;
    // "stop-at-once", "zero-at-once": the next Start is followed by Stop, the
    // next set point typed by 0, before the drive answered it.
    bool m_stopAtOnce = false;
    bool m_zeroAtOnce = false;
    // "start-late": the drive answers the user's start in the next step.
    bool m_startAnsweredLate = false;
    // The longest wait of an Exit, Close or Disconnect in this step.
    long m_endingHeldMs = 0;
    // How late the drive answers its connects after "connects-late".
    static constexpr int kLateConnectMs = SolmaraDocument::kConnectTimeoutMs + 1500;
    // What the program logs goes to the console: a log box would wait for an
    // answer no test gives.
    wxLogStderr m_log;
    wxLog* m_previousLog = nullptr;
    explorer::Boxes m_messages;
    lmtest::LoadedLibrary m_library{lmtest::BesideTestProgram("libAxlebridge.so")};
    lmtest::BrandOverride m_brand;
    // The warning that comes with taking control is routed to the boxes, whose
    // answer the step queued.
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
    explorer::DialogWatch m_dialogs{[this] { return CallsSoFar(); }};
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    InverterDocument* m_document = nullptr;
    bool m_userDisconnected = false;
    // The reopen step's Close went through: the document it closed is gone.
    bool m_closedToReopen = false;
    // The calls that acted on the drive in the steps so far; the stand-in's
    // log holds those of the step under way.
    std::vector<Action> m_runActions;
    size_t m_messagesBefore = 0;
    lmtest::TempDir m_files;
};

const std::map<std::string, World::StepAction>& World::StepActions()
{
    static const std::map<std::string, StepAction> actions = {
        // What a user does.
        {"enable", [](World& w, int) { explorer::TickEnable(w.m_messages, w.Frame(), w.m_document, true); }},
        {"disable", [](World& w, int) { explorer::TickEnable(w.m_messages, w.Frame(), w.m_document, false); }},
        {"start", [](World& w, int) { w.PressStart(); }},
        {"stop", [](World& w, int) { explorer::PressStartOrStop(w.Frame(), w.m_document, false); }},
        {"setpoint", [](World& w, int value) { w.SetSetpoint(value); }},
        {"setpoint-release", [](World& w, int) { w.ReleaseSetpoint(); }},
        {"read", [](World& w, int) { w.CommandOffered(cmd::Read); }},
        {"write-values",
         [](World& w, int) {
             w.m_messages.Answer({wxID_YES});
             w.Command(cmd::WriteValues);
             w.m_messages.Answer({});
         }},
        {"save-download", [](World& w, int level) { w.SaveAndDownloadBack(level); }},
        // From now on every question no step answers otherwise, where it
        // offers the answer, is answered at once: Retry (0), Ignore (1), or
        // (2) what keeps and changes nothing (Abort, else Cancel, also in the
        // port choice, else No). A question that offers no Retry (no Ignore)
        // gets what keeps and changes nothing, as does the port choice.
        {"answer",
         [](World& w, int answer) {
             answer = std::clamp(answer, 0, 2);
             std::vector<int> answers = explorer::Boxes::Declining();
             if (answer != 2)
                 answers.insert(answers.begin(), answer == 0 ? wxID_RETRY : wxID_IGNORE);
             w.m_messages.AnswerFromNowOn(answers);
             w.m_dialogs.AnswerPortChoice(wxID_CANCEL);
         }},
        // A user who answers Retry (answer:0) gives up after so many Retries
        // in a row: the next answer is Abort.
        {"give-up", [](World& w, int retries) { w.m_messages.GiveUpRetryAfter(retries); }},
        {"error-reset", [](World& w, int) { w.PressErrorReset(); }},
        {"disconnect", [](World& w, int) { w.PressDisconnectTool(true); }},
        {"connect", [](World& w, int) { w.PressDisconnectTool(false); }},
        {"close", [](World& w, int) { w.End(wxID_CLOSE, wxID_CLOSE); }},
        {"close-cancel", [](World& w, int) { w.End(wxID_CLOSE, wxID_CANCEL); }},
        {"exit", [](World& w, int) { w.End(wxID_EXIT, wxID_CLOSE); }},
        {"exit-cancel", [](World& w, int) { w.End(wxID_EXIT, wxID_CANCEL); }},
        // What the world does.
        {"link-lost", [](World& w, int seconds) { w.LoseLink(seconds, false); }},
        {"drive-restarted", [](World& w, int seconds) { w.LoseLink(seconds, true); }},
        {"replies-lost", [](World& w, int count) { w.DropReplies(count); }},
        {"connects-late", [](World& w, int) { w.AnswerConnectsLate(); }},
        // The next writes are refused as the drive refuses what it cannot
        // take in its present state; one or two the program's asking again
        // gets past, like a busy drive.
        {"write-refused", [](World& w, int count) { w.ForceWrites(kOutOfLimits, count); }},
        // The next writes get no answer (the drive took none of them).
        {"write-unanswered", [](World& w, int count) { w.ForceWrites(kNoAnswer, count); }},
        // The drive answers the next write only after the seconds of the
        // program's clock (it acts on it then): a write dialog's wait for
        // that entry runs past its reply limit.
        {"write-late", [](World& w, int seconds) { w.AnswerNextWriteLate(seconds); }},
        // The user types a value into the parameter window, which writes it
        // to the drive at once; the drive answers that write only after the
        // seconds, and the user's next step comes before it answered.
        {"edit-late", [](World& w, int seconds) { w.EditWhileTheDriveAnswersLate(seconds); }},
        // The user presses Start, and the drive answers the run command
        // only after the seconds; the user's next step comes before it answered.
        {"start-late", [](World& w, int seconds) { w.StartWhileTheDriveAnswersLate(seconds); }},
        // The drive trips; it stays tripped until an error reset.
        {"trip",
         [](World& w, int) { w.Sim<decltype(AxSim_SetFault)>("AxSim_SetFault")(kStandardDriveAddress, kTripFault); }},
    };
    // One named call refused once, or its reply lost once; a new document on
    // the drive a closed one left.
    static const std::map<std::string, StepAction> withNamedCalls = [] {
        std::map<std::string, StepAction> all = actions;
        for (const NamedCall& call : kNamedCalls) {
            all[std::string("refuse-") + call.step] = [&call](World& w, int) { w.RefuseOnce(call); };
            all[std::string("lose-") + call.step] = [&call](World& w, int) { w.LoseReplyOnce(call); };
        }
        all["reopen"] = [](World& w, int) { w.CloseAndOpenAgain(); };
        // ---- Two writes of one value under way ----
        // The drive refuses the named call after skip of them
        // were taken, so that of two calls under way at once the later one
        // is refused and the earlier one taken.
        for (const NamedCall& call : kNamedCalls)
            all[std::string("refuse-") + call.step + "-after"] = [&call](World& w, int skip) {
                w.RefuseAfter(call, skip);
            };
        // The user's next Start is followed at once by Stop,
        // the next set point typed at once by 0, while the drive still works
        // on the first and the program has not heard its answer.
        all["stop-at-once"] = [](World& w, int) { w.m_stopAtOnce = true; };
        all["zero-at-once"] = [](World& w, int) { w.m_zeroAtOnce = true; };
        // A speed tried, then the drive started on its own set point.
        all["speed-tried"] = [](World& w, int value) { w.TrySpeedThenStart(value); };
        return all;
    }();
    return withNamedCalls;
}

const std::vector<explorer::StepChoice>& World::Steps()
{
    static const std::vector<explorer::StepChoice> steps = {
        {"enable", 6},
        {"disable", 3},
        {"start", 6},
        {"stop", 3},
        {"setpoint", 4, 1, 50},
        {"setpoint-release", 2},
        {"replies-lost", 3, 1, 4},
        {"connects-late", 1},
        {"read", 2},
        {"write-values", 2},
        {"save-download", 4, 1, 5},
        {"error-reset", 2},
        {"disconnect", 1},
        {"connect", 2},
        {"close-cancel", 1},
        {"exit-cancel", 1},
        {"link-lost", 2, 1, 3},
        {"drive-restarted", 1, 1, 3},
        {"write-refused", 2, 1, 4},
        {"write-unanswered", 1, 1, 3},
        {"trip", 1},
    };
    // One named call refused once, or its reply lost once; a new document on
    // the drive a closed one left.
    static const std::vector<explorer::StepChoice> withNamedCalls = [] {
        static std::vector<std::string> names;
        for (const NamedCall& call : kNamedCalls) {
            names.push_back(std::string("refuse-") + call.step);
            names.push_back(std::string("lose-") + call.step);
        }
        std::vector<explorer::StepChoice> all = steps;
        // A refusal comes more often than a lost reply.
        for (const std::string& name : names)
            all.push_back({name.c_str(), name.rfind("refuse-", 0) == 0 ? 2 : 1});
        all.push_back({"reopen", 2});
        // A speed tried, then the drive started on its own set point.
        all.push_back({"speed-tried", 6, 1, 50});
        // Two calls of one value under way: the next Start stopped, the next
        // set point typed over with 0 at once; the drive refuses the call
        // after skip of them were taken.
        all.push_back({"stop-at-once", 2});
        all.push_back({"zero-at-once", 2});
        static std::vector<std::string> afterNames;
        for (const NamedCall& call : kNamedCalls)
            afterNames.push_back(std::string("refuse-") + call.step + "-after");
        for (const std::string& name : afterNames)
            all.push_back({name.c_str(), name == "refuse-speed-after" ? 2 : 1, 0, 2});
        // Questions answered at once each way from now on: Retry, Ignore, or
        // what keeps and changes nothing.
        all.push_back({"answer", 1, 0, 2});
        // A speed given, the set point given back, a refused speed reference,
        // Enable with Start and a new document on the drive come more often:
        // a start or a new document meets a speed reference the program still
        // owes the drive only behind several of them.
        const std::map<std::string, int> owedSpeedWeights = {
            {"setpoint", 8}, {"setpoint-release", 12}, {"refuse-speed", 12}, {"reopen", 5}, {"enable", 10},
            {"start", 10}};
        for (explorer::StepChoice& choice : all)
            if (const auto weight = owedSpeedWeights.find(choice.name); weight != owedSpeedWeights.end())
                choice.weight = weight->second;
        // ---- sfam: a value typed while the drive answers late ----
        all.push_back({"edit-late", 2, 1, 8});
        // ---- sfrun: a start the drive answers late ----
        all.push_back({"start-late", 1, 1, 3});
        return all;
    }();
    return withNamedCalls;
}

const std::vector<explorer::StepChoice>& World::Endings()
{
    static const std::vector<explorer::StepChoice> endings = {{"exit", 3}, {"close", 2}, {"disconnect", 1}};
    return endings;
}

// What a user does next at the Control page, and what meets it: one who
// ticks Enable starts or tries a speed at once, one who started stops or
// changes the speed, one who stopped tries another speed and starts again,
// one who gave the set point back starts on the drive's own, one who opened
// the drive anew takes control; a trip is reset.
const std::vector<explorer::FollowUp>& World::FollowUps()
{
    // ---- Follow-ups that set a scene and meet it ----
    // The link fails or the replies are lost under control just taken or a
    // motor just started; after a lost link the user resets the error,
    // starts, sets a speed or quits; a drive that answers its connects late
    // meets a download or a read.
    static const std::vector<explorer::StepChoice> linkFaults = {
        {"replies-lost", 3, 2, 2}, {"replies-lost", 1, 1, 4}, {"link-lost", 1, 1, 2}, {"drive-restarted", 1, 1, 2}};
    static const auto withFaults = [](std::vector<explorer::StepChoice> first) {
        first.insert(first.end(), linkFaults.begin(), linkFaults.end());
        return first;
    };
    static const std::vector<explorer::FollowUp> followUps = {
        {"enable",
         80,
         withFaults({{"start", 3}, {"speed-tried", 2, 1, 50}, {"setpoint", 2, 1, 50}, {"disable", 1}, {"stop-at-once", 1}})},
        {"start",
         60,
         withFaults(
             {{"stop", 3}, {"setpoint", 2, 1, 50}, {"setpoint-release", 1}, {"disable", 1}, {"error-reset", 1}})},
        {"stop", 60, {{"speed-tried", 2, 1, 50}, {"setpoint", 2, 1, 50}, {"start", 2}, {"disable", 1}}},
        {"setpoint",
         60,
         {{"start", 2}, {"setpoint-release", 2}, {"setpoint", 1, 1, 50}, {"stop", 1}, {"zero-at-once", 1}}},
        {"setpoint-release", 60, {{"start", 3}, {"enable", 2}, {"speed-tried", 1, 1, 50}}},
        {"speed-tried", 50, {{"stop", 2}, {"setpoint", 1, 1, 50}, {"speed-tried", 1, 1, 50}, {"disable", 1}}},
        {"reopen", 60, {{"enable", 2}, {"start", 1}, {"setpoint", 1, 1, 50}}},
        {"trip", 70, {{"error-reset", 3}, {"stop", 1}}},
        {"link-lost",
         60,
         {{"error-reset", 2}, {"start", 1}, {"enable", 1}, {"setpoint", 1, 1, 50}, {"exit", 1}, {"close", 1}}},
        {"replies-lost",
         70,
         {{"start", 3}, {"setpoint", 1, 1, 50}, {"enable", 1}, {"error-reset", 1}, {"save-download", 1, 1, 5}}},
        {"error-reset", 50, {{"exit", 2}, {"close", 1}, {"disconnect", 1}, {"start", 1}}},
        {"connects-late", 70, {{"save-download", 2, 1, 5}, {"read", 1}, {"write-values", 1}, {"reopen", 1}}},
        // A Stop or a 0 clicked at once meets the user's next Start or speed,
        // with a refusal of the call after it; a refusal of a later call
        // meets two clicks under way.
        {"stop-at-once", 90, {{"start", 4}, {"refuse-stop-after", 2, 0, 1}, {"refuse-run-after", 1, 0, 1}, {"enable", 1}}},
        {"zero-at-once",
         90,
         {{"setpoint", 4, 1, 50}, {"speed-tried", 2, 1, 50}, {"refuse-speed-after", 3, 0, 2}, {"enable", 1}}},
        {"refuse-speed-after", 80, {{"zero-at-once", 3}, {"setpoint", 2, 1, 50}, {"speed-tried", 1, 1, 50}, {"enable", 1}}},
        {"refuse-stop-after", 80, {{"stop-at-once", 3}, {"start", 1}, {"enable", 1}}},
        {"refuse-run-after", 80, {{"stop-at-once", 3}, {"start", 1}, {"enable", 1}}},
        {"answer",
         60,
         {{"save-download", 2, 1, 5}, {"write-values", 1}, {"read", 1}, {"connect", 1}, {"give-up", 1, 1, 4}}},
        // ---- sfam: a value typed behind a slow write meets a transfer that
        // borrows the document's thread ----
        {"edit-late", 60, {{"read", 2}, {"save-download", 2, 1, 5}, {"write-values", 1}}},
        // ---- sfrun: a start answered late meets a transfer that borrows
        // the document's thread ----
        {"start-late", 80, {{"read", 2}, {"save-download", 2, 1, 5}, {"write-values", 1}}},
    };
    // ---- End of: follow-ups that set a scene and meet it ----
    return followUps;
}

// Runs the sequence in a fresh session; the rule it broke, if any.
std::optional<Violation> RunOnce(const Sequence& sequence, const std::set<int>& rules, std::string* report)
{
    World world(rules);
    std::string why;
    if (!world.Open(why))
        return Violation{0, 0, why};
    std::optional<Violation> broken = world.Run(sequence);
    if (report != nullptr && (broken || explorer::Environment("EXPLORER_VERBOSE") != nullptr))
        *report = "calls that act on the drive:\n" + world.ActionLog() + "messages:\n" + world.Messages();
    return broken;
}

// The answers the generated user gives, named in the sequence: every question
// no step answers otherwise gets Abort, which keeps and changes nothing
// (answer:2 first), and a user who answers Retry gives up after three Retries
// in a row (give-up:3 after answer:0, unless the sequence names a give-up of
// its own right after it).
void NameTheAnswers(Sequence& sequence)
{
    Sequence named{{"answer", 2}};
    for (size_t i = 0; i < sequence.size(); ++i) {
        named.push_back(sequence[i]);
        const bool givesUpNext = i + 1 < sequence.size() && sequence[i + 1].name == "give-up";
        if (sequence[i].name == "answer" && sequence[i].argument == 0 && !givesUpNext)
            named.push_back({"give-up", 3});
    }
    sequence = named;
}

explorer::Runner SecondFamily(std::set<int> rules)
{
    return {2, World::Steps(), World::Endings(),
            [rules](const Sequence& sequence, std::string* report) { return RunOnce(sequence, rules, report); },
            World::FollowUps(), NameTheAnswers};
}

// The seeds CI runs. With stop-at-once, zero-at-once, the refusals of a later
// call and the answers each way given weight, seeds 4050000 to 4050140 were
// each run alone; all kept the rules once a Retry at once gave up after three
// in a row, and these take few seconds and reach the most: seed 4050118 sets
// speeds behind refused speed references, loses the link, types a 0 at once
// over a speed and stops at once after a Start whose stop the drive refuses,
// then writes values the drive refuses; 4050106 drops replies around starts,
// types a 0 at once over a speed the drive then refuses, gives the set point
// back and trips the drive; 4050131 answers Retry at once and gives up,
// loses status replies and stops at once after Starts; 4050120 stops at once
// ahead of refused stops, runs and resets, drops replies and loses the link;
// 4050134 downloads a saved file back; 4050115 connects late.
// After them CI walks the block of seeds from 7100000: sixty sequences that
// all kept the rules, for what a search of the CI budget's length finds.
const std::vector<uint64_t> kCiSeeds =
    explorer::CiSeeds({4050118, 4050106, 4050131, 4050120, 4050134, 4050115}, 7100000, 60);

TEST(ExplorerSecondFamily, GeneratedSequencesKeepTheRules)
{
    explorer::ExploreAsTheEnvironmentSays(SecondFamily(explorer::RulesFromEnvironment()), kCiSeeds);
}

// ---- Faults the explorer found, kept as replays ----
//
// Each case runs the shrunk line the explorer printed and checks the rule
// that caught it.

// The drive's values read, saved and downloaded back, or written whole with
// Write values, on the document's link or (disconnected) on a connection of
// the dialog's own: each packed parameter's word (30, 32, 36, 40) goes once
// with all its fields, and the thermal overload memory (P-48), which the
// drive keeps read-only without saying so in its record, is named when the
// drive refuses it.
// Found again by seed 32942934 with the mend undone (entry
// dl-packed-word-once): "save-download:4" (rule 3)
TEST(ExplorerSecondFamilyReplay, ADownloadWritesEachPackedWordOnce)
{
    explorer::ExpectReplayKeeps(SecondFamily({3}), "answer:2,save-download:1");
    explorer::ExpectReplayKeeps(SecondFamily({3}), "answer:2,write-values");
    explorer::ExpectReplayKeeps(SecondFamily({3}), "answer:2,disconnect,write-values");
}

// Read everything re-derives the set point's scale from the speeds it read:
// the window shows the set point the drive runs at, never 0.
// Found again by seed 449156362 with the mend undone (entry
// second-family-setpoint-rescaled-as-held): "enable,start,setpoint:1,save-download:1"
// (rule 5)
TEST(ExplorerSecondFamilyReplay, ReadEverythingWhileTheDriveRunsShowsTheSetPointItRunsAt)
{
    explorer::ExpectReplayKeeps(SecondFamily({5}), "enable,start,setpoint:1,read");
}

// A new speed the drive refused (or whose answer was lost) while the motor
// turned: the set point showed the speed asked while the motor turned at the
// one before. It shows unknown until the drive takes a speed again.
// Found by seed 3200360 (fresh seeds, the unchanged program):
// "enable,setpoint:1,start,refuse-speed,setpoint:3" (rule 5); found again by
// seed 251687360 with the mend undone (entry
// second-family-refused-speed-shows-setpoint-unknown).
TEST(ExplorerSecondFamilyReplay, ASpeedTheDriveRefusedWhileTheMotorTurnsShowsTheSetPointUnknown)
{
    for (const char* line : {"enable,setpoint:1,start,refuse-speed,setpoint:3",
                             "enable,setpoint:1,start,refuse-speed,setpoint:3,setpoint:4",
                             "enable,setpoint:1,start,lose-speed,setpoint:3,stop,start",
                             "setpoint:1,refuse-speed,setpoint:3,enable,start,read"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 5}), line);
}

// A start the drive refused, or took with its answer lost, never shows Start
// pressed: the motor stands, or the program cannot know that it runs. Kept
// as rule 5's check that nothing shows running that the drive does not run
// on once the answer came; Start shown pressed while the drive still works
// on it passes by before the rule looks, and is the window test's
// (SecondFamilyStartAnswer.AStartTheDriveStillWorksOnIsNotShownPressed).
TEST(ExplorerSecondFamilyReplay, AStartTheDriveDidNotAnswerNeverShowsStartPressed)
{
    for (const char* line : {"enable,refuse-run,start", "enable,setpoint:1,refuse-run,start,stop,start",
                             "enable,lose-run,start,stop"})
        explorer::ExpectReplayKeeps(SecondFamily({5}), line);
}

// A start the drive refused (once, or as a tripped drive) left Start greyed
// with Stop offered, as for a start still on its way: the user could not
// start again without a Stop first. The drive answered, and stands: the page
// shows it stopped, with Start to press again, and names the refusal.
// Found by seed 4200029: "refuse-run,enable,start" (rule 5), and by seed
// 4200021: "enable,trip,start" (rule 5) (fresh seeds, the unchanged program).
TEST(ExplorerSecondFamilyReplay, AStartTheDriveRefusedLeavesStartToPressAgain)
{
    for (const char* line : {"refuse-run,enable,start", "enable,trip,start", "enable,refuse-run,start,start,stop",
                             "enable,trip,start,error-reset,start", "enable,setpoint:1,refuse-run,start,start"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 5}), line);
}

// A start whose answer was lost (the drive took it, or refused it as a
// tripped drive) left Start greyed with Stop offered and Enable ticked, as
// for a start still on its way, though no answer would come any more: the
// page claimed the drive was about to run while it stood refused. Whether
// the drive runs is not known: the run state shows unknown (Enable's box
// undetermined), Stop stays offered, and the missing answer is named.
// Found by the mutation runner's fresh seeds 932897934 and 367775509 (rule
// 5, "RunDrive(1,2) -> 80 reply lost", on an earlier step table); with the
// rule also reading a lost answer, and trip and lose-run weighted for the
// search (weight 8 each, lose-run or a start following a trip; weights not
// kept), found by fresh seed 9021004:
// "answer:2,trip,lose-run,enable,refuse-speed,setpoint:13,setpoint:47,setpoint-release,start,stop,close"
// ('RunDrive(1,2) -> 80 reply lost' at the start), shrunk to
// "lose-run,enable,start" (rule 5).
TEST(ExplorerSecondFamilyReplay, AStartWhoseAnswerWasLostIsNotShownOnItsWay)
{
    for (const char* line :
         {"lose-run,enable,start", "enable,trip,lose-run,start", "enable,lose-run,start,stop",
          "enable,trip,lose-run,start,error-reset,start", "enable,lose-run,start,disable,exit",
          "answer:2,trip,lose-run,enable,refuse-speed,setpoint:13,setpoint:47,setpoint-release,start,stop,close"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4, 5}), line);
}

// The disconnect's stop met no reply and said so; the Exit after it sends
// nothing more and need not say it again.
// Found again by seed 457763232 with the mend undone (entry
// stop-not-delivered-told): "setpoint:1,replies-lost:2,close" (rule 4)
TEST(ExplorerSecondFamilyReplay, AStopADisconnectSaidItCouldNotDeliverStandsAtExit)
{
    explorer::ExpectReplayKeeps(SecondFamily({4}), "answer:2,enable,start,save-download:1,replies-lost:4,disconnect,exit");
}

// The set point given back at the disconnect sent nothing, so the drive kept
// its speed: the start after the reconnect runs at the 0 the window shows.
// Its seed was not kept. No one guard was found whose removal alone breaks
// this replay (tried: entry
// second-family-start-without-setpoint-control-at-zero); with that entry a
// fresh seed found the start at the program's earlier speed another way:
// seed 717009334, "enable,speed-tried:1" (rule 1).
TEST(ExplorerSecondFamilyReplay, AStartAfterTheSetPointWasGivenBackRunsAtTheShownZero)
{
    explorer::ExpectReplayKeeps(SecondFamily({5}), "setpoint:1,disconnect,connect,enable,start");
}

// Found by seed 900002: "setpoint:1,close" (rule 4), and by seed 970002:
// "setpoint:1,reopen,enable,start" (rule 1). Giving the set point back sends
// nothing, so the drive kept the speed the program gave it after the program
// let it go, and a new document on it started at that speed: Close, Exit and
// Disconnect take it back with a 0 of their own, after the stop.
TEST(ExplorerSecondFamilyReplay, ASpeedTheProgramGaveIsTakenBackAtCloseExitAndDisconnect)
{
    for (const char* line : {"setpoint:1,close", "setpoint:1,exit", "setpoint:1,disconnect", "enable,start,setpoint:1,exit",
                             "setpoint:1,reopen,enable,start"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4}), line);
}

// A start without control of the set point goes at 0, and only behind a 0 the
// drive took: refused once, or its reply lost, the motor stays stopped and the
// message says so; the next start goes 0 first again.
// Found with the refused 0's guard undone by seed 1200041 (fresh seeds, the
// 42nd from 1200000): "setpoint:1,refuse-speed,enable,setpoint-release,start".
TEST(ExplorerSecondFamilyReplay, AStartGoesOnlyBehindTheSpeedZeroTheDriveTook)
{
    for (const char* line : {"setpoint:1,refuse-speed,enable,setpoint-release,start",
                             "setpoint:30,setpoint-release,enable,refuse-speed,start",
                             "setpoint:30,setpoint-release,enable,refuse-speed,start,start",
                             "setpoint:30,setpoint-release,enable,lose-speed,start,start"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 5}), line);
}

// Enable ticked, then the drive's next replies lost: the start asked while
// the line still waited went out over the link the program made after that
// one was lost. A start goes only over the link it was asked on.
// Not found again in 180 s from fresh seeds with the mend undone (entry
// second-family-start-own-link).
TEST(ExplorerSecondFamilyReplay, AStartAskedBeforeALostLinkIsNotSentOverTheNextOne)
{
    explorer::ExpectReplayKeeps(SecondFamily({1}), "enable,replies-lost:2,start");
}

// A set point given, then the speed 0 that Close sends refused (or lost with
// the line's replies), and a new document opened on the same drive: the
// speed the closed document still owed passes to the new one, which takes it
// back at its own Close, or sends 0 before its start.
// Found by seed 1230036 (fresh seeds): "setpoint:1,refuse-speed,reopen,close",
// and by seed 66668298 (the unchanged program of a mutation run):
// "setpoint:1,replies-lost:3,reopen,lose-run,close", where the close meets a
// lost reply only in some replays.
TEST(ExplorerSecondFamilyReplay, ASpeedAClosedDocumentStillOwedIsTakenBackByTheNextDocument)
{
    for (const char* line : {"setpoint:1,refuse-speed,reopen,close", "setpoint:1,refuse-speed,reopen,exit",
                             "setpoint:1,refuse-speed,reopen,disconnect", "setpoint:1,refuse-speed,reopen,enable,start",
                             "setpoint:1,replies-lost:3,reopen,lose-run,close"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4}), line);
}

// Enable ticked, the motor started, the stop that Close sends refused, and a
// new document opened on the same drive: the drive ran on the closed
// document's run command while the new document's Start showed stopped. The
// stop passes to the next document on the drive as the speed does: it shows
// the run state unknown, and its Close, Exit, Disconnect or Enable sends the
// stop.
// Found by seed 1210009 (fresh seeds, the unchanged program):
// "enable,refuse-stop,start,reopen"; seed 1200068 broke the same rule at a
// reopen.
TEST(ExplorerSecondFamilyReplay, AStopAClosedDocumentStillOwedShowsInTheNextDocument)
{
    for (const char* line : {"enable,refuse-stop,start,reopen", "enable,refuse-stop,start,reopen,close",
                             "enable,refuse-stop,start,reopen,exit", "enable,refuse-stop,start,reopen,disconnect",
                             "enable,refuse-stop,start,reopen,enable,start,reopen"})
        explorer::ExpectReplayKeeps(SecondFamily({4, 5}), line);
}

// A speed given, the motor started, and the stop and the speed 0 that Close
// sends both refused (or lost with the line's replies), then a new document
// opened on the same drive: the motor turned on at the closed document's
// speed while the new document's set point showed released at 0. The set
// point shows unknown there, as the run state does, until the drive answers
// a speed of the new document's.
// Found by seed 2100432 (the explorer under load, in 2 of 28 replays):
// "stop,start,setpoint:49,stop,speed-tried:25,speed-tried:5,stop,disable,start,error-reset,enable,setpoint:50,setpoint-release,start,setpoint:12,stop,start,setpoint-release,enable,start,replies-lost:2,start,replies-lost:4,reopen,enable,enable,exit"
// (rule 5); the lines below broke it in every replay. Fresh seeds 2700000 to
// 2700330 did not reach it; fresh seed 841183691 did, in 151 s, and shrank it to
// "enable,speed-tried:1,speed-tried:1,refuse-stop,refuse-speed,reopen" (rule 5).
TEST(ExplorerSecondFamilyReplay, ASpeedAClosedDocumentLeftTheMotorTurningAtShowsUnknownInTheNextDocument)
{
    for (const char* line : {"enable,speed-tried:1,speed-tried:1,refuse-stop,refuse-speed,reopen",
                             "enable,setpoint:12,start,refuse-stop,refuse-speed,reopen,exit",
                             "setpoint:12,enable,start,setpoint-release,replies-lost:4,reopen,exit",
                             "enable,setpoint:12,start,refuse-stop,refuse-speed,reopen,enable,setpoint:20,close",
                             "enable,setpoint:12,start,refuse-stop,refuse-speed,reopen,enable,stop,start,exit"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4, 5}), line);
}

// ---- A stop the drive refused ----
//
// Enable ticked, the motor started, and the user's Stop refused by the drive:
// the window showed Start stopped while the drive ran on. The run state shows
// unknown until the drive answers, the refusal is named, and the run command
// still stands for Disable, Close, Exit and the error reset, which stop it.
// Found by seed 20576257 (fresh seeds, the unchanged program):
// "enable,refuse-stop,start,stop"; seeds 884340565 and 422756125 broke the
// same rule.
TEST(ExplorerSecondFamilyReplay, AStopTheDriveRefusedShowsTheRunStateUnknown)
{
    for (const char* line : {"enable,refuse-stop,start,stop", "enable,refuse-stop,start,stop,stop",
                             "enable,refuse-stop,start,stop,disable,exit", "enable,refuse-stop,start,stop,close",
                             "enable,refuse-stop,start,stop,error-reset,exit", "enable,start,stop,start,stop"})
        explorer::ExpectReplayKeeps(SecondFamily({4, 5}), line);
}
// ---- End of: a stop the drive refused ----

// ---- A speed given after a returned link ----
//
// After a lost link the drive's control state is unknown until it tells it
// again. A start sent the run command ahead of the set point's value: when
// the drive refused that value, the motor ran at the speed given earlier
// while the set point showed unknown. And a set point given back while the
// drive ran at it showed released at the next read of the drive's values.
// A start now goes only behind the speed it needs, once the drive took it
// (a refusal is named and the motor stays still), and a set point given back
// while the drive keeps the program's speed stays unknown.
// Found by seed 31000018: "link-lost:1,enable,setpoint:1,refuse-speed,start"
// and seed 754427837: "link-lost:1,setpoint:1,refuse-speed,enable,start"
// (rule 1); seed 3951: "link-lost:1,enable,start,setpoint:1,setpoint-release,read"
// and seed 866092057 (rule 5 at a read).
TEST(ExplorerSecondFamilyReplay, AStartAfterAReturnedLinkGoesOnlyBehindTheSetPointTheDriveTook)
{
    for (const char* line :
         {"link-lost:1,enable,setpoint:1,refuse-speed,start", "link-lost:1,setpoint:1,refuse-speed,enable,start",
          "enable,setpoint:1,refuse-speed,start", "link-lost:1,enable,setpoint:1,start,stop,start",
          "link-lost:1,enable,start,setpoint:1,setpoint-release,read",
          "link-lost:1,enable,start,setpoint:1,setpoint-release,read,close"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4, 5}), line);
}
// ---- End of: a speed given after a returned link ----

// ---- A release the drive refused, then a read of its values ----

// The link was lost and came back; the user took control, started the drive
// and unticked Enable, whose stop the drive refused: the run command stood,
// shown unknown. The download's read of the drive's values then made it
// known again and showed Start stopped while the drive ran. A read holds no
// word of control: a release or stop the drive did not answer stays unknown.
// Found by seed 976034 (fresh seeds):
// "link-lost:1,enable,speed-tried:1,refuse-stop,disable,save-download:1".
TEST(ExplorerSecondFamilyReplay, AReadAfterARefusedStopNeverShowsTheRunningDriveStopped)
{
    for (const char* line : {"answer:2,link-lost:1,enable,speed-tried:1,refuse-stop,disable,save-download:1",
                             "link-lost:1,enable,start,refuse-stop,disable,read"})
        explorer::ExpectReplayKeeps(SecondFamily({5}), line);
}
// ---- End of: a release the drive refused, then a read ----

// Enable ticked, the drive tripped and the error reset taken, then Start and
// a set point: the state word read before the reset still said tripped, and
// the set point's change switched the run command off in the window while
// the drive ran the start it took. Only a state word read after the reset
// tells of a trip.
// Found by seed 995173 (fresh seeds, the unchanged program):
// "refuse-speed,refuse-speed,start,refuse-run,lose-status,connect,write-refused:4,refuse-run,refuse-speed,refuse-speed,enable,setpoint:10,start,stop,setpoint:38,setpoint-release,start,write-refused:1,lose-status,enable,replies-lost:2,save-download:4,read,setpoint-release,read,trip,error-reset,start,setpoint:44,close",
// shrunk to "enable,trip,error-reset,start,setpoint:1".
TEST(ExplorerSecondFamilyReplay, AStartAfterAnErrorResetIsNotSwitchedOffForTheTripBeforeIt)
{
    explorer::ExpectReplayKeeps(SecondFamily({5}), "enable,trip,error-reset,start,setpoint:1");
}

// Exit, Close or Disconnect of a drive whose replies are lost and which
// answers its connects only late: the stop's call ends by its time-out, the
// link is made again for it or for the speed 0 behind it, and that connect
// ends when the drive answers. The user is let go within the step's limit,
// and told when the stop could not be delivered.
// Seed 7001's close met this: its line ends
// "connects-late,read,refuse-speed,refuse-speed,write-refused:2,start,replies-lost:2,close".
TEST(ExplorerSecondFamilyReplay, AnEndWhoseLinkIsMadeAgainForItsStopsLetsTheUserGoWhenTheDriveAnswers)
{
    for (const char* line : {"enable,start,connects-late,replies-lost:2,close",
                             "enable,start,connects-late,replies-lost:4,close",
                             "enable,start,connects-late,replies-lost:2,exit",
                             "enable,start,connects-late,replies-lost:4,disconnect",
                             "setpoint:1,connects-late,replies-lost:2,close"})
        explorer::ExpectReplayKeeps(SecondFamily({4, 6}), line);
}

// ---- Two writes of one value under way ----

// Start and Stop pressed at once while the drive still worked on the start:
// it took the start and refused the stop. The start's answer, come after the
// stop was queued, was taken for the stop's: Start showed stopped while the
// motor ran, and the refusal reached no window. Each answer now belongs to its
// own write: the run state shows unknown until the drive tells it, and the
// refusal is named.
// Reached only by the replays' steps (Stop at once after Start): 378 fresh
// seeds from 3100000 (15 minutes, the unmended program) did not reach it, nor
// did 372 from 3100400 with those steps weighted for the search.
// Found by the replay: "enable,refuse-stop,stop-at-once,start" (rule 5)
TEST(ExplorerSecondFamilyReplay, AStartAnsweredAfterItsStopWasQueuedIsNoAnswerToTheStop)
{
    explorer::ExpectReplayKeeps(SecondFamily({5}), "enable,refuse-stop,stop-at-once,start");
}

// A speed typed and 0 at once while the drive still worked on the speed: it
// took the speed and refused the 0. The speed's answer, come after the 0 was
// queued, was taken for the 0's: the program counted the speed taken back, so
// a start without control of the set point ran the motor at it, Close and
// Exit left the drive at it, and the refusal reached no window. The speed's
// answer now takes nothing back: the start goes behind a speed 0, and Close
// and Exit send the speed 0.
// Reached only by the replays' steps (0 at once after a set point, the later
// call refused): 378 fresh seeds from 3100000 did not reach it. With those
// steps weighted for the search (stop-at-once 3, zero-at-once 3,
// refuse-speed-after 2, weights not kept), found on the unmended program by
// seed 3100771: "refuse-speed,reopen,enable,start,speed-tried:24,start,setpoint:42,setpoint-release,start,stop,start,zero-at-once,stop,disable,read,refuse-speed-after:2,stop,disable,lose-status,replies-lost:1,enable,start,stop,speed-tried:41,stop,close",
// shrunk to "zero-at-once,refuse-speed-after:2,enable,speed-tried:1" (rule 1).
// Found by the replay: "enable,start,refuse-speed-after:2,zero-at-once,setpoint:10,close" (rule 4)
TEST(ExplorerSecondFamilyReplay, ASpeedTakenAheadOfAZeroQueuedBehindItTakesNothingBack)
{
    explorer::ExpectReplayKeeps(SecondFamily({1}), "zero-at-once,refuse-speed-after:2,enable,speed-tried:1");
    for (const char* line : {"enable,start,refuse-speed-after:2,zero-at-once,setpoint:10,close",
                             "enable,start,refuse-speed-after:2,zero-at-once,setpoint:10,disable,exit"})
        explorer::ExpectReplayKeeps(SecondFamily({4}), line);
}

// Control the drive confirmed stands over a link the program made again by
// itself after its replies were lost: the drive keeps its run word and speed
// while the link is down, and Enable stays shown ticked, so the user's Start
// goes to a drive under the program's control. The rule that held every new
// link unconfirmed judged that Start a start without control.
// Seen by seed 721123303 (rule 1, a misjudgement of the rule):
// "answer:2,reopen,trip,error-reset,zero-at-once,speed-tried:5,close-cancel,enable,replies-lost:2,enable,start,stop,enable,replies-lost:4,save-download:1,start,close"
TEST(ExplorerSecondFamilyReplay, ALinkTheProgramMadeAgainKeepsTheControlTheDriveConfirmed)
{
    explorer::ExpectReplayKeeps(
        SecondFamily({1}), "answer:2,reopen,trip,error-reset,zero-at-once,speed-tried:5,close-cancel,enable,"
                           "replies-lost:2,enable,start,stop,enable,replies-lost:4,save-download:1,start,close");
}

// A write of the document's that the drive still worked on when the user
// gave Write values (the document lends its thread after waiting for it only
// so long) was answered to the write's dialog, which took that answer as its
// own entry's: the correction the user had typed behind it was never
// written, and the parameter window showed a value the drive did not hold.
// The dialog takes only the answers to its own requests, by the parameter
// each names, and drops the late answer of an entry it has left. A write the
// drive answers only after the dialog's reply limit is no answer about the
// next entry either: the dialog waits for it, or ends on the drive's
// silence naming what it did not confirm.
// Reached only by the replays' steps (edit-late carries no weight): 106
// fresh seeds from 5200000 did not reach it. With edit-late weighted for the
// search (weight 4, and Write values, a download or a read following it;
// weights not kept), found on the unmended program by seed 5201011
// ("answer:2,drive-restarted:1,start,edit-late:4,write-values,..."), shrunk:
// Found by seed 5201011: "edit-late:3,write-values" (rule 7)
TEST(ExplorerSecondFamilyReplay, TheAnswerToTheDocumentsOwnWriteIsNoAnswerToWriteValues)
{
    explorer::ExpectReplayKeeps(SecondFamily({7}), "edit-late:3,write-values");
    for (const char* line : {"answer:1,write-late:8,write-values", "answer:0,write-late:20,write-values"})
        explorer::ExpectReplayKeeps(SecondFamily({3}), line);
}

// A value the user typed into the parameter window, queued behind a write the
// drive still worked on, was cleared from the thread's queue without a word
// when Device > Read, or the read ahead of a download, borrowed the thread:
// the read then showed the drive's old value, and what the user typed was
// lost. The user's values now stay queued through the lend, ahead of the
// transfer's requests and answering the document, however late the drive
// answers (8 s is past a transfer's reply limit), and the window never waits
// for them. With edit-late weighted for the search (weight 4, a read, a
// download or Write values following it; weights not kept), the unmended
// program broke the rule:
// Found by seed 5400121: "edit-late:4,read" (rule 8)
// and by seed 5400106, shrunk: "answer:2,edit-late:5,save-download:1" (rule 8).
TEST(ExplorerSecondFamilyReplay, AValueTypedBehindASlowWriteReachesTheDriveBeforeATransfer)
{
    for (const char* line : {"edit-late:1,read", "edit-late:4,read", "edit-late:8,read",
                             "answer:2,edit-late:5,save-download:1", "answer:2,edit-late:8,save-download:1"})
        explorer::ExpectReplayKeeps(SecondFamily({8}), line);
}

// The drive's refusals of a value the user typed and its correction, answered
// while Device > Read borrowed the thread, went only to the parameter window's
// status line, which named no parameter, while the read showed the drive's old
// value: the user was not told the value did not go. Each refusal is shown in
// a box once the read has ended. With edit-late weighted and write-refused
// raised for the search (weight 6, edit-late following it; weights not kept):
// Found by seed 5400708: "write-refused:3,edit-late:1,read" (rule 8)
TEST(ExplorerSecondFamilyReplay, ARefusalOfATypedValueDuringATransferIsShownAfterIt)
{
    for (const char* line : {"write-refused:3,edit-late:1,read", "answer:2,write-refused:3,edit-late:8,read",
                             "answer:2,write-refused:3,edit-late:1,save-download:2"})
        explorer::ExpectReplayKeeps(SecondFamily({8}), line);
}

// The drive refused both values the user typed into the parameter window
// (the value and its correction): the window went on showing the refused
// correction while the drive held its own value, and the refusal's box ("E931
// Value is out of range!") named no parameter. The drive's word is read back
// after a refusal, and the box names the parameter it refused.
// Found by the mutation runner's fresh seed 852454008 (its line ending
// "...,write-refused:4,edit-late:4,disconnect", rule 7, on an earlier step
// table), and by fresh seed 9002047:
// "answer:2,refuse-speed,start,stop,save-download:5,connect,stop,speed-tried:9,setpoint:39,zero-at-once,refuse-stop,connects-late,save-download:2,link-lost:3,read,stop,write-refused:3,refuse-speed,refuse-reset,connect,edit-late:1,start,link-lost:2,disconnect",
// shrunk to "save-download:2,write-refused:3,edit-late:1,start" (rule 7).
TEST(ExplorerSecondFamilyReplay, AValueTheDriveRefusedIsNotShownAndItsBoxNamesIt)
{
    for (const char* line : {"save-download:2,write-refused:3,edit-late:1,start",
                             "answer:2,write-values,write-refused:4,edit-late:4,enable,start",
                             "answer:2,save-download:1,write-refused:4,edit-late:8,setpoint:3"})
        explorer::ExpectReplayKeeps(SecondFamily({7, 8}), line);
}

// A download whose first parameter the drive refused as out of range asked
// "Writing parameter failed! E931 Value is out of range!", naming no
// parameter; answered Ignore, the rest went on, and nothing named the value
// not written. The question names the parameter it asks about.
// Found by the mutation runner's fresh seed 962067228 on the unchanged
// program, shrunk to "write-refused:4,answer:1,save-download:1" (rule 3).
TEST(ExplorerSecondFamilyReplay, ADownloadsQuestionAboutARefusedValueNamesTheParameter)
{
    explorer::ExpectReplayKeeps(SecondFamily({3}), "write-refused:4,answer:1,save-download:1");
}

// A start, or a speed, the drive answered only after Device > Read, a
// download or Write values borrowed the document's thread: the answer went
// to whoever held the thread, and the document never heard it. Start went on
// showing a start on its way while the drive ran, or after it refused. The
// document's writes of control name it as the receiver of their answers.
// Found by fresh seed 9023129:
// "answer:2,refuse-status,disable,refuse-reset,setpoint:25,enable,start,replies-lost:2,start,disable,enable,write-values,start-late:2,read,exit",
// shrunk to "enable,start-late:1,read" (rule 5); seed 9003308 met a refused
// start answered during a download ("...,refuse-run-after:0,enable,start,refuse-status,refuse-status,start-late:2,save-download:3,...").
TEST(ExplorerSecondFamilyReplay, AStartAnsweredWhileATransferBorrowsTheThreadIsShownAsAnswered)
{
    for (const char* line : {"enable,start-late:1,read", "answer:2,enable,start-late:2,save-download:3",
                             "answer:2,enable,start-late:2,write-values",
                             "answer:2,enable,refuse-run-after:0,start-late:2,save-download:3",
                             "answer:2,enable,setpoint:5,start-late:3,read,stop,close"})
        explorer::ExpectReplayKeeps(SecondFamily({1, 4, 5}), line);
}

} // namespace

// A Close the user kept open (the question about unsaved data answered
// Abort) ends nothing: the document stays with the speed it gave, and the
// reopen that was to follow never happened.
// Found by seed 7100036: "answer:2,speed-tried:1,edit-late:1,reopen" (rule 4,
// which took a reopen for a closed document whatever the answer)
TEST(ExplorerSecondFamilyReplay, ACloseKeptOpenByTheUserEndsNothing)
{
    explorer::ExpectReplayKeeps(SecondFamily({4}), "answer:2,speed-tried:1,edit-late:1,reopen");
}
