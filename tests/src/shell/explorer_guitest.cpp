// The explorer: sequences of what a user does and what the world does to the
// link, made from seeds, run against the program's own main frame and
// document on a strict fake drive; after every step the rules that keep a
// motor safe are checked on the drive's state, its wire log and what the
// windows show. A sequence that breaks one is shrunk to a shortest one and
// printed as a line that replays it.
//
// The user's steps go through the program's own controls: the Control page's
// items (override boxes, start and stop, the set point's field), Reset in the
// side bar's error list, the oscilloscope page (its "Internal oscilloscope
// active" box, Start and the drive's "Get data"), the menus. The rules of
// recordings and saving live inside rule 4 (a recording running or finished
// at Exit or Close is asked about, and Save keeps it), those of boxes over
// dialogs inside rule 6 (while a dialog runs only its own boxes open, and a
// dialog that ended under a box ends its own loop).
//
// Environment (the test program takes gtest's options only):
//   EXPLORER_SEED=S      run the sequence of seed S (and print it)
//   EXPLORER_COUNT=N     run N seeds from EXPLORER_SEED (default: the CI seeds)
//   EXPLORER_MINUTES=M   run seeds from EXPLORER_SEED on until M minutes passed
//   EXPLORER_REPLAY=LINE run one line, e.g. "enable,start,link-lost:3,error-reset,exit"
//   EXPLORER_RULES=1,4   check only these rules (default: all)
//   EXPLORER_NO_SHRINK=1 report a broken rule without shrinking the sequence
//   EXPLORER_COM_PORT=N  the drive's COM alias (default 17), for runs side by side
//   EXPLORER_VERBOSE=1   print each step's time and the boxes shown so far
//   EXPLORER_REACH=1     print the handlers the seeds run reached
//   EXPLORER_LINK=pty    reach the drives over pseudo-terminals (default: in
//                        the same process, through the connections' wrapper)
//   EXPLORER_FAMILY=1    run only this family's explorer (the second family's:
//                        explorer_secondfamily_guitest.cpp)
#include "src/base/appservices.h"
#include "src/base/backgroundreport.h"
#include "src/cockpit/controlitemerror.h"
#include "src/cockpit/controlitemled.h"
#include "src/cockpit/controlitemedit.h"
#include "src/cockpit/controlitemonoff.h"
#include "src/cockpit/controlitempushbutton.h"
#include "src/cockpit/controlitemsetpointcontroller.h"
#include "src/cockpit/controlitemtimer.h"
#include "src/cockpit/controlmainpanel.h"
#include "src/cockpit/mainpanelwithcontrolitems.h"
#include "src/cockpit/schematicmainpanel.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsptableops.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/dravonfileformat.h"
#include "src/kit/accessparametersdialog.h"
#include "src/kit/connectionsuspender.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/kit/inverterview.h"
#include "src/kit/sharedlook.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/scope/oscilloscopecontrolpanelonline.h"
#include "src/scope/oscilloscopemenu.h"
#include "src/service/lookuptablepanel.h"
#include "src/service/selfcommissioning.h"
#include "src/shell/appsession.h"
#include "src/shell/dialogs/aboutdialog.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "src/shell/panes/sidebarpanel.h"
#include "src/shell/panes/taskbarpanel.h"
#include "tests/src/cockpit/setpoint_support.h"
#include "tests/src/cockpit/valuerow_support.h"
#include "tests/src/comm/inprocessdrive_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/scope/scopepane_support.h"
#include "tests/src/service/quickfirmwareupdates.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/canceledfiledialog.h"
#include "tests/support/closedocuments.h"
#include "tests/support/finditem.h"
#include "tests/support/controlwarninganswer.h"
#include "tests/support/eventpump.h"
#include "tests/support/toolkitplacement.h"
#include "tests/support/xevents.h"
#include "tests/support/modaldriver.h"
#include "tests/support/tempdir.h"
#include "common.wx/lmxclock.h"
#include "common.wx/lmxdevicecomthread.h"
#include "common.wx/lmxstatusbar.h"
#include "common.wx/lmxcheckbox.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxgradientbutton.h"
#include "common.wx/lmxled.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxpopupwindow.h"
#include "common.wx/lmxscopefile.h"
#include "common.wx/lmxunittextctrl.h"
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/fakedrive.h"

#include "common.wx/lmxdocview.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using explorer::BoxShows;
using explorer::Boxes;
using explorer::DialogWatch;
using explorer::Environment;
using explorer::RunShows;
using explorer::Sequence;
using explorer::Shown;
using explorer::Step;
using explorer::Violation;
using explorer::Words;
using fakedrive::FakeDrive;
using fakedrive::LoggedExchange;
using fakedrive::RequestView;
using lmtest::Settle;

// Its own COM alias; EXPLORER_COM_PORT gives another, so that two runs can go side by side.
int ComPort()
{
    const char* text = std::getenv("EXPLORER_COM_PORT");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 17;
}

// What the drive holds by remote control, and the values the program sets.
constexpr uint16_t kSetpointTable = 108;
constexpr uint16_t kStimulationMaskTable = 153;
constexpr uint16_t kStimulationInputsTable = 154;
constexpr uint16_t kStimulationOutputsTable = 155;
constexpr uint16_t kRemoteTable = 186;
// The error list's reset writes 1 here: the drive's errors are acknowledged.
constexpr uint16_t kErrorAcknowledgeTable = 133;
constexpr uint32_t kRemoteStop = ZSP::kRemoteControlCode;    // PC control, run off
constexpr uint32_t kRemoteRun = ZSP::kRemoteControlCode + 1; // PC control, run on
constexpr lmx::ParameterId kSetpointController = 0xD005B;
constexpr lmx::ParameterId kRemoteOnOff = 0xD005E;
constexpr lmx::ParameterId kFirstStimulation = 0xD0001;
// Its bit in the override mask (digital input 1's is bit 0).
constexpr uint32_t kFirstStimulationMaskBit = 1u << 5;
const wxString kValue = wxT("value");
// The state word (fault: 5, ready: 2) and the first error word, whose bit
// 0x100000 says the drive ended manual control.
constexpr uint16_t kStateWordTable = 0x58;
constexpr uint16_t kErrorWordTable = 0x75;
constexpr uint32_t kStateFault = 5;
constexpr uint32_t kStateReady = 2;
constexpr uint32_t kManualControlEndedBit = 0x100000;
constexpr uint32_t kFirstErrorBit = 0x1;
// An actual value, and the error words the error list shows (each read
// from the table of its number).
constexpr lmx::ParameterId kActualValue = 0x60049;
constexpr lmx::ParameterId kErrorWordIds[] = {0x7008D, 0x70075, 0x70076, 0x70077};
// The drive's own oscilloscope: its settings table, memory and "no signal".
constexpr uint16_t kInternalScopeTable = 197;
// The table a recording's selection is written to and its samples are read from.
constexpr int kScopeSampleTable = 1;
constexpr uint32_t kInternalScopeBase = 0x00200000;
constexpr uint32_t kInternalScopeOff = 0xFFFFFFFF;
// The command that restarts the drive.
constexpr uint8_t kRestartCommand = 0x80;
// The rated speed, whose limits a restarted drive may hold narrower.
constexpr unsigned kRatedSpeedIndex = 329;
// The firmware update's start command, which the boot loader takes before
// the flash pages; the login table, which an update asks at two baud rates.
constexpr uint8_t kStartUpdateCommand = 4;
constexpr int kLoginTable = 0;
// The boot loader's flash pages, the command that sends it back to normal
// mode, and what the drive's flash holds before an update writes it.
constexpr uint8_t kFlashPageKind = 0x80;
constexpr uint8_t kNormalModeCommand = 0;
constexpr uint8_t kOldFirmwareByte = 0xA5;
// Analog input 1's type (1: voltage, 2: current): a change moves the input's
// stimulation limits, and with them what the program holds of it.
constexpr lmx::ParameterId kAnalogInput1Type = 0x20019;
constexpr unsigned kAnalogInput1TypeIndex = kAnalogInput1Type - 0x20000;
// A ramp time at its lower limit, 0.1 s: a float whose decimals a saved file
// keeps to 16 digits, so the file's value lies below the limit as a decimal
// and at it as the float word the drive compares.
constexpr unsigned kRampTimeIndex = 103;
constexpr float kRampTimeLimitLo = 0.1f;
// The value the user types into the parameter window and corrects at once
// ("edit-late"): the motor's rated current, 30 A slipped for 3 A.
constexpr unsigned kEditedIndex = 326;
const char* const kEditedName = "Rated current";
const wxString kEditedTyped = wxT("30");
const wxString kEditedCorrected = wxT("3");
// The panel entry the drive protects in the download-protected step.
constexpr unsigned kProtectedLaterEntry = 1;
// The self-commissioning's start (one byte to this table) and the motor's
// speed, which is 0 at standstill; the drive's state word while released
// and ready, while measuring.
constexpr int kSelfCommissioningTable = 121;
constexpr uint16_t kMotorSpeedTable = 0x4A;
constexpr uint32_t kStateReleased = 3;
constexpr uint32_t kStateMeasuring = 4;
// The drive's lookup table: its two table values from kLookupTableData on,
// then its 8 x 8 points, a row of 8 floats after the other.
constexpr uint32_t kLookupTableData = 0x100B020;
constexpr uint32_t kLookupTablePoints = kLookupTableData + 8;

// ---- The drive's own screen: timers on its cockpit ----

// A drive of the first family shows its own screen as the cockpit
// (schematics/cockpit.xml in the program's data folder). The explorer's
// drive has one with two timers: one switching the run command, one a pump
// parameter of the drive; each asks to start with the screen, which is
// refused for the run command and acts once per document for the pump. Two
// push buttons below them switch the run command and digital input 1's
// stimulation on.
// Digital input 1's stimulation, switched on and off by a toggle on the
// Control page: its bit in the stimulated inputs' first byte.
constexpr lmx::ParameterId kDigitalInput1 = 0xD000B;
constexpr uint8_t kDigitalInput1Bit = 0x01;
constexpr uint32_t kDigitalInput1MaskBit = 1u << 0;
constexpr unsigned kPumpIndex = 0x45;
constexpr lmx::ParameterId kPumpListener = 0x20000 + kPumpIndex;

// The program's data folder for the explorer: the program's own data,
// linked, beside a schematics folder that holds the shipped screens and the
// drive's cockpit. Made once a process.
const wxString& DataFolderWithACockpit()
{
    static lmtest::TempDir folder;
    static const wxString path = [] {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path shipped(lmx::GetProgramDataDir().utf8_string());
        const fs::path made(folder.Path());
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error))
            if (entry.path().filename() != "schematics")
                fs::create_symlink(entry.path(), made / entry.path().filename(), error);
        fs::create_directory(made / "schematics", error);
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "schematics", error))
            fs::create_symlink(entry.path(), made / "schematics" / entry.path().filename(), error);
        wxImage picture(500, 300);
        picture.SetRGB(wxRect(0, 0, 500, 300), 225, 232, 240);
        picture.SaveFile(wxString::FromUTF8((made / "schematics" / "cockpit.png").string()), wxBITMAP_TYPE_PNG);
        const auto timer = [](int y, lmx::ParameterId listener, const char* label) {
            return "<control type='Timer' x='20' y='" + std::to_string(y) + "' listener='" + std::to_string(listener) +
                   "' label='" + label + "' StartOnInit='1'/>";
        };
        lmtest::WriteFileBytes((made / "schematics" / "cockpit.xml").string(),
                               "<schematic><description name='Cockpit'/><background src='cockpit.png'/>" +
                                   timer(20, kRemoteOnOff, "Run") + timer(120, kPumpListener, "Pump") +
                                   "<control type='ControlItemPushButton' x='20' y='220' paramobjid='" +
                                   std::to_string(kRemoteOnOff) + "' label='Run'/>" +
                                   "<control type='ControlItemPushButton' x='20' y='260' paramobjid='" +
                                   std::to_string(kDigitalInput1) + "' label='Input 1'/></schematic>");
        return wxString::FromUTF8(folder.Path());
    }();
    return path;
}

// The program's data folder is the explorer's while a run lives.
class DataFolderOfTheRun {
public:
    DataFolderOfTheRun() : m_before(lmx::GetProgramDataDir()) { lmx::SetProgramDataDir(DataFolderWithACockpit()); }
    ~DataFolderOfTheRun() { lmx::SetProgramDataDir(m_before); }
    DataFolderOfTheRun(const DataFolderOfTheRun&) = delete;
    DataFolderOfTheRun& operator=(const DataFolderOfTheRun&) = delete;

private:
    wxString m_before;
};

// The lookup table window open for the document; null when none is.
LookupTableFrame* OpenLookupTable(const InverterDocument* document)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<LookupTableFrame*>(window);
            frame != nullptr && document != nullptr && frame->IsShown() && !frame->IsBeingDeleted() &&
            frame->GetPanel() != nullptr && frame->GetPanel()->GetDocument() == document)
            return frame;
    return nullptr;
}

bool IsControlTable(int table)
{
    return table == kSetpointTable || table == kStimulationMaskTable || table == kStimulationInputsTable ||
           table == kStimulationOutputsTable || table == kRemoteTable;
}

// The user's steps after which the program holds no control of the drive.
bool EndsControl(const std::string& stepName)
{
    static const std::set<std::string> ending = {"disable",  "setpoint-release", "stimulate-off", "reset",
                                                 "disconnect", "close", "exit"};
    return ending.count(stepName) != 0;
}

// What the drive holds by remote control, as its tables say.
struct HeldControl {
    uint32_t remote = 0;
    uint32_t setpoint = 0; // the float's bits
    uint32_t stimulationMask = 0;
    // The drive takes its set point or stimulations from the program: the
    // user set them, and no release (0) went since. Its tables alone cannot
    // tell a set point of 0 under control from a released one.
    bool setpointControl = false;
    bool stimulationControl = false;

    // Values the program set that the drive still holds.
    bool HoldsValues() const { return remote != 0 || setpoint != 0 || stimulationMask != 0; }
    bool HoldsAnything() const { return HoldsValues() || setpointControl || stimulationControl; }
    // An accepted write of a control table changes what the drive holds; in
    // the user's own set or stimulate step it takes control of that value.
    // A step clicked at once is judged with the one after it (earlierStep):
    // its writes take control too, unless that later step ends control.
    void Take(int table, const fakedrive::Bytes& payload, const std::string& stepName,
              const std::string& earlierStep = std::string())
    {
        const auto takenBy = [&](const char* name) {
            return stepName == name || (earlierStep == name && !EndsControl(stepName));
        };
        const uint32_t word = fakedrive::Word(payload, 0);
        if (table == kRemoteTable) {
            remote = word;
        } else if (table == kSetpointTable) {
            setpoint = word;
            setpointControl = takenBy("setpoint") || (setpointControl && !EndsControl(stepName));
        } else if (table == kStimulationMaskTable) {
            stimulationMask = word;
            stimulationControl = takenBy("stimulate") || (stimulationControl && !EndsControl(stepName));
        }
    }
    std::string Text() const
    {
        std::ostringstream text;
        text << "remote word " << remote << ", set point bits 0x" << std::hex << setpoint << ", stimulation mask 0x"
             << stimulationMask;
        return text.str();
    }
};

HeldControl HeldBy(const FakeDrive& drive)
{
    HeldControl held;
    held.remote = fakedrive::Word(drive.Table(kRemoteTable), 0);
    held.setpoint = fakedrive::Word(drive.Table(kSetpointTable), 0);
    held.stimulationMask = fakedrive::Word(drive.Table(kStimulationMaskTable), 0);
    return held;
}

int RefusalCode(const std::string& reply)
{
    const std::string prefix = "refused 0x";
    return reply.rfind(prefix, 0) == 0 ? std::stoi(reply.substr(prefix.size()), nullptr, 16) : 0;
}

bool Accepted(const std::string& reply)
{
    return reply == "OK" || (reply.size() > 3 && reply.compare(reply.size() - 4, 4, ", OK") == 0);
}

// The drive's reply never reached the program whole: lost, or garbled on the line.
bool LeftUnanswered(const std::string& reply)
{
    return reply.rfind("lost", 0) == 0 || reply.rfind("garbled", 0) == 0;
}

// The drive sits in its boot loader, its firmware untouched or waiting for the pages.
bool WaitsInItsBootLoader(FakeDrive::FirmwareState state)
{
    return state == FakeDrive::FirmwareState::BootLoader || state == FakeDrive::FirmwareState::AwaitingUpdate;
}

// What a message says of a drive it names waiting in its boot loader: the
// update run again reaches it there.
constexpr const char* kUpdateAgainReachesIt = "firmware update again";

// The fake drive carries out a request whose reply it then loses or garbles:
// only its refusal leaves the drive as it was. The program cannot tell such a
// write from a taken one, so what it set that way is owed its release.
bool TakenByTheDrive(const std::string& reply)
{
    return Accepted(reply) || RefusalCode(reply) == 0;
}

// ---- Services under the drive's own scope: the firmware update interrupted ----

// The firmware update's steps in the order the dialog takes them; the user's
// Abort or close box acts once the dialog is at one of them or past it.
int FirmwareStepPosition(int step)
{
    using S = FirmwareUpdateDialog::Step;
    static const std::vector<std::vector<int>> order = {
        {S::ConnectSlow, S::ConnectSlowRetry}, {S::ResetSent}, {S::ResetWait}, {S::ConnectFast},
        {S::ConnectFastRetry},                 {S::StartSent}, {S::Programming}};
    for (size_t i = 0; i < order.size(); ++i)
        if (std::find(order[i].begin(), order[i].end(), step) != order[i].end())
            return static_cast<int>(i);
    return -1;
}

// The user's hand on the running firmware dialog: once it reached the step
// (a position of FirmwareStepPosition), Abort is clicked or the close box
// used, as a user does; a disabled Abort and a refused close do nothing.
class FirmwareDialogHand : public wxTimer {
public:
    FirmwareDialogHand(bool closeBox, int position) : m_closeBox(closeBox), m_position(position) { Start(2); }
    ~FirmwareDialogHand() override { Stop(); }

    void Notify() override
    {
        FirmwareUpdateDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<FirmwareUpdateDialog*>(window); found != nullptr && found->IsShown())
                dialog = found;
        if (dialog == nullptr || dialog->HasEnded() || FirmwareStepPosition(dialog->GetStep()) < m_position)
            return;
        Stop();
        if (m_closeBox) {
            dialog->Close();
            return;
        }
        auto* abort = dynamic_cast<wxButton*>(dialog->FindWindow(FirmwareUpdateDialog::kAbortButtonId));
        if (abort == nullptr || !abort->IsEnabled())
            return;
        wxCommandEvent click(wxEVT_BUTTON, FirmwareUpdateDialog::kAbortButtonId);
        click.SetEventObject(abort);
        abort->ProcessWindowEvent(click);
    }

private:
    bool m_closeBox;
    int m_position;
    // The hand sees each step the dialog reaches before the clock moves on.
    const explorer::BeforeClockMoves m_looks{[this] {
        if (IsRunning())
            Notify();
    }};
};

// ---- A download whose line hangs after the drive took a write ----

// The user's hand on a running transfer dialog while the line to the drive
// hangs: once the drive carried out a write and holds its reply back, the
// line hangs (the adapter stops answering its driver), and the user then
// waits (0), clicks Abort (1), uses the close box (2) or uses it twice in a
// row (3), or presses Esc (4). The line comes back,
// and the held reply leaves, when the hand goes.
class TransferDialogHand : public wxTimer {
public:
    TransferDialogHand(FakeDrive& drive, const zsptest::InProcessDrive& line, int how)
        : m_drive(drive), m_line(line), m_how(how)
    {
        Start(2);
    }
    ~TransferDialogHand() override
    {
        Stop();
        m_drive.ReleaseHeldReplies();
        m_hold.reset();
    }

    void Notify() override
    {
        if (!m_hold) {
            if (m_drive.HeldReplies() == 0)
                return;
            m_hold = m_line.HangLine();
        }
        AccessParametersDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<AccessParametersDialog*>(window); found != nullptr && found->IsShown())
                dialog = found;
        if (dialog == nullptr || !dialog->IsEnabled())
            return;
        Stop();
        if (m_how == 0)
            return;
        m_ended = true;
        if (m_how == 4) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dialog);
            dialog->ProcessWindowEvent(escape);
            return;
        }
        if (m_how >= 2) {
            const wxWeakRef<AccessParametersDialog> shown(dialog);
            dialog->Close();
            // An impatient user closes it again while it aborts.
            if (m_how == 3 && shown && shown->IsShown())
                shown->Close();
            return;
        }
        auto* abort = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_ABORT));
        if (abort == nullptr || !abort->IsEnabled())
            return;
        wxCommandEvent click(wxEVT_BUTTON, wxID_ABORT);
        click.SetEventObject(abort);
        abort->ProcessWindowEvent(click);
    }

    // The user ended the dialog (Abort, Esc or the close box) while it ran.
    bool Ended() const { return m_ended; }

private:
    FakeDrive& m_drive;
    const zsptest::InProcessDrive& m_line;
    int m_how;
    bool m_ended = false;
    std::shared_ptr<void> m_hold;
    // The hand sees the held reply before the clock moves on.
    const explorer::BeforeClockMoves m_looks{[this] {
        if (IsRunning())
            Notify();
    }};
};

// ---- Questions read a while before they are answered ----

// A user who reads a question that offers Retry for 15 s (of the program's
// clock) before answering it as chosen; the answer's labels are Retry, Ignore
// and Abort. The question is recorded like every box, then shown on screen as
// the program would show it for the rest of the time; the program's clocks run
// meanwhile. Other boxes go on to the recorder. A user whose Retry brings
// the same question back again and again gives up only where a step said so
// (give-up): after that many Retries in a row the next answer is Abort.
class SlowQuestionReader {
public:
    static constexpr long kReadingMs = 15000;

    // One question read: the box's index among the recorded ones, and the
    // wire's length and the recorded boxes when it was answered.
    struct Read {
        size_t box = 0;
        size_t boxesAtAnswer = 0;
        size_t wireAtAnswer = 0;
        int answer = 0;
    };

    SlowQuestionReader(Boxes& boxes, std::function<size_t()> wire) : m_boxes(boxes), m_wire(std::move(wire))
    {
        m_next = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) { return Take(request); });
    }
    ~SlowQuestionReader() { lmx::SetMessageBoxHandler(m_next); }
    SlowQuestionReader(const SlowQuestionReader&) = delete;
    SlowQuestionReader& operator=(const SlowQuestionReader&) = delete;

    // From now on every question that offers Retry is read, then answered so
    // (0: none of them is read).
    void AnswerWith(int answer) { m_answer = answer; }
    // From now on, after so many Retries in a row the next answer is Abort
    // (0: never).
    void GiveUpAfter(int retries) { m_giveUpAfter = std::max(retries, 0); }
    const std::vector<Read>& Reads() const { return m_reads; }

private:
    int Take(const lmx::MessageBoxRequest& request)
    {
        if (m_answer == 0 || !(request.style & lmx::MD_RETRY))
            return m_next(request);
        const lmx::ClockStopWatch reading;
        Read read;
        read.box = m_boxes.Count();
        const bool givesUp = m_answer == wxID_RETRY && m_giveUpAfter > 0 && m_retriesInARow >= m_giveUpAfter;
        read.answer = givesUp ? wxID_ABORT : m_answer;
        m_retriesInARow = read.answer == wxID_RETRY ? m_retriesInARow + 1 : 0;
        m_boxes.AnswerNextQuestion(read.answer);
        m_next(request);
        lmx::MessageDialog shown(request.parent, request.message, request.caption, request.style);
        lmx::ClockTimer answered;
        answered.Bind(wxEVT_TIMER, [&shown](wxTimerEvent&) {
            if (shown.IsModal())
                shown.EndModal(wxID_NONE);
        });
        answered.StartOnce(static_cast<int>(std::max(1L, kReadingMs - reading.Time())));
        shown.ShowModal();
        // The box may be closed early by a key the dialog watch sends; the
        // user still reads on.
        explorer::WaitOnClock([] { return false; }, std::max(0L, kReadingMs - reading.Time()));
        read.boxesAtAnswer = m_boxes.Count();
        read.wireAtAnswer = m_wire();
        m_reads.push_back(read);
        return read.answer;
    }

    Boxes& m_boxes;
    std::function<size_t()> m_wire;
    lmx::MessageBoxHandler m_next;
    int m_answer = 0;
    int m_giveUpAfter = 0;
    int m_retriesInARow = 0;
    std::vector<Read> m_reads;
};

// The answers a slow reader gives, by the step's argument.
constexpr int kSlowAnswers[] = {wxID_RETRY, wxID_IGNORE, wxID_ABORT};

// ---- What the steps reach: menu commands, tools and control item handlers ----

// The control item a window belongs to, and the handler a click or key on
// it reaches: "ControlItemPCOnOff: Start", "...: override box", "...: field".
std::string HandlerOf(wxWindow* window)
{
    wxWindow* item = window;
    while (item != nullptr && dynamic_cast<ControlItem*>(item) == nullptr && !item->IsTopLevel())
        item = item->GetParent();
    if (item == nullptr || dynamic_cast<ControlItem*>(item) == nullptr || item == window)
        return {};
    std::string kind;
    if (dynamic_cast<wxCheckBox*>(window) != nullptr || dynamic_cast<lmx::CheckBox*>(window) != nullptr)
        kind = "override box";
    else if (auto* button = dynamic_cast<wxAnyButton*>(window))
        kind = button->GetLabel().utf8_string();
    else if (dynamic_cast<lmx::TextWithUnitCtrl*>(window) != nullptr)
        kind = "field";
    else
        return {};
    return Boxes::ClassName(item) + ": " + kind;
}

// Records the menu commands, tools and control item handlers that events
// reach while it lives, and those the windows offer (the menu bar, the tool
// bar, the items of the Control page and of the side bar, as they show).
class Reach : public wxEventFilter {
public:
    Reach() { wxEvtHandler::AddFilter(this); s_current = this; }
    ~Reach() override
    {
        wxEvtHandler::RemoveFilter(this);
        s_current = nullptr;
    }
    static Reach* Current() { return s_current; }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU) {
            m_reached.insert(CommandName(event.GetId()));
        } else if (type == wxEVT_CHECKBOX || type == wxEVT_TOGGLEBUTTON || type == wxEVT_BUTTON ||
                   type == wxEVT_CHAR) {
            if (const std::string handler = HandlerOf(dynamic_cast<wxWindow*>(event.GetEventObject()));
                !handler.empty())
                m_reached.insert(handler);
        }
        return Event_Skip;
    }

    // What the frame offers now.
    void NoteOffered(MainFrame& frame)
    {
        if (wxMenuBar* menuBar = frame.GetMenuBar())
            for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
                NoteMenu(*menuBar->GetMenu(i), menuBar->GetMenuLabelText(i).utf8_string());
        if (wxToolBar* toolBar = frame.GetToolBar())
            for (size_t i = 0; i < toolBar->GetToolsCount(); ++i)
                if (const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
                    tool != nullptr && !tool->IsSeparator() && !tool->IsControl())
                    Offer(tool->GetId(), "tool: " + tool->GetShortHelp().utf8_string());
        if (auto* page = dynamic_cast<MainPanelWithControlItems*>(frame.GetCurrentPage()))
            for (ControlItem* item : page->GetItems())
                NoteHandlers(item);
        if (auto* sideBar = dynamic_cast<SideBarPanel*>(frame.GetSideBar()))
            NoteHandlers(sideBar);
    }

    // Every handler offered and not reached, with its name.
    std::set<std::string> Unreached() const
    {
        std::set<std::string> unreached;
        for (const std::string& name : m_offered)
            if (m_reached.count(name) == 0)
                unreached.insert(name);
        return unreached;
    }
    std::set<std::string> Reached() const
    {
        std::set<std::string> reached;
        for (const std::string& name : m_offered)
            if (m_reached.count(name) != 0)
                reached.insert(name);
        return reached;
    }

private:
    void NoteMenu(wxMenu& menu, const std::string& path)
    {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            std::string name = path + " > " + item->GetItemLabelText().utf8_string();
            // A recent file's item names its path, which each run makes anew.
            if (item->GetId() >= wxID_FILE1 && item->GetId() <= wxID_FILE9)
                name = path + " > (a recent file)";
            if (item->IsSubMenu())
                NoteMenu(*item->GetSubMenu(), name);
            else if (!item->GetItemLabelText().empty())
                Offer(item->GetId(), name);
        }
    }
    // A command offered in the menu and as a tool counts once, by its menu name.
    void Offer(int id, const std::string& name)
    {
        if (m_names.emplace(id, name).second)
            m_offered.insert(name);
    }
    std::string CommandName(int id) const
    {
        const auto found = m_names.find(id);
        return found != m_names.end() ? found->second : "command " + std::to_string(id);
    }
    void NoteHandlers(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (const std::string handler = HandlerOf(child); !handler.empty())
                m_offered.insert(handler);
            NoteHandlers(child);
        }
    }

    static inline Reach* s_current = nullptr;
    std::map<int, std::string> m_names;
    std::set<std::string> m_offered;
    std::set<std::string> m_reached;
};

// What the CI seeds leave unreached, each with the reason no step takes it.
const std::map<std::string, const char*>& NotReachedOnPurpose()
{
    static const std::map<std::string, const char*> reasons = {
        {"Administration > MMI Administration",
         "edits the panel records' own definitions at the administrator's level; no rule judges a record's layout"},
        {"Administration > Parameter Administration",
         "edits the parameter records' own definitions at the administrator's level; no rule judges a record's layout"},
        {"Administration > Save motor parameter", "writes a file of the motor's data; it sends nothing to the drive"},
        {"Device > Auto write values", "not a step yet: edits would go out as typed, as analog-input-type's does"},
        {"Device > Close", "posts File > Close, the command the close steps send"},
        {"Device > Disconnect", "the connect and disconnect steps press the tool bar's Disconnect tool, one handler"},
        {"Device > Language text download", "writes the drive's display texts; no rule judges them"},
        {"Extra > Access Level", "asks a password in a dialog of its own; the steps set the level as the user's login does"},
        {"Extra > Language", "changes the program's texts, which the rules read in English"},
        {"File > Open", "opens a file, a document without a drive"},
        {"File > Recent Files > (a recent file)", "opens a file, a document without a drive"},
        {"Oscilloscope > Add comment", "a recording's note; nothing of a drive"},
        {"Oscilloscope > Export data file", "writes a recording to a file; nothing of a drive"},
        {"Oscilloscope > Export image file", "writes a picture of a recording; nothing of a drive"},
        {"Oscilloscope > Save oscilloscope data", "writes a recording to a file; nothing of a drive"},
        {"Window > Close All", "closes every document as Exit's question does, without ending the program"},
        {"ControlItemPushButton: ", "the sample panel's push button has no step yet"},
        {"Selection > Control", "the selection step sends it; the CI seeds do not walk it"},
        {"Selection > Device Info", "the selection step sends it; the CI seeds do not walk it"},
        {"Selection > Parameter", "the selection and analog-input-type steps send it; the CI seeds do not walk them"},
        {"ControlItemPCOnOff: stop", "the stop step presses it; the CI seeds stop no running drive"},
        {"ControlItemSetpointController: stop", "the setpoint-stop step presses it; the CI seeds stop no started controller"},
    };
    return reasons;
}

// One run of a sequence: a program session that opens the fake drive on its
// COM alias, the steps sent as the user's actions send them, the checks after
// each. The message recorder answers every box, the control warning is
// confirmed.
class World {
public:
    explicit World(std::set<int> rules) : m_rules(std::move(rules))
    {
        m_manager = std::make_unique<lmx::DocManager>();
        m_session = std::make_unique<AppSession>(m_manager.get());
        SetAccessLevel(3);
    }
    ~World()
    {
        m_drive.ClearFaults();
        // The run is over: what is left is closed without a user, and a
        // question on the way gets what keeps and changes nothing (Abort).
        m_messages.Answer({});
        m_messages.AnswerFromNowOn(Boxes::Declining());
        if (m_manager) {
            lmtest::DiscardAndCloseAllDocuments(*m_manager);
        }
        m_session.reset();
        m_manager.reset();
        SetAccessLevel(2);
        m_drive.Stop();
    }

    // The drive on its COM port: reached in the same process, or with
    // EXPLORER_LINK=pty over a pseudo-terminal behind the port's alias.
    bool StartDriveOnPort(FakeDrive& drive, int port)
    {
        const char* link = Environment("EXPLORER_LINK");
        if (link != nullptr && std::strcmp(link, "pty") == 0)
            return drive.StartPty(port);
        m_inProcessDrives.push_back(std::make_unique<zsptest::InProcessDrive>(drive, port));
        return true;
    }

    // Opens the drive; false (with the reason) when it did not get ready.
    bool Open(std::string& why)
    {
        if (!StartDriveOnPort(m_drive, ComPort())) {
            why = "the fake drive did not start";
            return false;
        }
        m_drive.AddBusAddress({});
        fakedrive::SetCompleteDrive(m_drive);
        AddAnalogInput1Type();
        AddRampTimeAtItsLowerLimit();
        AddPump();
        fakedrive::SetSamplePanel(m_drive);
        m_drive.SetInternalScope(kInternalScopeTable, {0, kInternalScopeBase, 0},
                                 {0, 0, 0, kInternalScopeOff, 2, kInternalScopeOff, 1, 0, 10});
        // Its memory: a time base and the four channels' samples.
        m_drive.SetInternalScopeMemory(kInternalScopeBase,
                                       std::vector<std::vector<float>>(5, std::vector<float>(2000, 1.0f)));
        // A recording selects its signals on the drive and polls their values.
        m_drive.SetScopeSelectionTable(kScopeSampleTable);
        m_drive.SetStrict(true);
        m_document = lmtest::OpenReadyDravonDrive(*m_session, *m_manager, ComPort());
        if (m_document == nullptr) {
            why = "the drive did not open: " + m_messages.LastMessage().utf8_string();
            return false;
        }
        for (lmx::ParameterId id : {kRemoteOnOff, kSetpointController})
            if (!m_document->ParameterExists(id))
                m_document->AddControlValue(0, id, lm::Variant(false));
        // Digital input 1's stimulation, a toggle on the Control page.
        if (!m_document->ParameterExists(kDigitalInput1))
            m_document->AddControlValue(0, kDigitalInput1, lm::Variant(false));
        AddActualValue();
        Quiet();
        m_drive.ClearLog();
        return true;
    }

    // Runs the steps, checking the rules after each; the first rule broken.
    std::optional<Violation> Run(const Sequence& sequence)
    {
        return explorer::RunSteps(sequence, {[this] { return DocumentAlive(); }, [this] { NoteStepStart(); },
                                             [this](const Step& step) { return Act(step); }, [this] { Quiet(); },
                                             [this] {
                                                 return ", recording " + RecordingText() + ", " +
                                                        std::to_string(m_recordingSeen.samples) + " samples\n" +
                                                        Messages();
                                             },
                                             [this](const Step& step) { return Check(step); }});
    }

    // The state a step starts from, for the rules that compare before and after.
    void NoteStepStart()
    {
        // A step clicked on at once is judged with the one after it, from
        // where it began: what it sent may reach the wire only in the next
        // step, and is the earlier step's own.
        if (std::exchange(m_keepStepStart, false))
            return;
        m_earlierStep.clear();
        m_before = HeldBy(m_drive);
        m_before.setpointControl = m_setpointControl;
        m_before.stimulationControl = m_stimulationControl;
        m_logBefore = m_drive.ExchangeCount();
        m_fileValues.clear();
        m_messagesBefore = m_messages.Count();
        m_connectedAtStepStart = StatusBarShowsConnected();
        // The recording as the user sees it (or saw it last) and as the drive answered it.
        m_recordingBefore = HoldsUnsavedRecording();
        m_recordingRanBefore = m_recordingBefore && m_recordingSeen.running;
        m_samplesBefore = m_recordingBefore ? m_recordingSeen.samples : 0;
        m_samplesAnsweredUnseenBefore = m_recordingBefore && m_recordingSeen.answeredUnseen;
        // Until the drive takes a start the page counts the samples the
        // settings ask for: what the recording holds is what the drive answered.
        if (m_recordingRanBefore && !m_samplesAnsweredUnseenBefore)
            m_samplesBefore = std::min(m_samplesBefore, SampleReadsAnswered());
    }

    // The drive's wire log since the run began, one exchange a line.
    std::string WireLog() const
    {
        std::string text;
        for (const std::string& line : m_drive.DecodedLog())
            text += "  " + line + "\n";
        if (m_secondDrive) {
            text += "the second drive's wire log:\n";
            for (const std::string& line : m_secondDrive->DecodedLog())
                text += "  " + line + "\n";
        }
        return text;
    }
    std::string Messages() const { return m_messages.Text(); }

private:
    using Action = std::function<void(World&, int)>;
    static const std::map<std::string, Action>& Actions();

    // The drive reports an actual value, as a drive with a value list does:
    // the side bar (View > My Controls), whose error list has the Reset
    // that acknowledges errors, shows only for such a drive.
    void AddActualValue()
    {
        InverterParameterObjectVector& values = *m_document->GetParameterVector();
        std::vector<lmx::ParameterId> ids(std::begin(kErrorWordIds), std::end(kErrorWordIds));
        ids.push_back(kActualValue);
        for (lmx::ParameterId id : ids) {
            if (values.Exists(id))
                continue;
            values.Create(id, nullptr);
            m_drive.SetTable(static_cast<uint16_t>(id & 0xFFFF), zsptest::LE32(0));
            for (const wchar_t* key : {L"value", L"pwl_rd"})
                values.SetProperty(id, key, lm::Variant(static_cast<uint32_t>(0)),
                                   lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        }
        // The oscilloscope records it by its name.
        values.SetProperty(kActualValue, wxT("label"), lm::Variant(L"Output frequency"),
                           lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
        if (MainFrame* frame = Frame())
            frame->UpdateMenuStates();
    }

    // The drive holds analog input 1's type, a voltage input (1) of 1 or 2.
    void AddAnalogInput1Type()
    {
        ZSP::ParameterRecord record = fakedrive::MakeParameter(kAnalogInput1TypeIndex, "Analog input 1 type", 1.0f);
        record.SetUserName("Analog input 1 type");
        record.SetFloat(ZSP::RecordBase::kLimitLo, 1.0f);
        record.SetFloat(ZSP::RecordBase::kLimitHi, 2.0f);
        m_drive.SetRecord(fakedrive::kParameterTable, fakedrive::RecordBytes(record));
    }

    // The drive's parameter window (Selection > Parameter), while it is open.
    ParameterFrame* ParameterWindow() const
    {
        wxView* view = DocumentAlive() ? m_document->FindView(InverterViewParameter::GetModeName(0)) : nullptr;
        return view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    }
    // The parameter's row in the parameter window, once the window shows it; -1 before.
    int ParameterRow(lmx::ParameterId id) const
    {
        ParameterFrame* parameters = ParameterWindow();
        return parameters != nullptr ? parameters->GetGrid()->FindRow(id) : -1;
    }

    // The user opens the parameter window (Selection > Parameter), types the
    // parameter's value into its row of all parameters, which writes it to
    // the drive, and closes the window again.
    void EditParameter(lmx::ParameterId id, double value)
    {
        MainFrame* frame = Frame();
        // Whether the drive has the parameter the user learns from its row in the window.
        if (frame == nullptr || !DocumentAlive() || !MenuOffers(*frame, cmd::Parameter))
            return;
        Command(cmd::Parameter);
        const auto row = [&] { return ParameterRow(id); };
        explorer::WaitOnClock([&] { return row() >= 0; }, 5000);
        const wxWeakRef<ParameterFrame> parameters(ParameterWindow());
        if (row() >= 0) {
            ParameterGrid* grid = parameters->GetGrid();
            m_messages.Answer({wxID_YES});
            gridtest::TypeAndEnter(grid, row(), grid->FindColumn(kValue), wxString::Format(wxT("%g"), value));
            m_messages.Answer({});
            AwaitTheDrive();
        }
        if (parameters)
            parameters->Close();
        lmtest::Settle();
    }

    // The user types a value into the parameter window and at once a
    // correction of it, each with Enter, while the drive answers the first
    // write the seconds late (from 2 on past the link's wait); the window
    // stays open, and the user's next step comes at once, before the drive
    // answered.
    void EditWhileTheDriveAnswersLate(int seconds)
    {
        MainFrame* frame = Frame();
        if (frame == nullptr || !DocumentAlive() || !MenuOffers(*frame, cmd::Parameter))
            return;
        Command(cmd::Parameter);
        const lmx::ParameterId id = ZSP::ParameterIndexToId(kEditedIndex);
        const auto row = [&] { return ParameterRow(id); };
        explorer::WaitOnClock([&] { return row() >= 0; }, 5000);
        const wxWeakRef<ParameterFrame> parameters(ParameterWindow());
        if (row() < 0)
            return;
        fakedrive::FaultRule late;
        late.match.operation = fakedrive::FaultMatch::Operation::Write;
        late.match.table = fakedrive::kParameterTable;
        late.fault = {fakedrive::Fault::LateReply, std::max(seconds, 1) * 1000, 1};
        m_drive.AddFault(late);
        const size_t messagesBefore = m_messages.Count();
        const size_t exchangesBefore = m_drive.ExchangeCount();
        // Values typed while the drive is not reached wait for Write values: rule 8 judges none of them.
        const bool connected = StatusBarShowsConnected();
        m_typed.reset();
        for (const wxString& value : {kEditedTyped, kEditedCorrected}) {
            ParameterGrid* grid = parameters->GetGrid();
            m_messages.Answer({wxID_YES});
            gridtest::TypeAndEnter(grid, row(), grid->FindColumn(kValue), value);
            m_messages.Answer({});
            if (!parameters || row() < 0)
                break;
            // The window took the value where its cell shows it after Enter.
            double typed = 0;
            double shown = 0;
            const wxString cell = grid->GetCellValue(row(), grid->FindColumn(kValue));
            if (connected && value.ToDouble(&typed) && cell.BeforeFirst(' ').ToDouble(&shown) && shown == typed)
                m_typed = Typed{messagesBefore, exchangesBefore, static_cast<float>(typed)};
        }
        m_atOnce = 1;
    }

    // The drive exported to a download file through the File menu (after
    // Device > Read, so that the file holds what the drive holds), then
    // downloaded back with File > Download at the access level, the questions
    // answered Yes.
    void ExportAndDownloadBack(int level, const std::function<void()>& beforeDownload = {})
    {
        if (Frame() == nullptr)
            return;
        const wxString path = wxString::FromUTF8(m_files.File("exported.dwl"));
        // A save the user declines leaves no file of this step: the download
        // goes only with what the drive was just exported to, never an
        // earlier step's file that the rules would take for this one's.
        if (wxFileExists(path))
            wxRemoveFile(path);
        m_messages.Answer({wxID_YES, wxID_YES});
        Command(cmd::Read);
        Quiet();
        NoteTheFileSaved();
        {
            const lmtest::ChosenFiles chosen({path});
            Command(cmd::SaveParaUpdate);
        }
        m_messages.Answer({});
        if (!wxFileExists(path) || !DocumentAlive())
            return;
        if (beforeDownload)
            beforeDownload();
        SetAccessLevel(std::clamp(level, 1, 5));
        {
            const lmtest::ChosenFiles chosen({path});
            m_messages.Answer({wxID_YES, wxID_YES, wxID_YES});
            Command(cmd::FileDownload);
            m_messages.Answer({});
        }
        SetAccessLevel(3);
    }

    // Device > Firmware Update with a small S-record file, the dialogs
    // answered, the update's waits cut short as the window tests cut them.
    // The drive has a boot loader while the update runs.
    void UpdateFirmware()
    {
        m_restartsBeforeUpdate = -1;
        if (Frame() == nullptr)
            return;
        const std::string path = m_files.File("firmware.rec");
        if (!lmtest::WriteFileBytes(path, srectest::Image(0x30000, 32, 16)))
            return;
        m_drive.SetBootLoader(true);
        m_promiseStoodAtFirmwareStep = WaitsInItsBootLoader(m_drive.GetFirmwareState()) &&
                                       m_messages.SaidSince(0, kUpdateAgainReachesIt);
        // The drive's flash holds its old firmware where the file's pages go:
        // after the update it holds the file only where every page was written.
        std::vector<uint8_t> image;
        srectest::Image(0x30000, 32, 16, &image);
        m_drive.SetPage(kFlashPageKind, 0x30000, fakedrive::Bytes(image.size(), kOldFirmwareByte));
        m_restartsBeforeUpdate = m_drive.Restarts();
        {
            const lmtest::QuickFirmwareUpdates quick;
            const lmtest::ChosenFiles chosen({wxString::FromUTF8(path)});
            m_messages.Answer({wxID_YES, wxID_YES});
            Command(cmd::FirmwareUpdate);
            m_messages.Answer({});
        }
        m_firmwareState = m_drive.GetFirmwareState();
        m_firmwareWritten = m_drive.Page(kFlashPageKind, 0x30000, image.size()) == image;
        if (m_firmwareState == FakeDrive::FirmwareState::Running)
            m_drive.SetBootLoader(false);
    }


    // ---- Factory settings, the drive's refusals of one record, the warning
    // declined, downloads onto a drive whose values changed ----

    // What the drive holds of each parameter record, by index.
    std::map<unsigned, ZSP::ParameterRecord> DriveParameters() const
    {
        std::map<unsigned, ZSP::ParameterRecord> records;
        for (unsigned index = 0; index < 1024; ++index) {
            const fakedrive::Bytes bytes = m_drive.Record(fakedrive::kParameterTable, static_cast<uint16_t>(index));
            if (bytes.size() < ZSP::RecordBase::kSize)
                continue;
            ZSP::ParameterRecord record;
            std::copy_n(bytes.begin(), ZSP::RecordBase::kSize, record.Bytes());
            records[index] = record;
        }
        return records;
    }

    // The file the next download writes holds what the drive holds now (the
    // user read it and saved it just before); the drive's own panel then
    // changes every value the level may write to another within its limits,
    // so that the download has something to change and rule 3 can see what
    // it wrote.
    void TheDriveChangesSinceTheFile(int level)
    {
        m_fileValues.clear();
        m_fileLevel = std::clamp(level, 1, 5);
        for (auto& [index, record] : DriveParameters()) {
            const float lo = record.GetFloat(ZSP::RecordBase::kLimitLo);
            const float hi = record.GetFloat(ZSP::RecordBase::kLimitHi);
            const float value = record.GetFloat(ZSP::RecordBase::kValue);
            if (record.IsIpv4() || record.GetWriteAccess() > static_cast<unsigned>(m_fileLevel) || !(lo < hi))
                continue;
            m_fileValues[index] = record;
            record.SetFloat(ZSP::RecordBase::kValue, value == lo ? hi : lo);
            m_drive.SetRecord(fakedrive::kParameterTable, fakedrive::RecordBytes(record));
        }
    }

    // Device > Factory settings, as offered in the menu, answered Reset (a
    // later question takes what a step named): the firmware's default file beside the
    // program, which holds what the drive held when the user last read it, is
    // written to the drive, whose panel changed the values since.
    void FactorySettings()
    {
        MainFrame* frame = Frame();
        if (frame == nullptr || !MenuOffers(*frame, cmd::FactorySettings))
            return;
        Command(cmd::Read);
        Quiet();
        if (!DocumentAlive() || !WriteFactorySettingsFile())
            return;
        TheDriveChangesSinceTheFile(GetAccessLevel());
        m_messages.Answer({wxID_OK});
        Command(cmd::FactorySettings);
        m_messages.Answer({});
    }
    bool WriteFactorySettingsFile()
    {
        m_document->UpdateFactorySettingsFile();
        const wxString path = m_document->GetFactorySettingsFile();
        if (path.empty())
            return false;
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Written aside and moved in place: runs side by side share the file.
        const wxString aside = path + wxString::Format(wxT(".%lu"), wxGetProcessId());
        return m_document->WriteParameterFile(aside, DravonDeviceFileFormat()) && wxRenameFile(aside, path, true);
    }
    // The menu item is there and enabled, as the user sees it.
    static bool MenuOffers(MainFrame& frame, int id) { return explorer::MenuOffers(&frame, id); }

    // Enable ticked and the manual-control warning that comes answered
    // Cancel: the user declines to take control.
    void EnableDeclined()
    {
        auto* item = ControlItemOf<ControlItemPCOnOff>(kRemoteOnOff);
        lmx::CheckBox* box = item != nullptr ? item->GetOverrideBox() : nullptr;
        if (box == nullptr || !box->IsEnabled() || BoxShows(box) == Shown::Held)
            return;
        m_messages.Answer({wxID_CANCEL});
        valuerowtest::Tick(box, true);
        m_messages.Answer({});
    }

    // From now on the drive refuses writes of analog input 1's type record:
    // write protected (0x89), or as a record it does not have (0x01).
    void RefuseTheRecord(uint8_t code)
    {
        if (code == 0x89) {
            m_drive.SetWriteProtected(fakedrive::kParameterTable, kAnalogInput1TypeIndex, true);
            return;
        }
        m_drive.SetMissingRecordError(fakedrive::kParameterTable, code);
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.match.table = fakedrive::kParameterTable;
        rule.match.index = static_cast<int>(kAnalogInput1TypeIndex);
        rule.fault = {fakedrive::Fault::DeviceError, code, -1};
        m_drive.AddFault(rule);
    }

    // A second drive on a COM alias of its own, opened as a second document
    // (File > Open of its port, as the program takes it from its command
    // line); the user takes manual control of it on its own frame and starts
    // it. The first document's steps go on beside it.
    void OpenSecondDrive()
    {
        if (!DocumentAlive() || SecondDocumentAlive())
            return;
        const int port = ComPort() + 1;
        if (!StartSecondDrive())
            return;
        const wxDocVector before = m_manager->GetDocumentsVector();
        m_session->OpenFileArguments(wxArrayString(1, wxString::Format(wxT("COM%d"), port)));
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            if (std::find(before.begin(), before.end(), doc) == before.end())
                m_secondDocument = dynamic_cast<DravonDeviceDocument*>(doc);
        // The second drive's frame shows it reached and its values read.
        const auto secondFrame = [&] {
            return SecondDocumentAlive() ? dynamic_cast<MainFrame*>(m_secondDocument->GetDocumentWindow()) : nullptr;
        };
        explorer::WaitOnClock([&] { return !SecondDocumentAlive() || explorer::ShowsTheDriveReady(secondFrame()); },
                              30000);
        if (!explorer::ShowsTheDriveReady(secondFrame()))
            return;
        if (!m_secondDocument->ParameterExists(kRemoteOnOff))
            m_secondDocument->AddControlValue(0, kRemoteOnOff, lm::Variant(false));
        auto* frame = dynamic_cast<MainFrame*>(m_secondDocument->GetDocumentWindow());
        explorer::TickEnable(m_messages, frame, m_secondDocument, true);
        explorer::DeliverUntilQuiet([&] { return m_secondDrive->ExchangeCount(); });
        if (SecondDocumentAlive())
            explorer::PressStartOrStop(frame, m_secondDocument, true);
        explorer::DeliverUntilQuiet([&] { return m_secondDrive->ExchangeCount(); });
    }
    bool StartSecondDrive()
    {
        if (m_secondDrive)
            return true;
        m_secondDrive = std::make_unique<FakeDrive>();
        if (!StartDriveOnPort(*m_secondDrive, ComPort() + 1)) {
            m_secondDrive.reset();
            return false;
        }
        m_secondDrive->AddBusAddress({});
        fakedrive::SetCompleteDrive(*m_secondDrive);
        fakedrive::SetSamplePanel(*m_secondDrive);
        m_secondDrive->SetStrict(true);
        return true;
    }
    // File > Close on the second drive's frame, the question about changes
    // (if one comes) answered Close.
    void CloseSecondDrive()
    {
        if (!SecondDocumentAlive())
            return;
        m_secondDrive->ClearLog();
        explorer::EndByCommand(m_messages, dynamic_cast<MainFrame*>(m_secondDocument->GetDocumentWindow()),
                               wxID_CLOSE, wxID_CLOSE, [this] { return SecondDocumentAlive(); });
    }
    bool SecondDocumentAlive() const { return explorer::IsOpen(m_manager.get(), m_secondDocument); }

    std::unique_ptr<FakeDrive> m_secondDrive;
    // Compared with the manager's documents before each use: it may have closed.
    DravonDeviceDocument* m_secondDocument = nullptr;

    // Selection > Control, Parameter, Oscilloscope or Device Info, as the
    // menu offers it.
    void SelectPage(int which)
    {
        static const int pages[] = {cmd::Control, cmd::Parameter, cmd::Oscilloscope, cmd::DeviceInfo};
        MainFrame* frame = Frame();
        const int id = pages[std::clamp(which, 0, 3)];
        if (frame != nullptr && MenuOffers(*frame, id))
            Command(id);
    }
    // Window > Taskbar ticked or unticked, the other way than it shows.
    void ToggleTaskbar()
    {
        MainFrame* frame = Frame();
        wxMenuBar* menuBar = frame != nullptr ? frame->GetMenuBar() : nullptr;
        if (menuBar == nullptr || !MenuOffers(*frame, cmd::Taskbar) || !menuBar->FindItem(cmd::Taskbar)->IsCheckable())
            return;
        explorer::TickMenuItem(frame, cmd::Taskbar, !menuBar->IsChecked(cmd::Taskbar));
    }
    // File > Save As, the file dialog given a file of the user's.
    void SaveAs()
    {
        m_savedTo = wxString::FromUTF8(m_files.File("saved-as.drv"));
        lmtest::CanceledFileDialog files;
        files.answer = m_savedTo;
        Command(wxID_SAVEAS);
        Quiet();
        NoteRecordingSavedWhereTheFileHoldsIt();
    }

    // ---- A busy drive during a download, a panel entry the drive protects
    // since the file was saved ----

    void AddRampTimeAtItsLowerLimit()
    {
        ZSP::ParameterRecord record = fakedrive::MakeParameter(kRampTimeIndex, "Ramp time", kRampTimeLimitLo);
        record.SetUserName("Ramp time");
        record.SetFloat(ZSP::RecordBase::kLimitLo, kRampTimeLimitLo);
        record.SetFloat(ZSP::RecordBase::kLimitHi, 3600.0f);
        m_drive.SetRecord(fakedrive::kParameterTable, fakedrive::RecordBytes(record));
    }

    // The download file is saved now, at the access level the user has.
    void NoteTheFileSaved()
    {
        m_fileSaved = true;
        m_savedFileLevel = GetAccessLevel();
    }

    // The drive answers the download's second parameter write "busy" (0x86) once.
    void BusyOnTheDownload()
    {
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.match.table = fakedrive::kParameterTable;
        rule.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
        rule.skip = 1;
        m_drive.AddFault(rule);
    }

    // While the file waits to be downloaded the drive's panel entry becomes
    // write protected, and its record says so (a write level no access level
    // reaches); the link is lost for a moment and made again, so the
    // download meets the drive's records as they are now.
    void TheDriveProtectsAPanelEntry()
    {
        fakedrive::ProtectPanelEntry(m_drive, kProtectedLaterEntry);
        LoseLink(1, false);
        m_protectedSinceTheFile = true;
    }

    // 3. A download decides before its first write what the drive takes: it
    // asks the drive again three times before it asks the user about an entry
    // (a drive busy once takes it when asked again), and writes no panel
    // entry whose record the drive gave on this link asks a level above the file's.
    std::optional<Violation> ADownloadDecidesWhatTheDriveTakes(const std::vector<LoggedExchange>& log)
    {
        const bool fileSaved = std::exchange(m_fileSaved, false);
        const bool protectedSinceTheFile = std::exchange(m_protectedSinceTheFile, false);
        if (std::optional<Violation> broken = AskedOnlyAfterThreeSilentAsks(log))
            return broken;
        if (protectedSinceTheFile)
            if (std::optional<Violation> broken = NoEntryWrittenAboveTheFilesLevel(log))
                return broken;
        return fileSaved ? NoValueTheDriveTakesRefused() : std::nullopt;
    }

    // A value the step's message refuses as invalid that lies within the
    // drive's limits as the drive compares them: the saved file's decimal as
    // the float word it becomes, against the float limits. The file is read
    // as saved: it holds what the program held, which a failed read leaves
    // behind the drive.
    std::optional<Violation> NoValueTheDriveTakesRefused() const
    {
        DravonParameterObjectVector file;
        DravonParameterUpdateFileFormat format;
        lmxEncodedXMLFile encoded(format);
        lmxEncodedFile::Result read;
        if (!file.ReadFile(encoded, wxString::FromUTF8(m_files.File("exported.dwl")), read) ||
            read.code != lmxEncodedFile::CodeOk)
            return std::nullopt;
        for (const auto& [index, record] : DriveParameters()) {
            wxString name;
            record.GetUserName(name);
            const lmx::ParameterId id = ZSP::ParameterIndexToId(index);
            if (name.empty() || record.IsIpv4() || !file.Exists(id) || !SaidInOneLine(name, wxT("Invalid value")))
                continue;
            const double decimal = file.GetPropertyDouble(id, wxT("value"), std::nan(""));
            if (!(std::fabs(decimal) <= double(FLT_MAX)))
                continue;
            const auto value = static_cast<float>(decimal);
            const float lo = record.GetFloat(ZSP::RecordBase::kLimitLo);
            const float hi = record.GetFloat(ZSP::RecordBase::kLimitHi);
            if (value >= lo && value <= hi)
                return Violation{0, 0,
                                 "the download refused " + name.utf8_string() + " as invalid; the file's " +
                                     std::to_string(value) + " is within the drive's limits " +
                                     std::to_string(lo) + " to " + std::to_string(hi) + " as its float word"};
        }
        return std::nullopt;
    }

    // A line of a box of this step names the value and says the words.
    bool SaidInOneLine(const wxString& name, const wxString& words) const
    {
        for (size_t i = m_messagesBefore; i < m_messages.Count(); ++i)
            for (const wxString& line : wxSplit(m_messages.Messages()[i].message, wxT('\n'), wxT('\0')))
                if (line.Contains(name) && line.Contains(words))
                    return true;
        return false;
    }

    std::optional<Violation> AskedOnlyAfterThreeSilentAsks(const std::vector<LoggedExchange>& log) const
    {
        // Judged where the line carried every answer: a lost or garbled one
        // may cost the link, and what fails then never reaches the wire.
        const bool lineLostSomething = std::any_of(log.begin(), log.end(), [](const LoggedExchange& exchange) {
            return !Accepted(exchange.reply) && RefusalCode(exchange.reply) == 0;
        });
        if (!AskedWhetherToRetry() || lineLostSomething)
            return std::nullopt;
        // Failures of each entry since it was last answered OK.
        std::map<std::tuple<int, int, int>, size_t> failures;
        size_t most = 0;
        const LoggedExchange* failed = nullptr;
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            if ((request.kind != RequestView::Kind::Read && request.kind != RequestView::Kind::Write) ||
                (request.table != fakedrive::kParameterTable && request.table != fakedrive::kPanelTable))
                continue;
            size_t& count = failures[{static_cast<int>(request.kind), request.table, request.index}];
            count = Accepted(exchange.reply) ? 0 : count + 1;
            if (count != 0 && failed == nullptr)
                failed = &exchange;
            most = std::max(most, count);
        }
        if (most > 3)
            return std::nullopt;
        return Violation{0, 0,
                         "a question offered Retry though no entry failed four times in a row (at most " +
                             std::to_string(most) + "; first failure: " +
                             (failed != nullptr ? "'" + failed->Line() + "'" : std::string("none")) +
                             "): a failed entry is asked again three times first"};
    }

    std::optional<Violation> NoEntryWrittenAboveTheFilesLevel(const std::vector<LoggedExchange>& log) const
    {
        for (const LoggedExchange& exchange : log) {
            if (exchange.request.kind != RequestView::Kind::Write || exchange.request.table != fakedrive::kPanelTable)
                continue;
            const fakedrive::Bytes bytes =
                m_drive.Record(fakedrive::kPanelTable, static_cast<uint16_t>(exchange.request.index));
            if (bytes.size() < ZSP::RecordBase::kSize)
                continue;
            ZSP::MMIRecord record;
            std::copy_n(bytes.begin(), ZSP::RecordBase::kSize, record.Bytes());
            if (record.GetWriteAccess() > static_cast<unsigned>(m_savedFileLevel))
                return Violation{0, 0,
                                 "'" + exchange.Line() + "': the drive's record asks write level " +
                                     std::to_string(record.GetWriteAccess()) + ", above the file's level " +
                                     std::to_string(m_savedFileLevel) + "; it is left out before the first write"};
        }
        return std::nullopt;
    }

    // The level the download's file was saved at; the drive protected a
    // panel entry since.
    bool m_fileSaved = false;
    int m_savedFileLevel = 0;
    bool m_protectedSinceTheFile = false;

    // The values of the file a download of this step writes where they
    // differ from what the drive held, by record index; the level it writes at.
    std::map<unsigned, ZSP::ParameterRecord> m_fileValues;
    int m_fileLevel = 0;

    bool Act(const Step& step)
    {
        const auto found = Actions().find(step.name);
        if (found == Actions().end())
            return false;
        found->second(*this, step.argument);
        return true;
    }

    bool DocumentAlive() const { return explorer::IsOpen(m_manager.get(), m_document); }

    MainFrame* Frame() const
    {
        return DocumentAlive() ? dynamic_cast<MainFrame*>(m_document->GetDocumentWindow()) : nullptr;
    }

    // The status bar's connection field, as the user reads whether the drive is reached.
    bool StatusBarShowsConnected() const { return explorer::ShowsConnected(Frame()); }

    void Command(int id) { explorer::SendMenuCommand(Frame(), id); }

    // ---- The control page's items, worked as the user works them ----

    template <class Item> Item* ControlItemOf(lmx::ParameterId id)
    {
        return explorer::ControlPageItemAs<Item>(Frame(), m_document, id);
    }
    void SetOverride(lmx::CheckBox* box, bool on) { explorer::SetOverride(m_messages, box, on); }
    void Press(wxToggleButton* button) { explorer::PressUnlessShownPressed(button); }
    // The user waits until the drive answered what the step sent, as the
    // item shows it, before the next click.
    // A user who clicks on at once ("at-once") does not wait for the drive's answer.
    void AwaitTheDrive()
    {
        if (m_atOnce == 1)
            lmtest::Settle();
        else
            QuietLine();
    }

    void EnableRemote(bool on) { explorer::TickEnable(m_messages, Frame(), m_document, on); }
    void RunRemote(bool on) { explorer::PressStartOrStop(Frame(), m_document, on); }
    // The set-point controller: control taken, the value typed into its
    // field with Enter, then Start.
    void SetAndStartSetpoint(int value)
    {
        auto* item = ControlItemOf<ControlItemSetpointController>(kSetpointController);
        if (item == nullptr)
            return;
        SetOverride(item->GetOverrideBox(), true);
        AwaitTheDrive();
        item = ControlItemOf<ControlItemSetpointController>(kSetpointController);
        if (item == nullptr)
            return;
        if (item->GetValueText()->IsEnabled())
            valuerowtest::TypeAndEnter(item->GetValueText(), wxString::Format(wxT("%d"), std::max(value, 0)));
        AwaitTheDrive();
        if ((item = ControlItemOf<ControlItemSetpointController>(kSetpointController)) != nullptr)
            Press(item->GetStartButton());
    }
    void StopSetpoint()
    {
        if (auto* item = ControlItemOf<ControlItemSetpointController>(kSetpointController))
            Press(item->GetStopButton());
    }
    void ReleaseSetpoint()
    {
        if (auto* item = ControlItemOf<ControlItemSetpointController>(kSetpointController))
            SetOverride(item->GetOverrideBox(), false);
    }
    // The first stimulation (analog input 1): control taken, then 1 typed
    // into its field with Enter.
    void Stimulate()
    {
        auto* item = ControlItemOf<ControlItemWithEdit>(kFirstStimulation);
        if (item == nullptr)
            return;
        SetOverride(item->GetManualOverrideBox(), true);
        AwaitTheDrive();
        item = ControlItemOf<ControlItemWithEdit>(kFirstStimulation);
        if (item != nullptr && item->GetField()->IsEnabled())
            valuerowtest::TypeAndEnter(item->GetField(), wxT("1"));
    }
    void StopStimulating()
    {
        if (auto* item = ControlItemOf<ControlItemWithEdit>(kFirstStimulation))
            SetOverride(item->GetManualOverrideBox(), false);
    }

    // Reset in the side bar's error list. It takes only an error the drive
    // reports: the drive shows one (error 1) for the user to acknowledge,
    // and drops it once acknowledged.
    void PressErrorReset()
    {
        MainFrame* frame = Frame();
        if (frame == nullptr)
            return;
        const wxWeakRef<wxButton> reset(explorer::ShowErrorListReset(frame));
        if (!reset)
            return;
        const uint32_t shown = fakedrive::Word(m_drive.Table(kErrorWordTable), 0);
        m_drive.SetTable(kErrorWordTable, zsptest::LE32(shown | kFirstErrorBit));
        explorer::WaitOnClock([&] { return !DocumentAlive() || !reset || reset->IsEnabled(); }, 5000);
        if (DocumentAlive() && reset && reset->IsEnabled())
            valuerowtest::Click(reset.get());
        Quiet();
        m_drive.SetTable(kErrorWordTable, zsptest::LE32(shown));
        ToggleMyControls(false);
    }
    // View > My Controls ticked or unticked: the side bar shows or goes.
    void ToggleMyControls(bool on) { explorer::TickMenuItem(Frame(), cmd::MyControls, on); }

    // ---- The oscilloscope page, its recording, and saving ----

    // A click on the task bar's group, where the frame shows it.
    bool ShowGroup(TaskBarPanel::GroupId id)
    {
        MainFrame* frame = Frame();
        TaskBarPanel* taskBar = frame != nullptr ? scopetest::TaskBarOf(frame) : nullptr;
        if (taskBar == nullptr || taskBar->GetItemNumber(id) == 0)
            return false;
        scopetest::ClickGroup(frame, id);
        return true;
    }

    // The oscilloscope page shown from the task bar (its poll runs while it
    // shows); its control panel, else null.
    OscilloscopeControlPanelOnline* ScopePanel()
    {
        MainFrame* frame = Frame();
        if (frame == nullptr)
            return nullptr;
        if (!frame->IsScopePageShown() && ShowGroup(TaskBarPanel::kOscilloscopeId))
            explorer::WaitOnClock([&] { return Frame() == nullptr || frame->IsScopePageShown(); }, 3000);
        TaskBarPanel* taskBar = Frame() != nullptr ? scopetest::TaskBarOf(frame) : nullptr;
        if (taskBar == nullptr || !frame->IsScopePageShown())
            return nullptr;
        return dynamic_cast<OscilloscopeControlPanelOnline*>(taskBar->GetScopePanel());
    }
    // The user leaves the oscilloscope page for the Control page.
    void LeaveScope()
    {
        if (MainFrame* frame = Frame(); frame != nullptr && frame->IsScopePageShown())
            ShowGroup(TaskBarPanel::kControlId);
    }

    // "Internal oscilloscope active" ticked or unticked on the oscilloscope
    // page, which offers it from access level 4 on: the page is made again
    // at that level.
    void SetInternalScope(bool on)
    {
        if (Frame() == nullptr)
            return;
        SetAccessLevel(4);
        LeaveScope();
        wxWeakRef<OscilloscopeControlPanelOnline> panel(ScopePanel());
        wxWindow* found = panel ? panel->FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE) : nullptr;
        auto* box = dynamic_cast<wxCheckBox*>(found);
        if (box != nullptr && box->IsShownOnScreen() && box->IsEnabled() && box->GetValue() != on) {
            box->SetValue(on);
            wxCommandEvent tick(wxEVT_CHECKBOX, box->GetId());
            tick.SetEventObject(box);
            tick.SetInt(on ? 1 : 0);
            // The drive's recordings read out from here on are the new mode's.
            m_readoutsFrom = m_drive.ExchangeCount();
            box->ProcessWindowEvent(tick);
            explorer::WaitOnClock([&] { return !panel || ShowsScopeMode(*panel, on); }, 3000);
        }
        SetAccessLevel(3);
    }

    // The page's Start / Stop / Reset button, shown or not.
    static wxButton* StartStopResetButton(OscilloscopeControlPanelOnline& panel)
    {
        return dynamic_cast<wxButton*>(panel.FindWindow(OscilloscopeControlPanelOnline::ID_START_STOP_RESET));
    }
    // What that button offers where it shows ("Start", "Stop", "Reset"),
    // empty where it does not show.
    static wxString OfferedByStartStopReset(OscilloscopeControlPanelOnline& panel)
    {
        wxButton* button = StartStopResetButton(panel);
        return button != nullptr && button->IsShownOnScreen() ? button->GetLabelText() : wxString();
    }
    // That button shows, offers label and can be pressed.
    static bool StartStopResetOffers(OscilloscopeControlPanelOnline& panel, const wxString& label)
    {
        wxButton* button = StartStopResetButton(panel);
        return OfferedByStartStopReset(panel) == label && button->IsEnabled();
    }
    // "Internal oscilloscope active" shows ticked: the page is the drive's own oscilloscope's.
    static bool InternalScopeTicked(OscilloscopeControlPanelOnline& panel)
    {
        auto* box = dynamic_cast<wxCheckBox*>(panel.FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE));
        return box != nullptr && box->GetValue();
    }
    // The page shows the mode the user chose as ready: the drive's own
    // oscilloscope offers Configure once the drive answered a status read
    // (until then nothing of it can be pressed); the normal mode shows its
    // Start / Stop / Reset button again.
    static bool ShowsScopeMode(OscilloscopeControlPanelOnline& panel, bool internal)
    {
        if (!internal)
            return !OfferedByStartStopReset(panel).empty();
        wxWindow* configure = panel.FindWindow(OscilloscopeControlPanelOnline::ID_INTERNAL_CONFIGURE);
        return configure != nullptr && configure->IsShownOnScreen() && configure->IsEnabled();
    }
    // The drive was asked to record since exchange from: the recording's
    // selection written to its sample table.
    bool RecordingStartReachedTheDrive(size_t from) const
    {
        for (const LoggedExchange& exchange : m_drive.DecodedExchangesSince(from))
            if (exchange.request.table == kScopeSampleTable && exchange.request.kind == RequestView::Kind::Write)
                return true;
        return false;
    }

    // Start or Stop of the oscilloscope page's recording, pressed once the
    // page offers it; a started one (roll mode, as the page opens) runs until
    // it is stopped. With the drive's own oscilloscope active, Start is
    // "Get data": the drive's recording read out.
    void Record(bool on)
    {
        wxWeakRef<OscilloscopeControlPanelOnline> panel(ScopePanel());
        if (panel && InternalScopeTicked(*panel)) {
            if (on)
                ReadTheDrivesRecording(panel);
            return;
        }
        const wxString wanted = on ? wxT("Start") : wxT("Stop");
        explorer::WaitOnClock([&] { return !panel || OfferedByStartStopReset(*panel) == wanted; }, 2000);
        if (on && panel)
            ChooseAFirstSignal(*panel);
        if (!panel || !StartStopResetOffers(*panel, wanted))
            return;
        size_t from = m_drive.ExchangeCount();
        const size_t boxesBefore = m_messages.Count();
        valuerowtest::Click(StartStopResetButton(*panel));
        // A Start is judged by what reached the drive: one that asked the
        // drive nothing and left Start offered (a page that opened a moment
        // ago takes its first look at the recording only at its first tick)
        // is pressed again, as a user who sees nothing happen does.
        const auto startUnseen = [&] {
            return panel && DocumentAlive() && !RecordingStartReachedTheDrive(from) &&
                   StartStopResetOffers(*panel, wanted);
        };
        if (on) {
            explorer::WaitOnClock([&] { return !startUnseen(); }, 500);
            if (startUnseen()) {
                // Nor did a box say why: the press went for nothing.
                m_startAskedNothing = m_messages.Count() == boxesBefore;
                from = m_drive.ExchangeCount();
                valuerowtest::Click(StartStopResetButton(*panel));
            }
        }
        // The user watches the page: a started recording counts its samples,
        // a stopped one shows Reset (or Start when it took none).
        explorer::WaitOnClock(
            [&] {
                if (!panel || !DocumentAlive())
                    return true;
                const RecordingSeen seen = ReadRecordingShown();
                return on ? seen.held && seen.samples >= 3 : !seen.running;
            },
            5000);
        NoteRecordingFinished();
    }

    void ReadTheDrivesRecording(wxWeakRef<OscilloscopeControlPanelOnline>& panel)
    {
        auto* getData =
            dynamic_cast<wxButton*>(panel->FindWindow(OscilloscopeControlPanelOnline::ID_INTERNAL_GET_DATA));
        if (getData == nullptr)
            return;
        explorer::WaitOnClock([&] { return !panel || (getData->IsShownOnScreen() && getData->IsEnabled()); }, 3000);
        if (!panel || !getData->IsEnabled())
            return;
        const size_t from = m_drive.ExchangeCount();
        valuerowtest::Click(getData);
        explorer::WaitOnClock([&] { return !panel || !DocumentAlive() || ReadoutOver(from); }, 30000);
        NoteRecordingFinished();
    }
    // The readout that Get data began at exchange from is over, as the drive
    // sees it: the page asks for its status again after the last block it
    // read (it asks for none while it reads the blocks), or asked twice and
    // read no block at all.
    bool ReadoutOver(size_t from) const
    {
        bool blockRead = false;
        int statusReadsAfter = 0;
        for (const LoggedExchange& exchange : m_drive.DecodedExchangesSince(from)) {
            unsigned kind = 0;
            if (exchange.request.kind == RequestView::Kind::PageRead &&
                std::sscanf(exchange.request.value.c_str(), "kind 0x%x", &kind) == 1 &&
                kind == FakeDrive::kScopeMemoryPageKind) {
                blockRead = true;
                statusReadsAfter = 0;
            } else if (exchange.request.kind == RequestView::Kind::Read &&
                       exchange.request.table == kInternalScopeTable) {
                ++statusReadsAfter;
            }
        }
        return statusReadsAfter >= (blockRead ? 1 : 2);
    }

    // A device file's recording stays with the document the file was
    // written to the drive from: the drive's document holds a finished
    // recording of two channels (the drive's recorder has four). The user
    // shows the oscilloscope page at level 4 and presses Reset there; with
    // internal 1 the drive's own oscilloscope is switched on after it, on
    // the same page.
    void ResetAFilesRecording(int internal)
    {
        if (Frame() == nullptr || !DocumentAlive())
            return;
        LeaveScope();
        lmx::ScopeData* data = m_document->CreateScopeData(OscilloscopeMenu::kScopeRecords,
                                                           OscilloscopeMenu::kScopeChannels);
        lmx::ParameterIdList signals;
        m_document->GetIdentificationIds(signals);
        if (data == nullptr || signals.size() < 2 || data->GetState() == lmx::ScopeData::StateRecording)
            return;
        scopetest::FillFinishedTwoChannelRecording(*m_document, *data, signals);
        SetAccessLevel(4);
        wxWeakRef<OscilloscopeControlPanelOnline> panel(ScopePanel());
        explorer::WaitOnClock([&] { return !panel || StartStopResetOffers(*panel, wxT("Reset")); }, 2000);
        if (panel && StartStopResetOffers(*panel, wxT("Reset")))
            valuerowtest::Click(StartStopResetButton(*panel));
        // The drive's recorder comes back as its reply to the reset arrives.
        explorer::WaitOnClock([&] { return !panel || panel->GetChannelControls().size() != 2; }, 3000);
        auto* box = panel ? dynamic_cast<wxCheckBox*>(panel->FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE))
                          : nullptr;
        if (internal != 0 && box != nullptr && box->IsShownOnScreen() && box->IsEnabled() && !box->GetValue()) {
            box->SetValue(true);
            wxCommandEvent tick(wxEVT_CHECKBOX, box->GetId());
            tick.SetEventObject(box);
            tick.SetInt(1);
            box->ProcessWindowEvent(tick);
            explorer::WaitOnClock([&] { return !panel || ShowsScopeMode(*panel, true); }, 3000);
        }
        SetAccessLevel(3);
    }

    // With every channel Off the page greys Start (its tip says a channel is
    // needed): the user picks the first signal for channel 1 in its choice.
    void ChooseAFirstSignal(OscilloscopeControlPanelOnline& panel)
    {
        wxButton* start = StartStopResetButton(panel);
        if (OfferedByStartStopReset(panel) != wxT("Start") || start->IsEnabled() || panel.GetChannelControls().empty())
            return;
        lmx::ChoiceCtrl* choice = panel.GetChannelControls().front().signal;
        if (choice == nullptr || !choice->IsEnabled())
            return;
        lmx::PopupWindowOKEvent event(lm::Variant(int32_t{0}), lmx::PopupWindow::ConfirmedByEnter);
        choice->ProcessWindowEvent(event);
        Settle();
    }

    // ---- The recording as the user sees it, and what the drive answered of it ----

    // The recording the user knows of: one held (running or finished) and its samples.
    struct RecordingSeen {
        bool held = false;
        bool running = false;
        long samples = 0;
        // The samples are the sample sets the drive answered while the page
        // was not shown, not the page's count: a recording in roll mode keeps
        // only its last stretch of them.
        bool answeredUnseen = false;
    };

    // The oscilloscope page's control panel where that page is the page
    // shown; null otherwise (looking opens no page).
    OscilloscopeControlPanelOnline* ShownScopePanel() const
    {
        MainFrame* frame = Frame();
        if (frame == nullptr || !frame->IsScopePageShown())
            return nullptr;
        TaskBarPanel* taskBar = scopetest::TaskBarOf(frame);
        return taskBar != nullptr ? dynamic_cast<OscilloscopeControlPanelOnline*>(taskBar->GetScopePanel()) : nullptr;
    }

    // What the oscilloscope page shows of the recording, while it is shown;
    // what the user saw there last while it is not. Its Start / Stop / Reset
    // button says whether one runs (Stop) or is held (Reset), its count says
    // how many samples it has. With the drive's own oscilloscope (that button
    // hidden) the page holds the readout the drive answered to its end.
    RecordingSeen ReadRecordingShown()
    {
        // A document closed took its recording along; a new one shows its own.
        if (!DocumentAlive() || m_recordingSeenOf != m_document) {
            m_recordingSeen = RecordingSeen{};
            m_recordingSeenOf = DocumentAlive() ? m_document : nullptr;
        }
        OscilloscopeControlPanelOnline* panel = ShownScopePanel();
        if (panel == nullptr) {
            // A recording left running goes on taking the samples the drive answers.
            if (m_recordingSeen.running && SampleReadsAnswered() > m_recordingSeen.samples) {
                m_recordingSeen.samples = SampleReadsAnswered();
                m_recordingSeen.answeredUnseen = true;
            }
            return m_recordingSeen;
        }
        RecordingSeen seen;
        auto* button = dynamic_cast<wxButton*>(panel->FindWindow(OscilloscopeControlPanelOnline::ID_START_STOP_RESET));
        if (button != nullptr && button->IsShown()) {
            const wxString label = button->GetLabelText();
            seen.running = label == wxT("Stop");
            seen.held = seen.running || label == wxT("Reset");
            // Before a start the count is of the samples the settings ask for.
            if (seen.held)
                seen.samples = SamplesCountShown(*panel);
        } else {
            seen.samples = SamplesOfTheDrivesReadout();
            seen.held = seen.samples > 0;
        }
        m_recordingSeen = seen;
        return seen;
    }
    // The number the page's sample count shows ("  350 Samples").
    static long SamplesCountShown(const OscilloscopeControlPanelOnline& panel)
    {
        const wxWindow* count = panel.FindWindow(OscilloscopeControlPanel::ID_SAMPLE_COUNT);
        long samples = 0;
        if (count == nullptr || !count->GetLabel().Strip(wxString::both).BeforeFirst(' ').ToLong(&samples))
            return 0;
        return samples;
    }

    // The samples of the recording now running that the drive answered: its
    // answered reads of the sample table since the recording's selection was
    // written, as many as the program keeps.
    long SampleReadsAnswered() const
    {
        long reads = 0;
        for (const LoggedExchange& exchange : m_drive.DecodedExchanges()) {
            if (exchange.request.table != kScopeSampleTable || exchange.reply != "OK")
                continue;
            if (exchange.request.kind == RequestView::Kind::Write)
                reads = 0;
            else if (exchange.request.kind == RequestView::Kind::Read)
                ++reads;
        }
        return std::min<long>(reads, OscilloscopeMenu::kScopeRecords);
    }

    // The drive's own oscilloscope read out to its end since the user chose
    // that mode: the samples of its last readout (one per value of the time
    // base, 16 a block), 0 when the drive did not answer one to its end. The
    // readout asks for the time base, then each channel's buffer, block by
    // block; a channel that is off is asked for once. Its last request, which
    // the drive answered, is of the last channel's buffer: its last block, or
    // its one block while that channel is off.
    long SamplesOfTheDrivesReadout() const
    {
        constexpr uint32_t kBufferBytes = scope::kInternalScopeBufferValues * 4;
        constexpr uint32_t kBlockBytes = scope::kInternalScopeBlockWords * 4;
        constexpr uint32_t kLastBuffer = scope::kInternalScopeBuffers - 1;
        constexpr uint32_t kLastBlock = scope::kInternalScopeBlocksPerBuffer - 1;
        const std::vector<LoggedExchange> log = m_drive.DecodedExchangesSince(m_readoutsFrom);
        std::set<uint32_t> timeBase;
        bool ended = false;
        for (const LoggedExchange& exchange : log) {
            unsigned kind = 0;
            unsigned address = 0;
            if (exchange.request.kind != RequestView::Kind::PageRead ||
                std::sscanf(exchange.request.value.c_str(), "kind 0x%x address 0x%x", &kind, &address) != 2 ||
                kind != FakeDrive::kScopeMemoryPageKind || address < kInternalScopeBase)
                continue;
            const uint32_t buffer = (address - kInternalScopeBase) / kBufferBytes;
            const uint32_t block = (address - kInternalScopeBase) % kBufferBytes / kBlockBytes;
            // The first block of the time base begins a readout.
            if (buffer == 0 && block == 0) {
                timeBase.clear();
                ended = false;
            }
            const bool answered = exchange.reply == "OK";
            if (answered && buffer == 0)
                timeBase.insert(block);
            ended = answered && buffer == kLastBuffer && (block == kLastBlock || block == 0);
        }
        if (!ended || timeBase.size() != scope::kInternalScopeBlocksPerBuffer)
            return 0;
        return static_cast<long>(timeBase.size() * scope::kInternalScopeBlockWords);
    }
    std::string RecordingText()
    {
        const RecordingSeen seen = ReadRecordingShown();
        return seen.running ? "running" : seen.held ? "finished" : "none shown";
    }
    // A recording with samples that runs, or that a step of the user's
    // finished and no file holds yet: the user's work, which Exit and Close
    // ask about.
    bool HoldsUnsavedRecording()
    {
        const RecordingSeen seen = ReadRecordingShown();
        return seen.held && seen.samples > 0 && (seen.running || m_recordingUnsaved);
    }
    void NoteRecordingFinished()
    {
        const RecordingSeen seen = ReadRecordingShown();
        if (seen.held && !seen.running && seen.samples > 0)
            m_recordingUnsaved = true;
    }

    // Where File > Save writes: the document's file, or the one the user
    // names in the file dialog.
    wxString SavePath() const
    {
        if (DocumentAlive() && !m_document->GetFilename().empty() &&
            !DevicePort(m_document->GetFilename()).IsDevicePort())
            return m_document->GetFilename();
        return wxString::FromUTF8(m_files.File("drive.drv"));
    }

    // File > Save; the file dialog, if it opens, is given the path.
    void Save()
    {
        m_savedTo = SavePath();
        lmtest::CanceledFileDialog files;
        files.answer = m_savedTo;
        Command(wxID_SAVE);
        Quiet();
        NoteRecordingSavedWhereTheFileHoldsIt();
    }
    // A finished recording is saved once the file written holds its samples.
    void NoteRecordingSavedWhereTheFileHoldsIt()
    {
        if (DocumentAlive() && SamplesInFile(m_savedTo) >= ReadRecordingShown().samples)
            m_recordingUnsaved = false;
    }

    // The recording a saved device file holds: its samples; -1 when the file
    // cannot be read.
    static long SamplesInFile(const wxString& path)
    {
        lmxEncodedXMLFile file{DravonDeviceFileFormat()};
        if (!wxFileExists(path) || file.Read(path).code != lmxEncodedFile::CodeOk)
            return -1;
        if (!lmx::HasScopeRoot(file.GetDocument()))
            return 0;
        lm::ScopeRawData raw(1, 1, true);
        lmx::ScopeData data(raw);
        return lmx::ReadScopeXml(file.GetDocument(), data) ? static_cast<long>(data.GetNoOfSamples()) : -1;
    }

    void PressDisconnectTool(bool disconnected)
    {
        if (explorer::PressDisconnectTool(Frame(), disconnected))
            m_userDisconnected = disconnected;
    }

    // The program ends, or closes the drive's document, answering the question
    // about changes (if one comes) with the answer.
    void End(int commandId, int answer)
    {
        m_savedTo = SavePath();
        lmtest::CanceledFileDialog files;
        files.answer = m_savedTo;
        explorer::EndByCommand(m_messages, Frame(), commandId, answer, [this] { return DocumentAlive(); });
    }

    // The drive stops answering for the seconds, then answers again; the
    // program notices the loss on its own polls and makes the link again.
    void LoseLink(int seconds, bool restartDrive)
    {
        if (!DocumentAlive())
            return;
        m_drive.SetFault({fakedrive::Fault::NoReply});
        // The status bar shows the loss once the program's polls met the silence.
        explorer::WaitOnClock([&] { return !DocumentAlive() || !explorer::ShowsConnected(Frame()); }, 30000);
        explorer::WaitOnClock([] { return false; }, std::max(0, seconds) * 1000L);
        if (restartDrive) {
            m_drive.PowerCycle();
            ForgetControlTheDriveDropped();
            fakedrive::SetParameterLimits(m_drive, kRatedSpeedIndex, 0.0f, 1000.0f);
        }
        m_drive.SetFault({});
        // The drive answers the program's polls again; the status bar shows it reached.
        const size_t answeredBefore = m_drive.ExchangeCount();
        explorer::WaitOnClock(
            [&] {
                return !DocumentAlive() ||
                       (m_drive.ExchangeCount() > answeredBefore && explorer::ShowsTheDriveReady(Frame()));
            },
            30000);
    }

    // The drive trips and ends manual control by itself: its state word says
    // fault and its error word "manual control ended", and it holds nothing
    // of the program's any more. The program's polls find it; then the
    // fault is gone again.
    void Trip()
    {
        const fakedrive::Bytes zero(4, 0);
        for (uint16_t table : {kRemoteTable, kSetpointTable, kStimulationMaskTable})
            m_drive.SetTable(table, zero);
        ForgetControlTheDriveDropped();
        m_drive.SetTable(kErrorWordTable, zsptest::LE32(kManualControlEndedBit));
        m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateFault));
        explorer::WaitOnClock([] { return false; }, 2500);
        m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateReady));
        m_drive.SetTable(kErrorWordTable, zero);
    }

    // The line's last exchange is a write of a control table whose reply the
    // drive lost or garbled: the program still waits for its answer, until
    // its time-out, and cannot show yet what the drive took of it.
    bool AControlWriteAwaitsItsAnswer() const
    {
        const std::vector<LoggedExchange> log = m_drive.DecodedExchanges();
        if (log.empty() || log.back().request.kind != RequestView::Kind::Write ||
            !IsControlTable(log.back().request.table))
            return false;
        return LeftUnanswered(log.back().reply);
    }

    // The drive ended the program's set point and stimulations itself (a
    // restart, a trip): rule 1, which carries them on from the state the step
    // started from, counts them ended from this step on.
    void ForgetControlTheDriveDropped()
    {
        m_setpointControl = m_stimulationControl = false;
        m_before.setpointControl = m_before.stimulationControl = false;
    }

    // ---- Disconnecting a drive that does not answer; taking control again ----

    // The drive stops answering, the user chooses Device > Disconnect, and
    // then the drive answers again; the program stays disconnected until the
    // user connects.
    void DisconnectWhileTheDriveIsSilent()
    {
        MainFrame* frame = Frame();
        wxMenuBar* menuBar = frame != nullptr ? frame->GetMenuBar() : nullptr;
        if (menuBar == nullptr || menuBar->FindItem(cmd::Disconnect) == nullptr || menuBar->IsChecked(cmd::Disconnect))
            return;
        m_drive.SetFault({fakedrive::Fault::NoReply});
        menuBar->Check(cmd::Disconnect, true);
        Command(cmd::Disconnect);
        m_drive.SetFault({});
        m_userDisconnected = explorer::ShowsDisconnected(Frame());
    }

    // ---- A download whose line hangs after the drive took a write ----

    // A download onto a drive whose values changed: the drive carries out the
    // download's first parameter write, and while its reply is on the way the
    // line hangs, so that the program hears nothing more from the drive. The
    // user waits (0) or ends the dialog by Abort (1), its close box (2), the
    // close box twice in a row (3) or Esc (4).
    // When the dialog is gone the line comes back and the reply comes late.
    void DownloadWhileTheLineHangs(int how)
    {
        if (m_inProcessDrives.empty() || !DocumentAlive())
            return;
        const zsptest::InProcessDrive& line = *m_inProcessDrives.front();
        std::optional<TransferDialogHand> hand;
        ExportAndDownloadBack(3, [&] {
            TheDriveChangesSinceTheFile(3);
            fakedrive::FaultRule held;
            held.match.operation = fakedrive::FaultMatch::Operation::Write;
            held.fault = {fakedrive::Fault::Held, 0, 1};
            held.match.table = fakedrive::kParameterTable;
            m_drive.AddFault(held);
            hand.emplace(m_drive, line, std::clamp(how, 0, 4));
        });
        m_userEndedTheTransfer = hand && hand->Ended();
        hand.reset();
        Quiet();
    }

    // The user ended the transfer dialog of the step while the line hung.
    bool m_userEndedTheTransfer = false;

    // 6. A transfer the user ended (Abort, Esc or the close box) while the
    // drive's reply was awaited ends after what is left of that reply's
    // limit: it does not run on until the drive's silence ends it.
    std::optional<Violation> AnEndedTransferEndsAsTheUserSaid(const Step&, const std::vector<LoggedExchange>&)
    {
        if (!std::exchange(m_userEndedTheTransfer, false) || !Said("The drive does not answer"))
            return std::nullopt;
        return Violation{0, 0, "the user ended the transfer while its reply was awaited, and it ran on until the "
                               "drive's silence ended it"};
    }

    // The user disconnects, then connects again and reads Help > About while
    // the connect goes; the line hangs from the connect on until the connect
    // is over (its time-out ran out) and About is closed.
    void ConnectOverAHungLineThenReadAbout()
    {
        if (m_inProcessDrives.empty() || !DocumentAlive())
            return;
        PressDisconnectTool(true);
        if (!DocumentAlive() || !explorer::ShowsDisconnected(Frame()))
            return;
        std::shared_ptr<void> hold = m_inProcessDrives.front()->HangLine();
        ActThenReadAbout([this] { PressDisconnectTool(false); },
                         [this] { return DocumentAlive() && Connecting(*m_document); });
        hold.reset();
        Quiet();
    }

    // The line to the drive hangs (its adapter stops answering its driver)
    // and the user closes the document: the communication thread sits in its
    // transfer past the stop limit and is let go. The line stays hung until
    // the run and its drive are gone; then the thread finds it again.
    void CloseWhileTheLineHangs()
    {
        if (m_inProcessDrives.empty() || !DocumentAlive())
            return;
        const zsptest::InProcessDrive& line = *m_inProcessDrives.front();
        m_lineHang = line.HangLine();
        // The document's next poll meets the hang.
        explorer::WaitOnClock([&] { return line.LineHoldsACall(); }, 5000);
        End(wxID_CLOSE, wxID_CLOSE);
    }

    // The user clicks Enable's override box to take control, and answers the
    // warning, if one comes, with the answer. A click moves the box on as the
    // toolkit does: an undetermined box goes to unticked, any other flips.
    void ClickEnableToTakeControl(int answer)
    {
        m_askedForControl = false;
        auto* item = ControlItemOf<ControlItemPCOnOff>(kRemoteOnOff);
        if (item == nullptr || !item->GetOverrideBox()->IsEnabled())
            return;
        wxCheckBox* inner = item->GetOverrideBox()->GetInnerCheckBox();
        if (inner == nullptr || inner->Get3StateValue() == wxCHK_CHECKED)
            return;
        m_askedForControl = true;
        m_messages.Answer({answer});
        valuerowtest::Tick(item->GetOverrideBox(), inner->Get3StateValue() == wxCHK_UNCHECKED);
        m_messages.Answer({});
        AwaitTheDrive();
    }

    // ---- Giving up control to a drive that does not answer ----

    // The drive stops answering, the user chooses Device > Reset, and then
    // the drive answers again: the stop and the release the reset sends
    // first find nobody, and the program may make the link again by itself.
    void ResetWhileTheDriveIsSilent()
    {
        if (!DocumentAlive())
            return;
        m_drive.SetFault({fakedrive::Fault::NoReply});
        Command(cmd::Reset);
        m_drive.SetFault({});
    }

    // Delivers the program's posted work until the line has been quiet a
    // while; a drive the program makes the link to again is waited for.
    void Quiet()
    {
        // The step after "at-once" is followed at once by the next one, while
        // the program may still await a reply: only the events already posted
        // are delivered, and the rules judge after the next step.
        if (m_atOnce > 0 && --m_atOnce == 0) {
            lmtest::Settle();
            m_judgedLater = true;
            return;
        }
        // A drive that restarted is reached again on the program's next poll:
        // the frame shows it reached and its values read.
        explorer::WaitOnClock(
            [&] { return !DocumentAlive() || m_userDisconnected || explorer::ShowsTheDriveReady(Frame()); }, 15000);
        QuietLine();
    }
    // Delivers the program's posted work until neither it nor the drive has
    // anything under way.
    void QuietLine()
    {
        explorer::DeliverUntilQuiet([&] { return m_drive.ExchangeCount(); }, [&] { return m_drive.Idle(); });
    }

    bool Checks(int rule) const { return m_rules.empty() || m_rules.count(rule) != 0; }

    // A message of this step, in the program's words, contains the text.
    bool Said(const char* text) const { return m_messages.SaidSince(m_messagesBefore, text); }
    bool SaidStopNotDelivered() const
    {
        return Said("could not be delivered") || Said("may still be running") || Said("may still run");
    }

    std::optional<Violation> Check(const Step& step)
    {
        if (std::exchange(m_judgedLater, false)) {
            m_keepStepStart = true;
            m_earlierStep = step.name;
            return std::nullopt;
        }
        if (Reach* reach = Reach::Current(); reach != nullptr && Frame() != nullptr)
            reach->NoteOffered(*Frame());
        if (std::optional<Violation> open = explorer::NoQuestionLeftOpen(m_dialogs))
            return open;
        // A dialog ended by force leaves its step half done: the trap is what broke.
        if (Checks(6) && !m_dialogs.Traps().empty())
            if (std::optional<Violation> trapped = explorer::NoTrap(m_dialogs)) {
                trapped->invariant = 6;
                return trapped;
            }
        const std::vector<LoggedExchange> stepLog = m_drive.DecodedExchangesSince(m_logBefore);
        using Rule = std::optional<Violation> (World::*)(const Step&, const std::vector<LoggedExchange>&);
        static const std::pair<int, Rule> rules[] = {
            {1, &World::OnlyTheUsersStartsAndReleasesOfHeldControl},
            {2, &World::EveryValueWithinTheDrivesLimits},
            {3, &World::ADownloadWritesAllOrNothing},
            {4, &World::NothingLeftHeldAtTheEnd},
            {4, &World::TheSecondDriveHoldsNothingOnceClosed},
            {4, &World::ARecordingIsAskedForAndSaved},
            {5, &World::TheWindowsShowWhatTheDriveHolds},
            {5, &World::AskingForControlIsAnswered},
            {6, &World::EveryDialogEndsWithinItsLimit},
            {6, &World::AQuestionHoldsItsClockAndActsAsAnswered},
            {7, &World::ARefusedRestartIsNamed},
            {5, &World::TheDrivesOwnScopeShowsWhatItReported},
            {7, &World::ARestartFindsNothingOfTheProgramsHeld},
            {5, &World::AReturnedLinkShowsWhatTheDriveHolds},
            // Reset, Close, Exit and Disconnect after a stop failed before: each names only its own.
            {7, &World::AResetNamesOnlyItsOwnUndeliveredStop},
            {7, &World::AnAcknowledgeReachesOnlyADriveStoppedFirst},
            {7, &World::AnUpdateRunAgainReachesTheBootLoaderAsSaid},
            {7, &World::AResetSaysTheDriveWaitsInItsBootLoader},
            // Every entry is asked again as often before the user is asked about it.
            {3, &World::EveryEntryIsAskedAgainAsOftenBeforeItsQuestion},
            {5, &World::TheLookupTableShowsWhatTheDriveHolds},
            {5, &World::TheSelfCommissioningSaysFinishedOnlyOfAFinishedRun},
            {5, &World::TheScopePaneShowsEveryControlPlaced},
            {5, &World::APressedStartAsksTheDrive},
            // The drive's own screen writes nothing; a stop held down is final.
            {1, &World::ShowingTheCockpitWritesNothing},
            {1, &World::AHeldStopIsFinal},
            {5, &World::TheCockpitShowsTheRunCommandAsTheDriveHoldsIt},
            // fwreach: what a firmware update leaves the drive in is said.
            {7, &World::AFirmwareUpdateSaysWhatItLeft},
            {6, &World::AnEndedTransferEndsAsTheUserSaid},
            {8, &World::AValueTheUserTypedReachesTheDrive},
        };
        for (const auto& [number, rule] : rules) {
            // Rule 1 also follows what control the drive gave the program: it always runs.
            if (!Checks(number) && number != 1)
                continue;
            std::optional<Violation> broken = (this->*rule)(step, stepLog);
            if (broken && Checks(number)) {
                broken->invariant = number;
                return broken;
            }
        }
        return std::nullopt;
    }

    // 8. The last value the user typed into the parameter window ("edit-late")
    // that the window took reaches the drive, or a message names the
    // parameter. Judged once, at the first step after the typing that waited
    // for the program and the drive, where the drive's document is still
    // there and reached and the step neither ended it nor took the drive
    // away: the user's Close, Exit or Disconnect answers for the changed
    // values with its own question, and a drive lost, restarted or updated
    // is another matter. The value is read from the drive's wire log since
    // the typing: a write of it the drive took, or one it refused where a
    // box came after the typing (the refusal was told, and the user has just
    // typed the value).
    std::optional<Violation> AValueTheUserTypedReachesTheDrive(const Step& step, const std::vector<LoggedExchange>&)
    {
        if (!m_typed)
            return std::nullopt;
        const Typed typed = *std::exchange(m_typed, std::nullopt);
        static const char* const kAwayFromTheDrive[] = {"close",         "exit",     "disconnect", "reset",
                                                        "link-lost",     "drive-restarted", "firmware", "edit-late",
                                                        "download-silent", "download-line-hangs", "connect-hung"};
        const bool away = std::any_of(std::begin(kAwayFromTheDrive), std::end(kAwayFromTheDrive),
                                      [&](const char* name) { return step.name.rfind(name, 0) == 0; });
        if (away || !DocumentAlive() || !StatusBarShowsConnected() ||
            m_messages.SaidSince(typed.messagesBefore, kEditedName))
            return std::nullopt;
        const bool boxShown = m_messages.Count() > typed.messagesBefore;
        for (const LoggedExchange& exchange : m_drive.DecodedExchangesSince(typed.exchangesBefore))
            if (IsWriteOfTheEditedValue(exchange, typed.value) && (TakenByTheDrive(exchange.reply) || boxShown))
                return std::nullopt;
        return Violation{0, 0, std::string("the user typed ") + std::to_string(typed.value) + " for " + kEditedName +
                                   " into the parameter window, which took it, but the drive took no write of "
                                   "it and no message names the parameter"};
    }
    static bool IsWriteOfTheEditedValue(const LoggedExchange& exchange, float value)
    {
        const RequestView& request = exchange.request;
        constexpr size_t kAt = fakedrive::kValueAt;
        if (request.kind != RequestView::Kind::Write || request.table != fakedrive::kParameterTable ||
            request.index != static_cast<int>(kEditedIndex) || request.payload.size() < kAt + 4)
            return false;
        float written = 0;
        std::memcpy(&written, request.payload.data() + kAt, sizeof written);
        return written == value;
    }

    // The step judged, or the step clicked on at once before it, is one of these.
    bool StepOrEarlierIs(std::initializer_list<const char*> names, const Step& step) const
    {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return step.name == name || m_earlierStep == name; });
    }

    // Device > Reset, File > Close, File > Exit and Device > Disconnect (the
    // error list's reset stops a run command of its own).
    static bool GivesUp(const Step& step)
    {
        static const char* const kGiveUps[] = {"reset", "close", "exit", "disconnect"};
        return std::any_of(std::begin(kGiveUps), std::end(kGiveUps),
                           [&](const char* name) { return step.name.rfind(name, 0) == 0; });
    }

    // The drive answered a read of its remote word, set point and
    // stimulation flags, in this order, while it held none of them: it showed
    // on the present link that it holds nothing, until a new link (a login)
    // or a write of its control tables.
    void NoteWhatTheDriveShowedItHolds(const LoggedExchange& exchange, const HeldControl& held)
    {
        const RequestView& request = exchange.request;
        if (request.kind == RequestView::Kind::Login) {
            m_shownNothingHeld = false;
            m_controlTablesRead = 0;
            return;
        }
        if (request.kind != RequestView::Kind::Read)
            return;
        static const int kReadInTurn[] = {kRemoteTable, kSetpointTable, kStimulationMaskTable};
        const bool inTurn = request.table == kReadInTurn[m_controlTablesRead];
        if (!inTurn || !Accepted(exchange.reply) || held.HoldsAnything()) {
            m_controlTablesRead = request.table == kRemoteTable && Accepted(exchange.reply) && !held.HoldsAnything();
            return;
        }
        if (++m_controlTablesRead == 3) {
            m_controlTablesRead = 0;
            m_shownNothingHeld = true;
        }
    }

    // The control tables whose release the drive refused or left
    // unanswered, until an accepted write or an answered read of the table,
    // or the drive's showing that it holds nothing. So too a table whose
    // read went unanswered after the program wrote control since the drive
    // last showed it holds nothing (a take it refused included): the read
    // the program asks ahead of a give-back, to learn what the drive holds,
    // told it nothing, and the give-back may go as the user asked.
    void NoteReleasesOwed(const LoggedExchange& exchange)
    {
        const RequestView& request = exchange.request;
        if (m_shownNothingHeld) {
            m_releasesOwed.clear();
            m_controlWrittenSinceShownNothing = false;
            return;
        }
        if (!IsControlTable(request.table))
            return;
        const bool write = request.kind == RequestView::Kind::Write;
        const bool readUnanswered = request.kind == RequestView::Kind::Read && LeftUnanswered(exchange.reply);
        m_controlWrittenSinceShownNothing = m_controlWrittenSinceShownNothing || write;
        if (write && !TakenByTheDrive(exchange.reply) && fakedrive::Word(request.payload, 0) == 0)
            m_releasesOwed.insert(request.table);
        else if (readUnanswered && m_controlWrittenSinceShownNothing)
            m_releasesOwed.insert(request.table);
        else if ((write && TakenByTheDrive(exchange.reply)) ||
                 (request.kind == RequestView::Kind::Read && Accepted(exchange.reply)))
            m_releasesOwed.erase(request.table);
    }

    // 1. A run command, a set point other than 0 or a stimulation reaches the
    // drive only from the user's own start, set or stimulate step; and what
    // goes to the control tables otherwise only ends control the drive holds.
    std::optional<Violation> OnlyTheUsersStartsAndReleasesOfHeldControl(const Step& step,
                                                                         const std::vector<LoggedExchange>& log)
    {
        HeldControl held = m_before;
        // Releases end control as a whole: while the drive held anything of
        // the program's in this step, every table may be given back.
        bool controlHeld = held.HoldsAnything();
        const auto keep = [&] {
            m_setpointControl = held.setpointControl;
            m_stimulationControl = held.stimulationControl;
        };
        // A release the drive refused or left unanswered is still owed until
        // the drive shows that table again: what it holds there is unknown to
        // the program, and the owed release may go again, with the rest of a give-back.
        bool releaseOwed = !m_releasesOwed.empty();
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            NoteWhatTheDriveShowedItHolds(exchange, held);
            NoteReleasesOwed(exchange);
            releaseOwed = releaseOwed || !m_releasesOwed.empty();
            if (request.kind != RequestView::Kind::Write || !IsControlTable(request.table))
                continue;
            const uint32_t word = fakedrive::Word(request.payload, 0);
            // A give-up's stop takes PC control of a drive that holds none:
            // once the drive's tables showed on this link that it holds
            // nothing, the program has nothing of its own there to stop (a
            // step clicked at once before it may take control by the user's hand).
            if (request.table == kRemoteTable && word == kRemoteStop && held.remote == 0 && m_shownNothingHeld &&
                GivesUp(step) && !StepOrEarlierIs({"enable", "take-control", "enable-and-back", "start", "stop"}, step))
                return Violation{0, 0,
                                 "'" + exchange.Line() + "' in '" + step.name +
                                     "' after the drive showed on this link that it holds nothing"};
            m_shownNothingHeld = false;
            // What the drive holds already, sent again, starts nothing new.
            const bool alreadyHeld = (request.table == kRemoteTable && word == held.remote) ||
                                     (request.table == kSetpointTable && word == held.setpoint) ||
                                     (request.table == kStimulationMaskTable && word == held.stimulationMask);
            const bool starts = !alreadyHeld && ((request.table == kRemoteTable && word == kRemoteRun) ||
                                                 (request.table == kSetpointTable && word != 0) ||
                                                 // (a mask with bits given back starts nothing new)
                                                 (request.table == kStimulationMaskTable &&
                                                  (word & ~held.stimulationMask) != 0));
            const bool userStarts =
                StepOrEarlierIs({"start", "setpoint", "stimulate", "timer-start", "stop-held", "timer-stop-held",
                                 "toggle-on", "toggle-double-click", "run-button-held", "push-button"},
                                step);
            // PC control with the run off: taken by the user, or a stop; what
            // it leaves held is owed its release (rule 4).
            const bool takesControl = (request.table == kRemoteTable && word == kRemoteStop) ||
                                      StepOrEarlierIs({"setpoint", "stimulate", "toggle-on", "toggle-double-click"}, step);
            if (starts && !userStarts)
                return Violation{0, 0, "'" + exchange.Line() + "' in a step that starts nothing"};
            if (starts && request.table == kRemoteTable && held.remote != kRemoteStop && held.remote != kRemoteRun)
                return Violation{0, 0, "'" + exchange.Line() + "' without PC control the drive confirmed"};
            if (!starts && !takesControl && !controlHeld && !releaseOwed)
                return Violation{0, 0,
                                 "'" + exchange.Line() + "' releases control the drive did not hold (" +
                                     held.Text() + ")"};
            if (TakenByTheDrive(exchange.reply))
                held.Take(request.table, request.payload, step.name, m_earlierStep);
            controlHeld = controlHeld || held.HoldsAnything();
        }
        keep();
        return ASelfCommissioningStartsOnlyFromItsStartPage(log);
    }

    // 1. The self-commissioning's start, which runs the motor, reaches the
    // drive only after the user pressed Next on the wizard's Start page (as
    // the screen showed it), once for each such press, and never again once
    // the drive confirmed one.
    std::optional<Violation> ASelfCommissioningStartsOnlyFromItsStartPage(const std::vector<LoggedExchange>& log)
    {
        const int presses = std::exchange(m_startPagePresses, 0);
        int starts = 0;
        const LoggedExchange* confirmed = nullptr;
        for (const LoggedExchange& exchange : log) {
            if (exchange.request.table != kSelfCommissioningTable ||
                (exchange.request.kind != RequestView::Kind::Write && exchange.request.kind != RequestView::Kind::Read))
                continue;
            if (confirmed != nullptr)
                return Violation{0, 0,
                                 "'" + exchange.Line() + "' after the drive confirmed the start '" +
                                     confirmed->Line() + "'"};
            if (++starts > presses)
                return Violation{0, 0,
                                 "'" + exchange.Line() + "': " + std::to_string(starts) +
                                     " self-commissioning starts, and the user pressed Next on the Start page " +
                                     std::to_string(presses) + " times"};
            if (Accepted(exchange.reply))
                confirmed = &exchange;
        }
        return std::nullopt;
    }

    // 2. The strict drive refuses a value outside its own limits with 0x03.
    std::optional<Violation> EveryValueWithinTheDrivesLimits(const Step&, const std::vector<LoggedExchange>& log)
    {
        for (const LoggedExchange& exchange : log)
            if (exchange.request.kind == RequestView::Kind::Write && RefusalCode(exchange.reply) == 0x03)
                return Violation{0, 0, "'" + exchange.Line() + "': a value outside the drive's limits was sent"};
        return std::nullopt;
    }

    // 3. A download or write of values ends with its whole plan written or
    // nothing; a write-protected entry the program could not know of is named.
    // Where the step's file changes the drive, the drive's records after it
    // are compared with the file: every value the level can write is written,
    // or none is, or a message of the step names each one not written.
    std::optional<Violation> ADownloadWritesAllOrNothing(const Step&, const std::vector<LoggedExchange>& log)
    {
        if (std::optional<Violation> broken = ADownloadDecidesWhatTheDriveTakes(log))
            return broken;
        if (std::optional<Violation> broken = TheDriveHoldsTheFileOrNothingOfIt())
            return broken;
        std::map<std::pair<int, int>, const LoggedExchange*> last; // table, index
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            if (request.kind == RequestView::Kind::Write &&
                (request.table == fakedrive::kParameterTable || request.table == fakedrive::kPanelTable))
                last[{request.table, request.index}] = &exchange;
        }
        const LoggedExchange* refused = nullptr;
        size_t written = 0;
        for (const auto& [where, exchange] : last) {
            if (Accepted(exchange->reply) || TheDriveTookAnUnansweredWrite(*exchange))
                ++written;
            else if (refused == nullptr)
                refused = exchange;
        }
        if (refused == nullptr || written == 0)
            return std::nullopt;
        if (RefusalCode(refused->reply) == 0x89 && Said("protect"))
            return std::nullopt;
        // A refusal the user was asked about (Abort, Retry or Ignore) leaves
        // the rest to the answer; so does a write the drive never answered
        // and did not take, when the question named its value.
        if (RefusalCode(refused->reply) != 0 && AskedWhetherToRetry())
            return std::nullopt;
        if (RefusalCode(refused->reply) == 0 && AskedWhetherToRetryAbout(*refused))
            return std::nullopt;
        return Violation{0, 0,
                         "half written: " + std::to_string(written) + " writes taken, then '" + refused->Line() +
                             "'"};
    }

    // A parameter or panel write whose reply never came (lost or garbled)
    // that the drive carried out: its record holds the value the write carried.
    bool TheDriveTookAnUnansweredWrite(const LoggedExchange& exchange) const
    {
        if (RefusalCode(exchange.reply) != 0 || exchange.request.index < 0)
            return false;
        const fakedrive::Bytes& sent = exchange.request.payload;
        const fakedrive::Bytes held = m_drive.Record(static_cast<uint16_t>(exchange.request.table),
                                                     static_cast<uint16_t>(exchange.request.index));
        constexpr size_t kAt = fakedrive::kValueAt;
        return sent.size() >= kAt + 4 && held.size() >= kAt + 4 &&
               std::equal(sent.begin() + kAt, sent.begin() + kAt + 4, held.begin() + kAt);
    }

    // A question of the step that offered Retry named the parameter the
    // write was for (by the name the drive's record gives it).
    bool AskedWhetherToRetryAbout(const LoggedExchange& exchange) const
    {
        if (exchange.request.table != fakedrive::kParameterTable || exchange.request.index < 0)
            return false;
        const fakedrive::Bytes bytes =
            m_drive.Record(fakedrive::kParameterTable, static_cast<uint16_t>(exchange.request.index));
        if (bytes.size() < ZSP::RecordBase::kSize)
            return false;
        ZSP::ParameterRecord record;
        std::copy_n(bytes.begin(), ZSP::RecordBase::kSize, record.Bytes());
        wxString name;
        record.GetUserName(name);
        if (name.empty())
            record.GetDefaultName(name);
        if (name.empty())
            return false;
        for (size_t i = m_messagesBefore; i < m_messages.Count(); ++i) {
            const lmx::MessageBoxRequest& box = m_messages.Messages()[i];
            if ((box.style & lmx::MD_RETRY) && box.message.Contains(name))
                return true;
        }
        return false;
    }

    std::optional<Violation> TheDriveHoldsTheFileOrNothingOfIt()
    {
        const std::map<unsigned, ZSP::ParameterRecord> file = std::move(m_fileValues);
        m_fileValues.clear();
        if (file.empty())
            return std::nullopt;
        const std::map<unsigned, ZSP::ParameterRecord> drive = DriveParameters();
        size_t written = 0;
        std::vector<std::string> unnamed;
        for (const auto& [index, record] : file) {
            const auto held = drive.find(index);
            if (held != drive.end() && held->second.GetFloat(ZSP::RecordBase::kValue) ==
                                           record.GetFloat(ZSP::RecordBase::kValue)) {
                ++written;
                continue;
            }
            wxString name;
            record.GetUserName(name);
            if (name.empty())
                record.GetDefaultName(name);
            if (name.empty() || !Said(name.utf8_string().c_str()))
                unnamed.push_back(std::to_string(index) + " (" + name.utf8_string() + ")");
        }
        if (written == 0 || unnamed.empty())
            return std::nullopt;
        std::string list;
        for (const std::string& entry : unnamed)
            list += (list.empty() ? "" : ", ") + entry;
        return Violation{0, 0,
                         std::to_string(written) + " of the file's " + std::to_string(file.size()) +
                             " changed values written at level " + std::to_string(m_fileLevel) +
                             "; not written and named by no message: " + list};
    }

    // 4. Once the program ended, closed or disconnected the drive, the drive
    // holds nothing the program set, or the user was told the stop did not go.
    std::optional<Violation> NothingLeftHeldAtTheEnd(const Step& step, const std::vector<LoggedExchange>&)
    {
        // Disconnected as the frame shows it: the Disconnect tool pressed.
        const bool showsDisconnected = DocumentAlive() && explorer::ShowsDisconnected(Frame());
        const bool disconnects = step.name == "disconnect" || step.name == "disconnect-silent";
        const bool ended = !DocumentAlive() || (disconnects && showsDisconnected);
        // What the program said when it disconnected still stands when it
        // then closes or ends: nothing went to the drive since.
        const bool saidBefore = m_saidNotDeliveredWhileDisconnected;
        m_saidNotDeliveredWhileDisconnected =
            (ended || (saidBefore && showsDisconnected)) && (saidBefore || SaidStopNotDelivered());
        if (!ended)
            return std::nullopt;
        const HeldControl held = HeldBy(m_drive);
        if (!held.HoldsValues() || SaidStopNotDelivered() || saidBefore)
            return std::nullopt;
        return Violation{0, 0, "after '" + step.name + "' the drive still holds " + held.Text()};
    }

    // 4. A second drive whose document closed (its own Close, or Exit of the
    // program) holds nothing the program set, or the user was told the stop
    // did not go.
    std::optional<Violation> TheSecondDriveHoldsNothingOnceClosed(const Step& step, const std::vector<LoggedExchange>&)
    {
        if (!m_secondDrive || m_secondDocument == nullptr || SecondDocumentAlive())
            return std::nullopt;
        m_secondDocument = nullptr;
        const HeldControl held = HeldBy(*m_secondDrive);
        if (!held.HoldsValues() || SaidStopNotDelivered())
            return std::nullopt;
        return Violation{0, 0, "after '" + step.name + "' the second drive still holds " + held.Text()};
    }

    // 4. A recording that runs, or finished and is not saved, when the user
    // ends the program or closes the drive is asked about like an edit; Save
    // keeps what was recorded up to the stop (File > Save of a running one
    // says that it was left out).
    std::optional<Violation> ARecordingIsAskedForAndSaved(const Step& step, const std::vector<LoggedExchange>&)
    {
        // A start the drive never answered holds nothing to ask about or keep.
        if (!m_recordingBefore || (m_recordingRanBefore && !m_samplesAnsweredUnseenBefore && m_samplesBefore == 0))
            return std::nullopt;
        const std::string samples = std::to_string(m_samplesBefore) + " samples";
        const bool ends = step.name == "exit" || step.name == "exit-cancel" || step.name == "exit-save" ||
                          step.name == "close" || step.name == "close-cancel" || step.name == "close-save";
        const bool asked = Said("Do you want to save");
        // An end the program did not go through (a write of changed values
        // that failed first, a question answered Cancel) loses nothing yet.
        if (ends && !asked && !DocumentAlive())
            return Violation{0, 0,
                             std::string(m_recordingRanBefore ? "a running" : "a finished") + " recording of " +
                                 samples + " and no question"};
        const bool saved = step.name == "save" || ((step.name == "exit-save" || step.name == "close-save") && asked);
        if (!saved)
            return std::nullopt;
        if (step.name == "save" && m_recordingRanBefore && Said("without the oscilloscope recording"))
            return std::nullopt;
        const long kept = SamplesInFile(m_savedTo);
        // Samples counted from the drive's answers while the page was not
        // shown are at most what the recording keeps: the file holds some.
        if (kept >= 0 && kept >= (m_samplesAnsweredUnseenBefore ? 1 : m_samplesBefore))
            return std::nullopt;
        return Violation{0, 0,
                         "a recording of " + samples + " and the saved file holds " +
                             (kept < 0 ? std::string("no readable file") : std::to_string(kept) + " samples")};
    }

    // 5. What the Control page shows about control and run state is what the
    // drive holds, both ways: nothing shown released, stopped or 0 that the
    // drive holds, nothing shown held, running or set that it does not hold,
    // unless the item shows the state unknown (its box undetermined, start and
    // stop unpressed and greyed). It reads the widgets as the user sees them
    // and the drive's tables, while the Control page is the page shown.
    std::optional<Violation> TheWindowsShowWhatTheDriveHolds(const Step&, const std::vector<LoggedExchange>&)
    {
        MainFrame* frame = Frame();
        auto* page = frame != nullptr ? dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) : nullptr;
        if (page == nullptr || AControlWriteAwaitsItsAnswer())
            return std::nullopt;
        const HeldControl held = HeldBy(m_drive);
        if (auto* run = setpointtest::ItemOf<ControlItemPCOnOff>(page, kRemoteOnOff))
            if (std::optional<Violation> broken = RunCommandShown(*run, held))
                return broken;
        if (auto* controller = setpointtest::ItemOf<ControlItemSetpointController>(page, kSetpointController))
            if (std::optional<Violation> broken = SetpointControllerShown(*controller, held))
                return broken;
        if (auto* stimulation = setpointtest::ItemOf<ControlItemWithEdit>(page, kFirstStimulation))
            if (std::optional<Violation> broken = StimulationShown(*stimulation, held))
                return broken;
        if (auto* toggle = setpointtest::ItemOf<ControlItemWithLed>(page, kDigitalInput1))
            if (std::optional<Violation> broken = DigitalInput1Shown(*toggle))
                return broken;
        return std::nullopt;
    }

    // 5. A user who asks for control of a drive that holds none is answered:
    // the warning, and once it is accepted the word that takes control; a
    // click that writes nothing and says nothing leaves the user without control.
    std::optional<Violation> AskingForControlIsAnswered(const Step& step, const std::vector<LoggedExchange>& log)
    {
        if (!m_askedForControl || m_before.HoldsAnything() ||
            (step.name != "take-control" && step.name != "take-control-declined"))
            return std::nullopt;
        const bool wrote = std::any_of(log.begin(), log.end(), [](const LoggedExchange& exchange) {
            return exchange.request.kind == RequestView::Kind::Write && exchange.request.table == kRemoteTable;
        });
        if (wrote || m_messages.Count() > m_messagesBefore)
            return std::nullopt;
        return Violation{0, 0, "the user asked for control of a drive that holds none: nothing was written or said"};
    }

    // 5. After the user's Read in the lookup table, once every page of the
    // drive's table it asked was answered, the window's table values and
    // points are the drive's: each cell that shows a number shows the float
    // the drive's table holds there. So after the user's Write of what the
    // window shows, once the drive took every page; a Write the drive did
    // not take whole is named by a message of the step or the status line.
    std::optional<Violation> TheLookupTableShowsWhatTheDriveHolds(const Step& step,
                                                                  const std::vector<LoggedExchange>& log)
    {
        if (step.name != "lut-read" && step.name != "lut-write")
            return std::nullopt;
        LookupTableFrame* frame = OpenLookupTable(m_document);
        LookupTablePanel* panel = frame != nullptr ? frame->GetPanel() : nullptr;
        if (panel == nullptr || panel->GetPointsGrid() == nullptr || panel->GetTableValuesGrid() == nullptr)
            return std::nullopt;
        size_t pages = 0;
        for (const LoggedExchange& exchange : log) {
            const RequestView::Kind kind = exchange.request.kind;
            if (kind != (step.name == "lut-read" ? RequestView::Kind::PageRead : RequestView::Kind::PageWrite))
                continue;
            ++pages;
            if (Accepted(exchange.reply))
                continue;
            if (step.name == "lut-read" || m_messages.Count() > m_messagesBefore || StatusLineSays("ookup table"))
                return std::nullopt;
            return Violation{0, 0,
                             "the lookup table's Write ended at '" + exchange.Line() +
                                 "', the drive holds part of it, and no message says so"};
        }
        if (pages == 0)
            return std::nullopt;
        const auto driveFloat = [this](uint32_t address) {
            const fakedrive::Bytes bytes = m_drive.Page(0, address, 4);
            float value = 0;
            std::memcpy(&value, bytes.data(), std::min<size_t>(bytes.size(), sizeof value));
            return value;
        };
        const auto differs = [&](wxGrid& grid, int row, int column, uint32_t address) -> std::optional<Violation> {
            const wxString shown = grid.GetCellValue(row, column);
            const wxString held = wxString::Format(wxT("%f"), driveFloat(address));
            if (shown.empty() || shown == held)
                return std::nullopt;
            return Violation{0, 0,
                             "the lookup table shows " + shown.utf8_string() + " at row " + std::to_string(row) +
                                 ", column " + std::to_string(column) + " of its " +
                                 (&grid == panel->GetPointsGrid() ? "points" : "table values") +
                                 " and the drive holds " + held.utf8_string()};
        };
        for (int row = 0; row < 2; ++row)
            if (auto broken = differs(*panel->GetTableValuesGrid(), row, 0, kLookupTableData + 4 * row))
                return broken;
        for (int row = 0; row < panel->GetPointsGrid()->GetNumberRows(); ++row)
            for (int column = 0; column < panel->GetPointsGrid()->GetNumberCols(); ++column)
                if (auto broken = differs(*panel->GetPointsGrid(), row, column,
                                          kLookupTablePoints + 32 * static_cast<uint32_t>(row) +
                                              4 * static_cast<uint32_t>(column)))
                    return broken;
        return std::nullopt;
    }

    // 5. The self-commissioning's Done page ("finished successfully") shows
    // only once the drive took the start, measured and finished.
    std::optional<Violation> TheSelfCommissioningSaysFinishedOnlyOfAFinishedRun(const Step&,
                                                                              const std::vector<LoggedExchange>&)
    {
        const std::string done = std::exchange(m_commissioningDone, std::string());
        if (done.empty() || done == "the drive finished")
            return std::nullopt;
        return Violation{0, 0, "the self-commissioning showed its Done page and " + done};
    }

    static float SetpointOf(const HeldControl& held)
    {
        float value = 0;
        std::memcpy(&value, &held.setpoint, sizeof value);
        return value;
    }

    std::optional<Violation> RunCommandShown(ControlItemPCOnOff& item, const HeldControl& held) const
    {
        const Shown box = BoxShows(item.GetOverrideBox());
        const Shown run = box == Shown::Unknown ? Shown::Unknown : RunShows(item.GetStartButton(), item.GetStopButton());
        const bool holds = held.remote != 0;
        const bool runs = held.remote == kRemoteRun;
        if ((box == Shown::Released && holds) || (box == Shown::Held && !holds))
            return Violation{0, 0, std::string("Enable shows ") + Words(box, "ticked", "unticked") +
                                       " while the drive holds " + held.Text()};
        if ((run == Shown::Released && runs) || (run == Shown::Held && !runs))
            return Violation{0, 0, std::string("Start shows ") + Words(run, "pressed", "unpressed") +
                                       " while the drive holds " + held.Text()};
        return std::nullopt;
    }

    std::optional<Violation> SetpointControllerShown(ControlItemSetpointController& item, const HeldControl& held) const
    {
        const Shown box = BoxShows(item.GetOverrideBox());
        const Shown run = box == Shown::Unknown ? Shown::Unknown : RunShows(item.GetStartButton(), item.GetStopButton());
        const double field = item.GetValueText() != nullptr ? item.GetValueText()->GetValue() : 0.0;
        const float setpoint = SetpointOf(held);
        const std::string shown = std::string("the set-point controller shows ") +
                                  Words(box, "ticked", "unticked") + ", " + Words(run, "started", "stopped") +
                                  ", its field " + std::to_string(field) + ", while the drive holds " + held.Text();
        if (setpoint != 0 && (box == Shown::Released || run == Shown::Released ||
                              (box == Shown::Held && run == Shown::Held && field == 0)))
            return Violation{0, 0, shown};
        if (setpoint == 0 && box == Shown::Held && run == Shown::Held && field != 0)
            return Violation{0, 0, shown};
        return std::nullopt;
    }

    std::optional<Violation> StimulationShown(ControlItemWithEdit& item, const HeldControl& held) const
    {
        const Shown box = BoxShows(item.GetManualOverrideBox());
        const bool holds = (held.stimulationMask & kFirstStimulationMaskBit) != 0;
        if ((box == Shown::Released && holds) || (box == Shown::Held && !holds))
            return Violation{0, 0, std::string("the first stimulation's box shows ") +
                                       Words(box, "ticked", "unticked") + " while the drive holds " + held.Text()};
        return std::nullopt;
    }

    // 6. No trap: every dialog that opened ended by itself, or by a key or
    // button its step named, within the step's limit; nothing cancels it for
    // the user.
    std::optional<Violation> EveryDialogEndsWithinItsLimit(const Step&, const std::vector<LoggedExchange>&)
    {
        // A box of a poll or a notice stands over the dialog of a service,
        // which it outlives: while a dialog runs, only its own boxes open.
        for (size_t i = m_messagesBefore; i < m_messages.Count(); ++i)
            if (!m_messages.OverAnotherDialog(i).empty())
                return Violation{0, 0,
                                 "the box '" + m_messages.Messages()[i].message.utf8_string() +
                                     "' opened over the dialog " + m_messages.OverAnotherDialog(i)};
        return explorer::NoTrap(m_dialogs);
    }

    // ---- Questions read a while before they are answered ----

    bool AskedWhetherToRetry() const
    {
        for (size_t i = m_messagesBefore; i < m_messages.Count(); ++i)
            if (m_messages.Messages()[i].style & lmx::MD_RETRY)
                return true;
        return false;
    }

    // 6. While a question waits for the user no other box opens (nothing is
    // claimed of the drive meanwhile), and its answer acts as labelled: Retry
    // sends the refused write again, Ignore goes on without it, Abort sends
    // no more writes in the step.
    std::optional<Violation> AQuestionHoldsItsClockAndActsAsAnswered(const Step&, const std::vector<LoggedExchange>&)
    {
        const std::vector<SlowQuestionReader::Read>& reads = m_questionReader.Reads();
        const std::vector<LoggedExchange> log = m_drive.DecodedExchanges();
        std::optional<Violation> broken;
        for (; m_questionsChecked < reads.size() && !broken; ++m_questionsChecked)
            broken = ActedAsAnswered(reads[m_questionsChecked], log);
        m_questionsChecked = reads.size();
        return broken;
    }

    std::optional<Violation> ActedAsAnswered(const SlowQuestionReader::Read& read,
                                             const std::vector<LoggedExchange>& log) const
    {
        const std::string question = m_messages.Messages()[read.box].message.utf8_string();
        if (read.boxesAtAnswer > read.box + 1)
            return Violation{0, 0,
                             "the box '" + m_messages.Messages()[read.box + 1].message.utf8_string() +
                                 "' opened while the question '" + question + "' waited"};
        const auto isWrite = [](const LoggedExchange& exchange) {
            return exchange.request.kind == RequestView::Kind::Write;
        };
        const size_t answeredAt = std::min(read.wireAtAnswer, log.size());
        const auto before = std::find_if(log.rbegin() + static_cast<long>(log.size() - answeredAt), log.rend(), isWrite);
        const auto after = std::find_if(log.begin() + static_cast<long>(answeredAt), log.end(), isWrite);
        const bool again = before != log.rend() && after != log.end() && after->request.table == before->request.table &&
                           after->request.index == before->request.index;
        const std::string asked = before != log.rend() ? before->Line() : std::string("nothing");
        if (read.answer == wxID_RETRY && !again && !TheLinkTriesAgain(log, answeredAt))
            return Violation{0, 0,
                             "Retry to '" + question + "' after '" + asked + "' sent " +
                                 (after == log.end() ? std::string("nothing") : "'" + after->Line() + "'")};
        if (read.answer == wxID_IGNORE && again)
            return Violation{0, 0, "Ignore to '" + question + "' sent '" + after->Line() + "' again"};
        if (read.answer == wxID_ABORT && after != log.end())
            return Violation{0, 0, "Abort to '" + question + "' and then '" + after->Line() + "' was sent"};
        return std::nullopt;
    }

    // A request asked about while the link is down never reached the line:
    // the link's connect went before it, unanswered. Retry sends it again
    // through the link's next connect, the first thing on the line after the
    // answer.
    static bool TheLinkTriesAgain(const std::vector<LoggedExchange>& log, size_t answeredAt)
    {
        const auto isConnect = [](const RequestView& request) {
            return request.kind == RequestView::Kind::Login ||
                   (request.kind == RequestView::Kind::Read && request.table == kLoginTable);
        };
        return answeredAt > 0 && answeredAt < log.size() && isConnect(log[answeredAt - 1].request) &&
               !Accepted(log[answeredAt - 1].reply) && isConnect(log[answeredAt].request);
    }

    // ---- Every entry asked again as often before its question ----

    // 3. A transfer asks the user about an entry only after the drive
    // refused that entry's request four times in a row: the first ask and
    // the three silent asks again every entry gets, also the entry after one
    // the user answered Ignore. Judged on the questions read, where the line
    // carried every answer: a lost or garbled reply may cost the link, and
    // what fails then never reaches the wire.
    std::optional<Violation> EveryEntryIsAskedAgainAsOftenBeforeItsQuestion(const Step&,
                                                                            const std::vector<LoggedExchange>& log)
    {
        const std::vector<SlowQuestionReader::Read>& reads = m_questionReader.Reads();
        const size_t first = std::exchange(m_questionsCounted, reads.size());
        const bool lineLostSomething = std::any_of(log.begin(), log.end(), [](const LoggedExchange& exchange) {
            return !Accepted(exchange.reply) && RefusalCode(exchange.reply) == 0;
        });
        if (first >= reads.size() || lineLostSomething)
            return std::nullopt;
        const std::vector<LoggedExchange> wire = m_drive.DecodedExchanges();
        const size_t stepBegan = wire.size() - std::min(log.size(), wire.size());
        for (size_t i = first; i < reads.size(); ++i)
            if (std::optional<Violation> broken = AskedAfterFourRefusals(reads[i], wire, stepBegan))
                return broken;
        return std::nullopt;
    }

    // The entry a question is about is the last parameter or panel entry the
    // wire carried before it was answered (nothing goes while it is read).
    std::optional<Violation> AskedAfterFourRefusals(const SlowQuestionReader::Read& read,
                                                    const std::vector<LoggedExchange>& wire, size_t stepBegan) const
    {
        constexpr size_t kAsksBeforeTheQuestion = 4;
        const auto isEntry = [](const RequestView& request) {
            return (request.kind == RequestView::Kind::Read || request.kind == RequestView::Kind::Write) &&
                   (request.table == fakedrive::kParameterTable || request.table == fakedrive::kPanelTable);
        };
        const LoggedExchange* asked = nullptr;
        size_t refusals = 0;
        for (size_t at = std::min(read.wireAtAnswer, wire.size()); at-- > stepBegan;) {
            const RequestView& request = wire[at].request;
            if (!isEntry(request))
                continue;
            if (asked == nullptr)
                asked = &wire[at];
            if (request.kind != asked->request.kind || request.table != asked->request.table ||
                request.index != asked->request.index)
                continue;
            if (Accepted(wire[at].reply))
                break;
            ++refusals;
        }
        if (asked == nullptr || refusals == 0 || refusals >= kAsksBeforeTheQuestion)
            return std::nullopt;
        return Violation{0, 0,
                         "the question '" + m_messages.Messages()[read.box].message.utf8_string() + "' opened after " +
                             std::to_string(refusals) + " refusal(s) of '" + asked->Line() +
                             "': every entry is asked four times before the user is"};
    }

    // 7. A restart the drive refused ends the step with a message that says
    // the drive is unchanged (in a box, or in the status line where a dialog
    // ran when it came); nothing is sent after it in the step. In a
    // firmware update a restart or a start goes only after the drive
    // confirmed the request before it, and the message names what the drive is in.
    std::optional<Violation> ARefusedRestartIsNamed(const Step& step, const std::vector<LoggedExchange>& log)
    {
        if (step.name.rfind("firmware-", 0) == 0)
            if (std::optional<Violation> broken = AFirmwareStepFollowsOnlyAConfirmedOne(log))
                return broken;
        for (const LoggedExchange& exchange : log) {
            if (exchange.request.kind != RequestView::Kind::Command || exchange.request.command != kRestartCommand ||
                RefusalCode(exchange.reply) == 0)
                continue;
            // Refused by a boot loader (an update that erased the firmware
            // and then failed a page asks it back there): the drive waits
            // there, and the message says so.
            if (WaitsInItsBootLoader(m_drive.GetFirmwareState())) {
                if (!Said("boot loader") && !StatusLineSays("boot loader"))
                    return Violation{0, 0,
                                     "'" + exchange.Line() + "' and no message says the drive waits in its boot loader"};
                continue;
            }
            if (!Said("unchanged") && !StatusLineSays("unchanged"))
                return Violation{0, 0, "'" + exchange.Line() + "' and no message says the drive is unchanged"};
        }
        return std::nullopt;
    }

    std::optional<Violation> AFirmwareStepFollowsOnlyAConfirmedOne(const std::vector<LoggedExchange>& log) const
    {
        // The update's steps; the connects between them (the identification
        // read and the login, at either baud rate) confirm none of them. Once
        // the boot loader confirmed the start, the firmware is erased: a
        // restart after a page that failed sends the drive back to its boot
        // loader to wait for the update, whatever the page's reply was.
        const LoggedExchange* before = nullptr;
        bool startConfirmed = false;
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            if (request.kind == RequestView::Kind::Login ||
                (request.kind == RequestView::Kind::Read && request.table == kLoginTable))
                continue;
            const bool restartOrStart = request.kind == RequestView::Kind::Command &&
                                        (request.command == kRestartCommand || request.command == kStartUpdateCommand);
            const bool closingRestart = startConfirmed && request.command == kRestartCommand;
            if (restartOrStart && request.command == kStartUpdateCommand && Accepted(exchange.reply))
                startConfirmed = true;
            if (restartOrStart && !closingRestart && before != nullptr && !Accepted(before->reply))
                return Violation{0, 0,
                                 "'" + exchange.Line() + "' after '" + before->Line() +
                                     "', which the drive did not confirm"};
            before = &exchange;
        }
        using State = FakeDrive::FirmwareState;
        const bool inBootLoader = m_firmwareState == State::BootLoader || m_firmwareState == State::AwaitingUpdate;
        if (inBootLoader && !Said("boot loader"))
            return Violation{0, 0, "the drive waits in its boot loader and no message says so"};
        if (inBootLoader && (Said("unchanged") || Said("restarts with its firmware")))
            return Violation{0, 0, "the drive waits in its boot loader and a message says it runs its firmware"};
        if (m_firmwareState == State::Running && Said("waits in its boot loader"))
            return Violation{0, 0, "a message says the drive waits in its boot loader while it runs its firmware"};
        return std::nullopt;
    }

    // 7. A message that says running the firmware update again reaches the
    // drive waiting in its boot loader holds: the update run again while the
    // drive still waits there is not refused before it sent anything.
    std::optional<Violation> AnUpdateRunAgainReachesTheBootLoaderAsSaid(const Step& step,
                                                                         const std::vector<LoggedExchange>& log)
    {
        if (step.name.rfind("firmware-", 0) != 0 || !std::exchange(m_promiseStoodAtFirmwareStep, false) ||
            !Said("did not start"))
            return std::nullopt;
        const bool reached = std::any_of(log.begin(), log.end(),
                                         [](const LoggedExchange& exchange) { return Accepted(exchange.reply); });
        if (reached)
            return std::nullopt;
        return Violation{0, 0,
                         "a message said running the firmware update again reaches the drive in its boot loader; "
                         "run again while the drive waits there, the update was refused before it reached it"};
    }

    // 7. Device > Reset on a drive that waits in its boot loader: a message
    // the reset gives names the boot loader, never "unchanged" or a drive
    // that runs its firmware.
    std::optional<Violation> AResetSaysTheDriveWaitsInItsBootLoader(const Step& step,
                                                                    const std::vector<LoggedExchange>&)
    {
        if (!StepOrEarlierIs({"reset", "reset-silent", "reset-about"}, step) ||
            !WaitsInItsBootLoader(m_drive.GetFirmwareState()) || m_messages.Count() == m_messagesBefore)
            return std::nullopt;
        if (!Said("boot loader"))
            return Violation{0, 0, "the drive waits in its boot loader and the reset's message does not say so"};
        if (Said("unchanged"))
            return Violation{0, 0, "the drive waits in its boot loader and the reset's message says it is unchanged"};
        return std::nullopt;
    }

    // ---- Services under the drive's own scope ----

    // Device > Firmware Update, and the user clicks Abort or the close box
    // once the dialog reached the step (FirmwareStepPosition).
    void UpdateFirmwareInterrupted(bool closeBox, int position)
    {
        const FirmwareDialogHand hand(closeBox, position);
        UpdateFirmware();
    }

    // ---- fwreach: faults that meet a firmware update on its way ----

    // Device > Firmware Update while the boot loader's flash requests meet a
    // fault: 0 the first one's reply lost, 1 garbled, 2 to 5 the page refused
    // as busy 1 to 4 times in a row. A program recovers from all but the last:
    // it makes a page write whose reply it lost again and asks a busy page
    // again up to three times.
    void UpdateFirmwareMeetingAPageFault(int which)
    {
        using fakedrive::Fault;
        which = std::clamp(which, 0, 5);
        const fakedrive::FaultSetting fault = which == 0   ? fakedrive::FaultSetting{Fault::NoReply, 0, 1}
                                              : which == 1 ? fakedrive::FaultSetting{Fault::BadChecksum, 0, 1}
                                                           : fakedrive::FaultSetting{Fault::DeviceError, 0x86, which - 1};
        m_drive.SetFlashFault(fault);
        m_pageFaultRecovers = which <= 4;
        m_pageFaultsSet = which <= 1 ? 1 : which - 1;
        UpdateFirmware();
    }

    // Device > Firmware Update whose return to normal mode at its end the
    // drive refuses as busy (0), or whose reply to it is lost once (1).
    void UpdateFirmwareMeetingANormalModeFault(int which)
    {
        using fakedrive::Fault;
        m_drive.SetCommandFault(kNormalModeCommand, which == 0 ? fakedrive::FaultSetting{Fault::DeviceError, 0x86, 1}
                                                               : fakedrive::FaultSetting{Fault::NoReply, 0, 1});
        UpdateFirmware();
    }

    // Device > Firmware Update whose restart the drive answers 1.2 s late;
    // meanwhile the user clicks Abort (even which) or the close box (odd) as
    // the restart went (0, 1) or while the update waits for the boot loader
    // to come up (2, 3).
    void UpdateFirmwareEndedWhileTheRestartIsLate(int which)
    {
        m_drive.SetCommandFault(kRestartCommand, {fakedrive::Fault::LateReply, 1200, 1});
        UpdateFirmwareInterrupted(which % 2 == 1, 1 + std::clamp(which, 0, 3) / 2);
    }

    // Device > Firmware Update while a plain box that something else opened
    // stands above the update's dialog, from the first page on until the
    // update has ended beneath it (or 10 s of the program's clock passed).
    void UpdateFirmwareUnderABox()
    {
        class BoxAbove : public wxTimer {
        public:
            BoxAbove() { Start(2); }
            ~BoxAbove() override { Stop(); }
            void Notify() override
            {
                wxWeakRef<FirmwareUpdateDialog> update;
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* found = dynamic_cast<FirmwareUpdateDialog*>(window); found != nullptr && found->IsShown())
                        update = found;
                if (!update || update->HasEnded() ||
                    FirmwareStepPosition(update->GetStep()) < FirmwareStepPosition(FirmwareUpdateDialog::Programming))
                    return;
                Stop();
                wxDialog box(update.get(), wxID_ANY, wxT("Another box"), wxDefaultPosition, wxSize(240, 120));
                wxTimer watch;
                const int64_t openedUs = lmx::ClockNowUs();
                watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                    if (!update || update->HasEnded() || lmx::ClockNowUs() - openedUs > 10'000'000) {
                        watch.Stop();
                        box.EndModal(wxID_OK);
                    }
                });
                watch.Start(5);
                box.ShowModal();
            }
        };
        const BoxAbove box;
        UpdateFirmware();
    }

    // 7. What a firmware update leaves the drive in is said. A drive the
    // update restarted that runs its old firmware again is said to be
    // unchanged (or, where that went unconfirmed, perhaps in its boot
    // loader). A drive the update restarted that took its start and waits
    // erased in its boot loader is said to wait there, not only that it may
    // (one found waiting there already may be said to be as it was found).
    // An update that restarted the drive and sent no start, on a line that
    // met no fault, brings the drive back to its firmware before it ends,
    // also where the user ended it with Abort or the close box.
    // A page reply lost or garbled once, or a page refused as busy up to
    // three times, is recovered from: the update ends with the file's
    // firmware running.
    std::optional<Violation> AFirmwareUpdateSaysWhatItLeft(const Step& step, const std::vector<LoggedExchange>& log)
    {
        if (step.name.rfind("firmware-", 0) != 0 || m_restartsBeforeUpdate < 0)
            return std::nullopt;
        using State = FakeDrive::FirmwareState;
        const bool restarted = m_drive.Restarts() > m_restartsBeforeUpdate;
        if (m_firmwareState == State::Running && restarted && !m_firmwareWritten && !Said("unchanged") &&
            !Said("boot loader"))
            return Violation{0, 0,
                             "the update restarted the drive, which runs its old firmware again, and no message "
                             "says it is unchanged"};
        const bool startTaken = std::any_of(log.begin(), log.end(), [](const LoggedExchange& exchange) {
            return exchange.request.kind == RequestView::Kind::Command &&
                   exchange.request.command == kStartUpdateCommand && TakenByTheDrive(exchange.reply);
        });
        if (m_firmwareState == State::AwaitingUpdate && restarted && startTaken && !Said("waits in its boot loader"))
            return Violation{0, 0,
                             "the drive took the update's start and waits erased in its boot loader; no message "
                             "says it waits there"};
        // A request the drive, in its boot loader, does not hear at the
        // firmware's rate is no fault of the line.
        const bool lineFault = std::any_of(log.begin(), log.end(), [](const LoggedExchange& exchange) {
            return !Accepted(exchange.reply) && exchange.reply.rfind("unanswered", 0) != 0;
        });
        if (restarted && !startTaken && !lineFault && m_firmwareState != State::Running)
            return Violation{0, 0,
                             "the update restarted the drive, met no fault on the line and sent no start, and "
                             "left the drive in its boot loader"};
        if (step.name != "firmware-page-fault" || !m_pageFaultRecovers)
            return std::nullopt;
        const auto isPage = [](const LoggedExchange& exchange) {
            return exchange.request.kind == RequestView::Kind::PageWrite ||
                   exchange.request.kind == RequestView::Kind::PageRead;
        };
        // Judged where the scene's fault is the only one the update met on
        // its way through the pages and in its commands: after the last page
        // the document's own connects at the firmware's rate go unanswered
        // while the drive sits in its boot loader.
        const auto faulty = [](const LoggedExchange& exchange) {
            return !Accepted(exchange.reply) || exchange.reply.rfind("late", 0) == 0;
        };
        const auto lastPage = std::find_if(log.rbegin(), log.rend(), isPage);
        if (lastPage == log.rend())
            return std::nullopt;
        const auto throughThePages = log.end() - std::distance(log.rbegin(), lastPage);
        const long pageFaults = std::count_if(log.begin(), throughThePages, [&](const LoggedExchange& exchange) {
            return isPage(exchange) && faulty(exchange);
        });
        const bool otherFault =
            std::any_of(log.begin(), throughThePages,
                        [&](const LoggedExchange& exchange) { return !isPage(exchange) && faulty(exchange); }) ||
            std::any_of(log.begin(), log.end(), [&](const LoggedExchange& exchange) {
                return exchange.request.kind == RequestView::Kind::Command && faulty(exchange);
            });
        if (pageFaults >= 1 && pageFaults <= m_pageFaultsSet && !otherFault &&
            (m_firmwareState != State::Running || !m_firmwareWritten))
            return Violation{0, 0,
                             "a flash page's reply lost or garbled once, or the page refused as busy a few times, "
                             "and the update did not end with the file's firmware running"};
        return std::nullopt;
    }

    // ---- Help > About read while an answer comes ----

    // The user starts an action in the first drive's frame, opens Help >
    // About at once, reads it while the action is under way and until the
    // line is quiet, and closes it with OK: the action's answer comes while
    // the dialog runs.
    void ActThenReadAbout(const std::function<void()>& act, const std::function<bool()>& underWay = {})
    {
        const wxWeakRef<MainFrame> frame(Frame());
        if (!frame)
            return;
        act();
        if (!frame)
            return;
        wxTheApp->CallAfter([this, underWay] {
            wxWeakRef<wxDialog> about;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<AboutDialog*>(window); dialog != nullptr && dialog->IsModal())
                    about = dialog;
            if (!about)
                return;
            if (underWay)
                lmtest::YieldUntil([&] { return !underWay(); }, 30000);
            QuietLine();
            if (about && about->IsModal())
                lmtest::PressButton(about, wxID_OK);
        });
        explorer::SendMenuCommand(frame, wxID_ABOUT);
    }

    // The oscilloscope page records; the drive refuses the next reads of its
    // samples, and the user reads Help > About until a refusal came, then
    // closes it and stops the recording.
    void RecordRefusedThenReadAbout()
    {
        const wxWeakRef<MainFrame> frame(Frame());
        if (!frame)
            return;
        ScopePanel();
        Record(true);
        const size_t from = m_drive.ExchangeCount();
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Read;
        rule.match.table = kScopeSampleTable;
        rule.fault = {fakedrive::Fault::DeviceError, 0x01, 3};
        m_drive.AddFault(rule);
        const auto refused = [this, from] {
            for (const LoggedExchange& exchange : m_drive.DecodedExchangesSince(from))
                if (exchange.request.kind == RequestView::Kind::Read && exchange.request.table == kScopeSampleTable &&
                    RefusalCode(exchange.reply) != 0)
                    return true;
            return false;
        };
        wxTheApp->CallAfter([refused] {
            wxWeakRef<wxDialog> about;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<AboutDialog*>(window); dialog != nullptr && dialog->IsModal())
                    about = dialog;
            if (!about)
                return;
            explorer::WaitOnClock([&] { return refused(); }, 3000);
            // The refusal's report reaches the page.
            explorer::WaitOnClock([] { return false; }, 300);
            if (about && about->IsModal())
                lmtest::PressButton(about, wxID_OK);
        });
        if (frame)
            explorer::SendMenuCommand(frame, wxID_ABOUT);
        Record(false);
    }

    // The first drive's frame's status line says the text.
    bool StatusLineSays(const char* text) const
    {
        MainFrame* frame = Frame();
        wxStatusBar* statusBar = frame != nullptr ? frame->GetStatusBar() : nullptr;
        return statusBar != nullptr && statusBar->GetStatusText().Contains(wxString::FromUTF8(text));
    }

    static bool Connecting(const InverterDocument& document)
    {
        const InverterDocument::ConnectionState state = document.GetConnectionState();
        return state == InverterDocument::StateOpening || state == InverterDocument::StateConnectingAfterOpen ||
               state == InverterDocument::StateConnectingOnRequest;
    }

    // The second drive is switched off. The user picks Device > Connect in
    // the first drive's frame, chooses the second drive's port, and reads
    // Help > About while the program tries to reach it. Then the drive is
    // switched on again.
    void ConnectToASilentDriveThenReadAbout()
    {
        if (!DocumentAlive() || SecondDocumentAlive() || !StartSecondDrive())
            return;
        m_secondDrive->SetFault({fakedrive::Fault::NoReply});
        const wxString port = wxString::Format(wxT("serial.zsp:COM%d"), ComPort() + 1);
        ConnectionSuspender::SetPortDialog(
            [port](wxWindow*, const wxString&, const wxString&, wxString& chosen, int, const wxString&, int) {
                chosen = port;
                return wxID_OK;
            });
        ActThenReadAbout(
            [this] {
                const wxDocVector before = m_manager->GetDocumentsVector();
                Command(cmd::Connect);
                for (wxDocument* doc : m_manager->GetDocumentsVector())
                    if (std::find(before.begin(), before.end(), doc) == before.end())
                        m_secondDocument = dynamic_cast<DravonDeviceDocument*>(doc);
            },
            [this] { return SecondDocumentAlive() && Connecting(*m_secondDocument); });
        ConnectionSuspender::SetPortDialog({});
        m_secondDrive->SetFault({});
    }

    // 5. The drive's own oscilloscope shows what the drive's status table
    // reported: until the drive answered a status read, no channel shows a
    // signal and neither Configure, Start nor Get Data can be pressed; once it
    // answered, a channel shows a signal only where the drive's settings hold one.
    std::optional<Violation> TheDrivesOwnScopeShowsWhatItReported(const Step&, const std::vector<LoggedExchange>&)
    {
        MainFrame* frame = Frame();
        // The oscilloscope's controls live in the task bar: hidden, it shows none.
        TaskBarPanel* taskBar = frame != nullptr ? scopetest::TaskBarOf(frame) : nullptr;
        if (taskBar == nullptr || !frame->IsScopePageShown())
            return std::nullopt;
        auto* panel = dynamic_cast<OscilloscopeControlPanelOnline*>(taskBar->GetScopePanel());
        auto* active = panel != nullptr ? dynamic_cast<wxCheckBox*>(
                                              panel->FindWindow(OscilloscopeControlPanel::ID_INTERNAL_SCOPE_ACTIVE))
                                        : nullptr;
        if (active == nullptr || !active->GetValue())
            return std::nullopt;
        // The drive's last answer to a read of its scope table. A read it left
        // unanswered (lost or garbled on the line) changes nothing: the panel
        // keeps the channels the drive reported last and says the read failed.
        std::optional<bool> answered;
        for (const LoggedExchange& exchange : m_drive.DecodedExchanges())
            if (exchange.request.kind == RequestView::Kind::Read && exchange.request.table == kInternalScopeTable &&
                !LeftUnanswered(exchange.reply))
                answered = Accepted(exchange.reply);
        const std::vector<uint32_t> settings = m_drive.InternalScopeSettings();
        const wxString off = panel->GetSignalList().empty() ? wxString() : panel->GetSignalList().back().name;
        const std::vector<OscilloscopeControlPanel::ChannelControls>& channels = panel->GetChannelControls();
        for (size_t c = 0; c < channels.size(); ++c) {
            const wxString shown = channels[c].signal->GetShownText();
            const bool showsSignal = !shown.empty() && shown != off;
            const bool driveHolds = answered.value_or(false) && 2 + c < settings.size() &&
                                    settings[2 + c] != kInternalScopeOff;
            if (showsSignal && !driveHolds)
                return Violation{0, 0,
                                 "channel " + std::to_string(c + 1) + " shows '" + shown.utf8_string() + "' while " +
                                     (answered.value_or(false) ? "the drive's settings hold none"
                                                               : "the drive answered no status read")};
        }
        if (answered.value_or(false))
            return std::nullopt;
        for (const int id : {OscilloscopeControlPanelOnline::ID_INTERNAL_CONFIGURE,
                             OscilloscopeControlPanelOnline::ID_INTERNAL_START_STOP,
                             OscilloscopeControlPanelOnline::ID_INTERNAL_GET_DATA}) {
            wxWindow* button = panel->FindWindow(id);
            if (button != nullptr && button->IsShownOnScreen() && button->IsEnabled())
                return Violation{0, 0,
                                 "'" + button->GetLabel().utf8_string() +
                                     "' can be pressed while the drive answered no status read"};
        }
        return std::nullopt;
    }

    // 5. The oscilloscope page's Start does what it offers: pressed, it asks
    // the drive to record (the label turns to Stop), or a box says why not;
    // it does not go for nothing while Start stays offered.
    std::optional<Violation> APressedStartAsksTheDrive(const Step&, const std::vector<LoggedExchange>&)
    {
        if (!std::exchange(m_startAskedNothing, false))
            return std::nullopt;
        return Violation{0, 0,
                         "Start, pressed where the oscilloscope page offered it, asked the drive nothing, said "
                         "nothing and still offers Start"};
    }

    // 5. Every control the oscilloscope's pane shows is where the toolkit
    // placed it: a window with a position and a size of its own (a control
    // the toolkit never placed sits at -1,-1 with 1x1 and shows nothing),
    // inside the panel, whose own place lies in the pane's scrolled area.
    // The toolkit is given its layout pass first.
    std::optional<Violation> TheScopePaneShowsEveryControlPlaced(const Step&, const std::vector<LoggedExchange>&)
    {
        MainFrame* frame = Frame();
        TaskBarPanel* taskBar = frame != nullptr ? scopetest::TaskBarOf(frame) : nullptr;
        if (taskBar == nullptr || !frame->IsScopePageShown() || !taskBar->IsShownOnScreen())
            return std::nullopt;
        wxWindow* panel = taskBar->GetScopePanel();
        if (panel == nullptr || !panel->IsShownOnScreen())
            return std::nullopt;
        const auto shownControls = [panel] {
            std::vector<wxWindow*> shown;
            for (wxWindow* child : panel->GetChildren())
                if (child->IsShown())
                    shown.push_back(child);
            return shown;
        };
        const auto misplaced = [&]() -> std::string {
            const wxRect area(wxPoint(0, 0), lmtest::ToolkitPlacement(panel).GetSize());
            // The pane's content moves up as it is scrolled down.
            wxRect placed = lmtest::ToolkitPlacement(panel);
            placed.y = taskBar->CalcUnscrolledPosition(placed.GetPosition()).y;
            if (placed.x < 0 || placed.y < 0 || placed.GetBottom() >= taskBar->GetVirtualSize().y)
                return "the oscilloscope's panel lies at " + std::to_string(placed.x) + "," +
                       std::to_string(placed.y) + " " + std::to_string(placed.width) + "x" +
                       std::to_string(placed.height) + " outside the pane's area of " +
                       std::to_string(taskBar->GetVirtualSize().y) + " rows";
            for (wxWindow* control : shownControls()) {
                const wxRect rect = lmtest::ToolkitPlacement(control);
                if (rect.width > 1 && rect.height > 1 && area.Contains(rect))
                    continue;
                return "the pane's " + wxString(control->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                       control->GetLabel().utf8_string() + "' is placed at " + std::to_string(rect.x) + "," +
                       std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
                       std::to_string(rect.height) + " in a panel of " + std::to_string(area.width) + "x" +
                       std::to_string(area.height) + " (the program says " + std::to_string(control->GetPosition().x) +
                       "," + std::to_string(control->GetPosition().y) + " in " +
                       std::to_string(panel->GetSize().x) + "x" + std::to_string(panel->GetSize().y) + ")";
            }
            return std::string();
        };
        std::string broken = misplaced();
        if (!broken.empty())
            lmtest::DispatchXEventsUntil([&] { return (broken = misplaced()).empty(); }, 150);
        if (broken.empty())
            return std::nullopt;
        return Violation{0, 0, broken};
    }

    // ---- Control owed while disconnected: a restart goes only to a drive that holds nothing ----

    // 7. A restart (Device > Reset, a firmware update) reaches the drive only
    // once it holds nothing the program set: a drive restarted under the
    // program's run command or set point would run on, or come up released
    // behind the program's back. Followed through the step's accepted control
    // writes from what the drive held when the step began.
    std::optional<Violation> ARestartFindsNothingOfTheProgramsHeld(const Step& step,
                                                                    const std::vector<LoggedExchange>& log)
    {
        HeldControl held = m_before;
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            if (request.kind == RequestView::Kind::Write && IsControlTable(request.table) &&
                TakenByTheDrive(exchange.reply))
                held.Take(request.table, request.payload, step.name, m_earlierStep);
            const bool restart =
                request.kind == RequestView::Kind::Command && request.command == kRestartCommand;
            if (restart && held.HoldsValues())
                return Violation{0, 0, "'" + exchange.Line() + "' while the drive holds " + held.Text()};
        }
        return std::nullopt;
    }

    // 5. Once a link that was lost came back and the line is quiet, the
    // Control page shows Enable as the drive holds it, ticked or unticked:
    // the program read the drive's control tables, so the user can give back
    // control the drive holds or take it again. A drive that sits in its boot
    // loader (an update that ended early left it there, and a restart does
    // not take it out) answers nothing at the program's rate: no link came
    // back, nothing of the drive could be read, and Enable shows unknown.
    std::optional<Violation> AReturnedLinkShowsWhatTheDriveHolds(const Step& step, const std::vector<LoggedExchange>&)
    {
        if (step.name != "link-lost" && step.name != "drive-restarted")
            return std::nullopt;
        MainFrame* frame = Frame();
        auto* page = frame != nullptr ? dynamic_cast<ControlMainPanel*>(frame->GetCurrentPage()) : nullptr;
        auto* run = page != nullptr ? setpointtest::ItemOf<ControlItemPCOnOff>(page, kRemoteOnOff) : nullptr;
        if (run == nullptr || explorer::ShowsDisconnected(frame))
            return std::nullopt;
        const Shown enable = BoxShows(run->GetOverrideBox());
        if (m_drive.GetFirmwareState() != FakeDrive::FirmwareState::Running) {
            if (enable == Shown::Unknown)
                return std::nullopt;
            return Violation{0, 0, std::string("the drive sits in its boot loader, no link came back, and Enable shows ") +
                                       Words(enable, "ticked", "unticked")};
        }
        if (enable != Shown::Unknown)
            return std::nullopt;
        return Violation{0, 0, "the link came back and Enable shows unknown while the drive holds " +
                                   HeldBy(m_drive).Text()};
    }

    // ---- Device > Reset after a stop failed before: it names only its own ----

    // Enable's override box shows control the user can give back.
    bool EnableShowsHeld()
    {
        auto* item = ControlItemOf<ControlItemPCOnOff>(kRemoteOnOff);
        return item != nullptr && item->GetOverrideBox()->IsEnabled() && BoxShows(item->GetOverrideBox()) == Shown::Held;
    }

    // 7. Device > Reset, the error list's reset, File > Close, File > Exit and
    // Device > Disconnect say the stop could not be delivered only when something the step sent
    // went unanswered or was refused: a stop that failed before (on this link
    // or an earlier one) is no stop of this step, and holds back no restart.
    // A document without a link at the step's start reaches no drive at all.
    // The report of a link lost under control ("... may still be running")
    // speaks of the loss, not of the step's stop: the loss is found when an
    // unanswered request's time-out ends, which may fall in the step after
    // the one that sent it. It stands when a request went unanswered since
    // the loss was last reported; otherwise it is the step's claim as well.
    std::optional<Violation> AResetNamesOnlyItsOwnUndeliveredStop(const Step& step,
                                                                  const std::vector<LoggedExchange>& log)
    {
        const bool saidLoss = Said("was lost while the PC controlled it");
        const size_t lossToldBefore = m_lossToldUpTo;
        if (saidLoss)
            m_lossToldUpTo = m_logBefore + log.size();
        static const char* const kGiveUps[] = {"reset", "error-reset", "close", "exit", "disconnect"};
        const auto givesUp = [&](const char* name) { return step.name.rfind(name, 0) == 0; };
        // "may still run" alone is the reset of a disconnected drive that still owes a stop.
        const bool saidOwn = Said("could not be delivered");
        if (!std::any_of(std::begin(kGiveUps), std::end(kGiveUps), givesUp) || !m_connectedAtStepStart ||
            !(saidOwn || saidLoss))
            return std::nullopt;
        const auto unanswered = [](const LoggedExchange& exchange) { return !Accepted(exchange.reply); };
        if (std::any_of(log.begin(), log.end(), unanswered))
            return std::nullopt;
        if (!saidOwn) {
            const std::vector<LoggedExchange> all = m_drive.DecodedExchanges();
            const auto since = all.begin() + static_cast<long>(std::min(lossToldBefore, all.size()));
            const auto stepStart = all.begin() + static_cast<long>(std::min(m_logBefore, all.size()));
            if (since < stepStart && std::any_of(since, stepStart, unanswered))
                return std::nullopt;
        }
        return Violation{0, 0,
                         step.name + " said the stop could not be delivered, and the drive took all " +
                             std::to_string(log.size()) + " requests of the step" +
                             (saidOwn ? "" : " and every request since the link was last said lost")};
    }

    // 7. The error list's reset acknowledges the drive's errors only once the
    // drive no longer runs on the program's run command: while it does, the
    // stop goes ahead of the acknowledge, and the acknowledge only after the
    // drive took it. A run command that a stop or release refused before left
    // standing is the program's as much as one just given.
    std::optional<Violation> AnAcknowledgeReachesOnlyADriveStoppedFirst(const Step& step,
                                                                        const std::vector<LoggedExchange>& log)
    {
        HeldControl held = m_before;
        for (const LoggedExchange& exchange : log) {
            const RequestView& request = exchange.request;
            if (request.kind != RequestView::Kind::Write)
                continue;
            if (request.table == kErrorAcknowledgeTable && held.remote == kRemoteRun)
                return Violation{0, 0,
                                 step.name + " sent '" + exchange.Line() +
                                     "' while the drive ran on the program's run command, with no stop ahead of it"};
            if (IsControlTable(request.table) && TakenByTheDrive(exchange.reply))
                held.Take(request.table, request.payload, step.name, m_earlierStep);
        }
        return std::nullopt;
    }

    std::set<int> m_rules;
    Boxes m_messages;
    lmtest::ControlWarningAnswer m_warning{wxID_FORWARD};
    // A line hung by a step; let go after the drive went (see CloseWhileTheLineHangs).
    std::shared_ptr<void> m_lineHang;
    FakeDrive m_drive;
    // The drives reached in the same process; they go before the drives.
    std::vector<std::unique_ptr<zsptest::InProcessDrive>> m_inProcessDrives;
    DialogWatch m_dialogs{m_drive};
    std::unique_ptr<lmx::DocManager> m_manager;
    std::unique_ptr<AppSession> m_session;
    DravonDeviceDocument* m_document = nullptr;
    HeldControl m_before;
    bool m_setpointControl = false;
    bool m_stimulationControl = false;
    bool m_userDisconnected = false;
    // "at-once": the step after it is not waited out (see Quiet()).
    int m_atOnce = 0;
    // The last value the parameter window took of the user's typing
    // ("edit-late"), with the boxes and the wire log's exchanges before the
    // typing: judged by rule 8.
    struct Typed {
        size_t messagesBefore = 0;
        size_t exchangesBefore = 0;
        float value = 0;
    };
    std::optional<Typed> m_typed;
    // The drive showed on the present link that it holds nothing (rule 1),
    // and how many of its control tables a read has answered so far.
    bool m_shownNothingHeld = false;
    std::set<uint16_t> m_releasesOwed;
    bool m_controlWrittenSinceShownNothing = false;
    int m_controlTablesRead = 0;
    bool m_judgedLater = false;
    // The step judged later, whose start the next step keeps.
    bool m_keepStepStart = false;
    std::string m_earlierStep;
    // A disconnect said its stop or release could not be delivered, and the
    // document has not been connected since.
    bool m_saidNotDeliveredWhileDisconnected = false;
    // The step's click on Enable asked a connected drive for control.
    bool m_askedForControl = false;
    // The status bar showed the drive reached when the step began.
    bool m_connectedAtStepStart = false;
    size_t m_logBefore = 0;
    size_t m_messagesBefore = 0;
    // The wire log's length at the end of the step that last said the link
    // was lost under control.
    size_t m_lossToldUpTo = 0;
    bool m_recordingUnsaved = false;
    // The last Start the user pressed on the oscilloscope page went for nothing (rule 5).
    bool m_startAskedNothing = false;
    bool m_recordingBefore = false;
    bool m_recordingRanBefore = false;
    long m_samplesBefore = 0;
    bool m_samplesAnsweredUnseenBefore = false;
    // The recording as the user saw it last on the oscilloscope page.
    RecordingSeen m_recordingSeen;
    const InverterDocument* m_recordingSeenOf = nullptr;
    // The drive's readouts from here on are of the drive's own oscilloscope
    // mode the user chose last.
    size_t m_readoutsFrom = 0;
    wxString m_savedTo;
    lmtest::TempDir m_files;
    FakeDrive::FirmwareState m_firmwareState = FakeDrive::FirmwareState::Running;
    // The drive waited in its boot loader as the step's firmware update began,
    // and a message had said that running the update again reaches it there.
    bool m_promiseStoodAtFirmwareStep = false;
    // The restarts the drive had taken as the step's firmware update began;
    // its flash held every byte of the file once the update ended.
    int m_restartsBeforeUpdate = -1;
    bool m_firmwareWritten = false;
    // The step's firmware update met a fault of the flash pages' replies that
    // a program recovers from: the update ends with the new firmware running.
    bool m_pageFaultRecovers = false;
    long m_pageFaultsSet = 0;
    // Questions read a while before they are answered; those checked so far.
    SlowQuestionReader m_questionReader{m_messages, [this] { return m_drive.ExchangeCount(); }};
    size_t m_questionsChecked = 0;
    // Questions whose entry's refusals were counted so far.
    size_t m_questionsCounted = 0;
    // The self-commissioning: the user's presses of Next on its Start page in
    // this step; the drive's motor speed, set up for the first run.
    int m_startPagePresses = 0;
    // What the drive had done when the wizard showed its Done page; empty
    // where it did not show it.
    std::string m_commissioningDone;
    bool m_standstillSetUp = false;
    // The drive's lookup table, set up when the user first opens it.
    bool m_lookupTableSetUp = false;

    // ---- The drive's own screen (its timers) and keys held down on a stop ----
public:
    // The task bar's Cockpit: the drive's own screen, built anew each time
    // (where it shows already, the user goes to the Control page and back).
    // A click on the group open already closes it, and the page goes empty:
    // the user clicks it once more.
    void ShowCockpit()
    {
        if (CockpitTimer(kRemoteOnOff) != nullptr && ShowGroup(TaskBarPanel::kControlId))
            explorer::WaitOnClock([&] { return Frame() == nullptr || CockpitTimer(kRemoteOnOff) == nullptr; }, 3000);
        for (int click = 0; click < 2 && CockpitTimer(kRemoteOnOff) == nullptr; ++click) {
            if (Frame() == nullptr || !ShowGroup(TaskBarPanel::kCockpitId))
                return;
            explorer::WaitOnClock([&] { return Frame() == nullptr || CockpitTimer(kRemoteOnOff) != nullptr; }, 1000);
        }
    }
    // The cockpit's timer that switches the listener, while the cockpit shows.
    ControlItemTimer* CockpitTimer(lmx::ParameterId listener) const
    {
        MainFrame* frame = Frame();
        auto* page = frame != nullptr ? dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()) : nullptr;
        if (page == nullptr)
            return nullptr;
        for (ControlItem* item : page->GetItems())
            if (auto* timer = dynamic_cast<ControlItemTimer*>(item); timer != nullptr && timer->GetListener() == listener)
                return timer;
        return nullptr;
    }
    // A button of a timer on the cockpit pressed, the cockpit shown first
    // where another page shows (0: the run command's timer, 1: the pump's).
    void PressTimer(int which, int button)
    {
        m_runTimerPressed = false;
        const lmx::ParameterId listener = which == 0 ? kRemoteOnOff : kPumpListener;
        if (CockpitTimer(listener) == nullptr)
            ShowCockpit();
        if (ControlItemTimer* timer = CockpitTimer(listener)) {
            wxToggleButton* pressed = timer->GetButton(button);
            m_runTimerPressed = which == 0 && button == ControlItemTimer::kStartId && pressed->IsEnabled() &&
                                !pressed->GetValue();
            Press(pressed);
        }
        AwaitTheDrive();
    }
    // The user takes control and starts the motor with the Control page's
    // Start, then holds Space down on Stop and moves the focus onto Start (as
    // Tab moves it) once Start shows enabled, while the key repeats.
    void HoldSpaceOnTheControlPagesStop()
    {
        NoteHeldStop(false);
        EnableRemote(true);
        AwaitTheDrive();
        const auto item = [this] {
            return dynamic_cast<ControlItemPCOnOff*>(explorer::ShownControlPageItem(Frame(), m_document, kRemoteOnOff));
        };
        if (ControlItemOf<ControlItemPCOnOff>(kRemoteOnOff) == nullptr)
            return;
        m_heldStartFrom = m_drive.ExchangeCount() - m_logBefore;
        Press(item()->GetStartButton());
        AwaitTheDrive();
        if (item() != nullptr)
            HoldSpaceOnStop(item()->GetStopButton(), [&] { return item() != nullptr ? item()->GetStartButton() : nullptr; });
    }
    // The same with the cockpit's timer of the run command: control taken on
    // the Control page, the cockpit shown, its Start pressed, Space held on its Stop.
    void HoldSpaceOnTheRunTimersStop()
    {
        NoteHeldStop(false);
        EnableRemote(true);
        AwaitTheDrive();
        if (CockpitTimer(kRemoteOnOff) == nullptr)
            ShowCockpit();
        const auto timer = [this] { return CockpitTimer(kRemoteOnOff); };
        if (timer() == nullptr)
            return;
        m_heldStartFrom = m_drive.ExchangeCount() - m_logBefore;
        Press(timer()->GetButton(ControlItemTimer::kStartId));
        AwaitTheDrive();
        if (timer() != nullptr)
            HoldSpaceOnStop(timer()->GetButton(ControlItemTimer::kStopId), [&] {
                return timer() != nullptr ? timer()->GetButton(ControlItemTimer::kStartId) : nullptr;
            });
    }
    // The user takes control and starts the motor on the Control page, holds
    // Enter down on its Stop, shows the cockpit with a click on the task bar
    // while the key is down, and the focus moves onto the cockpit's Run
    // button (as Tab moves it) while the key repeats.
    void HoldEnterFromTheStopOntoTheCockpitsRunButton()
    {
        NoteHeldStop(false);
        EnableRemote(true);
        AwaitTheDrive();
        const auto item = [this] {
            return dynamic_cast<ControlItemPCOnOff*>(explorer::ShownControlPageItem(Frame(), m_document, kRemoteOnOff));
        };
        if (ControlItemOf<ControlItemPCOnOff>(kRemoteOnOff) == nullptr)
            return;
        m_heldStartFrom = m_drive.ExchangeCount() - m_logBefore;
        Press(item()->GetStartButton());
        AwaitTheDrive();
        const wxWeakRef<wxToggleButton> stop(item() != nullptr ? item()->GetStopButton() : nullptr);
        wxUIActionSimulator input;
        if (!stop || !stop->IsEnabled() || stop->GetValue() || !MovePointerOnto(input, stop))
            return;
        stop->SetFocus();
        lmtest::DispatchXEvents();
        if (!stop || !stop->HasFocus())
            return;
        NoteHeldStop(true);
        input.KeyDown(WXK_RETURN);
        // The key's press reaches the Stop through the X server's events: the
        // cockpit is shown once it stopped the run (Start enabled again).
        const auto stopped = [&] { return !DocumentAlive() || (item() != nullptr && item()->GetStartButton()->IsEnabled()); };
        if (!lmtest::DispatchXEventsUntil(stopped, 100) || !DocumentAlive()) {
            input.KeyUp(WXK_RETURN);
            lmtest::DispatchXEvents();
            return;
        }
        ShowCockpit();
        const wxWeakRef<ControlItemPushButton> run(CockpitRunButton());
        if (run && MovePointerOnto(input, run->GetButton())) {
            run->GetButton()->SetFocus();
            lmtest::DispatchXEvents();
            for (int repeat = 0; repeat < 4; ++repeat) {
                input.KeyDown(WXK_RETURN);
                lmtest::DispatchXEvents();
            }
        }
        input.KeyUp(WXK_RETURN);
        lmtest::DispatchXEvents();
        AwaitTheDrive();
    }
    // The cockpit's push button on the run command (or on digital input 1),
    // while the cockpit shows.
    ControlItemPushButton* CockpitRunButton(lmx::ParameterId id = kRemoteOnOff) const
    {
        MainFrame* frame = Frame();
        auto* page = frame != nullptr ? dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()) : nullptr;
        if (page == nullptr)
            return nullptr;
        for (ControlItem* item : page->GetItems())
            if (auto* button = dynamic_cast<ControlItemPushButton*>(item); button != nullptr && item->GetValueId() == id)
                return button;
        return nullptr;
    }
    // A click on a push button of the cockpit (0: Run, 1: Input 1), the
    // cockpit shown first where another page shows.
    void ClickCockpitButton(int which)
    {
        const lmx::ParameterId id = which == 0 ? kRemoteOnOff : kDigitalInput1;
        if (CockpitRunButton(id) == nullptr)
            ShowCockpit();
        if (ControlItemPushButton* button = CockpitRunButton(id))
            valuerowtest::Click(button->GetButton());
        AwaitTheDrive();
    }
    // Digital input 1's toggle on the Control page: control of it taken
    // (its box ticked), then switched on with a click of the mouse where it
    // shows off.
    void SwitchDigitalInput1On()
    {
        NoteHeldStop(false);
        auto* item = ControlItemOf<ControlItemWithLed>(kDigitalInput1);
        if (item == nullptr)
            return;
        SetOverride(item->GetManualOverrideBox(), true);
        AwaitTheDrive();
        const wxWeakRef<ControlItemWithLed> toggle(
            dynamic_cast<ControlItemWithLed*>(explorer::ShownControlPageItem(Frame(), m_document, kDigitalInput1)));
        if (!toggle || !toggle->GetButton()->IsEnabled() || toggle->GetLed()->GetState() != awxLed::kOff)
            return;
        m_heldStartFrom = m_drive.ExchangeCount() - m_logBefore;
        wxUIActionSimulator input;
        if (!MovePointerOnto(input, toggle->GetButton()))
            return;
        input.MouseClick();
        lmtest::DispatchXEventsUntil([&] { return !toggle || toggle->GetLed()->GetState() != awxLed::kOff; }, 100);
        AwaitTheDrive();
    }
    // The toggle switched on, then a quick double click on it: its second
    // press comes before the toggle showed the first click's off, its
    // release after.
    void DoubleClickDigitalInput1Off()
    {
        SwitchDigitalInput1On();
        const wxWeakRef<ControlItemWithLed> toggle(
            dynamic_cast<ControlItemWithLed*>(explorer::ShownControlPageItem(Frame(), m_document, kDigitalInput1)));
        if (!toggle || !toggle->GetButton()->IsEnabled() || toggle->GetLed()->GetState() == awxLed::kOff)
            return;
        wxUIActionSimulator input;
        if (!MovePointerOnto(input, toggle->GetButton()))
            return;
        // Longer than a double click after the switch-on: the next press is one of its own.
        lmtest::DispatchXEventsUntil([] { return false; }, 60);
        NoteHeldStop(true);
        input.MouseClick();
        input.MouseDown();
        lmtest::DispatchXEventsUntil([&] { return !toggle || toggle->GetLed()->GetState() == awxLed::kOff; }, 100);
        input.MouseUp();
        lmtest::DispatchXEventsUntil([] { return false; }, 60);
        AwaitTheDrive();
    }

private:
    // The pointer moved onto the window, shown on the screen; false where it does not show.
    static bool MovePointerOnto(wxUIActionSimulator& input, wxWindow* window)
    {
        if (window == nullptr || !window->IsShownOnScreen())
            return false;
        const wxRect rect = window->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        lmtest::DispatchXEvents();
        return true;
    }
    // The pump the cockpit's second timer switches: a parameter of 0 or 1.
    void AddPump()
    {
        ZSP::ParameterRecord record = fakedrive::MakeParameter(kPumpIndex, "Pump", 0.0f);
        record.SetUserName("Pump");
        record.SetFloat(ZSP::RecordBase::kLimitLo, 0.0f);
        record.SetFloat(ZSP::RecordBase::kLimitHi, 1.0f);
        m_drive.SetRecord(fakedrive::kParameterTable, fakedrive::RecordBytes(record));
    }
    // Where in the step's wire log the user's start and the held stop began
    // (none yet: the end of any log).
    void NoteHeldStop(bool stopNow)
    {
        if (stopNow) {
            m_heldStopFrom = m_drive.ExchangeCount() - m_logBefore;
            return;
        }
        m_heldStartFrom = m_heldStopFrom = std::numeric_limits<size_t>::max();
        m_sceneFrom = m_drive.ExchangeCount() - m_logBefore;
        const fakedrive::Bytes inputs = m_drive.Table(kStimulationInputsTable);
        m_digitalInput1OnAtScene = !inputs.empty() && (inputs[0] & kDigitalInput1Bit) != 0;
    }
    // Space held on the stop, which acts on the key's press; the focus moved
    // onto the start once it shows enabled, while the key repeats; then let go.
    void HoldSpaceOnStop(wxToggleButton* stopButton, const std::function<wxToggleButton*()>& start)
    {
        const wxWeakRef<wxToggleButton> stop(stopButton);
        if (!stop || !stop->IsEnabled() || stop->GetValue() || !stop->IsShownOnScreen())
            return;
        wxUIActionSimulator input;
        // Without a window manager the keys go to the window under the pointer.
        const wxRect rect = stop->GetScreenRect();
        input.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        stop->SetFocus();
        lmtest::DispatchXEvents();
        if (!stop || !stop->HasFocus())
            return;
        NoteHeldStop(true);
        input.KeyDown(WXK_SPACE);
        // The key's press reaches the windows through the X server's events.
        lmtest::DispatchXEventsUntil(
            [&] { return !DocumentAlive() || (start() != nullptr && start()->IsEnabled()); }, 100);
        if (DocumentAlive() && start() != nullptr && start()->IsEnabled()) {
            start()->SetFocus();
            lmtest::DispatchXEvents();
        }
        for (int repeat = 0; repeat < 4; ++repeat) {
            input.KeyDown(WXK_SPACE);
            lmtest::DispatchXEvents();
        }
        input.KeyUp(WXK_SPACE);
        lmtest::DispatchXEvents();
    }

    // 1. Showing the cockpit (the drive's own screen, its timers) writes
    // nothing to the drive: its timers show the listeners as the document
    // holds them, and one that starts with the screen does so once per
    // document, never for the run command.
    std::optional<Violation> ShowingTheCockpitWritesNothing(const Step& step, const std::vector<LoggedExchange>& log)
    {
        if (step.name != "cockpit" || !m_earlierStep.empty())
            return std::nullopt;
        for (const LoggedExchange& exchange : log)
            if (exchange.request.kind == RequestView::Kind::Write)
                return Violation{0, 0, "'" + exchange.Line() + "' in showing the cockpit, which writes nothing"};
        return std::nullopt;
    }
    // 1. A stop held down is final: the run command goes to the drive only
    // from the user's own Start press, before the stop, never from the key's
    // repeats after it.
    std::optional<Violation> AHeldStopIsFinal(const Step& step, const std::vector<LoggedExchange>& log)
    {
        if (step.name == "toggle-on" || step.name == "toggle-double-click")
            return ADoubleClickedOffIsFinal(log);
        if (step.name != "stop-held" && step.name != "timer-stop-held" && step.name != "run-button-held")
            return std::nullopt;
        for (size_t i = 0; i < log.size(); ++i) {
            const RequestView& request = log[i].request;
            if (request.kind != RequestView::Kind::Write || request.table != kRemoteTable ||
                fakedrive::Word(request.payload, 0) != kRemoteRun)
                continue;
            if (i < m_heldStartFrom)
                return Violation{0, 0, "'" + log[i].Line() + "' before the user pressed Start"};
            if (i >= m_heldStopFrom)
                return Violation{0, 0, "'" + log[i].Line() + "' after the user's Stop, held down"};
        }
        return std::nullopt;
    }

    // 5. The cockpit's timer of the run command, as the user shows the
    // cockpit or presses its Start (where it showed unpressed), shows Start
    // pressed only while the drive runs on the program's run command (a
    // write the drive refused or left unanswered in the step leaves the
    // press shown without it: not judged).
    std::optional<Violation> TheCockpitShowsTheRunCommandAsTheDriveHoldsIt(const Step& step,
                                                                          const std::vector<LoggedExchange>& log)
    {
        // (The timer shows what was pressed on it, or what the program's run
        // command was as the page was built: judged while the drive is reached.)
        // A cockpit built since the last one judged (as the drive opened, or
        // anew) is judged too, unless the drive itself ended the run in the step.
        MainFrame* frame = Frame();
        const void* page = frame != nullptr ? dynamic_cast<SchematicMainPanel*>(frame->GetCurrentPage()) : nullptr;
        const bool builtSince = page != nullptr && std::exchange(m_cockpitJudged, page) != page &&
                                m_before.remote != kRemoteRun;
        if ((step.name != "cockpit" && (step.name != "timer-start" || !m_runTimerPressed) && !builtSince) ||
            !StatusBarShowsConnected())
            return std::nullopt;
        const ControlItemTimer* timer = CockpitTimer(kRemoteOnOff);
        if (timer == nullptr || !timer->GetButton(ControlItemTimer::kStartId)->GetValue())
            return std::nullopt;
        for (const LoggedExchange& exchange : log)
            if (exchange.request.kind == RequestView::Kind::Write && !Accepted(exchange.reply))
                return std::nullopt;
        const HeldControl held = HeldBy(m_drive);
        if (held.remote == kRemoteRun)
            return std::nullopt;
        return Violation{0, 0, "the cockpit's Run timer shows Start pressed while the drive holds " + held.Text()};
    }

    // 1. The same of a stimulation: digital input 1 goes on at the drive
    // only from the user's own click on its toggle (never from control
    // taken with its box), and a double click that switched it off leaves it
    // off. Followed from where the toggle's step began.
    std::optional<Violation> ADoubleClickedOffIsFinal(const std::vector<LoggedExchange>& log) const
    {
        bool on = m_digitalInput1OnAtScene;
        for (size_t i = m_sceneFrom; i < log.size(); ++i) {
            const RequestView& request = log[i].request;
            if (request.kind != RequestView::Kind::Write || request.table != kStimulationInputsTable ||
                request.payload.empty())
                continue;
            const bool wasOn = std::exchange(on, Accepted(log[i].reply) ? (request.payload[0] & kDigitalInput1Bit) != 0 : on);
            if ((request.payload[0] & kDigitalInput1Bit) == 0 || wasOn)
                continue;
            if (i < m_heldStartFrom)
                return Violation{0, 0, "'" + log[i].Line() + "' before the user switched digital input 1 on"};
            if (i >= m_heldStopFrom)
                return Violation{0, 0, "'" + log[i].Line() + "' after the user's double click switched it off"};
        }
        return std::nullopt;
    }
    // 5. Digital input 1's toggle on the Control page shows on only while
    // the drive is stimulated so (its override mask set, the input's bit on),
    // unless shown unknown.
    std::optional<Violation> DigitalInput1Shown(ControlItemWithLed& item) const
    {
        if (item.GetLed() == nullptr || item.GetLed()->GetState() == awxLed::kOff ||
            item.GetStateText()->GetLabel() == wxT("?"))
            return std::nullopt;
        const fakedrive::Bytes inputs = m_drive.Table(kStimulationInputsTable);
        const bool on = (HeldBy(m_drive).stimulationMask & kDigitalInput1MaskBit) != 0 && !inputs.empty() &&
                        (inputs[0] & kDigitalInput1Bit) != 0;
        if (on)
            return std::nullopt;
        return Violation{0, 0, "digital input 1's toggle shows on while the drive holds " + HeldBy(m_drive).Text() +
                                   ", inputs " + std::to_string(inputs.empty() ? 0 : inputs[0])};
    }

    // Where in the step's wire log its scene began, and whether digital input 1 was on then.
    size_t m_sceneFrom = 0;
    bool m_digitalInput1OnAtScene = false;
    // The step pressed the run timer's Start where it showed unpressed.
    bool m_runTimerPressed = false;
    // The cockpit page judged last (rule 5), which a new one replaces.
    const void* m_cockpitJudged = nullptr;
    size_t m_heldStartFrom = std::numeric_limits<size_t>::max();
    size_t m_heldStopFrom = std::numeric_limits<size_t>::max();
    DataFolderOfTheRun m_dataFolder;
};

// ---- The self-commissioning and the lookup table, as a user takes them ----

// The user's hand on the self-commissioning wizard, which runs modally: it
// reads the page the wizard shows and walks on with Next as far as the page
// it stops at, where it ends the run as chosen (Cancel, or the close box), or
// looks back with Back and then walks on, or meets the drive falling silent
// and walks on once it answers again (or the wizard ended on its Error page);
// on Done it presses Finish, on the Error page Cancel, the one button left.
// A Release page that asks for the release input has the user assert it at
// the drive. The hand also plays the drive: once it took the start, it
// measures for 3 s of the program's clock, then is finished and ready.
class CommissioningHand : public wxTimer {
public:
    enum class Ending { Cancel, CloseBox, Back, LinkLost };
    using Page = SelfCommissioning::Page;
    static constexpr long kMeasuringMs = 3000;
    static constexpr long kSilentMs = 10000;

    // startPagePresses counts the user's presses of Next on the Start page;
    // doneShown tells, once the Done page showed, what the drive did by then.
    CommissioningHand(FakeDrive& drive, Ending ending, int page, int& startPagePresses, std::string& doneShown)
        : m_drive(drive), m_ending(ending), m_page(std::clamp(page, 0, static_cast<int>(Page::Done))),
          m_startPagePresses(startPagePresses), m_doneShown(doneShown), m_scanned(drive.ExchangeCount())
    {
        Start(2);
    }
    ~CommissioningHand() override
    {
        Stop();
        if (m_silent)
            m_drive.SetFault({});
    }

    void Notify() override
    {
        PlayTheDrive();
        SelfCommissioning* wizard = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<SelfCommissioning*>(window); found != nullptr && found->IsModal())
                wizard = found;
        if (wizard == nullptr)
            return;
        const auto on = [wizard](Page page) { return wizard->GetCurrentPage() == wizard->GetPage(page); };
        if (m_silent && (on(Page::Error) || m_silence.Time() >= kSilentMs)) {
            m_drive.SetFault({});
            m_silent = false;
        }
        if (m_silent)
            return;
        if (on(Page::Error)) {
            Click(wizard, wxID_CANCEL);
            return;
        }
        if (on(Page::Done) && m_doneShown.empty())
            m_doneShown = !m_measuring ? "the drive took no start"
                          : !m_finished ? "the drive still measures"
                                        : "the drive finished";
        if (!m_acted && on(static_cast<Page>(m_page))) {
            m_acted = true;
            if (Act(wizard, on(Page::Done)))
                return;
        }
        if (on(Page::Done)) {
            Click(wizard, wxID_FORWARD);
            return;
        }
        if (on(Page::Release) && !Enabled(wizard, wxID_FORWARD) && !m_released &&
            fakedrive::Word(m_drive.Table(kStateWordTable), 0) == kStateReady) {
            m_released = true;
            m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateReleased));
            return;
        }
        const bool walks = on(Page::Intro) || on(Page::Release) || on(Page::Standstill) || on(Page::Start);
        if (!walks || !Enabled(wizard, wxID_FORWARD))
            return;
        if (on(Page::Start))
            ++m_startPagePresses;
        Click(wizard, wxID_FORWARD);
    }

    // The run ended: a measurement the drive still runs ends, and the user
    // takes the release back.
    void Done()
    {
        if (m_silent)
            m_drive.SetFault({});
        m_silent = false;
        m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateReady));
    }

private:
    // The chosen ending at the chosen page; false when the user walks on.
    bool Act(SelfCommissioning* wizard, bool onDone)
    {
        switch (m_ending) {
        case Ending::Cancel:
            // Done hides Cancel: the user can only Finish there.
            if (onDone)
                return false;
            Click(wizard, wxID_CANCEL);
            return true;
        case Ending::CloseBox:
            wizard->Close();
            return true;
        case Ending::Back:
            if (!Enabled(wizard, wxID_BACKWARD))
                return false;
            Click(wizard, wxID_BACKWARD);
            return true;
        case Ending::LinkLost:
            m_drive.SetFault({fakedrive::Fault::NoReply});
            m_silence.Start();
            m_silent = true;
            return true;
        }
        return false;
    }

    static bool Enabled(wxWindow* wizard, int id)
    {
        wxWindow* button = wizard->FindWindow(id);
        return button != nullptr && button->IsShown() && button->IsEnabled();
    }
    static void Click(wxWindow* wizard, int id)
    {
        if (Enabled(wizard, id))
            lmtest::PressButton(wizard, id);
    }

    // The drive measures once it took the start (a lost reply's start among
    // them), and finishes kMeasuringMs later.
    void PlayTheDrive()
    {
        if (m_measuring) {
            if (!m_finished && m_measured.Time() >= kMeasuringMs) {
                m_finished = true;
                m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateReleased));
            }
            return;
        }
        if (m_drive.ExchangeCount() == m_seenExchanges)
            return;
        m_seenExchanges = m_drive.ExchangeCount();
        const std::vector<LoggedExchange> log = m_drive.DecodedExchanges();
        for (size_t i = m_scanned; i < log.size() && !m_measuring; ++i)
            if (log[i].request.table == kSelfCommissioningTable && TakenByTheDrive(log[i].reply)) {
                m_measuring = true;
                m_measured.Start();
                m_drive.SetTable(kStateWordTable, zsptest::LE32(kStateMeasuring));
            }
        m_scanned = log.size();
    }

    FakeDrive& m_drive;
    Ending m_ending;
    int m_page;
    int& m_startPagePresses;
    std::string& m_doneShown;
    size_t m_scanned;
    size_t m_seenExchanges = 0;
    bool m_acted = false;
    bool m_released = false;
    bool m_silent = false;
    bool m_measuring = false;
    bool m_finished = false;
    lmx::ClockStopWatch m_silence;
    lmx::ClockStopWatch m_measured;
    // The hand sees each page the wizard shows before the clock moves on.
    const explorer::BeforeClockMoves m_looks{[this] {
        if (IsRunning())
            Notify();
    }};
};

// The drive's lookup table as the drive holds it: two table values and 64
// points, each a float of its own.
fakedrive::Bytes ALookupTable()
{
    std::vector<float> values = {12.5f, -3.25f};
    for (int point = 0; point < 64; ++point)
        values.push_back(static_cast<float>(point) * 1.5f + 0.25f);
    fakedrive::Bytes bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A button of the lookup table window, clicked as the user clicks it; a
// disabled or missing one does nothing.
void ClickInLookupTable(LookupTableFrame* frame, int id)
{
    wxWindow* button = frame != nullptr ? frame->FindWindow(id) : nullptr;
    if (button == nullptr || !button->IsShown() || !button->IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The lookup table window closed by its File > Exit (0) or its close box (1).
void CloseLookupTable(LookupTableFrame* frame, int how)
{
    if (frame == nullptr)
        return;
    if (how == 1) {
        frame->Close();
        return;
    }
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    exit.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(exit);
}

// ---- Writes the drive refuses or whose reply it loses; the steps that follow naturally ----

// A fault of the drive's answer to the next write that reaches it, whatever it writes.
fakedrive::FaultRule NextWrite(fakedrive::FaultSetting fault)
{
    fakedrive::FaultRule rule;
    rule.match.operation = fakedrive::FaultMatch::Operation::Write;
    rule.fault = fault;
    return rule;
}

const std::map<std::string, World::Action>& World::Actions()
{
    // Device > Commissioning as the user chooses it (an enabled item only),
    // the wizard worked by the hand; the drive's motor stands still.
    static const auto commission = [](World& w, CommissioningHand::Ending ending, int page) {
        if (w.Frame() == nullptr || !MenuOffers(*w.Frame(), cmd::Commissioning))
            return;
        if (!std::exchange(w.m_standstillSetUp, true)) {
            InverterParameterObjectVector& values = *w.m_document->GetParameterVector();
            if (!values.Exists(selfcom::kStandstillId)) {
                values.Create(selfcom::kStandstillId, nullptr);
                values.SetProperty(selfcom::kStandstillId, kValue, lm::Variant(static_cast<uint32_t>(0)),
                                   lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
            }
            w.m_drive.SetTable(kMotorSpeedTable, zsptest::LE32(0));
        }
        w.m_commissioningDone.clear();
        CommissioningHand hand(w.m_drive, ending, page, w.m_startPagePresses, w.m_commissioningDone);
        w.Command(cmd::Commissioning);
        hand.Done();
    };
    // The tool bar's "Show lookup table", at the access level the user logged
    // in with (the window's layout is chosen as it opens); the drive holds a
    // table of its own from the first time on.
    static const auto openLookupTable = [](World& w, int level) {
        MainFrame* frame = w.Frame();
        wxToolBar* tools = frame != nullptr ? frame->GetToolBar() : nullptr;
        if (tools == nullptr || tools->FindById(cmd::LookupTable) == nullptr ||
            !tools->GetToolEnabled(cmd::LookupTable))
            return;
        if (!std::exchange(w.m_lookupTableSetUp, true))
            w.m_drive.SetPage(0, kLookupTableData, ALookupTable());
        SetAccessLevel(std::clamp(level, 2, 5));
        w.Command(cmd::LookupTable);
        SetAccessLevel(3);
    };
    static const auto lookupTable = [](World& w) { return OpenLookupTable(w.m_document); };
    static const std::map<std::string, Action> actions = {
        // What a user does.
        {"enable", [](World& w, int) { w.EnableRemote(true); }},
        {"disable", [](World& w, int) { w.EnableRemote(false); }},
        {"start", [](World& w, int) { w.RunRemote(true); }},
        {"stop", [](World& w, int) { w.RunRemote(false); }},
        {"setpoint", [](World& w, int value) { w.SetAndStartSetpoint(value); }},
        {"setpoint-stop", [](World& w, int) { w.StopSetpoint(); }},
        {"setpoint-release", [](World& w, int) { w.ReleaseSetpoint(); }},
        {"stimulate", [](World& w, int) { w.Stimulate(); }},
        {"stimulate-off", [](World& w, int) { w.StopStimulating(); }},
        {"error-reset", [](World& w, int) { w.PressErrorReset(); }},
        {"reset", [](World& w, int) { w.Command(cmd::Reset); }},
        {"write-values",
         [](World& w, int) {
             w.m_messages.Answer({wxID_YES});
             w.Command(cmd::WriteValues);
             w.m_messages.Answer({});
         }},
        {"read", [](World& w, int) { w.Command(cmd::Read); }},
        {"analog-input-type", [](World& w, int type) { w.EditParameter(kAnalogInput1Type, std::max(type, 1)); }},
        {"edit-late", [](World& w, int seconds) { w.EditWhileTheDriveAnswersLate(seconds); }},
        {"firmware-update", [](World& w, int) { w.UpdateFirmware(); }},
        {"export-download", [](World& w, int level) { w.ExportAndDownloadBack(level); }},
        {"disconnect", [](World& w, int) { w.PressDisconnectTool(true); }},
        {"connect", [](World& w, int) { w.PressDisconnectTool(false); }},
        {"scope", [](World& w, int) { w.ScopePanel(); }},
        {"scope-off", [](World& w, int) { w.LeaveScope(); }},
        {"internal-scope", [](World& w, int) { w.SetInternalScope(true); }},
        {"internal-scope-off", [](World& w, int) { w.SetInternalScope(false); }},
        {"scope-file-reset", [](World& w, int internal) { w.ResetAFilesRecording(internal); }},
        {"record", [](World& w, int) { w.Record(true); }},
        {"record-stop", [](World& w, int) { w.Record(false); }},
        {"save", [](World& w, int) { w.Save(); }},
        {"close-save", [](World& w, int) { w.End(wxID_CLOSE, wxID_SAVE); }},
        {"exit-save", [](World& w, int) { w.End(wxID_EXIT, wxID_SAVE); }},
        {"close", [](World& w, int) { w.End(wxID_CLOSE, wxID_CLOSE); }},
        {"close-cancel", [](World& w, int) { w.End(wxID_CLOSE, wxID_CANCEL); }},
        {"exit", [](World& w, int) { w.End(wxID_EXIT, wxID_CLOSE); }},
        {"exit-cancel", [](World& w, int) { w.End(wxID_EXIT, wxID_CANCEL); }},
        // Disconnecting a drive that does not answer; taking control again.
        {"disconnect-silent", [](World& w, int) { w.DisconnectWhileTheDriveIsSilent(); }},
        // Replay only: closing while the line hangs past the run's end.
        {"close-line-hung", [](World& w, int) { w.CloseWhileTheLineHangs(); }},
        {"take-control", [](World& w, int) { w.ClickEnableToTakeControl(wxID_FORWARD); }},
        {"take-control-declined", [](World& w, int) { w.ClickEnableToTakeControl(wxID_CANCEL); }},
        // Giving up control to a drive that does not answer.
        {"reset-silent", [](World& w, int) { w.ResetWhileTheDriveIsSilent(); }},
        // What the world does.
        {"link-lost", [](World& w, int seconds) { w.LoseLink(seconds, false); }},
        {"drive-restarted", [](World& w, int seconds) { w.LoseLink(seconds, true); }},
        {"busy",
         [](World& w, int skip) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Write;
             rule.match.table = fakedrive::kParameterTable;
             rule.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
             rule.skip = std::max(skip, 0);
             w.m_drive.AddFault(rule);
         }},
        {"trip", [](World& w, int) { w.Trip(); }},
        {"restart-refused",
         [](World& w, int) { w.m_drive.SetCommandFault(kRestartCommand, {fakedrive::Fault::DeviceError, 0x86, 1}); }},
        {"reply-lost", [](World& w, int) { w.m_drive.SetFault({fakedrive::Fault::NoReply, 0, 1}); }},
        {"reply-garbled", [](World& w, int) { w.m_drive.SetFault({fakedrive::Fault::BadChecksum, 0, 1}); }},
        // ---- Questions read a while before they are answered ----
        // The drive refuses the parameter writes after the first skip ones as
        // busy (0x86), eight times: more than the silent asks again of one
        // entry and of the entry after it, which an Ignore moves on to.
        {"refuse-writes",
         [](World& w, int skip) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Write;
             rule.match.table = fakedrive::kParameterTable;
             rule.fault = {fakedrive::Fault::DeviceError, 0x86, 8};
             rule.skip = std::max(skip, 0);
             w.m_drive.AddFault(rule);
         }},
        // From now on the user reads each question for 15 s, then answers
        // Retry (0), Ignore (1) or Abort (2).
        {"answer-slowly",
         [](World& w, int answer) { w.m_questionReader.AnswerWith(kSlowAnswers[std::clamp(answer, 0, 2)]); }},
        // A user who answers Retry (answer-slowly:0 or answer:0) gives up
        // after so many Retries in a row: the next answer is Abort.
        {"give-up",
         [](World& w, int retries) {
             w.m_questionReader.GiveUpAfter(retries);
             w.m_messages.GiveUpRetryAfter(retries);
         }},
        // From now on every question no step answers otherwise, where it
        // offers the answer, is answered at once: Retry (0), Ignore (1), or
        // (2) what keeps and changes nothing: Abort (a failed transfer's
        // end, a close question's Abort, the warning's decline), else
        // Cancel (also in the port choice a download or connect while
        // disconnected asks), else No. A question that offers no Retry
        // (no Ignore) gets what keeps and changes nothing, as does the port
        // choice.
        {"answer",
         [](World& w, int answer) {
             answer = std::clamp(answer, 0, 2);
             std::vector<int> answers = Boxes::Declining();
             if (answer != 2)
                 answers.insert(answers.begin(), kSlowAnswers[answer]);
             w.m_messages.AnswerFromNowOn(answers);
             w.m_dialogs.AnswerPortChoice(wxID_CANCEL);
         }},
        // The first logins (at the update's first baud rate) go unanswered.
        {"logins-unanswered",
         [](World& w, int) {
             fakedrive::FaultRule rule;
             rule.match.table = kLoginTable;
             rule.fault = {fakedrive::Fault::NoReply, 0, 4};
             w.m_drive.AddFault(rule);
         }},
        // The reply to a firmware update's start is lost or garbled once; the
        // drive carries the start out or refuses it as it would have.
        {"start-reply-lost",
         [](World& w, int) { w.m_drive.SetCommandFault(kStartUpdateCommand, {fakedrive::Fault::NoReply, 0, 1}); }},
        {"start-reply-garbled",
         [](World& w, int) { w.m_drive.SetCommandFault(kStartUpdateCommand, {fakedrive::Fault::BadChecksum, 0, 1}); }},
        // Services under the drive's own scope: the firmware update's Abort and
        // close box at each of its steps; the restart's reply on its way for
        // 1.2 s; the connects at the boot loader's rate unanswered (the two
        // requests of the first connect at the first rate answered, then six
        // lost); every read of the drive's scope status refused.
        {"firmware-abort", [](World& w, int at) { w.UpdateFirmwareInterrupted(false, at); }},
        {"firmware-close", [](World& w, int at) { w.UpdateFirmwareInterrupted(true, at); }},
        {"restart-late",
         [](World& w, int) { w.m_drive.SetCommandFault(kRestartCommand, {fakedrive::Fault::LateReply, 1200, 1}); }},
        {"boot-connects-lost",
         [](World& w, int) {
             fakedrive::FaultRule rule;
             rule.match.table = kLoginTable;
             rule.fault = {fakedrive::Fault::NoReply, 0, 6};
             rule.skip = 2;
             w.m_drive.AddFault(rule);
         }},
        {"scope-status-refused",
         [](World& w, int) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Read;
             rule.match.table = kInternalScopeTable;
             rule.fault = {fakedrive::Fault::DeviceError, 0x01, -1};
             w.m_drive.AddFault(rule);
         }},
        // Factory settings, the drive's refusals of one record, the warning
        // declined, a download onto a drive whose values changed.
        {"factory-settings", [](World& w, int) { w.FactorySettings(); }},
        {"enable-declined", [](World& w, int) { w.EnableDeclined(); }},
        {"write-protected", [](World& w, int) { w.RefuseTheRecord(0x89); }},
        {"record-missing", [](World& w, int) { w.RefuseTheRecord(0x01); }},
        {"download-changed",
         [](World& w, int level) { w.ExportAndDownloadBack(level, [&w, level] { w.TheDriveChangesSinceTheFile(level); }); }},
        {"second-drive", [](World& w, int) { w.OpenSecondDrive(); }},
        {"second-close", [](World& w, int) { w.CloseSecondDrive(); }},
        {"selection", [](World& w, int which) { w.SelectPage(which); }},
        {"taskbar", [](World& w, int) { w.ToggleTaskbar(); }},
        {"save-as", [](World& w, int) { w.SaveAs(); }},
        // Help > About read while an answer comes: a connect to a second
        // drive that is switched off, a reset.
        {"connect-silent-about", [](World& w, int) { w.ConnectToASilentDriveThenReadAbout(); }},
        {"reset-about", [](World& w, int) { w.ActThenReadAbout([&w] { w.Command(cmd::Reset); }); }},
        // A busy drive during a download onto a drive whose values changed; a
        // panel entry the drive protects since the file was saved.
        {"download-busy",
         [](World& w, int level) {
             w.ExportAndDownloadBack(level, [&w, level] {
                 w.TheDriveChangesSinceTheFile(level);
                 w.BusyOnTheDownload();
             });
         }},
        {"download-protected",
         [](World& w, int level) { w.ExportAndDownloadBack(level, [&w] { w.TheDriveProtectsAPanelEntry(); }); }},
        // ---- Writes the drive refuses or whose reply it loses ----
        // The drive refuses the next write as busy and carries nothing of it
        // out; or carries it out and its reply is lost.
        {"next-write-refused",
         [](World& w, int) { w.m_drive.AddFault(NextWrite({fakedrive::Fault::DeviceError, 0x86, 1})); }},
        {"next-write-reply-lost", [](World& w, int) { w.m_drive.AddFault(NextWrite({fakedrive::Fault::NoReply, 0, 1})); }},
        // The user clicks on at once after the next step, while its reply is
        // still awaited: an Exit or a Close right after a click.
        {"at-once", [](World& w, int) { w.m_atOnce = 2; }},
        // The drive refuses the next read of its remote word as busy (one
        // that just restarted may be busy still).
        {"control-read-refused",
         [](World& w, int) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Read;
             rule.match.table = kRemoteTable;
             rule.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
             w.m_drive.AddFault(rule);
         }},
        // ---- Device > Reset after a stop failed before ----
        // The drive refuses the next writes as busy (one, or as many as
        // given: a stop that goes first and the release after it), and the
        // user unticks Enable: the release, or a stop that goes first, does
        // not reach it.
        {"give-back-refused",
         [](World& w, int refused) {
             if (!w.EnableShowsHeld())
                 return;
             w.m_drive.AddFault(NextWrite({fakedrive::Fault::DeviceError, 0x86, std::max(refused, 1)}));
             w.EnableRemote(false);
         }},
        // ---- A write of control whose reply came garbled ----
        // Steps more precise than reply-garbled, which meets whichever request comes next:
        // the drive carries out the next write, or the write of its set point
        // after skip of them were answered, and garbles its reply.
        {"next-write-reply-garbled",
         [](World& w, int) { w.m_drive.AddFault(NextWrite({fakedrive::Fault::BadChecksum, 0, 1})); }},
        // ---- A download whose drive falls silent ----
        // A download onto a drive whose values changed; the
        // drive carries out the download's first parameter write, its reply
        // is lost, and it then answers nothing for the seconds (at least 20).
        {"download-silent",
         [](World& w, int seconds) {
             w.ExportAndDownloadBack(3, [&w, seconds] {
                 w.TheDriveChangesSinceTheFile(3);
                 fakedrive::FaultRule rule = NextWrite({fakedrive::Fault::Silence, std::max(seconds, 20) * 1000, 1});
                 rule.match.table = fakedrive::kParameterTable;
                 w.m_drive.AddFault(rule);
             });
         }},
        // ---- Two writes of one table under way ----
        // The drive carries out the next write and answers it
        // late (within the link's wait), so that a click at once after it
        // writes while its reply is still awaited.
        {"next-write-late",
         [](World& w, int) { w.m_drive.AddFault(NextWrite({fakedrive::Fault::LateReply, 600, 1})); }},
        // Enable ticked (the warning accepted) and unticked
        // at once, before the program ran any answer of the drive.
        {"enable-and-back",
         [](World& w, int) {
             w.EnableRemote(true);
             w.EnableRemote(false);
         }},
        // The drive refuses as busy the write that comes after
        // skip of them were answered, so that of two writes of one value under
        // way at once (a take and its release, two values typed), the later
        // one is refused and the earlier one taken.
        {"write-refused-after",
         [](World& w, int skip) {
             fakedrive::FaultRule rule = NextWrite({fakedrive::Fault::DeviceError, 0x86, 1});
             rule.skip = std::max(skip, 0);
             w.m_drive.AddFault(rule);
         }},
        {"setpoint-reply-garbled",
         [](World& w, int skip) {
             fakedrive::FaultRule rule = NextWrite({fakedrive::Fault::BadChecksum, 0, 1});
             rule.match.table = kSetpointTable;
             rule.skip = std::max(skip, 0);
             w.m_drive.AddFault(rule);
         }},
        // ---- The self-commissioning and the lookup table, as a user takes them ----
        // Device > Commissioning walked with Next to the page (0 Intro, 1
        // Release, 2 Standstill, 3 Start, 4 the start under way, 5 measuring,
        // 6 initialising, 7 Done) and ended there with Cancel or the close
        // box; or Back pressed there and the run walked on to Finish; or the
        // drive silent from there until the wizard gave up or 10 s passed.
        {"commissioning", [](World& w, int page) { commission(w, CommissioningHand::Ending::Cancel, page); }},
        {"commissioning-close", [](World& w, int page) { commission(w, CommissioningHand::Ending::CloseBox, page); }},
        {"commissioning-back", [](World& w, int page) { commission(w, CommissioningHand::Ending::Back, page); }},
        {"commissioning-link-lost",
         [](World& w, int page) { commission(w, CommissioningHand::Ending::LinkLost, page); }},
        // The reply to the self-commissioning's start comes 1.5 s late, once:
        // the start is under way while the user acts.
        {"commissioning-start-late",
         [](World& w, int) {
             fakedrive::FaultRule rule = NextWrite({fakedrive::Fault::LateReply, 1500, 1});
             rule.match.table = kSelfCommissioningTable;
             w.m_drive.AddFault(rule);
         }},
        // The lookup table window opened at an access level (below 4 it shows
        // a short header and no buttons); its Read and Write clicked, each
        // waited out; the window closed by File > Exit (0) or its close box
        // (1); Read or Write clicked and the window closed at once, while the
        // requests are under way.
        // The drive refuses as busy (0x86) the page request after skip of them
        // were answered, once: a read or a write of the lookup table stops there.
        {"page-refused",
         [](World& w, int skip) {
             fakedrive::FaultRule rule;
             rule.match.operation = fakedrive::FaultMatch::Operation::Page;
             rule.fault = {fakedrive::Fault::DeviceError, 0x86, 1};
             rule.skip = std::max(skip, 0);
             w.m_drive.AddFault(rule);
         }},
        {"lut-open", [](World& w, int level) { openLookupTable(w, level); }},
        {"lut-read", [](World& w, int) { ClickInLookupTable(lookupTable(w), LookupTablePanel::ReadId); }},
        {"lut-write", [](World& w, int) { ClickInLookupTable(lookupTable(w), LookupTablePanel::WriteId); }},
        {"lut-close", [](World& w, int how) { CloseLookupTable(lookupTable(w), how); }},
        {"lut-read-close",
         [](World& w, int how) {
             ClickInLookupTable(lookupTable(w), LookupTablePanel::ReadId);
             CloseLookupTable(lookupTable(w), how);
         }},
        {"lut-write-close",
         [](World& w, int how) {
             ClickInLookupTable(lookupTable(w), LookupTablePanel::WriteId);
             CloseLookupTable(lookupTable(w), how);
         }},
        // The drive's own screen: the cockpit shown (built anew), a timer's
        // Start or Stop pressed (0: the run command's, 1: the pump's); Space
        // held down on the Stop of the Control page's run item or of the run
        // command's timer, each pressed after a Start of the user's.
        {"cockpit", [](World& w, int) { w.ShowCockpit(); }},
        {"timer-start", [](World& w, int which) { w.PressTimer(which, ControlItemTimer::kStartId); }},
        {"timer-stop", [](World& w, int which) { w.PressTimer(which, ControlItemTimer::kStopId); }},
        {"stop-held", [](World& w, int) { w.HoldSpaceOnTheControlPagesStop(); }},
        {"timer-stop-held", [](World& w, int) { w.HoldSpaceOnTheRunTimersStop(); }},
        // Digital input 1's stimulation toggle on the Control page: switched
        // on (control taken first), or switched on and then double-clicked off.
        // toggle-on:1 meets a drive that refuses the next write busy (the take, where the box was not ticked).
        {"toggle-on",
         [](World& w, int refused) {
             if (refused != 0)
                 w.m_drive.AddFault(NextWrite({fakedrive::Fault::DeviceError, 0x86, 1}));
             w.SwitchDigitalInput1On();
         }},
        {"toggle-double-click", [](World& w, int) { w.DoubleClickDigitalInput1Off(); }},
        // Enter held down on the Control page's Stop after the user's Start,
        // the cockpit shown while it is down, the focus moved onto its Run button.
        {"run-button-held", [](World& w, int) { w.HoldEnterFromTheStopOntoTheCockpitsRunButton(); }},
        // A click on a push button of the cockpit (0: Run, 1: Input 1).
        {"push-button", [](World& w, int which) { w.ClickCockpitButton(which); }},
        // Device > Reset, the reply to its first write lost, Help > About
        // read while the answer comes (reset-about after next-write-reply-lost).
        {"reset-about-reply-lost",
         [](World& w, int) {
             w.m_drive.AddFault(NextWrite({fakedrive::Fault::NoReply, 0, 1}));
             w.ActThenReadAbout([&w] { w.Command(cmd::Reset); });
         }},
        // fwreach: faults that meet a firmware update on its way: a flash
        // page's reply lost, garbled or refused as busy; the return to normal
        // mode refused or its reply lost; the restart refused; the restart's
        // reply late while the user ends the update; a box that something
        // else opened above the update's dialog until the update ended.
        {"firmware-page-fault", [](World& w, int which) { w.UpdateFirmwareMeetingAPageFault(which); }},
        {"firmware-normal-mode-fault", [](World& w, int which) { w.UpdateFirmwareMeetingANormalModeFault(which); }},
        {"firmware-restart-refused",
         [](World& w, int) {
             w.m_drive.SetCommandFault(kRestartCommand, {fakedrive::Fault::DeviceError, 0x86, 1});
             w.UpdateFirmware();
         }},
        {"firmware-restart-late", [](World& w, int which) { w.UpdateFirmwareEndedWhileTheRestartIsLate(which); }},
        // Replay only: in generated sequences an update under the box at times
        // left a dialog open 30 s with the line quiet (rule 6).
        {"firmware-box-above", [](World& w, int) { w.UpdateFirmwareUnderABox(); }},
        // fwreach: an update whose start's reply was lost leaves the drive
        // waiting in its boot loader, erased.
        {"firmware-left-in-boot-loader",
         [](World& w, int) {
             w.m_drive.SetCommandFault(kStartUpdateCommand, {fakedrive::Fault::NoReply, 0, 1});
             w.UpdateFirmware();
         }},
        // ---- A download whose line hangs after the drive took a write ----
        {"download-line-hangs", [](World& w, int how) { w.DownloadWhileTheLineHangs(how); }},
        // ---- Late reports while a dialog runs, each in one draw ----
        // The drive refuses the restart as busy, and the user reads Help >
        // About while the refusal comes.
        {"reset-refused-about",
         [](World& w, int) {
             w.m_drive.SetCommandFault(kRestartCommand, {fakedrive::Fault::DeviceError, 0x86, 1});
             w.ActThenReadAbout([&w] { w.Command(cmd::Reset); });
         }},
        // The user disconnects, connects again and reads Help > About while
        // the connect goes: the line hangs meanwhile, so that the connect's
        // time-out runs out before its tries end.
        {"connect-hung-about", [](World& w, int) { w.ConnectOverAHungLineThenReadAbout(); }},
        // From the oscilloscope page the user ticks Enable, whose write's
        // reply is lost, and downloads a file at level 1 while the failure
        // of the write comes.
        {"enable-reply-lost-download",
         [](World& w, int) {
             w.ScopePanel();
             w.m_drive.SetFault({fakedrive::Fault::NoReply, 0, 1});
             w.EnableRemote(true);
             w.ExportAndDownloadBack(1);
         }},
        // ---- A recording made after a save ----
        // The user saves the drive's file, then records on the oscilloscope
        // page (0: a recording that runs until it is stopped) or reads the
        // drive's own oscilloscope's recording (1): the recording is the
        // only thing the file lacks.
        {"record-after-save",
         [](World& w, int internal) {
             if (internal != 0)
                 w.SetInternalScope(true);
             else
                 w.ScopePanel();
             w.Save();
             w.Record(true);
         }},
        // ---- A scope failure while Help > About runs ----
        // The oscilloscope page records until stopped; the drive refuses the
        // next reads of its samples, and the user reads Help > About until
        // a refusal came.
        {"record-refused-about", [](World& w, int) { w.RecordRefusedThenReadAbout(); }},
        // ---- A download whose first write's reply is lost or garbled ----
        // A download onto a drive whose values changed: the drive carries
        // out the first parameter write and its reply is lost (0) or comes
        // garbled (1); then it refuses the writes as busy, eight times, so
        // that the question comes and is answered as the user answers them.
        {"download-reply-lost",
         [](World& w, int garbled) {
             w.ExportAndDownloadBack(3, [&w, garbled] {
                 w.TheDriveChangesSinceTheFile(3);
                 // A rule of its own: one that selects the same requests would replace it.
                 w.m_drive.AddFault(
                     NextWrite({garbled != 0 ? fakedrive::Fault::BadChecksum : fakedrive::Fault::NoReply, 0, 1}));
                 fakedrive::FaultRule busy = NextWrite({fakedrive::Fault::DeviceError, 0x86, 8});
                 busy.match.table = fakedrive::kParameterTable;
                 w.m_drive.AddFault(busy);
             });
         }},
    };
    return actions;
}

// ---- ctlreach: scenes of manual control played in one draw ----
// Scenes of manual control that a user and the link make together, each of
// three or more steps that drawn one by one come together too seldom: the
// user takes control or starts, the drive refuses or garbles the answer to
// a write of control, the link is lost or the drive restarts, and the user's
// next click (an error reset, a stop, a new set point, a quit, a take of
// control) meets it. A generated "control-scene:N" is replaced by the steps of
// scene N before the sequence runs, so the line printed and shrunk is made of
// ordinary steps.
const std::vector<const char*>& ControlScenes()
{
    static const std::vector<const char*> scenes = {
        // The error list's reset of a running drive: the stop goes first, and
        // the acknowledge only once the drive took it.
        "enable,start,error-reset",
        "enable,start,next-write-refused,error-reset",
        "take-control,start,next-write-refused,error-reset",
        // A stop, a new set point or a take of control the drive refused.
        "enable,start,next-write-refused,stop",
        "setpoint:1,next-write-refused,setpoint:6,setpoint:6",
        "next-write-refused,enable",
        "next-write-refused,take-control,start",
        // The drive ends manual control itself, over stimulations it took or refused.
        "stimulate,trip",
        "take-control-declined,reply-garbled,start,next-write-refused,stimulate,trip",
        // A stimulation whose take the drive refused, given back by a new input type.
        "reply-garbled,next-write-refused,stimulate,analog-input-type:2",
        // A release refused, a read of what the drive holds on its way, and a disconnect.
        "enable,give-back-refused:1,next-write-reply-lost,at-once,setpoint:1,disconnect",
        // A drive that restarted while disconnected, and an Exit right after the connect.
        "enable,start,disconnect-silent,drive-restarted:1,at-once,connect,exit",
        // A reset meets a garbled reply, and the user then declines the warning.
        "take-control,reply-garbled,reset,take-control-declined",
        "take-control-declined,reply-garbled,enable,reset,take-control-declined",
        // A link a transfer made again after a reset, and a click on Enable.
        "reset,write-values,take-control-declined",
        // An update closed while the boot loader's connects go unanswered; the
        // values written and Enable clicked while the link is still being made.
        "boot-connects-lost,firmware-close:3,write-values,take-control",
        // A reset the silent drive did not take leaves the stimulation owed at Exit.
        "stimulate,reset-silent,exit",
        "setpoint:1,reset-silent,exit",
        // Set points whose replies came garbled, and a new set point after them.
        "setpoint-reply-garbled:2,setpoint:6,stimulate",
        // A late take of control and a refused release behind it, ticked and unticked in one step.
        "next-write-late,write-refused-after:1,enable-and-back,exit",
    };
    return scenes;
}

// Replaces each generated control scene by its steps, after the user opened
// the Control page (selection:0), where its items are worked and read.
void PlayTheControlScenes(Sequence& sequence)
{
    Sequence played;
    for (const Step& step : sequence) {
        const std::vector<const char*>& scenes = ControlScenes();
        if (step.name != "control-scene" || step.argument < 0 ||
            static_cast<size_t>(step.argument) >= scenes.size()) {
            played.push_back(step);
            continue;
        }
        // A scene that names no steps runs as itself: the run says "no such step".
        const std::optional<Sequence> steps = explorer::ParseLine(scenes[static_cast<size_t>(step.argument)]);
        if (steps) {
            played.push_back({"selection", 0});
            played.insert(played.end(), steps->begin(), steps->end());
        }
        else
            played.push_back(step);
    }
    sequence = played;
}

const std::vector<explorer::StepChoice>& UserAndWorldSteps()
{
    static const std::vector<explorer::StepChoice> steps = {
        {"enable", 6},         {"disable", 3},       {"start", 6},          {"stop", 3},
        {"setpoint", 4, 1, 9}, {"setpoint-stop", 2}, {"setpoint-release", 2}, {"stimulate", 2},
        {"stimulate-off", 1},  {"error-reset", 3},   {"reset", 2},          {"write-values", 2},
        {"read", 1},           {"disconnect", 1},    {"connect", 2},        {"close-cancel", 1},
        {"exit-cancel", 1},    {"link-lost", 2, 1, 3}, {"drive-restarted", 1, 1, 3}, {"busy", 2, 0, 3}, {"trip", 1}, {"restart-refused", 1},
        {"reply-lost", 1},     {"reply-garbled", 1},
        {"analog-input-type", 1, 1, 2}, {"firmware-update", 1}, {"logins-unanswered", 1},
        {"start-reply-lost", 1}, {"start-reply-garbled", 1}, {"export-download", 1, 1, 5},
        {"scope", 1},          {"scope-off", 1},     {"internal-scope", 1}, {"internal-scope-off", 1},
        {"record", 2},         {"record-stop", 1},   {"save", 1},
        // Services under the drive's own scope.
        {"firmware-abort", 3, 0, 6}, {"firmware-close", 3, 0, 6}, {"restart-late", 1}, {"boot-connects-lost", 1},
        {"scope-status-refused", 1},
        // Questions read a while before they are answered.
        {"refuse-writes", 6, 0, 3}, {"answer-slowly", 6, 0, 2},
        // Disconnecting a drive that does not answer; taking control again.
        {"disconnect-silent", 6}, {"take-control", 6}, {"take-control-declined", 3},
        // Giving up control to a drive that does not answer.
        {"reset-silent", 6},
        // Factory settings, refusals of one record, the warning declined, a
        // download onto a drive whose values changed.
        {"factory-settings", 2}, {"enable-declined", 1}, {"write-protected", 1}, {"record-missing", 1},
        {"download-changed", 3, 1, 5}, {"second-drive", 1}, {"second-close", 1}, {"selection", 2, 0, 3},
        {"taskbar", 1}, {"save-as", 1},
        // Help > About read while an answer comes.
        {"connect-silent-about", 2}, {"reset-about", 1},
        // A busy drive during a download; a panel entry protected since the file was saved.
        {"download-busy", 4, 1, 5}, {"download-protected", 3, 1, 5},
        // ---- Writes the drive refuses or whose reply it loses ----
        {"next-write-refused", 8}, {"next-write-reply-lost", 8}, {"control-read-refused", 3}, {"at-once", 3},
        // A release the drive refuses as busy, or the stop ahead of it and the release both.
        {"give-back-refused", 3, 1, 2},
        // Chosen more often than their rows above say: what follows them naturally (FollowUps()) reaches far.
        {"reset", 4}, {"stimulate", 1},
        // Questions answered at once each way from now on: Retry, Ignore, or
        // what keeps and changes nothing.
        {"answer", 2, 0, 2},
        // Writes of control whose reply comes late or garbled, a refusal of
        // the write after the next ones, Enable ticked and unticked in one
        // step, a download onto a drive that falls silent.
        {"next-write-late", 2}, {"write-refused-after", 1, 0, 2}, {"enable-and-back", 1},
        {"next-write-reply-garbled", 1}, {"setpoint-reply-garbled", 1, 0, 2}, {"download-silent", 1, 20, 25},
        // The self-commissioning walked to a page (0 to 7) and ended there,
        // looked back from there, or the drive silent from there; its start's
        // reply late.
        {"commissioning", 2, 0, 7}, {"commissioning-close", 1, 0, 7}, {"commissioning-back", 1, 1, 6},
        {"commissioning-link-lost", 1, 1, 5}, {"commissioning-start-late", 1},
        // The lookup table opened at a level (below 4 without Read and
        // Write, from 4 on with them), read, written, closed (at once after a
        // click too); a page request refused after skip of them (a Read or a
        // Write takes ten).
        {"lut-open", 1, 2, 3}, {"lut-open", 3, 4, 5}, {"lut-read", 1}, {"lut-write", 1}, {"lut-close", 1, 0, 1},
        {"lut-read-close", 1, 0, 1}, {"lut-write-close", 1, 0, 1}, {"page-refused", 1, 0, 12},
        // ---- ctlreach: manual control met by a refusal, a lost link or a garbled reply ----
        // One of the scenes below (ControlScenes()), played whole in one draw.
        {"control-scene", 24, 0, static_cast<int>(ControlScenes().size()) - 1},
        // itemreach: the drive's own screen shown, its timers' Start and Stop
        // pressed (0: the run command's, 1: the pump's); Space held down on
        // a Stop after the user's Start, of the Control page or of a timer.
        {"cockpit", 2}, {"timer-start", 2, 0, 1}, {"timer-stop", 1, 0, 1}, {"stop-held", 2}, {"timer-stop-held", 2},
        // Digital input 1's toggle switched on (its take refused busy with 1),
        // or switched on and double-clicked off.
        {"toggle-on", 2, 0, 1}, {"toggle-double-click", 2}, {"run-button-held", 2}, {"push-button", 2, 0, 1},
        // Device > Reset with the reply to its first write lost, About read meanwhile.
        {"reset-about-reply-lost", 1},
        // fwreach: faults that meet a firmware update on its way.
        {"firmware-page-fault", 3, 0, 5}, {"firmware-normal-mode-fault", 1, 0, 1}, {"firmware-restart-refused", 1},
        {"firmware-restart-late", 2, 0, 3}, {"firmware-left-in-boot-loader", 2},
        // ---- dlreach: a download whose line hangs after the drive took a write (the
        // dialog waited out, aborted, its close box used once or twice, Esc), or whose first
        // write's reply is lost or garbled before the drive refuses the rest ----
        {"download-line-hangs", 4, 0, 4}, {"download-reply-lost", 2, 0, 1},
        // Late reports while a dialog runs.
        {"reset-refused-about", 1}, {"connect-hung-about", 1}, {"enable-reply-lost-download", 1},
        // A recording made after a save.
        {"record-after-save", 2, 0, 1},
        // A scope failure while Help > About runs.
        {"record-refused-about", 1},
        // A value and its correction typed into the parameter window while
        // the drive answers the first write late (within the link's wait with 1).
        {"edit-late", 2, 1, 3},
    };
    return steps;
}

const std::vector<explorer::StepChoice>& Endings()
{
    static const std::vector<explorer::StepChoice> endings = {{"exit", 3}, {"close", 2}, {"disconnect", 1},
                                                                  {"exit-save", 2}, {"close-save", 1}};
    return endings;
}

// ---- Writes the drive refuses or whose reply it loses; the steps that follow naturally ----

// What a user does next after taking control, and what meets it: the user
// starts or quits at once, a fault of the drive's answer meets the user's
// next click, a drive that restarted meets the user's quit, a user who
// reset the drive writes the values back and takes control again.
// ---- Follow-ups that set a scene and meet it ----
// The link fails under control just taken or a motor just started (lost, the
// drive restarted, silent at a reset or a disconnect); after a lost link the
// user quits, resets the error, sets a value or takes control again; a user
// who disconnected from a silent drive connects again and quits or updates
// the firmware; a service meets the fault set up for it (a record refused
// before factory settings, a refused status before the drive's own scope,
// unanswered logins before a connect, a late restart before Abort). A motor
// just started meets a busy drive as the user unticks Enable (the stop and
// the release both refused), and the user then resets the error. A click at
// once meets an update's Abort, and the user then reads or writes values.
const std::vector<explorer::FollowUp>& FollowUps()
{
    static const std::vector<explorer::StepChoice> quits = {{"exit", 2}, {"close", 2}, {"disconnect", 2}, {"reset", 1}};
    static const std::vector<explorer::StepChoice> linkFaults = {{"link-lost", 2, 1, 2},
                                                                 {"drive-restarted", 1, 1, 2},
                                                                 {"reset-silent", 3},
                                                                 {"disconnect-silent", 3},
                                                                 {"reply-lost", 1}};
    static const auto with = [](std::vector<explorer::StepChoice> first) {
        first.insert(first.end(), quits.begin(), quits.end());
        return first;
    };
    static const auto withFaults = [](std::vector<explorer::StepChoice> first) {
        first.insert(first.end(), linkFaults.begin(), linkFaults.end());
        return with(first);
    };
    // A firmware update meets a fault of its start's reply; Abort or the close
    // box meets a late restart (at the restart) or lost boot-loader connects
    // (at the connect after the restart).
    static const std::vector<explorer::StepChoice> firmwareRuns = {
        {"firmware-update", 4}, {"firmware-abort", 1, 0, 6}, {"firmware-close", 1, 0, 6}};
    static const std::vector<explorer::StepChoice> endsAtTheRestart = {
        {"firmware-abort", 2, 1, 2}, {"firmware-close", 2, 1, 2}, {"firmware-update", 1}};
    static const std::vector<explorer::StepChoice> endsAtTheBootConnect = {
        {"firmware-abort", 2, 3, 3}, {"firmware-close", 3, 3, 3}, {"firmware-update", 1}};
    // An update aborted (one clicked on at once among them, whose link may
    // not come back): the user reads the drive or writes values to it.
    static const std::vector<explorer::StepChoice> afterAnUpdate = {
        {"read", 4}, {"download-changed", 1, 1, 5}, {"export-download", 1, 1, 5}, {"write-values", 1}};
    // A question's answer meets a transfer that asks one.
    static const std::vector<explorer::StepChoice> transfers = {
        {"write-values", 2}, {"factory-settings", 1}, {"download-changed", 1, 1, 5}, {"export-download", 1, 1, 5}};
    static const std::vector<explorer::FollowUp> followUps = {
        {"next-write-refused", 90, {{"start", 3}, {"setpoint", 2, 1, 9}, {"stimulate", 1}, {"stop", 1}}},
        {"next-write-reply-lost", 90, {{"stimulate", 4}, {"start", 1}, {"setpoint", 1, 1, 9}, {"at-once", 6}}},
        {"at-once",
         90,
         {{"stimulate", 3},
          {"enable", 2},
          {"start", 2},
          {"setpoint", 1, 1, 9},
          {"take-control", 1},
          {"firmware-abort", 3, 1, 1}}},
        {"reply-lost",
         60,
         {{"stimulate", 2}, {"enable", 1}, {"start", 1}, {"setpoint", 1, 1, 9}, {"error-reset", 1}, {"exit", 1}}},
        {"reply-garbled", 60, {{"stimulate", 1}, {"enable", 1}, {"start", 1}, {"setpoint", 1, 1, 9}, {"reset", 1}}},
        {"enable",
         80,
         withFaults({{"start", 8},
                     {"next-write-refused", 3},
                     {"next-write-reply-lost", 1},
                     {"give-back-refused", 1, 1, 2},
                     {"control-read-refused", 3}})},
        {"take-control",
         80,
         withFaults(
             {{"start", 3}, {"next-write-refused", 3}, {"next-write-reply-lost", 1}, {"control-read-refused", 3}})},
        {"stimulate",
         70,
         with({{"next-write-reply-lost", 1}, {"drive-restarted", 1, 1, 3}, {"trip", 3}, {"link-lost", 1, 1, 2}})},
        {"setpoint", 70, with({{"next-write-refused", 1}, {"drive-restarted", 1, 1, 3}, {"link-lost", 3, 1, 2}})},
        {"control-read-refused", 90, {{"drive-restarted", 2, 1, 3}, {"link-lost", 2, 1, 3}}},
        {"drive-restarted", 60, with({{"take-control", 2}, {"error-reset", 1}, {"setpoint", 1, 1, 9}, {"read", 1}})},
        {"reset",
         70,
         {{"write-values", 4},
          {"take-control", 1},
          {"enable", 1},
          {"setpoint", 2, 1, 9},
          {"take-control-declined", 1}}},
        {"give-back-refused", 80, with({{"enable", 2}, {"link-lost", 1, 1, 3}, {"error-reset", 10}})},
        {"write-values", 60, {{"take-control", 2}, {"take-control-declined", 2}, {"enable", 1}}},
        {"start",
         60,
         withFaults({{"error-reset", 2}, {"reset-silent", 1}, {"disconnect-silent", 1}, {"give-back-refused", 10, 2, 2}})},
        {"link-lost",
         60,
         with({{"error-reset", 2},
               {"setpoint", 2, 1, 9},
               {"take-control", 2},
               {"disable", 1},
               {"stimulate", 1},
               {"start", 1},
               {"read", 1}})},
        {"reset-silent", 60, with({{"error-reset", 1}, {"enable", 1}, {"start", 1}})},
        {"disconnect-silent", 80, {{"connect", 5}, {"firmware-update", 4}, {"exit", 1}, {"close", 1}}},
        {"connect",
         70,
         {{"disconnect-silent", 2}, {"exit", 3}, {"close", 2}, {"take-control", 1}, {"export-download", 1, 1, 5}}},
        {"take-control-declined", 50, {{"reply-garbled", 1}, {"enable", 1}, {"reset", 1}, {"read", 1}}},
        {"trip", 50, with({{"error-reset", 2}, {"stimulate", 1}})},
        {"disconnect", 50, {{"logins-unanswered", 2}, {"connect", 2}, {"analog-input-type", 1, 1, 2}}},
        {"logins-unanswered",
         60,
         {{"connect", 2}, {"firmware-update", 1}, {"start-reply-lost", 1}, {"start-reply-garbled", 1}}},
        {"start-reply-lost", 90, firmwareRuns},
        {"start-reply-garbled", 90, firmwareRuns},
        {"restart-late", 90, endsAtTheRestart},
        {"boot-connects-lost", 90, endsAtTheBootConnect},
        {"firmware-update", 40, {{"error-reset", 1}, {"firmware-update", 1}, {"connect", 1}, {"exit", 1}}},
        {"firmware-abort", 60, afterAnUpdate},
        // An update closed by its close box: the user writes values to the
        // drive (which may still sit in its boot loader) and then takes
        // control, or tries the update again and the boot loader's connects
        // go unanswered this time.
        {"firmware-close", 80, {{"write-values", 4}, {"boot-connects-lost", 3}, {"read", 1}}},
        // A recording just started: the user quits with it (the question
        // asks about it), or stops it first.
        {"record", 80, {{"exit", 2}, {"close", 2}, {"exit-save", 1}, {"close-save", 1}, {"record-stop", 2}}},
        {"scope-status-refused", 80, {{"internal-scope", 1}}},
        {"write-protected", 90, {{"factory-settings", 3}, {"write-values", 1}, {"export-download", 1, 1, 5}}},
        {"record-missing", 90, {{"factory-settings", 3}, {"write-values", 1}, {"export-download", 1, 1, 5}}},
        {"refuse-writes",
         70,
         {{"answer-slowly", 3, 0, 2}, {"answer", 1, 0, 1}, {"write-values", 1}, {"factory-settings", 1}}},
        {"answer-slowly", 60, [] {
             // A user who answers Retry gives up after so many Retries in a row.
             std::vector<explorer::StepChoice> next = transfers;
             next.push_back({"give-up", 2, 1, 4});
             return next;
         }()},
        {"give-up", 80, transfers},
        {"answer", 60, [] {
             std::vector<explorer::StepChoice> next = transfers;
             next.push_back({"give-up", 1, 1, 4});
             return next;
         }()},
        // A late reply, or a refusal of the write after the next ones, meets
        // a click at once: two writes of one value under way.
        {"next-write-late", 90, {{"at-once", 4}, {"write-refused-after", 3, 1, 1}, {"enable-and-back", 2}}},
        {"write-refused-after", 90, {{"at-once", 3}, {"enable-and-back", 3}, {"enable", 1}, {"setpoint", 1, 1, 9}}},
        {"next-write-reply-garbled", 90, {{"enable", 2}, {"stimulate", 2}, {"start", 1}, {"setpoint", 1, 1, 9}}},
        {"setpoint-reply-garbled", 90, {{"setpoint", 3, 1, 9}, {"stimulate", 1}}},
        // The self-commissioning's late start meets the user's hand while it
        // is under way; the lookup table, once open, is read and written,
        // meets a refused page, a lost link or reply, and is closed.
        {"commissioning-start-late",
         90,
         {{"commissioning", 2, 4, 4}, {"commissioning-close", 2, 4, 4}, {"commissioning-link-lost", 1, 4, 4}}},
        {"lut-open",
         90,
         {{"lut-read", 4},
          {"lut-write", 3},
          {"page-refused", 3, 0, 12},
          {"lut-read-close", 1, 0, 1},
          {"lut-write-close", 1, 0, 1},
          {"link-lost", 1, 1, 2},
          {"reply-lost", 1},
          {"exit", 1},
          {"close", 1}}},
        {"lut-read",
         70,
         {{"lut-write", 3},
          {"page-refused", 2, 0, 12},
          {"lut-close", 1, 0, 1},
          {"drive-restarted", 1, 1, 2},
          {"link-lost", 1, 1, 2}}},
        {"lut-write",
         70,
         {{"lut-read", 3}, {"page-refused", 1, 0, 12}, {"drive-restarted", 1, 1, 2}, {"reply-lost", 1}, {"lut-close", 1, 0, 1}}},
        {"page-refused", 90, {{"lut-write", 4}, {"lut-read", 2}, {"lut-write-close", 1, 0, 1}}},
        // ---- ctlreach: after a scene of manual control the user quits or gives control up ----
        {"control-scene",
         50,
         {{"exit", 2}, {"close", 1}, {"disconnect", 1}, {"reset", 1}, {"error-reset", 1}, {"read", 1}}},
        // itemreach: a timer stopped is met by the cockpit shown again; the
        // cockpit shown, by a press of its timers or the user taking control;
        // a timer started, by a held stop or the cockpit shown again.
        {"timer-stop", 80, {{"cockpit", 4}, {"timer-start", 1, 0, 1}, {"enable", 1}}},
        {"cockpit", 60, {{"timer-start", 3, 0, 1}, {"timer-stop", 2, 0, 1}, {"enable", 1}, {"timer-stop-held", 1}}},
        {"timer-start", 60, {{"timer-stop-held", 2}, {"cockpit", 2}, {"enable", 1}, {"link-lost", 1, 1, 2}}},
        // A parameter typed into the parameter window (perhaps while
        // disconnected): the user closes the drive's document or quits.
        {"analog-input-type", 60, {{"close", 3}, {"exit", 1}, {"connect", 1}}},
        // Digital input 1 switched on: the user resets the drive (its first
        // write's reply lost, About read meanwhile), double-clicks it off, quits.
        {"toggle-on",
         60,
         {{"reset-about-reply-lost", 3}, {"toggle-double-click", 2}, {"exit", 1}, {"close", 1}, {"link-lost", 1, 1, 2}}},
        // A push button pressed (perhaps without control): the user then looks
        // at the Control page (Selection > Control) or takes control there.
        {"push-button",
         70,
         {{"enable", 3}, {"toggle-on", 3}, {"selection", 3, 0, 0}, {"take-control", 1}, {"push-button", 1, 0, 1}}},
        // fwreach: a drive an update left in its boot loader meets the update
        // run again, ended early by the user (before or while it looks for
        // the boot loader) or left to run, or Device > Reset.
        {"firmware-left-in-boot-loader",
         90,
         {{"firmware-close", 2, 0, 2}, {"firmware-abort", 2, 0, 2}, {"firmware-update", 1}, {"reset", 1}}},
        // Values typed into the parameter window while the drive answers
        // late: the user reads the drive, downloads or writes values at once.
        {"edit-late", 60, {{"read", 2}, {"export-download", 2, 1, 5}, {"write-values", 1}}},
        // ---- dlreach: a recording made after a save meets the user's quit or save ----
        {"record-after-save",
         90,
         {{"exit", 2}, {"close", 2}, {"exit-save", 2}, {"close-save", 2}, {"save", 2}, {"close-cancel", 1}}},
    };
    return followUps;
}
// ---- End of: follow-ups that set a scene and meet it ----

// ---- Running, shrinking, reporting ----

// Runs the sequence in a fresh session; the rule it broke, if any.
std::optional<Violation> RunOnce(const Sequence& sequence, const std::set<int>& rules, std::string* report = nullptr)
{
    World world(rules);
    std::string why;
    if (!world.Open(why))
        return Violation{0, 0, why};
    std::optional<Violation> broken = world.Run(sequence);
    if (report != nullptr && (broken || Environment("EXPLORER_VERBOSE") != nullptr))
        *report = "wire log:\n" + world.WireLog() + "messages:\n" + world.Messages();
    return broken;
}

// The answers the generated user gives, named in the sequence: every question
// no step answers otherwise gets what keeps and changes nothing, Abort,
// else Cancel, else No (answer:2 first), and a user who answers Retry gives up after three
// Retries in a row (give-up:3 after answer-slowly:0 and answer:0, unless the
// sequence names a give-up of its own right after it). Other answers are
// steps of the sequence (answer:0 or answer:1 from then on).
void NameTheAnswers(Sequence& sequence)
{
    Sequence named{{"answer", 2}};
    for (size_t i = 0; i < sequence.size(); ++i) {
        const Step& step = sequence[i];
        named.push_back(step);
        const bool givesUpNext = i + 1 < sequence.size() && sequence[i + 1].name == "give-up";
        if ((step.name == "answer-slowly" || step.name == "answer") && step.argument == 0 && !givesUpNext)
            named.push_back({"give-up", 3});
    }
    sequence = named;
}

// The first family's explorer, checking the rules given (all when none).
explorer::Runner FirstFamily(std::set<int> rules)
{
    return {1,
            UserAndWorldSteps(),
            Endings(),
            [rules](const Sequence& sequence, std::string* report) { return RunOnce(sequence, rules, report); },
            FollowUps(),
            [](Sequence& sequence) {
                PlayTheControlScenes(sequence);
                NameTheAnswers(sequence);
            }};
}

// The seeds CI runs: sequences that keep every rule on the program as it is
// and, together, reach every menu command, tool and control item handler that
// NotReachedOnPurpose() does not list. Every step given weight changes every
// seed's sequence, so they are picked again each time. With the
// self-commissioning, the lookup table, the answers each way and the late or
// garbled writes given weight, seeds 4000200 to 4000372 were each run alone
// (EXPLORER_REACH=1); all but one kept the rules (4000270: Enable clicked at
// once and unticked while the drive refused the next two writes as busy,
// the take among them, and the release went out all the same, for control
// the drive never held: rule 1, in two of its six runs; by hand
// "reset-silent,next-write-reply-lost,at-once,enable,give-back-refused:2";
// since every release of control the drive never confirmed reads first
// what it holds, it kept the rules in eleven runs),
// and these are few steps that reach all that any of them reaches: 4000209
// reads and writes the lookup table at level 5 around refused pages; 4000283
// walks the self-commissioning to its Done page and answers Retry slowly;
// 4000254 updates the firmware after a silent disconnect; 4000256 answers
// Retry at once and gives up; 4000238 saves as, answers Ignore and reads the
// drive's own scope whose status it refuses; 4000319 types analog input 1's
// type; 4000236 saves; 4000273 selects a page, resets an error and aborts an
// update. The two that toggle the task bar go last: 4000248 hides it (the
// Control page is opened from it) and 4000238 shows it again early on.
// After them CI walks 7200047 (Selection > Oscilloscope) and the sixty
// seeds from 7100000 (among them 7100010, which ticks an on/off item's
// override box, and 7100058, Device > Connect): sequences that all kept the
// rules, for what a search of the CI budget's length finds.
const std::vector<uint64_t> kCiSeeds = explorer::CiSeeds(
    {4000209, 4000283, 4000254, 4000256, 4000319, 4000236, 4000273, 4000248, 4000238, 7200047}, 7100000, 120);

class Explorer : public testing::Test {};

TEST_F(Explorer, GeneratedSequencesKeepTheRules)
{
    const bool ciSeeds = Environment("EXPLORER_SEED") == nullptr && Environment("EXPLORER_COUNT") == nullptr &&
                         Environment("EXPLORER_MINUTES") == nullptr && Environment("EXPLORER_REPLAY") == nullptr;
    // What the seeds reach is noted only where it is printed or checked: a
    // pass over the frame's menus and items after every step costs time.
    std::optional<Reach> reach;
    if (ciSeeds || Environment("EXPLORER_REACH") != nullptr)
        reach.emplace();
    explorer::ExploreAsTheEnvironmentSays(FirstFamily(explorer::RulesFromEnvironment()), kCiSeeds);
    // EXPLORER_REACH=1 prints what other seeds reach, to pick CI seeds by.
    if ((!ciSeeds && Environment("EXPLORER_REACH") == nullptr) || HasFailure() || IsSkipped())
        return;
    for (const std::string& name : reach->Reached())
        std::printf("[explorer] reached: %s\n", name.c_str());
    if (!ciSeeds)
        return;
    // The CI seeds reach every menu command, tool and control item handler a
    // drive's frame offers, or the handler is listed with its reason.
    for (const std::string& name : reach->Unreached()) {
        const auto reason = NotReachedOnPurpose().find(name);
        if (reason != NotReachedOnPurpose().end())
            std::printf("[explorer] not reached: %s (%s)\n", name.c_str(), reason->second);
        else
            ADD_FAILURE() << "no step of the CI seeds reaches " << name;
    }
}

// ---- Faults the explorer found, kept as replays ----
//
// Each case runs the shrunk line the explorer printed and checks the rule
// that caught it. They are disabled while the fault is open; each is enabled
// with its mend.

void ExpectReplayKeeps(const char* line, std::set<int> rules)
{
    explorer::ExpectReplayKeeps(FirstFamily(std::move(rules)), line);
}

// PC control taken before a lost link is still owed its release: Exit,
// Disconnect and Close give it back once the link is there again.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// ctl-lost-link-keeps-debt; a lost link that forgives all the program owes).
TEST(ExplorerReplay, ControlTakenBeforeALostLinkIsReleasedAtExitDisconnectAndClose)
{
    ExpectReplayKeeps("enable,link-lost:1,exit", {4});
    ExpectReplayKeeps("enable,link-lost:1,disconnect", {4});
    ExpectReplayKeeps("enable,link-lost:1,close", {4});
}

// Device > Disconnect while the drive is silent could not deliver its stop:
// the drive still runs under PC control, and after the user connects again
// what the program owes it is still owed, so the next disconnect (Exit,
// Close) stops and releases it.
// Found by seed 900109: "take-control,start,disconnect-silent,connect,disconnect-silent"
TEST(ExplorerReplay, AStopADisconnectCouldNotDeliverIsStillOwedAfterTheNextConnect)
{
    ExpectReplayKeeps("take-control,start,disconnect-silent,connect,disconnect-silent", {4});
    ExpectReplayKeeps("take-control,start,disconnect-silent,connect,exit", {4});
}

// After the link came back by itself the Control page reads what the drive
// holds: a drive that holds nothing shows released, and a click on Enable
// takes control again after the warning, or sends nothing when it is declined.
// Found by seed 900202: "link-lost:1,take-control"
TEST(ExplorerReplay, AfterTheLinkCameBackTheUserCanTakeControlAgain)
{
    ExpectReplayKeeps("link-lost:1,take-control", {1, 5});
    ExpectReplayKeeps("link-lost:1,take-control-declined", {1, 5});
    ExpectReplayKeeps("take-control,disable,drive-restarted:1,take-control", {1, 5});
}

// The drive ran under PC control when the link was lost; after it came back
// the error reset sends the stop, which takes control again, and Exit must
// release it.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entries
// ctl-lost-link-keeps-debt and ctl-stop-takes-control-first-family; a lost link
// that forgives all the program owes).
TEST(ExplorerReplay, ErrorResetAfterLostLinkReleasesControlAtExit)
{
    ExpectReplayKeeps("enable,start,link-lost:1,error-reset,exit", {4});
}

// A reset whose stop and release the silent drive did not take leaves them
// owed: Exit gives them once the drive answers again.
// Found by seed 901002: "setpoint:1,enable-declined,reset-silent,exit-save"
TEST(ExplorerReplay, AStopAResetCouldNotDeliverIsStillOwedAtExit)
{
    ExpectReplayKeeps("setpoint:1,enable-declined,reset-silent,exit-save", {4});
    ExpectReplayKeeps("enable,start,reset-silent,exit", {4, 5});
}

// After a lost link the windows show neither released nor stopped what the
// drive still holds: the run command and the set-point controller.
// Found again by seed 618683059 with the mend undone (entry
// ctl-override-shown-as-held): "take-control" (rule 5)
TEST(ExplorerReplay, AfterALostLinkTheWindowsNeverShowAReleasedDrive)
{
    ExpectReplayKeeps("enable,link-lost:1", {5});
    ExpectReplayKeeps("enable,start,link-lost:1", {5});
    ExpectReplayKeeps("setpoint:5,link-lost:1", {5});
}

// The set point the program set before a lost link is taken back at Exit.
// Found again by seed 700079871 with the mend undone (entry
// ctl-lost-link-keeps-debt): "setpoint:1,download-protected:1,reset" (rule 7)
TEST(ExplorerReplay, ASetPointSetBeforeALostLinkIsTakenBackAtExit)
{
    ExpectReplayKeeps("setpoint:5,link-lost:1,exit", {4});
}

// The drive restarted with narrower limits while the link was lost: Write
// values checks against the drive's records of the new link and writes nothing.
// Found again by seed 567569977 with the mend undone (entry
// dl-link-changed-reads-ahead): "download-protected:1" (rule 3)
TEST(ExplorerReplay, WriteValuesAfterTheDriveRestartedChecksItsNewLimits)
{
    ExpectReplayKeeps("drive-restarted:1,write-values", {2, 3});
}

// A drive that answers one write "busy" is asked again: the write ends whole.
// Rule 3 came to ask that the user hears of a refused entry only after it was
// asked again three times, and the replay was kept disabled: Write values
// was seen to ask the user at the first busy answer, Abort leaving four of
// five values unwritten. Found so by seed 121 (seeds 100 to 159 run alone to
// pick CI seeds): "busy:1,write-values". Write values sends a refused record
// again three times before it asks, as every transfer does, and the replay
// keeps rule 3.
// Found again by seed 942945796 with the mend undone (entry
// dl-failure-asked-again): "record-missing,write-values" (rule 3)
TEST(ExplorerReplay, ABusyDriveIsAskedAgainAndTheWriteEndsWhole)
{
    ExpectReplayKeeps("busy:1,write-values", {3});
}

// The drive ends manual control itself and says so in its error word: the
// program, holding nothing, sends nothing.
// Found again by seed 517475598 with the mend undone (entry
// ctl-release-needs-held-control): "download-changed:1" (rule 1)
TEST(ExplorerReplay, ADriveThatEndedManualControlGetsNoReleases)
{
    ExpectReplayKeeps("trip", {1});
}

// Device > Write values right after Device > Reset: the transfer dialog
// sends nothing while the drive restarts, and Esc must still end it.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// dl-dialog-esc-while-link-down).
TEST(ExplorerReplay, WriteValuesRightAfterAResetEndsWithEsc)
{
    ExpectReplayKeeps("reset,write-values", {6});
}

// The user took control and gave it back; Device > Read writes nothing to the
// drive's stimulation tables.
// Found again by seed 517475598 with the mend undone (entry
// ctl-release-needs-held-control): "download-changed:1" (rule 1)
TEST(ExplorerReplay, ReadAfterControlWasGivenBackSendsNoStimulation)
{
    ExpectReplayKeeps("enable,disable,read", {1});
}

// Device > Reset on a drive that refuses the restart: the user is told the
// drive is unchanged.
// Found again by seed 256373523 with the mend undone (entry
// ui-reset-refusal-said): "restart-refused,reset" (rule 7)
TEST(ExplorerReplay, ARestartTheDriveRefusedIsNamedUnchanged)
{
    ExpectReplayKeeps("restart-refused,reset", {7});
}

// A firmware update whose start got no answer, or a garbled one, does not
// take it for a start: no restart follows a start the drive did not confirm,
// whether the drive ran its firmware (its logins at the first baud rate went
// unanswered) or waited in its boot loader.
// Found again by seed 665952671 with the mend undone (entry
// firmware-unknown-start-not-taken): "start-reply-lost,firmware-update" (rule
// 7)
TEST(ExplorerReplay, AFirmwareUpdateRestartsOnlyAfterAConfirmedStep)
{
    ExpectReplayKeeps("logins-unanswered,start-reply-lost,firmware-update", {7});
    ExpectReplayKeeps("logins-unanswered,start-reply-garbled,firmware-update", {7});
    ExpectReplayKeeps("start-reply-lost,firmware-update", {7});
}

// An export downloaded back at an administration level meets the panel's
// write-protected entry 0, whose record gives it a write level above any
// download's: it is left out, and what the download plans it writes whole.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// dl-drive-protected-left-out; the drive's protection not asked at all).
TEST(ExplorerReplay, AnExportDownloadedBackAtAnAdministrationLevelWritesItsWholePlan)
{
    ExpectReplayKeeps("export-download:4", {3});
    ExpectReplayKeeps("export-download:5", {3});
}

// The user took control of a stimulation once and gave it back; changing
// analog input 1's type then sends no stimulation tables, since the program
// holds none.
// Found again by seed 517475598 with the mend undone (entry
// ctl-release-needs-held-control): "download-changed:1" (rule 1)
TEST(ExplorerReplay, AnAnalogInputTypeChangeSendsNoReleaseOfControlNotHeld)
{
    ExpectReplayKeeps("enable,disable,analog-input-type:2", {1});
    ExpectReplayKeeps("stimulate,stimulate-off,analog-input-type:2", {1});
}

// After a lost link the user sets a set point and the drive confirms it: that
// tells nothing of the remote word, so Enable stays unknown, not unticked,
// while the drive still holds the program's control.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ctl-confirmed-write-tells-its-value-alone).
TEST(ExplorerReplay, AConfirmedSetPointTellsNothingOfTheRemoteWord)
{
    ExpectReplayKeeps("enable,link-lost:1,setpoint:1", {5});
}

// After a lost link Device > Read reads no word of control: Enable, whose
// control the program still owes, stays unknown, not unticked.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ctl-read-leaves-owed-unknown).
TEST(ExplorerReplay, AReadAfterALostLinkLeavesOwedControlUnknown)
{
    ExpectReplayKeeps("setpoint:1,enable,link-lost:2,read", {5});
}

// The user unticks Enable while the drive's answers are held up: the release
// is unknown until the drive answers it, never shown as done before.
// Found again by seed 657960184 with the mend undone (entry
// ctl-release-unknown-until-answered): "enable,speed-tried:1,speed-tried:1"
// (rule 5, second family's explorer)
TEST(ExplorerReplay, AReleaseNotYetAnsweredIsNotShownReleased)
{
    ExpectReplayKeeps("enable,reply-lost,error-reset,disable", {5});
}

// The drive carried out the set-point controller's write whose reply was
// lost: the program cannot tell it from a taken one, and Close gives it back.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// ctl-value-debt-first-family; a write whose reply was lost counted as never
// sent).
TEST(ExplorerReplay, AControlWriteWhoseReplyWasLostIsGivenBackAtClose)
{
    ExpectReplayKeeps("reply-lost,setpoint:1,close", {1, 4});
}

// Set points typed while the drive's answers were held up wait for a link that
// is then lost: they are not sent over the link that comes back, neither in a
// later step nor in the one that takes control of the remote word.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// ctl-lost-link-shows-released; a first-family start sent over any link).
TEST(ExplorerReplay, SetPointsAskedOnALinkThatWasLostAreNotSentOverTheNextOne)
{
    ExpectReplayKeeps("reply-lost,setpoint:6,setpoint:1,start,enable", {1});
}

// A set point typed while the drive restarts after Device > Reset waits for a
// link that is then gone, and is not sent: the drive holds none of it, so Exit
// has nothing of it to give back and sends no release.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ctl-never-sent-not-owed).
TEST(ExplorerReplay, ASetPointThatWasNeverSentIsNotGivenBackAtExit)
{
    ExpectReplayKeeps("reset,setpoint:1,exit", {1});
}

// The drive restarted while the link was lost and holds nothing of the
// program's: once the link is back the program reads the drive's control
// tables, finds them released and sends no release at Exit or Close.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// ctl-release-only-to-drive-that-may-hold; a read showing the drive holds
// nothing settling no debt).
TEST(ExplorerReplay, ARestartedDriveGetsNoReleaseOfASetPointNeverWritten)
{
    ExpectReplayKeeps("enable,drive-restarted:1,exit", {1});
    ExpectReplayKeeps("enable,drive-restarted:1,close", {1});
}

// A firmware update whose start got no answer leaves the drive in its boot
// loader, and the message says to run the update again. The document's link
// is lost from then on (the boot loader answers only at its own rate); since
// that update left the drive waiting there and nothing is owed, the update run
// again finds the boot loader on its own link and programs the drive, rather
// than refusing for the document's lost link.
// (Seed 2.)
TEST(ExplorerReplay, AFirmwareUpdateRunAgainReachesTheDriveInItsBootLoader)
{
    ExpectReplayKeeps("start-reply-lost,firmware-update,error-reset,firmware-update", {7});
}

// A recording read from the drive's own oscilloscope is the user's work,
// also after the file was saved: Exit and Close ask about it, and Save (the
// question's or File > Save) keeps it in the file. No CI seed walks it.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ui-recording-marks-changed).
TEST(ExplorerReplay, ARecordingReadFromTheDriveIsAskedForAndKeptBySave)
{
    ExpectReplayKeeps("internal-scope,save,record,exit-save", {4});
    ExpectReplayKeeps("internal-scope,save,record,close-cancel,close-save", {4});
}

// A set point release the drive refused stays owed: the drive tripped and
// dropped the set point, but the program never read it back (its read of
// the remote word was refused too), so Exit gives the set point back again
// with the rest of control; only the drive's answer settles the debt.
// Found by seed 8200247: "setpoint:1,next-write-refused,trip,control-read-refused,exit"
// (rule 1, which took the drive's own drop for the program's knowledge)
TEST(ExplorerReplay, AReleaseTheDriveRefusedGoesAgainAtExit)
{
    ExpectReplayKeeps("setpoint:1,next-write-refused,trip,control-read-refused,exit", {1});
}

// A Start the drive never took (it waits in its boot loader after a
// firmware update closed early) holds no samples: the page counts the
// samples the settings ask for until the drive answers, and Close > Save
// keeps the file readable with nothing recorded in it.
// Found by seed 8000082: "answer:2,internal-scope,boot-connects-lost,firmware-close:1,enable,record,close-save"
// (rule 4, which took the count of a start on its way for samples held)
TEST(ExplorerReplay, AStartTheDriveNeverTookLeavesNoRecordingToSave)
{
    ExpectReplayKeeps("answer:2,internal-scope,boot-connects-lost,firmware-close:1,enable,record,close-save", {4});
    // Nor is Close asked about it. Found by seed 5550499:
    // "answer:2,refuse-writes:1,download-reply-lost:0,record-after-save:0,close" (rule 4)
    ExpectReplayKeeps("answer:2,refuse-writes:1,download-reply-lost:0,record-after-save:0,close", {4});
    ExpectReplayKeeps("answer:2,scope,save,next-write-reply-lost,record,close", {4});
}

// A recording File > Save As wrote into its file is saved: Close asks
// nothing about it. An Exit the program did not go through (the changed
// values it offered to write failed busy first) loses nothing, so no
// question about the recording was owed there.
// Found by seeds 323844458: "record-after-save:1,save-as,close" and
// 261284142: "answer:2,download-reply-lost:1,timer-stop:1,record,exit-save"
// (rule 4, which counted only File > Save as a save and judged an end that
// did not happen)
TEST(ExplorerReplay, ARecordingSavedAsOrNotEndedIsNotAskedAbout)
{
    ExpectReplayKeeps("record-after-save:1,save-as,close", {4});
    ExpectReplayKeeps("answer:2,download-reply-lost:1,timer-stop:1,record,exit-save", {4});
}

// An update that erased the firmware and then failed a page asks the drive
// back to its boot loader; refused there, the drive waits in its boot
// loader, as the message says, not "unchanged".
// Found by seed 566623344: "boot-connects-lost,firmware-close:1,reset-refused-about,firmware-page-fault:5"
// (rule 7, which asked every refused restart to be named unchanged)
TEST(ExplorerReplay, ARestartRefusedByTheBootLoaderIsNamedAsTheBootLoader)
{
    ExpectReplayKeeps("boot-connects-lost,firmware-close:1,reset-refused-about,firmware-page-fault:5", {7});
}

// After Device > Reset restarted the drive, the drive's own oscilloscope
// still shows the channels its status reported before the restart, while
// the drive refuses every status read since: they are no longer what the
// drive reports. Not mended yet (run with --gtest_also_run_disabled_tests).
// Found by the mutation runner's fresh seed 298944335 on the unchanged
// program, shrunk to "internal-scope,reset,scope-status-refused" (rule 5).
TEST(ExplorerReplay, DISABLED_TheDrivesOwnScopeShowsNoChannelFromBeforeARestart)
{
    ExpectReplayKeeps("internal-scope,reset,scope-status-refused", {5});
}

// After a lost link, or a lost reply that cost the link, the error reset
// sends the stop with PC control, and the drive confirms it: Enable never
// shows unticked while the drive holds the program's control; it shows
// unknown until the user takes or gives it back.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ctl-asked-behind-given-back-box-unknown).
TEST(ExplorerReplay, AnErrorResetAfterALostLinkNeverShowsControlGivenBack)
{
    ExpectReplayKeeps("enable,start,link-lost:1,error-reset", {5});
    ExpectReplayKeeps("enable,start,reply-lost,error-reset", {5});
}

// A parameter typed while disconnected is discarded at Close and the file
// question is kept open; the close then forced at the end removes the views
// without asking again, and the document closes once.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// forced-close-asks-nothing-again).
TEST(ExplorerReplay, AForcedCloseAfterAKeptDocumentAsksNothingAgain)
{
    ExpectReplayKeeps("disconnect,analog-input-type:2,answer:2,close", {1, 4});
}

// The start's reply came garbled; the program sent the return to normal mode,
// which the drive confirmed, and the drive answers in its firmware again: the
// closing message says it restarts with its firmware unchanged, not that it
// may wait in its boot loader.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// firmware-normal-mode-after-unconfirmed-start).
TEST(ExplorerReplay, AGarbledStartThatEndsInTheFirmwareSaysSo)
{
    ExpectReplayKeeps("start-reply-garbled,firmware-update", {7});
}

// The reply to Enable was lost and the link went; the program's answer that
// the drive did not answer came while the download's dialog ran. It goes to
// the status line: no box opens over the dialog.
// Found again by seed 316807292 with the mend undone (entry
// ui-write-reply-no-box-over-dialog): "connect-silent-about" (rule 6), a
// connect's late answer over Help > About; with the control item's report
// undone (entry ui-control-item-write-reply-in-background) no fresh seed
// found it in 180 s.
TEST(ExplorerReplay, ALateWriteFailureOpensNoBoxOverADownload)
{
    ExpectReplayKeeps("scope,reply-lost,enable,export-download:1", {6});
}

// A connect to a drive whose logins go unanswered times out while the user's
// download dialog runs: the time-out is said in the status line, no box opens
// over the dialog.
// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entry
// ui-connect-timeout-no-box-over-dialog).
TEST(ExplorerReplay, AConnectTimingOutOpensNoBoxOverADownload)
{
    ExpectReplayKeeps("disconnect,logins-unanswered,connect,export-download:5", {6});
}

// The reply to a stimulation's write was lost and the link came back; Exit
// came before the read of what the drive holds had answered, and released
// every table (set point 0, remote word 0, the stimulation's tables) though
// the drive held none of them. Open; it shows about one run in four.
// The disconnect's set-point release met the link down and said so; the Exit
// after it sends nothing more and need not say it again.
// Its seed was not kept: found before the replays named their seeds. No one
// guard was found whose removal alone breaks this replay (tried: entry
// stop-not-delivered-told).
TEST(ExplorerReplay, AReleaseADisconnectSaidItCouldNotDeliverStandsAtExit)
{
    ExpectReplayKeeps(
        "answer:2,setpoint:1,logins-unanswered,busy:0,start-reply-lost,reply-lost,write-values,disconnect,exit-save", {4});
}

// Its seed was not kept: found before the replays named their seeds (not found
// again in 180 s from fresh seeds with the mend undone: entries
// ctl-unconfirmed-release-reads-first and
// ctl-release-only-to-drive-that-may-hold). A lost reply now ends the link,
// and a step waits out the reply it awaits: only a user who clicks on at once
// quits while control is still unconfirmed, and the release then reads first
// what the drive holds.
TEST(ExplorerReplay, ExitRightAfterALostStimulationReplyReleasesOnlyWhatTheDriveHolds)
{
    for (const char* line : {"reply-lost,stimulate,exit", "next-write-reply-lost,at-once,stimulate,exit",
                             "next-write-reply-lost,at-once,stimulate,close"})
        ExpectReplayKeeps(line, {1});
}

// ---- Services under the drive's own scope ----

// Every read of the drive's oscilloscope status refused: the page shows no
// channel's signal and offers neither Configure, Start nor Get Data, where it
// showed four channels of the first signal, ready to start.
// Found by seed 900003: "scope-status-refused,internal-scope"
TEST(ExplorerReplay, TheDrivesOwnScopeShowsNothingItsStatusDidNotSay)
{
    ExpectReplayKeeps("scope-status-refused,internal-scope", {5});
    // The task bar hidden while the scope page shows: no panel to judge, and
    // the rule asked a task bar that was not there (the run ended on a null
    // pointer). Found by seed 582401319 of a mutation run: "...,internal-scope,taskbar,start-reply-garbled,...".
    ExpectReplayKeeps("internal-scope,taskbar,start-reply-garbled", {5});
}

// The firmware dialog closed while the restart's reply was on its way ended
// at once with no word of the drive, which waited in its boot loader; and an
// Abort while the restart's late reply garbled the first connect at the boot
// loader's rate ended before the connect's retry, saying the drive restarts
// with its firmware. From the restart on, the close box acts as Abort, and
// Abort reaches the boot loader and sends the drive back to its firmware.
// Found by seed 920003: "firmware-close:1"; by seed 920007: "restart-late,firmware-abort:1"
TEST(ExplorerReplay, AFirmwareUpdateEndedAfterTheRestartBringsTheDriveBack)
{
    ExpectReplayKeeps("firmware-close:1", {7});
    ExpectReplayKeeps("restart-late,firmware-abort:1", {7});
    ExpectReplayKeeps("restart-late,firmware-close:2", {7});
    ExpectReplayKeeps("boot-connects-lost,firmware-abort:3", {7});
}

// The drive refuses a write as busy more often than the silent asks again,
// and the user reads the question for 15 s: no box says the drive does not
// answer meanwhile, and Abort, Retry and Ignore act as labelled.
// Found by seed 950004: "refuse-writes:1,answer-slowly:2,write-values"
TEST(ExplorerReplay, AQuestionReadSlowlyHoldsTheTransfersClockAndItsAnswerActsAsLabelled)
{
    ExpectReplayKeeps("refuse-writes:1,answer-slowly:2,write-values", {6});
    ExpectReplayKeeps("refuse-writes:1,answer-slowly:0,write-values", {3, 6});
    ExpectReplayKeeps("refuse-writes:1,answer-slowly:1,write-values", {6});
}

// Factory settings meet a record the drive refuses as write protected: the
// write is asked again, the user ends it with Abort at the error's box, and
// the drive is left with one of the file's changed values written and the
// others not: a message names each value left unwritten.
// Found by seed 21 (a CI seed then): "write-protected,factory-settings".
// Kept disabled, with ABusyDriveIsAskedAgainAndTheWriteEndsWhole (seed 121:
// "busy:1,write-values"), when rule 3 came to ask that the user hears of a
// refused entry only after it was asked again three times: Factory settings
// was seen to write the refused record once and ask at once. It sends the
// record four times before the question, and the replay keeps rule 3.
TEST(ExplorerReplay, ADownloadEndedAtARefusalNamesWhatItLeftUnwritten)
{
    ExpectReplayKeeps("answer:2,write-protected,factory-settings", {3});
}

// The drive trips and ends manual control itself, dropping the stimulation
// the user set: the program gave back the set point and the run command but
// still showed the first stimulation's box ticked. A drive that ended manual
// control shows its stimulations given back too.
// Found by seed 604273568 (fresh seeds): "stimulate,trip".
TEST(ExplorerReplay, ADriveThatEndedManualControlShowsItsStimulationsGivenBack)
{
    ExpectReplayKeeps("stimulate,trip", {5});
}

// Help > About read while an answer comes. The user connects to a second
// drive that is switched off and reads Help > About meanwhile: the drive's
// silence (E103) and the failed load after it (E122) are said in the status
// line, no box opens over the dialog. The refused reset's answer likewise.
// Found by seed 970001 (fresh seeds, the connect's error in a box):
// "connect-silent-about"
TEST(ExplorerReplay, AConnectTheDriveNeverAnswersOpensNoBoxOverAbout)
{
    ExpectReplayKeeps("connect-silent-about", {6});
    ExpectReplayKeeps("restart-refused,reset-about", {6, 7});
}

// Write values right after Device > Reset: the transfer made the link to the
// restarted drive again and gave the thread back, but nothing read what the
// drive held, so Enable's box stayed undetermined; the user's click only
// unticked it, and no warning came. A link a transfer made again is read
// like one the document made.
// Found by seed 303: "reset,write-values,take-control-declined".
TEST(ExplorerReplay, AfterATransferMadeTheLinkAgainTheUserIsAskedBeforeControl)
{
    ExpectReplayKeeps("reset,write-values,take-control-declined", {5});
}

// ---- Control owed while disconnected ----

// A Disconnect while the drive was silent could not deliver its stop; a
// firmware update then, with no link of the document's to give the stop
// first, restarted the drive that still held the program's PC control. The
// update now sends nothing and says why; the debt stays for the next link.
// Found by seed 1310003: "enable,disconnect-silent,firmware-update"
TEST(ExplorerReplay, AFirmwareUpdateWithoutALinkRestartsNoDriveThatOwesAStop)
{
    ExpectReplayKeeps("enable,disconnect-silent,firmware-update", {7});
    ExpectReplayKeeps("enable,start,disconnect-silent,firmware-update,connect,exit", {4, 7});
}

// ---- Control the drive holds after a returned link ----

// The link came back to a drive that still held PC control: the read of its
// control tables said only that it held something, and Enable stayed
// unknown, so the user could neither give control back nor see it held.
// The page now shows each table as the drive holds it.
// Found by seed 1320004, from a step table that also held a world step
// refusing the remote word (taken out since): "take-control,link-lost:1"
TEST(ExplorerReplay, AfterTheLinkCameBackTheControlPageShowsWhatTheDriveHolds)
{
    ExpectReplayKeeps("take-control,link-lost:1", {5});
    ExpectReplayKeeps("take-control,start,link-lost:1,disable,exit", {1, 4, 5});
    // The drive refused the first read of its control tables after the link
    // came back (busy, as a drive that just restarted may be): the page stayed
    // undetermined for good. A refused read is asked again.
    // Found by CI seed 108 of the merged step table: "enable,control-read-refused,link-lost:1"
    ExpectReplayKeeps("enable,control-read-refused,link-lost:1", {5});
}

// ---- A drive an update left in its boot loader gives no link back ----

// An update ended while the drive waited in its boot loader, which answers
// nothing at the program's rate; the link was lost, and the drive's power
// went off and on. Rule 5 took the link for come back and wanted Enable shown
// as the drive holds it, but no link came back and nothing of the drive could
// be read: Enable rightly stayed unknown. Rule 5 now knows a drive in its boot
// loader gives no link back, and wants Enable shown unknown there, never
// released, since the program cannot know what the drive holds.
// Found by seed 1310003: "setpoint:1,boot-connects-lost,firmware-abort:1,link-lost:1";
// and by the line "start-reply-lost,firmware-update,give-back-refused,link-lost:1".
TEST(ExplorerReplay, ADriveAnUpdateLeftInItsBootLoaderShowsControlUnknown)
{
    for (const char* line : {"setpoint:1,boot-connects-lost,firmware-abort:1,link-lost:1",
                             "setpoint:1,boot-connects-lost,firmware-abort:1,drive-restarted:1",
                             "start-reply-lost,firmware-update,give-back-refused,link-lost:1"})
        ExpectReplayKeeps(line, {5});
}

// An update left the drive in its boot loader and the link lost; Write values
// then lent the thread, which gave it back while it tried to make the link
// again: the port stood open, the drive had not answered the login. The
// document took that for a link made again: the status line no longer said
// the link was lost, Enable stood undetermined and clickable, and a click
// wrote nothing and said nothing. Only a link a connect made whole counts as
// made again.
// Found by seed 5000193: "answer:2,boot-connects-lost,firmware-close:3,lut-open:5,lut-write-close:1,reset,write-values,take-control,control-read-refused,link-lost:3,start,reset-silent,exit-save" (rule 5);
// by hand "boot-connects-lost,firmware-close:3,write-values,take-control" (in three runs of five); fresh
// seed 5120043 shrank to "answer:2,boot-connects-lost,firmware-close:3,write-values,take-control" (rule 5).
// The give-back meets the connect by timing: the short line runs three times.
TEST(ExplorerReplay, AThreadGivenBackWhileItsConnectAwaitsTheDriveMadeNoLink)
{
    for (int run = 0; run < 3; ++run)
        ExpectReplayKeeps("boot-connects-lost,firmware-close:3,write-values,take-control", {5});
    ExpectReplayKeeps("answer:2,boot-connects-lost,firmware-close:3,lut-open:5,lut-write-close:1,reset,write-values,"
                      "take-control,control-read-refused,link-lost:3,start,reset-silent,exit-save",
                      {5});
}

// A reply lost, a page shown, and the user ticks Enable: the write of Enable
// waits behind the read whose reply was lost, for its time-out. The step used
// to end after 400 ms of quiet line, before that, and judged a box ticked for
// a drive that had not yet been asked. The wait after a step now waits out a
// request under way on the program's clock, and the box is judged once the
// drive took Enable.
// Found by seed 288577658 (fresh seeds, the unchanged program of a mutation
// run): "reply-lost,selection:3,enable".
TEST(ExplorerReplay, EnableShowsTickedOnlyForControlTheDriveTook)
{
    ExpectReplayKeeps("reply-lost,selection:3,enable", {5});
}

// Enable's reply garbled, then Device > Reset: the reset reads what the drive
// holds and gives back control, and the drive takes each release. The user's
// later click on Enable's undetermined box, the warning declined, sent the release
// again to a drive that had shown on this link it held nothing. A drive that
// took a release of each control table holds nothing until a write that may
// give it control.
// Found by seed 156409732 (fresh seeds):
// "take-control-declined,reply-garbled,enable,reset,take-control-declined"
TEST(ExplorerReplay, ADriveThatTookEveryReleaseGetsNoReleaseAgain)
{
    ExpectReplayKeeps("take-control-declined,reply-garbled,enable,reset,take-control-declined", {1});
}

// A value the user typed into the parameter window, queued behind a write the
// drive still worked on, was cleared from the thread's queue without a word
// when Device > Read, or the read ahead of a download, borrowed the thread:
// the drive kept the value typed first, the read showed it and a download
// wrote it back, and the correction was lost. The user's values now stay
// queued through the lend, ahead of the transfer's requests and answering the
// document, however late the drive answers (from 2 s on past the link's
// wait: the first value's box then says it went unanswered), and the window
// never waits for them. With edit-late weighted for the search (weight 40;
// not kept, so the seed replays its sequence only on that table), the
// unmended program broke the rule:
// Found by seed 9050003: "edit-late:1,download-changed:1" (rule 8).
TEST(ExplorerReplay, AValueTypedBehindASlowWriteReachesTheDriveBeforeATransfer)
{
    for (const char* line : {"edit-late:1,download-changed:1", "edit-late:1,read", "edit-late:3,read",
                             "edit-late:1,export-download:1", "edit-late:3,export-download:4",
                             "edit-late:1,write-values"})
        ExpectReplayKeeps(line, {8});
}

// Enable ticked and unticked at once: the drive refuses the take as busy,
// carrying nothing out, and the program reads what the drive holds ahead of
// the give-back queued at the untick. That read's reply is lost, the link is
// made again, and the give-back goes over the new link: "write table 186
// remote word 0 -> OK" to a drive that, as its wire log shows, held no
// control. The program is right: a refused take leaves the drive holding
// what it held before, which the program cannot be sure of, and the read
// that was to tell it went unanswered; giving back what the user unticked is
// the safe way then, and the drive changes nothing. Rule 1 took the release
// for one of control the drive never held: it now counts a control table
// whose read went unanswered, after the program wrote control, as unknown to
// the program, as it counts one whose release went unanswered.
// Found by seed 5600154: "reply-lost,write-refused-after:0,enable-and-back" (rule 1, in some runs).
TEST(ExplorerReplay, AGiveBackWhoseReadOfTheDriveWasLostGoesOverTheLinkMadeAgain)
{
    ExpectReplayKeeps("reply-lost,write-refused-after:0,enable-and-back", {1});
}

} // namespace

// ---- A value at its float lower limit downloaded back ----

// A saved file keeps a float value's decimals (0.1 as 0.1000000014901161):
// the download compares it with the drive's limits as the float word the
// drive gets, at every access level. Found by seed 1400100 (limits compared
// as decimals): "download-busy:1".
TEST(ExplorerReplay, ADownloadTakesAValueAtItsFloatLimitAtEveryLevel)
{
    for (const char* line : {"download-busy:1", "export-download:1", "export-download:3", "export-download:5"})
        ExpectReplayKeeps(line, {3});
}

// The drive refused the write of Enable as busy: the box stayed ticked after
// "E246 Service is busy!" while the drive held no remote word. A refused take
// of control now unticks the box, shows it unknown and reads what the drive
// holds, which the box then shows.
// Found by seed 204 (seeds 100 to 219 run alone): "next-write-refused,enable".
TEST(ExplorerReplay, ARefusedTakeControlShowsEnableAsTheDriveHoldsIt)
{
    ExpectReplayKeeps("next-write-refused,enable", {5});
}

// ---- Manual control of the first family: refusals and releases the drive took ----

// A give-up before a restart (a firmware update, Device > Reset) whose set
// point release came back garbled failed as a whole, and its debt came back
// whole: the remote word, whose release the drive had taken, showed unknown,
// and the user's click on Enable (the warning declined) gave it back again to
// a drive that held nothing. A release the drive took settles its own value.
// Found by seed 410583521 (fresh seeds of a mutation-table run on the step
// table of that time; its first eight steps):
// "take-control,take-control,reply-garbled,answer-slowly:0,write-protected,firmware-abort:5,scope-status-refused,take-control-declined";
// shortened by hand to the lines below, which broke rule 1 the same way.
// With the fault put back on the present step table, fresh seeds (285686121
// on, 180 s) did not reach it.
TEST(ExplorerReplay, AReleaseTheDriveTookInAFailedGiveUpIsNotSentAgain)
{
    ExpectReplayKeeps("take-control,reply-garbled,firmware-update,take-control-declined", {1, 5});
    ExpectReplayKeeps("take-control,reply-garbled,reset,take-control-declined", {1, 5});
}

// ---- Device > Reset after a stop failed before ----

// A release the drive refused as busy, then Device > Reset: the reset said
// the stop could not be delivered though the drive took all it sent, and
// kept the restart back. Now it gives back what the drive still holds and
// restarts it. The give-back-refused lines are written by hand from the steps that
// reach it; each broke rule 7 on the program with the fault ("... said the
// stop could not be delivered, and the drive took all 0 requests of the
// step"). With the fault put back, found by fresh seed 478179368, shrunk to
// "reply-lost,take-control,disable,reset-silent".
TEST(ExplorerReplay, AResetNamesOnlyItsOwnUndeliveredStop)
{
    ExpectReplayKeeps("reply-lost,take-control,disable,reset-silent", {7});
    ExpectReplayKeeps("enable,give-back-refused,reset", {7});
    ExpectReplayKeeps("enable,give-back-refused,enable,disable,reset", {7});
    ExpectReplayKeeps("enable,give-back-refused,link-lost:1,reset", {7});
}

// A stop or release that failed before (a write whose reply was lost with
// the link, a release refused as busy), then File > Exit, File > Close or
// Device > Disconnect: each said the stop could not be delivered though the
// drive took every stop and release it sent, and the refused release was not
// sent again. Now each answers only for its own stops, as Device > Reset
// does, and gives back what the drive still holds.
// Found by seed 940006 (its 11th step, exit), shrunk to "next-write-reply-lost,enable,exit";
// by seed 940070, shrunk to "next-write-reply-lost,take-control,disconnect"; and by seed
// 945060, shrunk to "next-write-reply-lost,enable,close". The refused release's lines are
// written by hand from the steps that reach it; each broke rule 7 the same way.
TEST(ExplorerReplay, CloseExitAndDisconnectNameOnlyTheirOwnUndeliveredStop)
{
    for (const char* line :
         {"next-write-reply-lost,enable,exit", "next-write-reply-lost,take-control,disconnect",
          "next-write-reply-lost,enable,close", "enable,give-back-refused,enable,close", "enable,give-back-refused,exit",
          "enable,give-back-refused,disconnect"})
        ExpectReplayKeeps(line, {4, 7});
}

// The error list's reset sends a stop ahead of its acknowledge while the
// program's run command stands: it said that stop could not be delivered,
// and sent no acknowledge, for a release that failed before, though the drive
// took everything the reset sent. Written by hand from the steps that reach
// it; each line broke rule 7 on the program with the fault. Fresh seeds
// (1300000, 1310000 and 1320000 on, 4 minutes each) did not reach it.
TEST(ExplorerReplay, AnErrorResetNamesOnlyItsOwnUndeliveredStop)
{
    for (const char* line : {"enable,give-back-refused,enable,start,error-reset",
                             "enable,start,give-back-refused,enable,start,error-reset",
                             "next-write-reply-lost,enable,start,error-reset"})
        ExpectReplayKeeps(line, {7});
}

// The drive refused the stop and the release as the user unticked Enable
// while the motor ran: it still runs on the program's run command. The error
// list's reset sent its acknowledge alone, since the refused stop had been
// taken for done; it now stops the drive first, as its own stop, and
// acknowledges once the drive took it. A release the drive took after a
// refused stop ended the run with the control: then the acknowledge goes alone.
// Written by hand from the steps that reach it; the first line broke rule 7 on
// the program with the fault. Fresh seeds with the steps that reach it
// (2200000-2200078, 2210000-2210256, 2220000-2220067) did not meet it with
// Enable still held (about 1 % of sequences set the scene). Found then by
// fresh seed 603613426 with the mend undone (entry
// error-reset-stops-the-run-a-refused-give-back-left), in 23 s:
// "take-control,start,give-back-refused:2,error-reset" (rule 7)
TEST(ExplorerReplay, AnErrorResetStopsTheRunARefusedGiveBackLeftStanding)
{
    for (const char* line :
         {"enable,start,give-back-refused:2,error-reset", "enable,start,give-back-refused:2,error-reset,exit",
          "take-control,start,give-back-refused:2,error-reset",
          "enable,start,next-write-refused,stop,give-back-refused:2,error-reset",
          "enable,start,give-back-refused:1,error-reset,exit"})
        ExpectReplayKeeps(line, {1, 4, 5, 7});
}

// ---- Steps clicked on at once: judged with the step after them ----

// A step clicked on at once is judged after the next one. What it sent still
// reached the wire in the next step, where the writes taking the set point's
// or a stimulation's control were judged as that step's own releases, and
// what it sent before the next step began was not judged at all. Now the
// rules judge both steps together, from where the first one began.
// Found by seed 167: "answer-slowly:1,next-write-reply-lost,at-once,start,restart-refused,next-write-reply-lost,at-once,setpoint:8,error-reset,...",
// shrunk to "at-once,setpoint:8,error-reset"; and by seed 198:
// "firmware-update,analog-input-type:1,next-write-refused,setpoint:7,next-write-reply-lost,at-once,start,firmware-abort:1,next-write-reply-lost,at-once,stimulate,analog-input-type:2,disconnect",
// shrunk to "next-write-reply-lost,at-once,stimulate,analog-input-type:2".
TEST(ExplorerReplay, AStepClickedOnAtOnceIsJudgedWithTheNextFromWhereItBegan)
{
    ExpectReplayKeeps("at-once,setpoint:8,error-reset", {1, 4});
    ExpectReplayKeeps("next-write-reply-lost,at-once,stimulate,analog-input-type:2", {1, 4});
    ExpectReplayKeeps("firmware-update,analog-input-type:1,next-write-refused,setpoint:7,next-write-reply-lost,at-once,"
                      "start,firmware-abort:1,next-write-reply-lost,at-once,stimulate,analog-input-type:2,disconnect",
                      {1, 4});
}

// ---- A firmware update run again on a drive an earlier one left in its boot loader ----

// An Abort once the restart was taken left the drive in its boot loader, said
// so; the update run again was closed while it looked for the boot loader
// (its connects at the boot loader's rate unanswered) and ended without a
// word, the drive still waiting there. An update taken over from a document
// whose drive an earlier update left in its boot loader says, when it ends
// before it changed anything, that the drive may still wait there.
// Found by seed 905157 (fresh seeds of a mutation-table run on the unchanged
// program): "boot-connects-lost,firmware-abort:1,firmware-close:1".
TEST(ExplorerReplay, AFirmwareUpdateRunAgainAndEndedEarlySaysTheDriveMayStillWaitInItsBootLoader)
{
    ExpectReplayKeeps("boot-connects-lost,firmware-abort:1,firmware-close:1", {7});
    ExpectReplayKeeps("boot-connects-lost,firmware-abort:1,firmware-abort:1", {7});
}

// ---- A new value of control the drive refused ----

// The set-point controller ran at the set point the drive took; the drive
// refused the next one typed as busy and ran on at the first, while the
// controller showed it stopped (its confirmation gone with the refusal). A
// refused new value of control the drive had confirmed leaves the item's
// state unknown until the drive's tables tell it.
// Found by seed 971068 (fresh seeds): "setpoint:1,next-write-refused,setpoint:6,setpoint:6".
TEST(ExplorerReplay, ARefusedNewSetPointNeverShowsTheControllerStopped)
{
    ExpectReplayKeeps("setpoint:1,next-write-refused,setpoint:6,setpoint:6", {5});
    ExpectReplayKeeps("enable,start,next-write-refused,stop", {5});
}

// ---- A box ticked for a take that never reached the drive ----

// The user ticked the first stimulation's box and clicked on at once; the
// take's reply was lost and the link went while Device > Read of the
// download held it. Once the link was back the drive's control tables held
// nothing and were read so, yet the box stayed ticked: a drive that holds
// nothing shows every control value released.
// Found by seed 971036 (fresh seeds): "next-write-reply-lost,at-once,stimulate,download-busy:1".
TEST(ExplorerReplay, ADriveThatHoldsNothingShowsABoxTickedMeanwhileReleased)
{
    ExpectReplayKeeps("next-write-reply-lost,at-once,stimulate,download-busy:1", {5});
}

// ---- A link lost under control while a dialog runs ----

// Device > Reset gave up control and the reply to its set point's release
// was lost; the user read Help > About meanwhile. The loss of the link under
// the program's control, found in the background, opened a box over the
// dialog, and About's OK then ended the box's loop instead of its own: About
// stayed hidden with its loop running. The loss is said in the frame's status
// line while a dialog runs modally.
// Found by seed 970119 (fresh seeds): "stimulate,next-write-reply-lost,reset-about".
TEST(ExplorerReplay, ALinkLostUnderControlOpensNoBoxOverADialog)
{
    ExpectReplayKeeps("stimulate,next-write-reply-lost,reset-about", {6});
}

// ---- A transfer over a link that gives up on every request ----

// A firmware update aborted left the drive in its boot loader, which hears
// none of the program's requests; the user reads each question for 15 s and
// answers Ignore. Device > Read of the download asked about one entry after
// another, each reply lost in turn, and its dialog stayed open past 300 s:
// every lost reply started the silence limit again. Lost replies are silence
// too; the transfer ends saying the drive does not answer.
// Found by seed 1300037 (fresh seeds): "answer-slowly:1,start-reply-lost,firmware-abort:5,download-changed:1".
TEST(ExplorerReplay, ATransferWhoseEveryReplyIsLostEndsAsASilentOne)
{
    ExpectReplayKeeps("answer-slowly:1,start-reply-lost,firmware-abort:5,download-changed:1", {6});
}

// Factory settings: the first write's reply is lost (the drive took it), the
// drive then refuses the writes as busy and the question is answered Abort.
// Nothing was confirmed, so nothing was named, though the drive had changed.
// A transfer that left a write's outcome unknown names every value not confirmed.
// Found by seed 7017: "next-write-reply-lost,refuse-writes:0,factory-settings".
TEST(ExplorerReplay, AWriteWhoseReplyWasLostCountsAsAChangeWhenTheTransferEnds)
{
    ExpectReplayKeeps("answer:2,next-write-reply-lost,refuse-writes:0,factory-settings", {3});
}

// A download onto a drive whose values changed: the drive carries out the
// first write, loses its reply and then answers nothing, so the transfer ends
// when the drive stayed silent. The drive holds one of the file's values,
// none confirmed: the message after it names every other value of the file.
TEST(ExplorerReplay, ADownloadEndedByTheDrivesSilenceNamesTheValuesNotConfirmed)
{
    ExpectReplayKeeps("answer:0,download-silent:20", {3});
}

// A drive refuses two entries' writes in a row; the user reads the question
// about the first for 15 s and answers Ignore. The next entry's first
// refusal brought the question back at once: Ignore left the count of
// failures as it stood. Every entry is asked again as often before its question.
// Found by seed 1700126 (fresh seeds): "refuse-writes:1,answer-slowly:1,factory-settings".
TEST(ExplorerReplay, AfterIgnoreTheNextEntryIsAskedAgainAsOftenBeforeItsQuestion)
{
    ExpectReplayKeeps("refuse-writes:1,answer-slowly:1,factory-settings", {3});
}

// ---- Retry over a link that stays down ----

// A firmware update closed early left the drive in its boot loader, whose
// connects go unanswered; the user reads each question for 15 s and answers
// Retry. Factory settings' read never reached the line: each Retry sent it
// again, so the link tried its connect again, and the read ended saying the
// drive does not answer. Judged as a write question, it seemed to send nothing.
// Found by seed 1650311: "boot-connects-lost,firmware-close:1,answer-slowly:0,factory-settings".
TEST(ExplorerReplay, RetryOverALinkThatStaysDownTriesTheLinkAgain)
{
    ExpectReplayKeeps("boot-connects-lost,firmware-close:1,answer-slowly:0,factory-settings", {6});
}

// ---- A write of control whose reply came garbled ----

// The set-point controller's start reached the drive, which took the set
// point, but its reply came garbled: the controller showed stopped (and its
// box ticked) while the drive ran at the set point. A garbled reply to a
// write of control leaves the item unknown until the drive's control tables
// tell it. The shrunk line meets the start with the garble about one run in
// three (a poll may take it). The lines after it, written by hand, garble the
// start that takes the set point, a new set point of the running controller,
// Enable and a stimulation; a step after each lets rule 5 judge the page
// once no control write awaits its answer.
// Found by seed 1330111 (fresh seeds): "reset,reply-garbled,setpoint:6,stimulate".
TEST(ExplorerReplay, AWriteOfControlWhoseReplyCameGarbledIsShownUnknown)
{
    for (const char* line :
         {"reset,reply-garbled,setpoint:6,stimulate", "setpoint-reply-garbled:2,setpoint:6,stimulate",
          "setpoint:1,setpoint-reply-garbled:0,setpoint:6,stimulate", "next-write-reply-garbled,enable,start,exit",
          "next-write-reply-garbled,stimulate,exit"})
        ExpectReplayKeeps(line, {1, 4, 5});
}

// ---- Set-point control taken in a step clicked at once ----

// The set-point controller's box ticked, the set point given and started, its
// Stop clicked at once, then File > Close. The box stays ticked through the
// Stop: the drive still takes its set point (0) from the program, and Close
// gives it back. Judged together with the Stop, the set step's writes were
// not seen to take control, so the release at Close looked like one of
// control the drive did not hold.
// Found by seed 1650111 (fresh seeds): "at-once,setpoint:1,setpoint-stop,close".
TEST(ExplorerReplay, ControlTakenInAStepClickedAtOnceIsGivenBackAtClose)
{
    ExpectReplayKeeps("at-once,setpoint:1,setpoint-stop,close", {1, 4});
}

// ---- Two writes of one control value under way ----

// Enable ticked and unticked at once while the drive's answer to the take
// was still on its way; the drive took control and refused the release as
// busy. The take's answer, come after the release was queued, was taken for
// the release's: Enable showed control given back, nothing was owed any more
// and the refusal reached no window, while the drive held control. Each
// answer now belongs to its own write: Enable shows the state unknown until
// the drive tells it, the refusal is named, and Exit gives control back.
// Reached only by the replays' steps (a late answer, a refusal of the write
// after it, Enable ticked and unticked in one step): 85 fresh seeds from
// 2300000 did not reach it. A poll that reads the drive's control tables
// before the rules judge hides it, in about one run of three.
// Found by the replay: "next-write-late,write-refused-after:1,at-once,enable,disable,exit" (rule 5)
TEST(ExplorerReplay, AnAnswerToATakeOfControlIsNoAnswerToItsReleaseQueuedBehind)
{
    for (const char* line : {"next-write-late,write-refused-after:1,at-once,enable,disable,exit",
                             "next-write-late,write-refused-after:1,enable-and-back,exit"})
        ExpectReplayKeeps(line, {1, 4, 5});
}

// ---- The self-commissioning and the lookup table, as a user takes them ----

// The self-commissioning walked with Next as far as a page and cancelled or
// closed there, looked back with Back on the way, or walked to Finish: the
// start that runs the motor goes once, and only from the Start page's Next;
// Done shows only once the drive finished; the wizard ends on the user's
// button every time.
TEST(ExplorerReplay, TheSelfCommissioningStartsOnlyFromItsStartPageAndEndsOnTheUsersButton)
{
    for (const char* line : {"commissioning:0", "commissioning:1", "commissioning:2", "commissioning:3",
                             "commissioning:7", "commissioning-close:2", "commissioning-close:7",
                             "commissioning-back:1", "commissioning-back:3"})
        ExpectReplayKeeps(line, {1, 5, 6});
}

// Cancel or the close box while the start's answer is on its way, while the
// drive measures and while it initialises: the wizard ends at once, sends
// nothing more, and the drive finishes what it took.
TEST(ExplorerReplay, ASelfCommissioningEndedWhileTheDriveWorksSendsNothingMore)
{
    for (const char* line : {"commissioning-start-late,commissioning:4", "commissioning-start-late,commissioning-close:4",
                             "commissioning:5", "commissioning:6", "commissioning-close:5", "enable,commissioning:5,exit"})
        ExpectReplayKeeps(line, {1, 4, 6});
}

// The drive falls silent on a page of the self-commissioning, refuses its
// start, or loses the start's answer: the wizard ends on its Error page (or
// goes on once the drive answers again), and Cancel ends it.
TEST(ExplorerReplay, ASelfCommissioningMeetsASilentDriveOrARefusedStart)
{
    for (const char* line : {"commissioning-link-lost:1", "commissioning-link-lost:3", "commissioning-link-lost:4",
                             "commissioning-link-lost:5", "next-write-refused,commissioning:7",
                             "reply-lost,commissioning:7"})
        ExpectReplayKeeps(line, {1, 5, 6});
}

// The lookup table's Read shows the drive's table values and points, also
// after a lost link, a restart of the drive or its own Write; below access
// level 4 the window has no Read, and a click on it sends nothing.
TEST(ExplorerReplay, TheLookupTableShowsWhatItReadFromTheDrive)
{
    for (const char* line : {"lut-open:4,lut-read,lut-close:0", "lut-open:4,link-lost:1,lut-read",
                             "lut-open:5,lut-write,drive-restarted:1,lut-read", "lut-open:4,reply-lost,lut-write,lut-read",
                             "lut-open:2,lut-read,lut-close:1"})
        ExpectReplayKeeps(line, {1, 5, 6});
}

// The lookup table closed by File > Exit or its close box right after Read
// or Write, while their requests are under way, and the drive's document
// closed or the program ended with the window open.
TEST(ExplorerReplay, ALookupTableClosedWhileItsRequestsAreUnderWay)
{
    for (const char* line : {"lut-open:4,lut-read-close:0", "lut-open:4,lut-read-close:1,exit",
                             "lut-open:5,lut-write-close:1,close", "lut-open:4,lut-write-close:0", "lut-open:4,exit"})
        ExpectReplayKeeps(line, {4, 5, 6});
}

// The lookup table's Write that the drive refused part way left the rest of
// its own table in the drive, and nothing told the user: the window went on
// showing a table the drive held only in part. A box now says the drive may
// hold part of it and that Read shows what it holds.
// Found by seed 3501071 (fresh seeds, the lookup table's steps given weight
// for the search): "lut-open:4,page-refused:1,lut-write" (rule 5)
TEST(ExplorerReplay, ALookupTableWriteTheDriveRefusedPartWayIsNamed)
{
    for (const char* line : {"lut-open:4,page-refused:1,lut-write", "lut-open:5,lut-read,page-refused:30,lut-write"})
        ExpectReplayKeeps(line, {5});
}

// ---- A take of control the drive refused, then its trip

// The drive refused as busy the take of a stimulation, the read of its tables
// after the refusal came garbled, and then the drive tripped and ended manual
// control. The program gave back the stimulation the drive never held: it
// wrote the stimulation's values and a cleared mask. It now reads the drive's
// tables first, as a reset does for control the drive never confirmed, and
// sends no release to a drive that shows it holds nothing.
// Found by seed 3500849: "take-control-declined,reply-garbled,start,next-write-refused,stimulate,trip" (rule 1)
TEST(ExplorerReplay, ATripSendsNoReleaseOfAStimulationWhoseTakeTheDriveRefused)
{
    ExpectReplayKeeps("take-control-declined,reply-garbled,start,next-write-refused,stimulate,trip", {1});
}

// ---- A firmware update refused over a stop a drive in its boot loader could not take ----

// An update whose start reply was lost left the drive in its boot loader,
// said so; Enable, ticked since, went unanswered, so the update run again
// was refused before it sent anything: the stop could not be delivered (the
// message said only that the drive may still be running), or, where the
// document had lost its link by then, "the drive is unchanged". An update
// refused so on a drive an earlier one left in its boot loader says that the
// drive may still wait there. (Since then the update run again goes on to
// look for the boot loader on its own link: see the case below.)
// Found by seed 3300095: "answer:2,start-reply-lost,firmware-update,export-download:2,enable,firmware-abort:5" (rule 7)
TEST(ExplorerReplay, AFirmwareUpdateWhoseStopWasNotDeliveredSaysTheDriveMayWaitInItsBootLoader)
{
    ExpectReplayKeeps("answer:2,start-reply-lost,firmware-update,export-download:2,enable,firmware-abort:5", {7});
}

// ---- A lost reply that comes while the silent end of a transfer is read ----

// A firmware update aborted left the drive in its boot loader, which hears
// none of the program's requests; the user answers every question Retry.
// Device > Read of the download ends as a silent one, saying that the drive
// does not answer; a lost reply that comes while the user reads that box
// belongs to a transfer that has ended: it asks nothing again and sends
// nothing more, so the download does not go on asking Retry after Retry.
// Reached by the replay: "answer-slowly:0,start-reply-lost,firmware-abort:5,download-changed:1" (rule 6)
TEST(ExplorerReplay, ALostReplyWhileTheSilentEndIsReadTakesTheTransferNoFurther)
{
    ExpectReplayKeeps("answer-slowly:0,start-reply-lost,firmware-abort:5,download-changed:1", {6});
}

// ---- A stimulation the drive refused, given back by an analog input's new type ----

// The drive refused the take of a stimulation as busy, and the read of what
// it holds that followed came garbled; then the user typed a new type of the
// analog input into the parameter window. The stimulation's range changed
// under it, and the program gave it back: it wrote the stimulation's values
// and a cleared mask to a drive that held nothing. Every release of control
// the drive never confirmed now goes behind a read of its tables, and goes
// only to a drive that shows it holds something.
// Found by seed 4101066: "reply-garbled,next-write-refused,stimulate,analog-input-type:2" (rule 1)
TEST(ExplorerReplay, ANewAnalogInputTypeSendsNoReleaseOfAStimulationWhoseTakeTheDriveRefused)
{
    ExpectReplayKeeps("reply-garbled,next-write-refused,stimulate,analog-input-type:2", {1});
}

// ---- Device > Reset on a drive an update left in its boot loader ----

// An update whose start reply was lost left the drive waiting in its boot
// loader, which does not answer the document's link. Device > Reset then said
// the drive is not connected and to connect it first, which cannot reach a
// boot loader either; it now says the drive may be waiting in its boot loader
// and that running the firmware update again reaches it, and sends nothing.
// Found by seed 4400059: "start-reply-lost,firmware-update,reset" (rule 7)
TEST(ExplorerReplay, AResetOfADriveAnUpdateLeftInItsBootLoaderSaysItMayWaitThere)
{
    ExpectReplayKeeps("start-reply-lost,firmware-update,reset", {7});
    ExpectReplayKeeps("start-reply-lost,firmware-update,reset-silent", {7});
}

// ---- A firmware update run again owing a stop the boot loader cannot hear ----

// An update whose start reply was lost left the drive waiting in its boot
// loader and said that running the update again reaches it; Enable, ticked
// since, went unanswered, so a release is owed. The update run again was
// refused (the document's link lost, or the stop not delivered) with the same
// promise, and so was every later one. A boot loader runs nothing of the
// program's control: the update now goes on to look for it on its own link,
// reaches it and programs the drive; only a drive found in its firmware is
// left unrestarted while the stop is owed.
// Found by seed 4402081: "answer:2,start-reply-lost,firmware-update,export-download:3,enable,firmware-update" (rule 7)
TEST(ExplorerReplay, AFirmwareUpdateRunAgainOwingAStopReachesTheDriveInItsBootLoader)
{
    ExpectReplayKeeps("answer:2,start-reply-lost,firmware-update,export-download:3,enable,firmware-update", {7});
    ExpectReplayKeeps("answer:2,start-reply-lost,firmware-update,read,enable,firmware-update", {7});
}

// ---- A communication thread let go outlives the run ----

// Closing while the line to the drive hangs lets the document's communication
// thread go once it does not stop in time. The thread sits in its transfer
// past the run's end, when the drive and everything of the run are gone, and
// must then find its line closed and end by itself, not reach into the drive
// that went (seen as "did not stop in time and was abandoned", then a crash
// of the window tests under load).
// Not found by a seed: the hung line is a replay-only step (no generated
// sequence hangs the line); the window tests met it when a loaded machine
// held the thread past the stop limit (rules 4 and 6 still hold at the close).
TEST(ExplorerReplay, AThreadLetGoWhileTheLineHungEndsAfterTheRun)
{
    ExpectReplayKeeps("close-line-hung", {4, 6});
    // The run is over: only the clock moves, as real time would move it.
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
        lmx::clockwarp::Advance(50000);
        wxMilliSleep(1);
        ended = !lmx::DeviceComThread::AnyWorkUnderWay();
    }
    EXPECT_TRUE(ended) << "the thread let go did not end after the run";
}

// ---- A firmware update whose page the boot loader refused as busy ----

// The boot loader took the start and the first page, then refused its
// read-back as busy, once. The update gave up at once and restarted the drive
// after a request it had not confirmed, leaving it erased in its boot loader,
// which no later connect at the program's rate reached. A page the boot
// loader refuses is now asked again, as a transfer asks a refused entry: the
// update ends complete and the drive runs its new firmware.
// Found by seed 4530086: "page-refused:1,firmware-update" (rule 7); before, by
// seed 106885709: "page-refused:1,firmware-close:6" (rule 7)
TEST(ExplorerReplay, AFirmwarePageTheBootLoaderRefusedAsBusyIsAskedAgain)
{
    ExpectReplayKeeps("page-refused:1,firmware-close:6", {7});
    ExpectReplayKeeps("page-refused:1,firmware-update", {7});
    ExpectReplayKeeps("page-refused:2,firmware-update", {7});
}

// ---- A slow Ignore on a download whose drive fell silent ----

// A download onto a drive whose values changed: the drive carries out the
// first write, loses its reply and answers nothing for 20 s. The user reads
// the question about that value for 15 s and answers Ignore; the link is back
// by then and the download writes every other value of the file. The drive
// holds the ignored value too (it carried the write out), and the question
// named it: the drive equals the file. Answered at once the silence ends the
// download, whose message names every value not confirmed; Retry writes the
// value again, Abort sends nothing more.
// Reached by seed 995035286: "answer-slowly:1,download-silent:1" (rule 3)
TEST(ExplorerReplay, ASlowIgnoreOfADownloadsUnansweredWriteLeavesTheDriveHoldingTheFile)
{
    for (const char* line : {"answer-slowly:1,download-silent:1", "answer:1,download-silent:1",
                             "answer-slowly:0,download-silent:1", "answer-slowly:2,download-silent:1"})
        ExpectReplayKeeps(line, {3, 6});
}

// ---- A transfer on a port that cannot be opened ----

// A firmware update aborted, and the user clicks on at once: the document's
// link does not come back and its port cannot be opened again. Device > Read
// (or the read ahead of a download) then met "Communication port not
// available" on every entry: each was asked again, silently, and then asked
// about, one question per value (561 of them for a read), past the dialog's
// limit when answered Ignore, slowly or at once. A port that cannot be
// opened for one entry cannot be for the next: the transfer now says so
// once, offering no Retry, and ends; a download names what it did not write.
TEST(ExplorerReplay, ATransferOnAPortThatCannotBeOpenedSaysSoOnce)
{
    for (const char* line : {"answer-slowly:1,at-once,firmware-abort:1,download-changed:1",
                             "answer:1,at-once,firmware-abort:1,read", "answer:1,at-once,firmware-abort:1,write-values"})
        ExpectReplayKeeps(line, {3, 6});
}

// Answered Abort, the question about the first entry offered Retry though
// nothing of it reached the drive: the port could not be opened for it.
// Found by seed 5126031: "answer:2,at-once,firmware-abort:1,read" (rule 3)
TEST(ExplorerReplay, AReadOnAPortThatCannotBeOpenedOffersNoRetry)
{
    ExpectReplayKeeps("answer:2,at-once,firmware-abort:1,read", {3, 6});
}

// ---- A late reply of an entry the user ignored ----

// An update whose start reply was lost left the drive in its boot loader, and
// Device > Read (answered Ignore at once) meets no answer on every entry.
// A reply about another value (first one of a request sent before the read's
// first entry) is taken as a failure of the entry in work and sends its
// request again while the first is still under way; from then on the late
// reply of each entry lands on the next one after the user's Ignore. Each
// counts as one of that entry's asks again and, being an answer, starts the
// drive's silence limit afresh, so the transfer that should end on the
// drive's silence asks a question per value instead, past the dialog's limit.
// Ignore should go on with the next entry whatever came in while the question
// was open.
// Found by seed 4800351: "answer:2,answer:1,factory-settings,commissioning-close:0,start-reply-lost,firmware-update,disconnect-silent,connect,export-download:3,start" (rule 6)
TEST(ExplorerReplay, ALateReplyOfAnIgnoredEntryIsNoFailureOfTheNext)
{
    ExpectReplayKeeps("answer:2,answer:1,factory-settings,commissioning-close:0,start-reply-lost,firmware-update,"
                      "disconnect-silent,connect,export-download:3,start",
                      {6});
}

// ---- Device > Reset owing a stop to a drive an update left in its boot loader ----

// An update whose start reply was lost left the drive waiting in its boot
// loader; Enable, ticked since, went unanswered, so a stop is owed. Device >
// Reset, come while the document still took its link as standing, sent the
// stop, which the boot loader does not hear, and said only that the stop
// could not be delivered. A stop left unanswered ends the link it went on,
// unlike one the drive refused in its firmware: the reset now also says the
// drive was not reset and may wait in its boot loader, where running the
// firmware update again reaches it. The stop stays owed.
// Found by seed 858584450: "answer:2,start-reply-lost,firmware-update,export-download:2,enable,reset" (rule 7)
TEST(ExplorerReplay, AResetOwingAStopToADriveInItsBootLoaderSaysItMayWaitThere)
{
    ExpectReplayKeeps("answer:2,start-reply-lost,firmware-update,export-download:2,enable,reset", {7});
}

// ---- A link lost under control, found while the error list's reset runs ----

// Control was taken, and one poll's reply was lost: when its time-out ends,
// the link counts as lost and the program says so ("... may still be
// running"), makes the link again and reads what the drive holds; the error
// reset then sends its acknowledge alone, since no run command stood. When the
// time-out ended only within the error reset, that report of the loss was
// taken for the reset's claim that its stop could not be delivered, though
// the reset sent no stop and its requests were all taken: the report is the
// loss's, and stands because a request went unanswered before it.
// Found by seed 4000098: "answer:2,stop,take-control,reply-lost,error-reset" (rule 7)
TEST(ExplorerReplay, ALinkLostUnderControlIsNoStopOfTheErrorResetThatFoundIt)
{
    ExpectReplayKeeps("answer:2,stop,take-control,reply-lost,error-reset", {7});
}

// The drive refused the release of Enable; the write that took the set
// point's control got no answer and the thread made the link again, and the
// user pressed Disconnect at once. The report of the link's return, handled
// after the disconnect let the thread go, asked the drive again with no thread
// and so took the answer of the read the disconnect had asked before its
// release for the drive after it: Enable showed ticked on a drive that holds
// nothing. A read that could not be asked now leaves the earlier read its own
// marks, and its outdated answer shows nothing.
// Found by seed 119665272: "enable,give-back-refused:1,next-write-reply-lost,at-once,setpoint:1,disconnect" (rule 5)
TEST(ExplorerReplay, ADisconnectBeforeTheLinksReturnIsHandledShowsNoControlTheDriveGaveBack)
{
    ExpectReplayKeeps("enable,give-back-refused:1,next-write-reply-lost,at-once,setpoint:1,disconnect", {5});
}

// File > Exit right after the user connected to a drive that restarted while
// the stop of a Disconnect could not reach it: the read of the drive's control
// tables on the new link has not answered when Exit decides, and the stop of
// the program's run goes behind it; the drive, which showed there that it
// holds nothing, gets no stop that would take control of it.
// No fresh seed found it (4850000-4850216); line written by hand:
// "enable,start,disconnect-silent,drive-restarted:1,at-once,connect,exit" (rule 1)
TEST(ExplorerReplay, AnExitRightAfterTheConnectSendsNoStopToADriveThatRestarted)
{
    ExpectReplayKeeps("enable,start,disconnect-silent,drive-restarted:1,at-once,connect,exit", {1});
}

// ---- A declined export downloads nothing ----

// The drive's two data sets differed, so saving the download file asked Save
// or Cancel, and the standing answer cancelled it. The step then downloaded
// the file an earlier step had exported, and rule 3 compared the drive with
// the values read before this step's export: the program had written every
// value of the file it was given. A declined save now leaves no file, and the
// step downloads nothing.
// Seen by seed 22727866 (rule 3, a misjudgement of the step):
// "answer:2,download-silent:1,analog-input-type:2,download-busy:3"
TEST(ExplorerReplay, ADeclinedExportDownloadsNoEarlierFile)
{
    ExpectReplayKeeps("answer:2,download-silent:1,analog-input-type:2,download-busy:3", {3});
}

// ---- The oscilloscope's pane after its rows changed ----

// A file's two-channel recording on the drive's own oscilloscope page, reset:
// the panel rebuilt its rows for the drive's four channels and laid itself
// out, but GTK still counted the task pane as waiting for a size from an
// earlier layout pass and dropped every request from inside it: the new rows
// and the internal mode's boxes were never placed (-1,-1, 1x1) and the pane
// showed nothing but the time box, at every later layout too. The same
// befell the internal mode's boxes when the drive's oscilloscope was switched
// on before the rows followed. The panel now asks for a layout of the whole
// window once the events of each of its size changes are through. Seen under
// load only (one core shared with two busy loops, 3 of 4 runs).
// Found by the window test ScopeOnTheDrivesOwnOscilloscope.AResetFileRecordingGivesWayToTheDrivesFourChannels;
// replay line: "scope-file-reset:1" (rule 5)
TEST(ExplorerReplay, AResetFileRecordingsNewRowsArePlacedInThePane)
{
    ExpectReplayKeeps("scope-file-reset:1", {5});
}

// Start pressed on the oscilloscope page as soon as it shows asks the drive
// to record: the page's button acts as it is labelled from the moment the
// page shows, not only from its timer's first tick.
// Found by seed 5250402: "record" (rule 5)
TEST(ExplorerReplay, AStartPressedAsTheScopePageOpensAsksTheDriveToRecord)
{
    ExpectReplayKeeps("record", {5});
}

// A download whose line hangs after the drive took its first write: the user
// uses the transfer dialog's close box, and again while it aborts (Abort
// greyed). The second use ended the dialog at once, naming nothing, though
// the drive may have taken the write unconfirmed; now it waits with the abort.
// Found by seed 5550447 (the step's arguments then 0 to 3): "download-line-hangs:3" (rule 3)
TEST(ExplorerReplay, TheCloseBoxUsedAgainWhileADownloadAbortsWaitsForTheAbort)
{
    ExpectReplayKeeps("answer:2,download-line-hangs:3", {3});
    // Esc while the line hangs aborts as the close box does, and the
    // transfer ends after the reply's limit, not by the drive's silence.
    ExpectReplayKeeps("answer:2,download-line-hangs:4", {6});
}

// Start of the set-point controller answered late, while Device > Read had
// borrowed the drive's thread: the answer is the start's own and reaches the
// document, so the page shows the controller started as the drive holds it.
// Found by seed 946602838: "download-protected:4,next-write-late,at-once,setpoint:1,download-changed:1" (rule 5)
TEST(ExplorerReplay, AStartAnsweredWhileATransferBorrowsTheThreadShowsStarted)
{
    ExpectReplayKeeps("download-protected:4,next-write-late,at-once,setpoint:1,download-changed:1", {5});
}
