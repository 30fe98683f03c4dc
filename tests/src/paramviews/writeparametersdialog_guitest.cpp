#include "src/paramviews/writeparametersdialog.h"

#include "common.wx/lmxconsole.h"
#include "src/base/appservices.h"
#include "src/comm/commresults.h"
#include "src/comm/dravonreplyevents.h"
#include "src/comm/zsptableops.h"
#include "src/documents/inverterdocument.h"
#include "src/documents/lookuptableblock.h"
#include "src/family2/solmaracommands.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmarareplyevents.h"
#include "src/kit/connectionsuspender.h"
#include "src/params/dravonparameterobjectvector.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/support/eventpump.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/loadedlibrary.h"
#include "tests/support/screenshot.h"
#include "tests/support/testfamilydocument.h"
#include "tools/axlebridge/axsim.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 7;

// The document answers as a connected second-family drive on the stand-in's
// port, with its thread running.
void AnswerAsAConnectedDrive(lmtest::TestFamilyDocument& doc)
{
    doc.answers.solmara = true;
    doc.answers.solmaraStandard = true;
    doc.answers.comThread = true;
    doc.answers.connected = true;
    doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
}

class WriteDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("write"));
        source.ImportParameter(zsptest::MakeParameter(20, "Speed", 42.0f), nullptr);
        source.ImportParameter(zsptest::MakeParameter(21, "Torque", 7.0f), nullptr);
        source.ImportMMIData(zsptest::MakeMMI(3, "Panel"), nullptr);
    }
    void TearDown() override
    {
        SetWriteParametersDialog(nullptr);
        frame->Destroy();
    }

    wxFrame* frame = nullptr;
    lmtest::MessageRecorder messages;
    DravonParameterObjectVector source;
};

void Click(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The drive: every queued write is answered with the result the test chose for its id.
// With a screenshot name, the dialog is shot once, when the first write is in
// work: outside the timer's callback, and with the replies held meanwhile.
class ProbeDrive : public wxTimer {
public:
    ProbeDrive(zsptest::DravonProbe& probe, std::vector<std::pair<uint32_t, int>> results,
               const wxString& screenshot = wxString())
        : m_probe(probe), m_results(std::move(results)), m_screenshot(screenshot)
    {
        Start(5);
    }
    std::vector<uint32_t> written;
    // Called when a write was left unanswered, the dialog still waiting for its reply.
    std::function<void()> whenLeftUnanswered;

    void Notify() override
    {
        if (m_shooting)
            return;
        while (lmx::ThreadCommandProcessor* command = m_probe.Commands().Pop(50)) {
            delete command;
            ++m_unanswered;
        }
        if (m_unanswered > 0 && !m_screenshot.empty()) {
            m_shooting = true;
            // Queued on the dialog, so that it goes with the dialog.
            m_probe.GetReplyHandler()->CallAfter([this] {
                lmtest::SaveScreenshot(dynamic_cast<wxWindow*>(m_probe.GetReplyHandler()), m_screenshot);
                m_screenshot.clear();
                m_shooting = false;
            });
            return;
        }
        for (; m_unanswered > 0 && !m_results.empty(); --m_unanswered) {
            const auto [id, result] = m_results.front();
            m_results.erase(m_results.begin());
            written.push_back(id);
            DravonParameterSetWxEvent reply;
            reply.GetValueBlock().SetId(id);
            reply.GetValueBlock().SetResult(result);
            wxPostEvent(m_probe.GetReplyHandler(), reply);
        }
        // A write the test gave no reply for stays unanswered.
        if (m_unanswered > 0 && whenLeftUnanswered) {
            const std::function<void()> call = std::move(whenLeftUnanswered);
            whenLeftUnanswered = nullptr;
            call();
        }
        m_unanswered = 0;
    }

private:
    zsptest::DravonProbe& m_probe;
    std::vector<std::pair<uint32_t, int>> m_results;
    wxString m_screenshot;
    bool m_shooting = false;
    size_t m_unanswered = 0;
};

// A panel entry goes only with a write kind that writes panel entries (1 or
// 2); at kind 0 it is left out before the first write and named in a box.
TEST_F(WriteDialogTest, WritesParametersAndPanelEntriesAndReportsWhatWasWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> replies;
        int result;
        std::vector<uint32_t> written;
        size_t boxes;
        int32_t kind = 1;
    };
    const std::vector<Case> cases = {
        {"all written; values that are not writable are passed over", {{0x20014, 0}, {0x20015, 0}, {0xE0003, 0}},
         wxID_OK, {0x20014, 0x20015, 0xE0003}, 0},
        {"40 skips the entry without a word and without counting it",
         {{0x20014, 40}, {0x20015, 0}, {0xE0003, 0}}, wxID_OK, {0x20015, 0xE0003}, 0},
        {"a reply about another entry fails the current one until aborted",
         {{0x20015, 0}, {0x20015, 0}, {0x20015, 0}, {0x20015, 0}}, wxID_CANCEL, {}, 1},
        {"a drive's refusal is asked again three times, then fails the entry",
         {{0x20014, 49}, {0x20014, 49}, {0x20014, 49}, {0x20014, 49}}, wxID_CANCEL, {}, 1},
        {"a busy drive takes the entry when asked again",
         {{0x20014, 46}, {0x20014, 0}, {0x20015, 0}, {0xE0003, 0}}, wxID_OK, {0x20014, 0x20015, 0xE0003}, 0},
        {"write kind 0 leaves the panel entry out, named", {{0x20014, 0}, {0x20015, 0}}, wxID_OK,
         {0x20014, 0x20015}, 1, 0},
    };
    messages.SetAnswer(wxID_ABORT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        zsptest::DravonProbe probe;
        ProbeDrive drive(probe, c.replies, &c == &cases.front() ? wxT("write_parameters_dialog") : wxT(""));
        WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, c.kind);
        dialog.GetIdList() = {0x20014, 0x30001, 0x20015, 0xE0003};
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.GetWrittenIds(), c.written);
        EXPECT_EQ(drive.written.size(), c.replies.size());
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
        if (c.kind == 0) {
            EXPECT_TRUE(messages.LastMessage().Contains(wxT("MMI data 3:"))) << messages.LastMessage();
        }
    }
}

// A reply about another entry fails the one in work, which is written again
// while its first write may still be answered: that late answer, come after
// the entry was taken, is no answer about the next entry and neither fails it
// nor writes it again.
TEST_F(WriteDialogTest, ALateAnswerOfAnEntryTakenIsNoFailureOfTheNext)
{
    constexpr uint32_t kSpeed = 0x20014, kTorque = 0x20015;
    zsptest::DravonProbe probe;
    WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, 1);
    dialog.GetIdList() = {kSpeed, kTorque};
    size_t writes = 0;
    const auto writesQueued = [&] {
        while (lmx::ThreadCommandProcessor* command = probe.Commands().Pop(0)) {
            delete command;
            ++writes;
        }
        return writes;
    };
    const auto reply = [&](uint32_t id) {
        DravonParameterSetWxEvent event;
        event.GetValueBlock().SetId(id);
        event.GetValueBlock().SetResult(0);
        static_cast<wxEvtHandler&>(dialog).ProcessEvent(event);
    };
    dialog.Show();
    ASSERT_TRUE(lmtest::YieldUntil([&] { return writesQueued() == 1; }));
    reply(kTorque); // about another entry: Speed is written again
    ASSERT_TRUE(lmtest::YieldUntil([&] { return writesQueued() == 2; }));
    reply(kSpeed); // Speed taken: Torque is written
    ASSERT_TRUE(lmtest::YieldUntil([&] { return writesQueued() == 3; }));
    reply(kSpeed); // the first write's late answer
    lmtest::YieldUntil([&] { return writesQueued() > 3; }, 200);
    EXPECT_EQ(writesQueued(), 3u) << "the late answer made Torque be written again";
    reply(kTorque);
    ASSERT_TRUE(lmtest::YieldUntil([&] { return !dialog.IsShown(); }));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetWrittenIds(), (std::vector<uint32_t>{kSpeed, kTorque}));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// Without a connected document the write opens the port it is given, writes
// the value into the drive's table and closes the connection again.
TEST_F(WriteDialogTest, OnAPortItConnectsWritesIntoTheDriveAndDisconnects)
{
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(kComPort));
    zsptest::PrepareForConnect(drive, 3, 0x0391);
    drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f)));
    lmx::ParameterIdList written;
    WriteParametersRequest request;
    request.parameters = &source;
    request.ids = {0x20014};
    request.accessLevel = 1;
    request.deviceAccessLevel = 0;
    request.written = &written;
    request.portText = wxT("serial.zsp:COM7");
    EXPECT_EQ(ShowWriteParametersDialog(nullptr, frame, request), wxID_OK);
    EXPECT_EQ(written, lmx::ParameterIdList{0x20014});
    const fakedrive::Bytes table = drive.Table(9);
    ZSP::ParameterRecord stored;
    ASSERT_GE(table.size(), ZSP::RecordBase::kSize);
    std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
    EXPECT_FLOAT_EQ(stored.GetFloat(ZSP::RecordBase::kValue), 42.0f);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// A first-family drive is written on a connection of the dialog's own only
// when it names a brand of this edition, or at access level 4.
TEST_F(WriteDialogTest, OnAPortOnlyADriveOfThisBrandIsWritten)
{
    struct Case {
        const char* brand;
        int accessLevel;
        bool written;
    };
    const Case cases[] = {
        {"Dravon", 1, true}, {" dRAVON ", 1, true}, {"Other", 1, false},
        {"", 1, false},      {"Other", 4, true},    {"", 4, true},
    };
    const int level = GetAccessLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.brand << "\" at level " << c.accessLevel);
        messages.Clear();
        SetAccessLevel(c.accessLevel);
        fakedrive::FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(kComPort));
        zsptest::PrepareForConnect(drive, 3, 0x0391);
        zsptest::SetDeviceBrand(drive, c.brand);
        drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f)));
        WriteParametersRequest request;
        request.parameters = &source;
        request.ids = {0x20014};
        request.accessLevel = 1;
        request.portText = wxT("serial.zsp:COM7");
        EXPECT_EQ(ShowWriteParametersDialog(nullptr, frame, request), c.written ? wxID_OK : wxID_CANCEL);
        ZSP::ParameterRecord stored;
        const fakedrive::Bytes table = drive.Table(9);
        ASSERT_GE(table.size(), ZSP::RecordBase::kSize);
        std::copy(table.begin(), table.begin() + ZSP::RecordBase::kSize, stored.Bytes());
        EXPECT_FLOAT_EQ(stored.GetFloat(ZSP::RecordBase::kValue), c.written ? 42.0f : 9.0f);
        if (c.written) {
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        } else {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_TRUE(messages.LastMessage().Contains(wxT("E414 Invalid device!"))) << messages.LastMessage();
        }
    }
    SetAccessLevel(level);
}

// The lookup table's first id writes the whole block built from the source.
TEST_F(WriteDialogTest, TheLookupTableGoesIntoTheDriveAsOneBlock)
{
    using Mode = lmx::PropertyMap::SetMode;
    source.CreateAndSetProperty(0x180001, wxT("value"), lm::Variant(uint32_t{77}), Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x180002, wxT("value"), lm::Variant(uint32_t{1}), Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x180006, wxT("value"), lm::Variant(std::wstring(L"from file")),
                                Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x190051, wxT("value"), lm::Variant(2.5), Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x190001, wxT("value"), lm::Variant(-1.0), Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x190064, wxT("value"), lm::Variant(9.0), Mode::ConvertOrCreate, nullptr);
    fakedrive::FakeDrive drive;
    ASSERT_TRUE(drive.StartPty(kComPort));
    zsptest::PrepareForConnect(drive, 3, 0x0391);
    lmx::ParameterIdList written;
    WriteParametersRequest request;
    request.parameters = &source;
    request.ids = {0x180001};
    request.written = &written;
    request.portText = wxT("serial.zsp:COM7");
    EXPECT_EQ(ShowWriteParametersDialog(nullptr, frame, request), wxID_OK);
    EXPECT_EQ(written, lmx::ParameterIdList{0x180001});

    const lookuptable::Header header = lookuptable::BuildHeader(&source);
    lookuptable::Table table{};
    lmx::ParameterId refused = 0;
    ASSERT_TRUE(lookuptable::BuildTable(&source, table, refused));
    fakedrive::Bytes image(header.begin(), header.end());
    image.insert(image.end(), table.begin(), table.end());
    EXPECT_EQ(drive.Page(0, 0x100B000, 2344), image);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// A block with a value it cannot hold is not sent; the write fails as a refused write does.
TEST_F(WriteDialogTest, ALookupTableWithAValueItCannotHoldIsNotSent)
{
    using Mode = lmx::PropertyMap::SetMode;
    source.CreateAndSetProperty(0x180002, wxT("value"), lm::Variant(uint32_t{1}), Mode::ConvertOrCreate, nullptr);
    source.CreateAndSetProperty(0x190064, wxT("value"), lm::Variant(std::nan("")), Mode::ConvertOrCreate, nullptr);
    messages.SetAnswer(wxID_ABORT);
    zsptest::DravonProbe probe;
    WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, 0);
    dialog.GetIdList() = {0x180001};
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(dialog.GetWrittenIds().empty());
    EXPECT_EQ(probe.Commands().Pop(0), nullptr) << "nothing was queued";
    // Refused at once, without repetitions, naming the value the block cannot hold.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.LastMessage().Find(wxT("E219")), wxNOT_FOUND) << messages.LastMessage();
    EXPECT_NE(messages.LastMessage().Find(wxT("#00190064")), wxNOT_FOUND) << messages.LastMessage();
}

TEST_F(WriteDialogTest, WithoutAPortNothingIsWritten)
{
    WriteParametersRequest request;
    request.parameters = &source;
    request.ids = {0x20014};
    int asked = 0;
    ConnectionSuspender::SetPortDialog(
        [&](wxWindow*, const wxString&, const wxString&, wxString&, int family, const wxString&, int) {
            ++asked;
            EXPECT_EQ(family, 2);
            return wxID_CANCEL;
        });
    request.family = 2;
    EXPECT_EQ(ShowWriteParametersDialog(nullptr, frame, request), wxID_CANCEL);
    ConnectionSuspender::SetPortDialog(nullptr);
    EXPECT_EQ(asked, 1);
}

} // namespace

namespace {

// What cannot be sent ends the write as failed, naming the value; what the
// lookup-table block covers is passed over.
TEST_F(WriteDialogTest, WhatCannotBeSentEndsTheWriteAsFailed)
{
    messages.SetAnswer(wxID_ABORT);
    struct Case {
        const char* name;
        std::vector<uint32_t> ids;
        bool lockQueue;
        std::vector<std::pair<uint32_t, int>> replies;
        int result;
        std::vector<uint32_t> written;
        const wchar_t* named; // in the one box; null: no box
    };
    const std::vector<Case> cases = {
        {"table and header ids after the block's own are passed over", {0x20014, 0x190001, 0x180002, 0x20015}, false,
         {{0x20014, 0}, {0x20015, 0}}, wxID_OK, {0x20014, 0x20015}, nullptr},
        {"a parameter the values lack cannot be built", {0x20014, 0x20063, 0x20015}, false, {{0x20014, 0}}, wxID_CANCEL,
         {0x20014}, L"E219"},
        {"an entry the values lack cannot be built", {0xE0009}, false, {}, wxID_CANCEL, {}, L"E219"},
        {"a write the thread does not take", {0x20014, 0x20015}, true, {}, wxID_CANCEL, {}, L"E211"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        zsptest::DravonProbe probe;
        WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, ZSP::kWriteValuesAndAccess);
        dialog.GetIdList() = c.ids;
        int result = 0;
        if (c.lockQueue) {
            // No drive here: nothing can reach it while the queue is held.
            zsptest::LockHolder held(zsptest::LockOf(probe.Commands()));
            result = dialog.ShowModal();
        } else {
            ProbeDrive drive(probe, c.replies);
            result = dialog.ShowModal();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.GetWrittenIds(), c.written);
        ASSERT_EQ(messages.Count(), c.named ? 1u : 0u) << messages.LastMessage();
        if (c.named) {
            EXPECT_NE(messages.LastMessage().Find(c.named), wxNOT_FOUND) << messages.LastMessage();
        }
    }
}

// A write that ends before its plan is written, some of it written, names
// what the drive did not take: the entry refused and those never reached, by
// name, and how many of the plan's entries there were (the values that cannot
// be written and the lookup table's values beside its block count for none).
// A write that wrote nothing, every request refused, or everything, leaves
// nothing to name; one whose reply was lost, whose drive fell silent, or that
// was aborted while a reply was awaited may have changed the drive unseen, so
// every value not confirmed is named.
TEST_F(WriteDialogTest, AWriteEndedEarlyKnowsWhatItLeftUnwritten)
{
    messages.SetAnswer(wxID_ABORT);
    for (const auto& [id, label] : {std::pair<uint32_t, const wchar_t*>{0x20014, L"Speed"}, {0x20015, L"Torque"}})
        source.SetProperty(id, wxT("label"), lm::Variant(label), lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    using Replies = std::vector<std::pair<uint32_t, int>>;
    const Replies torqueRefused = {{0x20014, 0}, {0x20015, 49}, {0x20015, 49}, {0x20015, 49}, {0x20015, 49}};
    struct Case {
        const char* name;
        std::vector<uint32_t> ids;
        Replies replies;
        std::vector<const wchar_t*> named;
        size_t planned; // when any is named
        // The user clicks Abort once a write was left unanswered.
        bool abortWhileAwaited = false;
    };
    const std::vector<Case> cases = {
        {"the second refused: it and the rest", {0x20014, 0x30001, 0x20015, 0xE0003}, torqueRefused,
         {L"Torque", L"MMI data 3"}, 3},
        {"the lookup table's values beside its block", {0x20014, 0x190001, 0x180002, 0x20015}, torqueRefused,
         {L"Torque"}, 2},
        {"the first refused: nothing written", {0x20014, 0x20015},
         {{0x20014, 49}, {0x20014, 49}, {0x20014, 49}, {0x20014, 49}}, {}, 0},
        {"the first's reply lost, then refused: every value", {0x20014, 0x20015},
         {{0x20014, CommResult::kNoReply}, {0x20014, 49}, {0x20014, 49}, {0x20014, 49}}, {L"Speed", L"Torque"}, 2},
        {"the first never answered, the drive silent: every value", {0x20014, 0x20015}, {}, {L"Speed", L"Torque"},
         2},
        {"Abort while the first write is awaited: every value", {0x20014, 0x20015}, {}, {L"Speed", L"Torque"}, 2,
         true},
        {"everything written", {0x20014, 0x20015}, {{0x20014, 0}, {0x20015, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        zsptest::DravonProbe probe;
        ProbeDrive drive(probe, c.replies);
        WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, 1);
        dialog.GetIdList() = c.ids;
        // A drive that answers nothing ends the write after three short limits;
        // Abort waits one for the awaited reply.
        if (c.replies.empty() || c.abortWhileAwaited)
            dialog.SetTimeLimits(50, 10);
        if (c.abortWhileAwaited)
            drive.whenLeftUnanswered = [&dialog] { Click(wxWindow::FindWindowById(wxID_ABORT, &dialog)); };
        dialog.ShowModal();
        if (c.abortWhileAwaited) {
            EXPECT_TRUE(dialog.IsAborted());
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        } else if (c.replies.empty()) {
            EXPECT_TRUE(messages.LastMessage().Contains(wxT("does not answer"))) << messages.LastMessage();
        }
        const writeparameters::Unwritten unwritten = dialog.GetUnwritten();
        const wxString listed = wxJoin(unwritten.names, wxT('\n'));
        ASSERT_EQ(unwritten.names.size(), c.named.size()) << listed;
        for (size_t i = 0; i < c.named.size(); ++i)
            EXPECT_TRUE(unwritten.names[i].Contains(c.named[i])) << listed;
        if (!c.named.empty()) {
            EXPECT_EQ(unwritten.planned, c.planned);
        }
    }
}

// What was left unwritten is said in one box over the window, the names listed
// under its message; an unattended run says it on the console instead.
TEST_F(WriteDialogTest, WhatWasLeftUnwrittenIsSaidInABoxOrOnTheConsole)
{
    writeparameters::Unwritten unwritten;
    unwritten.names.Add(wxT("Parameter 1.002 Torque"));
    unwritten.names.Add(wxT("MMI data 3"));
    unwritten.planned = 5;
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "unattended" : "with a user");
        messages.Clear();
        SetBatchMode(batch);
        const size_t lines = lmx::GetConsoleLines().size();
        writeparameters::NameUnwritten(frame, unwritten);
        writeparameters::NameUnwritten(frame, {});
        SetBatchMode(false);
        if (batch) {
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            ASSERT_EQ(lmx::GetConsoleLines().size(), lines + 1);
            const wxString line = lmx::GetConsoleLines().back();
            for (const wchar_t* said : {L"2 of 5", L"Parameter 1.002 Torque", L"MMI data 3"})
                EXPECT_TRUE(line.Contains(said)) << line;
        } else {
            ASSERT_EQ(messages.Count(), 1u);
            const lmx::MessageBoxRequest& box = messages.Messages().back();
            EXPECT_EQ(box.parent, frame);
            EXPECT_TRUE(box.message.Contains(wxT("2 of 5"))) << box.message;
            EXPECT_EQ(box.details, unwritten.names);
            EXPECT_EQ(lmx::GetConsoleLines().size(), lines);
        }
    }
}

// An unattended run asks nobody for a port: it says so and writes nothing.
TEST_F(WriteDialogTest, AnUnattendedWriteWithoutAPortAsksNobody)
{
    int asked = 0;
    ConnectionSuspender::SetPortDialog([&](wxWindow*, const wxString&, const wxString&, wxString&, int,
                                           const wxString&, int) {
        ++asked;
        return wxID_OK;
    });
    SetBatchMode(true);
    const size_t lines = lmx::GetConsoleLines().size();
    WriteParametersRequest request;
    request.parameters = &source;
    request.ids = {0x20014};
    EXPECT_EQ(ShowWriteParametersDialog(nullptr, frame, request), wxID_CANCEL);
    SetBatchMode(false);
    ConnectionSuspender::SetPortDialog(nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(lmx::GetConsoleLines().size(), lines + 1);
    EXPECT_TRUE(lmx::GetConsoleLines().back().Contains(wxT("Select com port for device:")))
        << lmx::GetConsoleLines().back();
}

// The drive check before a write on a connection of the dialog's own.
class CheckedWrite : public WriteParametersDialog {
public:
    using WriteParametersDialog::WriteParametersDialog;
    using WriteParametersDialog::PrepareTransfer;
};

TEST_F(WriteDialogTest, OnlyADriveThatSuitsTheValuesIsWritten)
{
    SolmaraParameterObjectVector standard;
    SolmaraParameterObjectVector e;
    e.SetE(true);
    // A thread that identified no drive (-1) suits neither second-family kind,
    // and one that read no brand suits no first-family values.
    zsptest::SolmaraProbe unidentified;
    zsptest::DravonProbe first;
    struct Case {
        const char* name;
        InverterParameterObjectVector* values;
        InverterComThread* thread;
        bool suits;
        const wchar_t* box;
    };
    const std::vector<Case> cases = {
        {"first-family values, the drive named no brand", &source, &first, false, L"E414 Invalid device!"},
        {"standard values, no drive identified", &standard, &unidentified, false, L"E414 Invalid device!"},
        {"E values, no drive identified", &e, &unidentified, false, L"E414 Invalid device!"},
        {"no values at all", nullptr, &first, false, L"E99998"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        CheckedWrite dialog(frame, c.values, nullptr, c.thread, 1, 0);
        EXPECT_EQ(dialog.PrepareTransfer(), c.suits);
        ASSERT_EQ(messages.Count(), c.box ? 1u : 0u) << messages.LastMessage();
        if (c.box) {
            EXPECT_TRUE(messages.LastMessage().Contains(c.box)) << messages.LastMessage();
        }
    }
}

// A second-family drive answering the version request and the writes, as the
// replies of its thread would come: each value request with the value the
// test chose, the end marker with success, each write for the id it carries.
class VersionDrive : public wxTimer {
public:
    VersionDrive(zsptest::SolmaraProbe& probe, std::map<uint32_t, int32_t> values, int versionResult = 0)
        : m_probe(probe), m_values(std::move(values)), m_versionResult(versionResult)
    {
        Start(5);
    }
    std::vector<uint32_t> requested;
    // The drive ids the writes carried, in order.
    std::vector<uint32_t> sent;
    // Runs before the reply to a value request goes out.
    std::function<void(uint32_t)> beforeReply;
    // Runs before the answer to a write of the drive id goes out.
    std::function<void(uint32_t)> beforeWriteReply;

    void Notify() override
    {
        uint32_t id = 0;
        while (m_probe.NormalRequests().Pop(id)) {
            requested.push_back(id);
            if (beforeReply)
                beforeReply(id);
            SolmaraValueWxEvent reply(SolmaraValueWxEvent::EventType, 0);
            reply.GetValueRecord().SetId(id);
            const int32_t value = m_values.count(id) ? m_values[id] : 0;
            std::memcpy(reply.GetValueRecord().Data().data(), &value, sizeof value);
            reply.SetResult(id == 0x1000B ? 0 : m_versionResult);
            wxPostEvent(m_probe.GetReplyHandler(), reply);
        }
        while (lmx::ThreadCommandProcessor* command = m_probe.Commands().Pop(0)) {
            const auto* write = dynamic_cast<SolmaraSetParameterCommand*>(command);
            const uint32_t written = write != nullptr ? write->GetId() : 0;
            delete command;
            sent.push_back(written);
            if (beforeWriteReply)
                beforeWriteReply(written);
            wxPostEvent(m_probe.GetReplyHandler(),
                        SolmaraParameterSetWxEvent(SolmaraParameterSetWxEvent::EventType, 0, written, 0));
        }
    }

private:
    zsptest::SolmaraProbe& m_probe;
    std::map<uint32_t, int32_t> m_values;
    int m_versionResult;
};

// The drive's version values decide which parameters a second-family drive
// is given; the access level 3 gives it everything.
TEST_F(WriteDialogTest, TheSecondFamilyDrivesVersionDecidesWhatIsWritten)
{
    messages.SetAnswer(wxID_ABORT);
    using Mode = lmx::PropertyMap::SetMode;
    SolmaraParameterObjectVector values;
    const std::vector<uint32_t> all = {0x20009, 0x2000F, 0x20033};
    for (uint32_t id : all)
        values.CreateAndSetProperty(id, wxT("value"), lm::Variant(5.0), Mode::ConvertOrCreate, nullptr);
    struct Case {
        const char* name;
        int32_t a, b;
        int versionResult;
        int accessLevel;
        int result;
        std::vector<uint32_t> written;
        size_t boxes;
    };
    const std::vector<Case> cases = {
        {"a = b + 100 takes everything", 250, 150, 0, 2, wxID_OK, all, 0},
        {"a = b leaves out numbers above 50", 150, 150, 0, 2, wxID_OK, {0x20009, 0x2000F}, 0},
        {"a differing leaves out numbers from 15", 151, 150, 0, 2, wxID_OK, {0x20009}, 0},
        {"level 3 takes everything", 151, 150, 0, 3, wxID_OK, all, 0},
        {"a failed version read writes nothing", 0, 0, 5, 2, wxID_CANCEL, {}, 1},
    };
    const int level = GetAccessLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        SetAccessLevel(c.accessLevel);
        zsptest::SolmaraProbe probe;
        VersionDrive drive(probe, {{0x2000E, c.a}, {0x20025, c.b}}, c.versionResult);
        WriteParametersDialog dialog(frame, &values, nullptr, &probe, 1, 0);
        dialog.GetIdList() = all;
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(drive.requested, (std::vector<uint32_t>{0x2000E, 0x20025, 0x1000B}));
        EXPECT_EQ(dialog.GetWrittenIds(), c.written);
        EXPECT_EQ(drive.sent, c.written);
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
    }
    SetAccessLevel(level);
}

// Abort while the version is read ends the write before anything is written,
// also when it comes just before the answer that the read is complete.
TEST_F(WriteDialogTest, AbortWhileTheVersionIsReadWritesNothing)
{
    using Mode = lmx::PropertyMap::SetMode;
    SolmaraParameterObjectVector values;
    values.CreateAndSetProperty(0x20009, wxT("value"), lm::Variant(5.0), Mode::ConvertOrCreate, nullptr);
    for (const uint32_t abortAt : {0x2000Eu, 0x1000Bu}) {
        SCOPED_TRACE(abortAt);
        messages.Clear();
        zsptest::SolmaraProbe probe;
        VersionDrive drive(probe, {{0x2000E, 250}, {0x20025, 150}});
        WriteParametersDialog dialog(frame, &values, nullptr, &probe, 1, 0);
        dialog.GetIdList() = {0x20009};
        drive.beforeReply = [&](uint32_t id) {
            if (id == abortAt)
                Click(wxWindow::FindWindowById(wxID_ABORT, &dialog));
        };
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(dialog.IsAborted());
        EXPECT_TRUE(drive.sent.empty());
        EXPECT_TRUE(dialog.GetWrittenIds().empty());
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    }
}

// Parameters 0x20009 and 0x2000F: the document (the vector returned, which
// the document takes) holds 1.0 for each, and values gives 5.0 to write.
SolmaraParameterObjectVector* HeldAtOneWrittenAsFive(SolmaraParameterObjectVector& values)
{
    using Mode = lmx::PropertyMap::SetMode;
    auto* held = new SolmaraParameterObjectVector;
    for (const uint32_t id : {0x20009u, 0x2000Fu}) {
        held->CreateAndSetProperty(id, wxT("value"), lm::Variant(1.0), Mode::ConvertOrCreate, nullptr);
        values.CreateAndSetProperty(id, wxT("value"), lm::Variant(5.0), Mode::ConvertOrCreate, nullptr);
    }
    return held;
}

// Through a connected document's thread each value reaches the drive once,
// from the dialog, which judges the reply; the document only keeps the value.
TEST_F(WriteDialogTest, ADocumentsDriveGetsEachValueOnce)
{
    SolmaraParameterObjectVector values;
    SolmaraParameterObjectVector* held = HeldAtOneWrittenAsFive(values);
    lmtest::TestFamilyDocument doc(held);
    AnswerAsAConnectedDrive(doc);
    zsptest::SolmaraProbe probe;
    VersionDrive drive(probe, {});
    WriteParametersDialog dialog(frame, &values, &doc, &probe, 1, 0);
    dialog.GetIdList() = {0x20009, 0x2000F};
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(drive.requested.empty()) << "a connected document's drive is not asked for its version";
    EXPECT_EQ(drive.sent, (std::vector<uint32_t>{0x20009, 0x2000F}));
    EXPECT_EQ(doc.CountCalls("WriteParameterValue"), 0u) << doc.CallNames();
    EXPECT_DOUBLE_EQ(held->GetPropertyValue(0x2000F, wxT("value"), lm::Variant()).GetDouble(0.0), 5.0);
    EXPECT_EQ(dialog.GetWrittenIds(), (std::vector<uint32_t>{0x20009, 0x2000F}));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// An answer to a write the transfer never sent (another's write that went out
// on the thread the transfer borrowed) comes ahead of the drive's answer about
// the entry in work: it says nothing of this transfer's writes. Each value
// goes to the drive once, and the transfer ends without a word.
TEST_F(WriteDialogTest, AnAnswerToAnotherWriteIsNoAnswerOfTheSecondFamilyTransfer)
{
    struct Case {
        const char* name;
        uint32_t answered;
    };
    const Case cases[] = {
        {"about the entry that comes next", 0x2000F},
        {"about a parameter the transfer does not write", 0x20003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        SolmaraParameterObjectVector values;
        lmtest::TestFamilyDocument doc(HeldAtOneWrittenAsFive(values));
        AnswerAsAConnectedDrive(doc);
        zsptest::SolmaraProbe probe;
        VersionDrive drive(probe, {});
        drive.beforeWriteReply = [&](uint32_t written) {
            if (written == 0x20009)
                wxPostEvent(probe.GetReplyHandler(),
                            SolmaraParameterSetWxEvent(SolmaraParameterSetWxEvent::EventType, 0, c.answered, 0));
        };
        WriteParametersDialog dialog(frame, &values, &doc, &probe, 1, 0);
        dialog.GetIdList() = {0x20009, 0x2000F};
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(drive.sent, (std::vector<uint32_t>{0x20009, 0x2000F}));
        EXPECT_EQ(dialog.GetWrittenIds(), (std::vector<uint32_t>{0x20009, 0x2000F}));
        EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
    }
}

// A value from a file goes to a connected document's drive only as the number
// the document's value type reads from it: a text that a whole-number type does
// not read is refused before the first parameter is sent, naming the parameter.
TEST_F(WriteDialogTest, ATextTheDocumentsWholeNumberTypeCannotReadWritesNothing)
{
    using Mode = lmx::PropertyMap::SetMode;
    constexpr uint32_t kWhole = 0x2000F;
    struct Case {
        const wchar_t* text;
        bool sent;
    };
    const Case cases[] = {{L"10.0", false}, {L"1e1", false}, {L"0x10", false}, {L"10", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.text));
        messages.Clear();
        auto* held = new SolmaraParameterObjectVector;
        held->CreateAndSetProperty(0x20009, wxT("value"), lm::Variant(1.0), Mode::ConvertOrCreate, nullptr);
        held->CreateAndSetProperty(kWhole, wxT("value"), lm::Variant(int32_t{1}), Mode::ConvertOrCreate, nullptr);
        SolmaraParameterObjectVector values;
        values.CreateAndSetProperty(0x20009, wxT("value"), lm::Variant(5.0), Mode::ConvertOrCreate, nullptr);
        values.CreateAndSetProperty(kWhole, wxT("value"), lm::Variant(c.text), Mode::ConvertOrCreate, nullptr);
        lmtest::TestFamilyDocument doc(held);
        AnswerAsAConnectedDrive(doc);
        zsptest::SolmaraProbe probe;
        VersionDrive drive(probe, {});
        WriteParametersDialog dialog(frame, &values, &doc, &probe, 1, 0);
        dialog.GetIdList() = {0x20009, kWhole};
        const int result = dialog.ShowModal();
        if (c.sent) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(drive.sent, (std::vector<uint32_t>{0x20009, kWhole}));
            EXPECT_EQ(held->GetPropertyLong(kWhole, wxT("value"), 0), 10);
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            continue;
        }
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(drive.sent.empty()) << drive.sent.size() << " sent";
        EXPECT_EQ(held->GetPropertyLong(kWhole, wxT("value"), 0), 1);
        ASSERT_EQ(messages.Count(), 1u) << messages.LastMessage();
        EXPECT_TRUE(messages.LastMessage().Contains(InverterDocument::GetErrorText(
            InverterDocument::ErrorInvalidValue, InverterDocument::GetParameterName(&values, kWhole))))
            << messages.LastMessage();
    }
}

// Through a connected document's thread the drive's records are the ones the
// document read from it: a value of a parameter the drive does not have writes
// nothing and names the parameter as unknown before the first write.
TEST_F(WriteDialogTest, AParameterTheConnectedDriveDoesNotHaveWritesNothing)
{
    using Mode = lmx::PropertyMap::SetMode;
    auto* held = new SolmaraParameterObjectVector;
    held->CreateAndSetProperty(0x20009, wxT("value"), lm::Variant(1.0), Mode::ConvertOrCreate, nullptr);
    SolmaraParameterObjectVector values;
    for (const uint32_t id : {0x20009u, 0x2000Fu})
        values.CreateAndSetProperty(id, wxT("value"), lm::Variant(5.0), Mode::ConvertOrCreate, nullptr);
    lmtest::TestFamilyDocument doc(held);
    AnswerAsAConnectedDrive(doc);
    zsptest::SolmaraProbe probe;
    VersionDrive drive(probe, {});
    WriteParametersDialog dialog(frame, &values, &doc, &probe, 1, 0);
    dialog.GetIdList() = {0x20009, 0x2000F};
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(drive.sent.empty()) << drive.sent.size() << " sent";
    ASSERT_EQ(messages.Count(), 1u) << messages.LastMessage();
    EXPECT_TRUE(messages.LastMessage().Contains(InverterDocument::GetErrorText(
        InverterDocument::ErrorUnknownParameter, InverterDocument::GetParameterName(&values, 0x2000F))))
        << messages.LastMessage();
}

// On a connection of its own a second-family drive is checked, asked for its
// version and written through the drive-support library; the document's
// drive gets its two leading parameters first.
class SecondFamilyWriteOnPort : public WriteDialogTest {
protected:
    void SetUp() override
    {
        WriteDialogTest::SetUp();
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        ASSERT_EQ(library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        using Mode = lmx::PropertyMap::SetMode;
        // Values within the stand-in drive's ranges: rated frequency, rated speed, a preset speed.
        for (const auto& [id, value] : {std::pair{0x20009u, 50.0}, std::pair{0x2000Au, 0.0}, std::pair{0x20014u, 600.0}})
            values.CreateAndSetProperty(id, wxT("value"), lm::Variant(value), Mode::ConvertOrCreate, nullptr);
        level = GetAccessLevel();
        SetAccessLevel(3);
        messages.SetAnswer(wxID_ABORT);
    }
    void TearDown() override
    {
        SetAccessLevel(level);
        WriteDialogTest::TearDown();
    }

    int Writes() { return library.Bind<decltype(AxSim_GetCallCount)>("AxSim_GetCallCount")("WriteSingleParameterToDrive"); }
    // The parameter writes in the stand-in's call log, in order.
    std::vector<std::string> SentWrites()
    {
        std::string text(16384, '\0');
        library.Bind<decltype(AxSim_GetCallLog)>("AxSim_GetCallLog")(text.data(), static_cast<int32_t>(text.size()));
        std::vector<std::string> writes;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("WriteSingleParameterToDrive(", 0) == 0)
                writes.push_back(line);
        return writes;
    }

    // Writes the preset speed 0x20014 and then id of file to the stand-in drive
    // on the write's own port, then checks the outcome: with sent, both writes
    // went and nothing was said; without, nothing went and the value of id was
    // named as invalid.
    static constexpr bool kNamedOnly = false;
    // With invalidValue, the refusal names the value as invalid; else it names the parameter.
    void ExpectWriteOfPresetSpeedAnd(SolmaraParameterObjectVector& file, lmx::ParameterId id, const char* sent,
                                     bool invalidValue = true)
    {
        library.Bind<decltype(AxSim_ClearCallLog)>("AxSim_ClearCallLog")();
        WriteParametersRequest request;
        request.parameters = &file;
        request.ids = {0x20014, id};
        request.accessLevel = 3;
        request.portText = wxT("serial.axleassist:COM1[1]");
        const int result = ShowWriteParametersDialog(nullptr, frame, request);
        const std::vector<std::string> writes = SentWrites();
        if (sent) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(writes, (std::vector<std::string>{"WriteSingleParameterToDrive(1,20,0,600)", sent}));
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            return;
        }
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(writes.empty()) << writes.front();
        ASSERT_EQ(messages.Count(), 1u) << messages.LastMessage();
        const wxString name = InverterDocument::GetParameterName(&file, id);
        EXPECT_TRUE(messages.LastMessage().Contains(
            invalidValue ? InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue, name) : name))
            << messages.LastMessage();
    }

    lmtest::LoadedLibrary library{lmtest::BesideTestProgram("libAxlebridge.so")};
    SolmaraParameterObjectVector values;
    int level = 2;
};

TEST_F(SecondFamilyWriteOnPort, TheDriveTakesTheLeadingParametersFirst)
{
    lmtest::TestFamilyDocument doc;
    doc.answers.solmara = true;
    doc.answers.solmaraStandard = true;
    doc.SetDevicePort(DevicePort(wxT("serial.axleassist:COM1[1]")));
    lmx::ParameterIdList written;
    WriteParametersRequest request;
    request.parameters = &values;
    request.ids = {0x20014, 0x20009};
    request.written = &written;
    request.portText = wxT("serial.axleassist:COM1[1]");
    EXPECT_EQ(ShowWriteParametersDialog(&doc, frame, request), wxID_OK);
    // 0x20009 stands twice and goes twice; it is noted once.
    EXPECT_EQ(written, (lmx::ParameterIdList{0x20009, 0x2000A, 0x20014}));
    EXPECT_EQ(Writes(), 4);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// The drive that answers on the port must be of the kind the values are for.
TEST_F(SecondFamilyWriteOnPort, OnlyADriveOfTheValuesKindIsWritten)
{
    struct Case {
        const char* name;
        bool eValues;
        const wchar_t* port; // the stand-in has a standard drive at 1 and an E drive at 2
        int32_t driveId;     // 0: the drive's own
        bool suits;
    };
    const Case cases[] = {
        {"standard values, standard drive", false, L"serial.axleassist:COM1[1]", 0, true},
        {"E values, E drive", true, L"serial.axleassist:COM1[2]", 0, true},
        {"E values, standard drive", true, L"serial.axleassist:COM1[1]", 0, false},
        {"standard values, E drive", false, L"serial.axleassist:COM1[2]", 0, false},
        {"standard values, a drive id of neither kind", false, L"serial.axleassist:COM1[1]", 0x0103, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        if (c.driveId != 0) {
            ASSERT_EQ(library.Bind<decltype(AxSim_SetDriveId)>("AxSim_SetDriveId")(1, c.driveId), 0);
        }
        messages.Clear();
        values.SetE(c.eValues);
        // A preset speed of the values' kind, which a drive of that kind takes.
        const uint32_t presetSpeed = c.eValues ? 0x200C9u : 0x20014u;
        values.CreateAndSetProperty(presetSpeed, wxT("value"), lm::Variant(600.0),
                                    lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
        WriteParametersRequest request;
        request.parameters = &values;
        request.ids = {presetSpeed};
        request.portText = c.port;
        const int result = ShowWriteParametersDialog(nullptr, frame, request);
        bool refused = false;
        for (const lmx::MessageBoxRequest& message : messages.Messages())
            refused = refused || message.message.Contains(wxT("E414 Invalid device!"));
        EXPECT_EQ(refused, !c.suits) << messages.LastMessage();
        if (c.suits) {
            // Written to; whether the stand-in drive keeps the value is not the point here.
            EXPECT_GT(Writes(), 0) << messages.LastMessage();
        } else {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(Writes(), 0);
            EXPECT_EQ(messages.Count(), 1u);
        }
    }
}

// A parameter the drive does not have is known at its read before the first
// write: nothing is written, the parameter is named once the read the drive
// refused was asked again three times. A packed piece is read as the whole
// parameter it travels in and goes as that parameter's word.
TEST_F(SecondFamilyWriteOnPort, WhatTheDriveDoesNotHaveWritesNothing)
{
    using Mode = lmx::PropertyMap::SetMode;
    SolmaraParameterObjectVector file;
    file.CreateAndSetProperty(0x20014, wxT("value"), lm::Variant(600.0), Mode::ConvertOrCreate, nullptr);
    // The stand-in's standard drive has parameters 1 to 60.
    file.CreateAndSetProperty(0x20063, wxT("value"), lm::Variant(1.0), Mode::ConvertOrCreate, nullptr);
    ExpectWriteOfPresetSpeedAnd(file, 0x20063, nullptr, kNamedOnly);
    std::string log(16384, '\0');
    library.Bind<decltype(AxSim_GetCallLog)>("AxSim_GetCallLog")(log.data(), static_cast<int32_t>(log.size()));
    size_t reads = 0;
    for (size_t at = log.find("ReadSingleParameterFromDrive(1,99,"); at != std::string::npos;
         at = log.find("ReadSingleParameterFromDrive(1,99,", at + 1))
        ++reads;
    EXPECT_EQ(reads, 4u) << log.c_str();

    // Start mode 3, two restarts, restart delay 1: the word 0x1203.
    messages.Clear();
    SolmaraParameterObjectVector packed;
    packed.CreateAndSetProperty(0x20014, wxT("value"), lm::Variant(600.0), Mode::ConvertOrCreate, nullptr);
    for (const auto& [id, value] : {std::pair{0x20406u, 3.0}, std::pair{0x207EEu, 2.0}, std::pair{0x20BD6u, 1.0}})
        packed.CreateAndSetProperty(id, wxT("value"), lm::Variant(value), Mode::ConvertOrCreate, nullptr);
    ExpectWriteOfPresetSpeedAnd(packed, 0x20406, "WriteSingleParameterToDrive(1,30,0,4611)");
}

} // namespace

namespace {

using Mode = lmx::PropertyMap::SetMode;

// What reached the fake drive as writes of parameter and panel records, or of memory pages.
std::vector<zsptest::Exchange> ValueWrites(const fakedrive::FakeDrive& drive)
{
    std::vector<zsptest::Exchange> writes;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
        if ((exchange.op == 'w' && exchange.payload.size() >= ZSP::RecordBase::kSize) || exchange.op == 'W')
            writes.push_back(exchange);
    }
    return writes;
}

// One value of a lookup table from a file, and whether the write refuses it.
struct LookupTableCase {
    const char* name;
    uint32_t id;
    lm::Variant value;
    bool refused;
};

// Parameter 20 and a lookup table of count points whose list holds 9 at
// 0x190064, as a file gives them.
void FillLookupTableFile(DravonParameterObjectVector& table, uint32_t count)
{
    table.ImportParameter(zsptest::MakeParameter(20, "Speed", 42.0f), nullptr);
    table.CreateAndSetProperty(0x180001, wxT("value"), lm::Variant(uint32_t{77}), Mode::ConvertOrCreate, nullptr);
    table.CreateAndSetProperty(0x180002, wxT("value"), lm::Variant(count), Mode::ConvertOrCreate, nullptr);
    table.CreateAndSetProperty(0x190064, wxT("value"), lm::Variant(9.0), Mode::ConvertOrCreate, nullptr);
}

// The value of id replaced by one of any type.
void ReplaceValue(DravonParameterObjectVector& table, uint32_t id, const lm::Variant& value)
{
    table.RemoveProperty(id, wxT("value"));
    table.CreateAndSetProperty(id, wxT("value"), value, Mode::AssignOrCreate, nullptr);
}

// The table's parameter 20 and its lookup table written through the dialog to
// the fake drive, started here; what reached the drive as writes, and the
// dialog's result in result.
std::vector<zsptest::Exchange> WriteLookupTableToDrive(wxWindow* frame, DravonParameterObjectVector& table,
                                                       fakedrive::FakeDrive& drive, int& result)
{
    result = wxID_NONE;
    if (!drive.StartPty(kComPort)) {
        ADD_FAILURE() << "the fake drive did not start";
        return {};
    }
    zsptest::PrepareForConnect(drive, 3, 0x0391);
    drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f)));
    WriteParametersRequest request;
    request.parameters = &table;
    request.ids = {0x20014, 0x180001};
    request.portText = wxT("serial.zsp:COM7");
    result = ShowWriteParametersDialog(nullptr, frame, request);
    return ValueWrites(drive);
}

// The write was refused before anything reached the drive, and its one
// message names the value by its id.
void ExpectRefusedNamingId(int result, const std::vector<zsptest::Exchange>& writes,
                           const lmtest::MessageRecorder& messages, uint32_t id)
{
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(writes.empty()) << writes.size() << " writes, the first " << writes.front().Name();
    ASSERT_EQ(messages.Count(), 1u) << messages.LastMessage();
    EXPECT_TRUE(messages.LastMessage().Contains(wxString::Format(wxT("#%08X"), id))) << messages.LastMessage();
}

// The value field of the written parameter record of an index.
std::optional<uint32_t> WrittenValueField(const std::vector<zsptest::Exchange>& writes, unsigned index)
{
    for (const zsptest::Exchange& write : writes) {
        ZSP::ParameterRecord record;
        std::copy(write.payload.begin(), write.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
        if (write.op == 'w' && record.GetIndex() == index && record.GetGroup() == 2)
            return record.GetDword(ZSP::RecordBase::kValue);
    }
    return std::nullopt;
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every value a download would send is checked before the first write: one
// that the drive must not get writes nothing at all, is named with E201, and
// the download fails; a file of good values goes into the drive exactly.
TEST_F(WriteDialogTest, ADownloadWritesNothingWhenOneValueCannotGoToTheDrive)
{
    messages.SetAnswer(wxID_ABORT);
    const lm::Variant ipv4(L"ipv4");
    struct Case {
        const char* name;
        uint32_t id;
        const wchar_t* key;
        lm::Variant value;
        std::vector<std::pair<const wchar_t*, lm::Variant>> more; // further properties of the id
        std::optional<uint32_t> field;                            // a good row: the value field of 0x20015
    };
    const std::vector<Case> cases = {
        {"a value that is text", 0x20015, L"value", lm::Variant(L"fast"), {}, std::nullopt},
        {"a value \"nan\"", 0x20015, L"value", lm::Variant(L"nan"), {}, std::nullopt},
        {"a value \"inf\"", 0x20015, L"value", lm::Variant(L"inf"), {}, std::nullopt},
        {"a value that is NaN", 0x20015, L"value", lm::Variant(std::nan("")), {}, std::nullopt},
        {"a value that is infinite", 0x20015, L"value", lm::Variant(HUGE_VAL), {}, std::nullopt},
        {"a value beyond the float range", 0x20015, L"value", lm::Variant(1e39), {}, std::nullopt},
        {"a second data set value that is NaN", 0x20015, L"value_2", lm::Variant(std::nan("")), {}, std::nullopt},
        {"an address beyond 32 bits", 0x20015, L"value", lm::Variant(4294967296.0), {{L"unit", ipv4}},
         std::nullopt},
        {"a negative address", 0x20015, L"value", lm::Variant(-1.0), {{L"unit", ipv4}}, std::nullopt},
        {"a value above its limits", 0x20015, L"value", lm::Variant(11.0),
         {{L"limit_lo", lm::Variant(0.0)}, {L"limit_hi", lm::Variant(10.0)}}, std::nullopt},
        {"a panel value below 0", 0xE0003, L"mmi_value", lm::Variant(-5.0), {}, std::nullopt},
        {"a panel value beyond 32 bits", 0xE0003, L"mmi_value", lm::Variant(5e9), {}, std::nullopt},
        {"a panel value that is text", 0xE0003, L"mmi_value", lm::Variant(L"five"), {}, std::nullopt},
        // A record goes where its id says; a file's other fields never redirect it.
        {"an index that names another parameter", 0x20015, L"index", lm::Variant(int32_t{20}), {}, std::nullopt},
        {"a group beyond the record's five bits", 0x20015, L"group", lm::Variant(int32_t{33}), {}, std::nullopt},
        {"a panel index that names another entry", 0xE0003, L"index", lm::Variant(int32_t{4}), {}, std::nullopt},
        // The record carries a float: a whole number it cannot hold is never sent as its neighbour.
        {"a whole number the record's float cannot hold", 0x20015, L"value", lm::Variant(16777217.0),
         {{L"unit", lm::Variant(L"int")}, {L"limit_hi", lm::Variant(1e9)}}, std::nullopt},
        {"a whole number the record's float holds", 0x20015, L"value", lm::Variant(16777216.0),
         {{L"unit", lm::Variant(L"int")}, {L"limit_hi", lm::Variant(1e9)}}, FloatBits(16777216.0f)},
        {"the highest address", 0x20015, L"value", lm::Variant(4294967295.0), {{L"unit", ipv4}}, 0xFFFFFFFFu},
        {"a value at its upper limit", 0x20015, L"value", lm::Variant(10.0),
         {{L"limit_lo", lm::Variant(0.0)}, {L"limit_hi", lm::Variant(10.0)}}, FloatBits(10.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        DravonParameterObjectVector file;
        file.ImportParameter(zsptest::MakeParameter(20, "Speed", 42.0f), nullptr);
        file.ImportParameter(zsptest::MakeParameter(21, "Torque", 7.0f), nullptr);
        file.ImportMMIData(zsptest::MakeMMI(3, "Panel"), nullptr);
        // Each value replaces the record's one whole, type and all, as a file's value does.
        auto put = [&](const wchar_t* key, const lm::Variant& value) {
            file.RemoveProperty(c.id, key);
            file.SetProperty(c.id, key, value, Mode::AssignOrCreate, nullptr);
        };
        for (const auto& [key, value] : c.more)
            put(key, value);
        put(c.key, c.value);
        if (c.key == wxString(L"value"))
            put(L"value_2", c.value);

        fakedrive::FakeDrive drive;
        ASSERT_TRUE(drive.StartPty(kComPort));
        zsptest::PrepareForConnect(drive, 3, 0x0391);
        // The drive answers each record's read-back by the index it names.
        drive.SetTable(9, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f)));
        drive.SetTableRecords(9, {{20, zsptest::RecordBytes(zsptest::MakeParameter(20, "Speed", 9.0f))},
                                  {21, zsptest::RecordBytes(zsptest::MakeParameter(21, "Torque", 1.0f))}});
        WriteParametersRequest request;
        request.parameters = &file;
        request.ids = {0x20014, 0x20015};
        // The panel entry goes after the parameters when it is the one the row
        // is about, written as given, which takes panel entries.
        if (c.id == 0xE0003) {
            request.ids.push_back(0xE0003);
            request.deviceAccessLevel = ZSP::kWriteAsGiven;
            lmtest::SetPanelEntries(drive, {3});
        }
        request.accessLevel = 1;
        request.portText = wxT("serial.zsp:COM7");
        const int result = ShowWriteParametersDialog(nullptr, frame, request);
        const std::vector<zsptest::Exchange> writes = ValueWrites(drive);
        if (c.field) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(writes.size(), 2u);
            EXPECT_EQ(WrittenValueField(writes, 20), FloatBits(42.0f));
            EXPECT_EQ(WrittenValueField(writes, 21), c.field);
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        } else {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_TRUE(writes.empty()) << writes.size() << " writes, the first " << writes.front().Name();
            ASSERT_EQ(messages.Count(), 1u) << messages.LastMessage();
            const wxString named =
                InverterDocument::GetErrorText(InverterDocument::ErrorInvalidValue,
                                               InverterDocument::GetParameterName(&file, c.id));
            EXPECT_TRUE(messages.LastMessage().Contains(named)) << messages.LastMessage();
        }
    }
}

// A header value of the lookup table beyond 32 bits refuses the whole block,
// naming the id, before anything is written; the table's good block goes in whole.
TEST_F(WriteDialogTest, ALookupTableHeaderValueBeyond32BitsWritesNothing)
{
    messages.SetAnswer(wxID_ABORT);
    const LookupTableCase cases[] = {
        {"the table id beyond 32 bits", 0x180001, lm::Variant(4294967296.0), true},
        {"a header value beyond 32 bits", 0x180004, lm::Variant(1e12), true},
        {"a negative header value", 0x180005, lm::Variant(-1.0), true},
        {"a header value that is NaN", 0x180005, lm::Variant(std::nan("")), true},
        {"the largest header value", 0x180004, lm::Variant(4294967295.0), false},
    };
    for (const LookupTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        DravonParameterObjectVector table;
        FillLookupTableFile(table, 1);
        ReplaceValue(table, c.id, c.value);
        fakedrive::FakeDrive drive;
        int result = wxID_NONE;
        const std::vector<zsptest::Exchange> writes = WriteLookupTableToDrive(frame, table, drive, result);
        if (!c.refused) {
            EXPECT_EQ(result, wxID_OK);
            const lookuptable::Header header = lookuptable::BuildHeader(&table);
            EXPECT_EQ(drive.Page(0, 0x100B000, 16), fakedrive::Bytes(header.begin(), header.begin() + 16));
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            continue;
        }
        ExpectRefusedNamingId(result, writes, messages, c.id);
    }
}

// A lookup table from a file reaches the drive only with values its block
// holds as they are, checked as a typed value is: a point or table value that
// is no finite number, a list value with a fraction, a count beyond its 16-bit
// field or a value beyond its parameter's limits writes nothing at all (not
// even the parameter before it) and names the value; nothing is sent as 0,
// cut to a whole number or to its low bits.
TEST_F(WriteDialogTest, ALookupTableValueItsBlockCannotHoldAsItIsWritesNothing)
{
    messages.SetAnswer(wxID_ABORT);
    const LookupTableCase cases[] = {
        {"a point that is NaN", 0x190001, lm::Variant(std::nan("")), true},
        {"an infinite table value", 0x190052, lm::Variant(std::numeric_limits<double>::infinity()), true},
        {"a point that is a word, not a number", 0x190002, lm::Variant(std::wstring(L"fast")), true},
        {"a list value with a fraction", 0x190065, lm::Variant(7.5), true},
        {"a count beyond its 16 bits", 0x180002, lm::Variant(65538.0), true},
        {"a list value beyond its limits", 0x190064, lm::Variant(150.0), true},
        {"a list value inside its limits", 0x190064, lm::Variant(100.0), false},
    };
    for (const LookupTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        DravonParameterObjectVector table;
        FillLookupTableFile(table, 2);
        table.CreateAndSetProperty(0x190001, wxT("value"), lm::Variant(1.5), Mode::ConvertOrCreate, nullptr);
        table.CreateAndSetProperty(0x190002, wxT("value"), lm::Variant(2.5), Mode::ConvertOrCreate, nullptr);
        table.CreateAndSetProperty(0x190052, wxT("value"), lm::Variant(-2.0), Mode::ConvertOrCreate, nullptr);
        table.CreateAndSetProperty(0x190064, wxT("limit_lo"), lm::Variant(0.0), Mode::ConvertOrCreate, nullptr);
        table.CreateAndSetProperty(0x190064, wxT("limit_hi"), lm::Variant(100.0), Mode::ConvertOrCreate, nullptr);
        table.CreateAndSetProperty(0x190065, wxT("value"), lm::Variant(8.0), Mode::ConvertOrCreate, nullptr);
        ReplaceValue(table, c.id, c.value);
        fakedrive::FakeDrive drive;
        int result = wxID_NONE;
        const std::vector<zsptest::Exchange> writes = WriteLookupTableToDrive(frame, table, drive, result);
        if (!c.refused) {
            EXPECT_EQ(result, wxID_OK);
            lookuptable::Table expected{};
            lmx::ParameterId refused = 0;
            ASSERT_TRUE(lookuptable::BuildTable(&table, expected, refused));
            EXPECT_EQ(drive.Page(0, 0x100B000 + lookuptable::kHeaderSize, lookuptable::kTableSize),
                      fakedrive::Bytes(expected.begin(), expected.end()));
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
            continue;
        }
        ExpectRefusedNamingId(result, writes, messages, c.id);
    }
}

// A second-family value goes to the drive only as the word that holds it
// exactly: a value outside its limits, a decimal the word does not hold or a
// packed piece too large for its bits writes nothing, is named with E201 and
// fails the write; a negative value the limits allow goes as two's complement.
TEST_F(SecondFamilyWriteOnPort, AValueTheWordCannotHoldWritesNothing)
{
    struct Case {
        const char* name;
        uint32_t id;
        double value;
        int32_t decimals;
        double low;
        double high;
        const char* sent; // a good row: the write of the value; null: refused
    };
    const Case cases[] = {
        {"start mode 300 in its 8 bits", 0x20406, 300.0, 0, 0.0, 0.0, nullptr},
        {"a resistance below its lower limit 0", 0x20037, -0.05, 2, 0.0, 655.35, nullptr},
        {"two decimals where the word holds one", 0x20003, 2.55, 1, 0.0, 6000.0, nullptr},
        {"a value above its upper limit", 0x20027, 500.5, 1, -500.0, 500.0, nullptr},
        {"a negative offset the limits allow", 0x20027, -0.5, 1, -500.0, 500.0,
         "WriteSingleParameterToDrive(1,39,0,65531)"},
        {"one decimal the word holds", 0x20003, 2.5, 1, 0.0, 6000.0, "WriteSingleParameterToDrive(1,3,0,25)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        messages.Clear();
        SolmaraParameterObjectVector file;
        file.CreateAndSetProperty(0x20014, wxT("value"), lm::Variant(600.0), Mode::ConvertOrCreate, nullptr);
        file.CreateAndSetProperty(c.id, wxT("value"), lm::Variant(c.value), Mode::ConvertOrCreate, nullptr);
        file.SetProperty(c.id, wxT("prec"), lm::Variant(c.decimals), Mode::AssignOrCreate, nullptr);
        file.SetProperty(c.id, wxT("scalingfactor"), lm::Variant(std::pow(10.0, -c.decimals)), Mode::AssignOrCreate,
                         nullptr);
        file.SetProperty(c.id, wxT("limit_lo"), lm::Variant(c.low), Mode::AssignOrCreate, nullptr);
        file.SetProperty(c.id, wxT("limit_hi"), lm::Variant(c.high), Mode::AssignOrCreate, nullptr);
        ExpectWriteOfPresetSpeedAnd(file, c.id, c.sent);
    }
}

// A second-family drive on a port of the write's own is asked for its records
// of what is written before the first write: a file value beyond the drive's
// own limit (the file names none), written after a good one, writes nothing
// and is named; a good file goes in as before.
TEST_F(SecondFamilyWriteOnPort, AValueBeyondTheDrivesOwnLimitWritesNothing)
{
    struct Case {
        const char* name;
        double ratedVoltage; // the stand-in drive takes 0..500
        const char* sent;    // a good row: the write of the value; null: refused
    };
    const Case cases[] = {
        {"beyond the drive's own limit", 600.0, nullptr},
        {"at it", 500.0, "WriteSingleParameterToDrive(1,7,0,500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(library.Bind<decltype(AxSim_Reset)>("AxSim_Reset")(), 0);
        messages.Clear();
        SolmaraParameterObjectVector file;
        file.CreateAndSetProperty(0x20014, wxT("value"), lm::Variant(600.0), Mode::ConvertOrCreate, nullptr);
        file.CreateAndSetProperty(0x20007, wxT("value"), lm::Variant(c.ratedVoltage), Mode::ConvertOrCreate, nullptr);
        ExpectWriteOfPresetSpeedAnd(file, 0x20007, c.sent);
    }
}

} // namespace
