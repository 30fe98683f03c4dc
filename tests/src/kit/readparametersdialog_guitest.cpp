#include "src/kit/readparametersdialog.h"

#include "common.wx/lmxconsole.h"
#include "common.wx/lmxmessagedialog.h"
#include "src/base/appservices.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zspvalueids.h"
#include "src/family2/solmarareplyevents.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using lmtest::TestFamilyDocument;

class ReadDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("read"));
        doc.answers.dravon = true;
        // The document knows 0x20005 and 0x20006; 0x20099 is new to it.
        doc.GetParameterVector()->Create(0x20005, nullptr);
        doc.GetParameterVector()->Create(0x20006, nullptr);
        // What the dialog posts on to the document.
        doc.Bind(wxEventTypeTag<wxCommandEvent>(DravonValueWxEvent::EventType), [this](wxCommandEvent& event) {
            forwarded.push_back(static_cast<DravonValueWxEvent&>(event).GetValueBlock().GetId());
        });
    }
    void TearDown() override
    {
        SetBatchMode(false);
        frame->Destroy();
    }

    // The value requests queued since the last call.
    std::vector<uint32_t> TakeRequests()
    {
        std::vector<uint32_t> ids;
        uint32_t id = 0;
        while (probe.NormalRequests().Pop(id))
            ids.push_back(id);
        return ids;
    }

    static size_t ErrorLinesSince(size_t first)
    {
        const wxArrayString& lines = lmx::GetConsoleLines();
        size_t count = 0;
        for (size_t i = first; i < lines.size(); ++i)
            count += lines[i].StartsWith(lmx::GetConsoleErrorPrefix()) ? 1 : 0;
        return count;
    }

    static void Reply(wxEvtHandler& dialog, uint32_t id, int result)
    {
        DravonValueWxEvent reply;
        reply.GetValueBlock().SetId(id);
        reply.GetValueBlock().SetResult(result);
        dialog.ProcessEvent(reply);
    }

    wxFrame* frame = nullptr;
    lmtest::MessageRecorder messages;
    zsptest::DravonProbe probe;
    TestFamilyDocument doc;
    std::vector<uint32_t> forwarded;
};

// One reply after another on a borrowed thread: what is asked next, what is
// reported, what reaches the document, and how the read ends.
TEST_F(ReadDialogTest, RepliesFollowTheReplyRule)
{
    struct Step {
        uint32_t id;
        int result;
        std::vector<uint32_t> next; // requests queued after the reply
    };
    struct Case {
        const char* name;
        int boxAnswer;
        bool batch;
        std::vector<Step> steps;
        size_t boxes;
        size_t consoleLines;
        std::vector<uint32_t> forwarded;
        int result; // -1: still running
    };
    const uint32_t a = 0x20005, b = 0x20006, unknown = 0x20099;
    const std::vector<Case> cases = {
        {"success moves on and forwards", wxID_OK, false,
         {{a, 0, {b}}, {b, 0, {unknown}}, {unknown, 0, {}}}, 0, 0, {a, b, unknown}, wxID_OK},
        {"40 is skipped without a word", wxID_OK, false, {{a, 40, {b}}}, 0, 0, {}, -1},
        {"1 or 30 for an id the document lacks is skipped", wxID_OK, false,
         {{a, 0, {b}}, {b, 0, {unknown}}, {unknown, 30, {}}}, 0, 0, {a, b}, wxID_OK},
        {"a known id whose reply is lost is asked again three times, then Ignore moves on to the next, which is "
         "asked again as often",
         wxID_IGNORE, false, {{a, 7, {a}}, {a, 7, {a}}, {a, 7, {a}}, {a, 7, {b}}, {b, 5, {b}}}, 1, 0, {}, -1},
        {"the drive's refusal is asked again three times, then Retry asks for the same id again", wxID_RETRY, false,
         {{a, 30, {a}}, {a, 30, {a}}, {a, 30, {a}}, {a, 30, {a}}, {a, 0, {b}}}, 1, 0, {a}, -1},
        {"Abort in the box ends with Cancel", wxID_ABORT, false,
         {{a, 7, {a}}, {a, 7, {a}}, {a, 7, {a}}, {a, 7, {}}}, 1, 0, {}, wxID_CANCEL},
        {"a box closed without a choice ends like Abort", wxID_CANCEL, false,
         {{a, 7, {a}}, {a, 7, {a}}, {a, 7, {a}}, {a, 7, {}}}, 1, 0, {}, wxID_CANCEL},
        {"a reply for another id is a failure of the current one", wxID_ABORT, false,
         {{b, 0, {a}}, {b, 0, {a}}, {b, 0, {a}}, {b, 0, {}}}, 1, 0, {}, wxID_CANCEL},
        {"a late reply of an entry left behind is dropped: the next entry is neither failed nor asked again by it",
         wxID_IGNORE, false,
         {{b, 0, {a}}, {a, 0, {b}}, {a, 0, {}}, {b, 7, {b}}, {b, 7, {b}}, {b, 7, {b}}, {b, 7, {unknown}}}, 1, 0, {a},
         -1},
        {"a port that cannot be opened is asked for again three times, then said once and the read ends, "
         "though the box would answer Retry",
         wxID_RETRY, false, {{a, 2, {a}}, {a, 2, {a}}, {a, 2, {a}}, {a, 2, {}}}, 1, 0, {}, wxID_CANCEL},
        {"a port that cannot be opened ends the read, though the box would answer Ignore", wxID_IGNORE, false,
         {{a, 0, {b}}, {b, 2, {b}}, {b, 2, {b}}, {b, 2, {b}}, {b, 2, {}}}, 1, 0, {a}, wxID_CANCEL},
        {"batch mode writes one console line and cancels", wxID_OK, true,
         {{a, 7, {a}}, {a, 7, {a}}, {a, 7, {a}}, {a, 7, {}}}, 0, 1, {}, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forwarded.clear();
        messages.Clear();
        const size_t consoleLines = lmx::GetConsoleLines().size();
        messages.SetAnswer(c.boxAnswer);
        SetBatchMode(c.batch);
        TakeRequests();
        ReadParametersDialog dialog(frame, &doc, &probe);
        dialog.GetIdList() = {a, b, unknown};
        dialog.Show();
        std::vector<uint32_t> first;
        ASSERT_TRUE(lmtest::YieldUntil([&] {
            for (uint32_t id : TakeRequests())
                first.push_back(id);
            return !first.empty();
        }));
        EXPECT_EQ(first, std::vector<uint32_t>{a});
        lmtest::SaveScreenshot(&dialog, wxT("read_parameters_dialog"));
        for (const Step& step : c.steps) {
            Reply(dialog, step.id, step.result);
            EXPECT_EQ(TakeRequests(), step.next) << std::hex << step.id << " " << std::dec << step.result;
        }
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(forwarded, c.forwarded);
        EXPECT_EQ(ErrorLinesSince(consoleLines), c.consoleLines);
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
        if (c.result == -1) {
            EXPECT_TRUE(dialog.IsShown());
        } else {
            EXPECT_EQ(dialog.GetReturnCode(), c.result);
        }
        if (c.boxes > 0) {
            EXPECT_TRUE(messages.LastMessage().StartsWith(wxT("Reading parameter failed!\n"))) << messages.LastMessage();
        }
        dialog.Hide();
    }
}

} // namespace

namespace {

// Answers every value request on the probe with result, as the drive would,
// until stopped.
class ProbeDrive : public wxTimer {
public:
    ProbeDrive(zsptest::DravonProbe& probe, int result) : m_probe(probe), m_result(result) { Start(5); }
    std::vector<uint32_t> requested;

    void Notify() override
    {
        uint32_t id = 0;
        while (m_probe.NormalRequests().Pop(id)) {
            requested.push_back(id);
            DravonValueWxEvent reply;
            reply.GetValueBlock().SetId(id);
            reply.GetValueBlock().SetResult(m_result);
            wxPostEvent(m_probe.GetReplyHandler(), reply);
        }
    }

private:
    zsptest::DravonProbe& m_probe;
    int m_result;
};

TEST_F(ReadDialogTest, ReadingTheDocumentBorrowsItsThreadAndTellsItTheReadIsComplete)
{
    EXPECT_EQ(ShowReadParametersDialog(frame, nullptr), wxID_ABORT);
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    doc.answers.comThread = true;
    doc.answers.thread = &probe;
    ProbeDrive drive(probe, 0);
    EXPECT_EQ(ShowReadParametersDialog(frame, &doc), wxID_OK);
    EXPECT_EQ(drive.requested, std::vector<uint32_t>{0x20101});
    EXPECT_EQ(doc.CallNames(), "DetachComThread CollectReadIds AttachComThread");
    EXPECT_EQ(doc.answers.thread, &probe);
    wxTheApp->ProcessPendingEvents();
    // The value and then the end-of-read notice.
    EXPECT_EQ(forwarded, (std::vector<uint32_t>{0x20101, InverterDocument::kIdDeviceReadComplete}));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

TEST_F(ReadDialogTest, TheIdentityReadAsksForTheFirmwareVersionAndTheIdentityGroups)
{
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    doc.answers.comThread = true;
    doc.answers.thread = &probe;
    ProbeDrive drive(probe, 0);
    EXPECT_EQ(ShowReadDeviceDataDialog(frame, &doc), wxID_OK);
    EXPECT_EQ(drive.requested, (std::vector<uint32_t>{0x20101, 0x40000, 0x50000, 0xC0000}));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(forwarded.back(), InverterDocument::kIdDeviceReadComplete);
}

TEST_F(ReadDialogTest, AFailedReadTellsTheDocumentNothing)
{
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    doc.answers.comThread = true;
    doc.answers.thread = &probe;
    messages.SetAnswer(wxID_ABORT);
    ProbeDrive drive(probe, 7);
    EXPECT_EQ(ShowReadParametersDialog(frame, &doc), wxID_CANCEL);
    EXPECT_EQ(drive.requested.size(), 1u + AccessParametersDialog::kSilentRetries);
    EXPECT_EQ(messages.Count(), 1u);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(forwarded.empty());
    EXPECT_EQ(doc.answers.thread, &probe);
}

} // namespace

namespace {

// The second family's replies: its value replies follow the same rule except
// that result 40 is an ordinary failure; its parameter list comes in one reply.
class SecondFamilyReadTest : public ReadDialogTest {
protected:
    void SetUp() override
    {
        ReadDialogTest::SetUp();
        doc.answers.dravon = false;
        doc.answers.solmara = true;
        doc.Bind(wxEventTypeTag<wxCommandEvent>(SolmaraValueWxEvent::EventType), [this](wxCommandEvent& event) {
            forwarded.push_back(static_cast<SolmaraValueWxEvent&>(event).GetValueRecord().GetId());
        });
        doc.Bind(wxEventTypeTag<wxCommandEvent>(SolmaraValueListWxEvent::EventType),
                 [this](wxCommandEvent& event) { lists.push_back(static_cast<SolmaraValueListWxEvent&>(event).GetValues()); });
    }

    std::vector<std::vector<int32_t>> lists;
};

TEST_F(SecondFamilyReadTest, ReadingTheDocumentEndsWithTheSecondFamilysNotice)
{
    doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
    doc.answers.comThread = true;
    doc.answers.thread = &probe;
    // The drive answers each request in a second-family reply.
    wxTimer drive;
    drive.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        uint32_t id = 0;
        while (probe.NormalRequests().Pop(id)) {
            SolmaraValueWxEvent reply(SolmaraValueWxEvent::EventType, 0);
            reply.GetValueRecord().SetId(id);
            reply.SetResult(0);
            wxPostEvent(probe.GetReplyHandler(), reply);
        }
    });
    drive.Start(5);
    EXPECT_EQ(ShowReadParametersDialog(frame, &doc), wxID_OK);
    drive.Stop();
    wxTheApp->ProcessPendingEvents();
    // The document's read list is empty here: only the notice arrives.
    EXPECT_EQ(forwarded, std::vector<uint32_t>{InverterDocument::kIdDeviceReadComplete});
}

TEST_F(SecondFamilyReadTest, WithoutADocumentTheListReadShowsNothing)
{
    EXPECT_EQ(ShowReadParameterListDialog(frame, nullptr), wxID_ABORT);
}

} // namespace

namespace {

// Whatever the position, the gauge shows 0..100: the MMI read counts 0.4 per
// entry and passes 100 after 250 entries.
class GaugeProbe : public ReadParametersDialog {
public:
    using ReadParametersDialog::ReadParametersDialog;
    using AccessParametersDialog::SetProgress;
};

TEST_F(ReadDialogTest, TheGaugeStaysWithinItsRange)
{
    GaugeProbe dialog(frame, &doc, &probe);
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {40, 40}, {100, 100}, {101, 100}, {250, 100}};
    for (const auto& [percent, shown] : cases) {
        dialog.SetProgress(percent);
        EXPECT_EQ(dialog.GetLastProgress(), shown) << percent;
    }
}

// A request the thread does not take (its queue stays locked) is a failure:
// the read ends with Cancel and says which value it could not ask for, in a
// box that offers only OK (nothing else would act).
TEST_F(ReadDialogTest, ARequestTheThreadDoesNotTakeEndsTheReadAsFailed)
{
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "window");
        messages.Clear();
        SetBatchMode(batch);
        const size_t consoleLines = lmx::GetConsoleLines().size();
        ReadParametersDialog dialog(frame, &doc, &probe);
        dialog.GetIdList() = {0x20005, 0x20006};
        int result = 0;
        {
            zsptest::LockHolder held(zsptest::LockOf(probe.NormalRequests()));
            result = dialog.ShowModal();
        }
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(TakeRequests().empty());
        EXPECT_EQ(messages.Count(), batch ? 0u : 1u);
        if (!batch) {
            const lmx::MessageStyle buttons = lmx::MD_OK | lmx::MD_ABORT | lmx::MD_RETRY | lmx::MD_IGNORE | lmx::MD_CANCEL;
            EXPECT_EQ(messages.Messages().back().style & buttons, lmx::MD_OK);
        }
        EXPECT_EQ(ErrorLinesSince(consoleLines), batch ? 1u : 0u);
        const wxString line = batch ? lmx::GetConsoleLines().back() : messages.LastMessage();
        EXPECT_NE(line.Find(wxT("E211")), wxNOT_FOUND) << line;
        EXPECT_NE(line.Find(InverterDocument::GetParameterName(doc.GetParameterVector(), 0x20005)), wxNOT_FOUND)
            << line;
    }
}

// The MMI entries are read over a connection of the dialog's own on the
// document's port until the drive has no more (4203); a drive without entries
// ends the read at once; the reserved entries 31 and 32 (4204) are passed
// over; any other failure is a failure of the entry. The document's own
// connection is closed meanwhile and opened again afterwards.
TEST_F(ReadDialogTest, TheMMIReadRunsOnItsOwnConnectionUntilTheDriveHasNoMore)
{
    constexpr uint16_t kMMITable = 90;
    constexpr uint8_t kNoSuchRecord = 0x20;
    constexpr uint8_t kInvalidRequest = 3;
    messages.SetAnswer(wxID_ABORT);
    EXPECT_EQ(ShowReadMMIDataDialog(frame, nullptr), wxID_ABORT);
    std::vector<unsigned> aroundTheReserved;
    for (unsigned index = 0; index <= 33; ++index) {
        if (index != 31 && index != 32)
            aroundTheReserved.push_back(index);
    }
    struct Case {
        const char* name;
        std::vector<unsigned> entries;
        uint8_t readError; // answered for every record; 0: none
        int result;
        size_t boxes;
    };
    const Case cases[] = {
        {"no entries", {}, kNoSuchRecord, wxID_OK, 0},
        {"two entries", {0, 1}, 0, wxID_OK, 0},
        {"entries after the reserved ones", aroundTheReserved, 0, wxID_OK, 0},
        {"another failure", {}, kInvalidRequest, wxID_CANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forwarded.clear();
        messages.Clear();
        doc.ClearCalls();
        fakedrive::FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(7));
        zsptest::PrepareForConnect(drive, 3, 0x0391);
        std::map<uint8_t, fakedrive::Bytes> records;
        for (const unsigned index : c.entries)
            records[static_cast<uint8_t>(index)] = zsptest::RecordBytes(zsptest::MakeMMI(index, "Panel"));
        drive.SetTableRecords(kMMITable, records);
        // Any other record reads as one without an index: the end of the list.
        drive.SetTable(kMMITable, fakedrive::Bytes(ZSP::RecordBase::kSize, 0xFF));
        drive.SetTableReadError(kMMITable, c.readError);
        doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
        doc.answers.comThread = true;
        lmtest::ModalDriver watchdog({[](wxDialog*) {}});
        EXPECT_EQ(ShowReadMMIDataDialog(frame, &doc), c.result);
        wxTheApp->ProcessPendingEvents();
        std::vector<uint32_t> read;
        for (const unsigned index : c.entries)
            read.push_back(0xE0000 + index);
        EXPECT_EQ(forwarded, read);
        const std::string calls = doc.CallNames();
        ASSERT_NE(calls.find("OpenDevice"), std::string::npos) << calls;
        EXPECT_LT(calls.find("ReleaseComThread"), calls.find("OpenDevice")) << calls;
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
    }
}

// A drive that answers every index with an entry never says the list has
// ended: the read stops by itself after the last index an MMI id can name.
TEST_F(ReadDialogTest, TheMMIReadEndsAfterTheLastIndexEvenIfTheDriveGoesOnAnswering)
{
    constexpr uint16_t kMMITable = 90;
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(7));
    zsptest::PrepareForConnect(drive, 3, 0x0391);
    drive.SetTable(kMMITable, zsptest::RecordBytes(zsptest::MakeMMI(1, "Panel")));
    doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM7")));
    doc.answers.comThread = true;
    // Reading every index takes a while on a loaded machine: the dialog gets
    // the time it needs to end by itself.
    lmtest::ModalDriver watchdog({[](wxDialog*) {}}, 120000);
    EXPECT_EQ(ShowReadMMIDataDialog(frame, &doc), wxID_OK);
    wxTheApp->ProcessPendingEvents();
    // The last entry read is the one at the last index.
    ASSERT_FALSE(forwarded.empty());
    EXPECT_LE(forwarded.size(), size_t(ZSP::kParameterIndexLimit));
    EXPECT_EQ(forwarded.back(), ZSP::MMIIndexToId(ZSP::kParameterIndexLimit - 1));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

} // namespace
