// Device > Write values on a drive that keeps refusing records, while the
// user answers the error question with Ignore: the entry after an ignored one
// is sent again as often as any entry before the user hears of it, so a drive
// busy for a moment takes it without a question. So on a drive of either
// family: the second family's (the stand-in library's standard drive)
// refuses the parameters it cannot take in its present state.
#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/documents/inverterdocument.h"
#include "src/shell/appsession.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/brandoverride_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/secondfamilysession_support.h"
#include "tests/support/closedocuments.h"
#include "tests/support/loadedlibrary.h"
#include "tools/axlebridge/axsim.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 25;
constexpr uint8_t kBusy = 0x86;

class TransferIgnoreTest : public lmtest::DriveSessionTest {
protected:
    // The drive refuses the record's writes as busy, count times (-1: for good).
    void RefuseWrites(int index, int count)
    {
        fakedrive::FaultRule rule;
        rule.match.operation = fakedrive::FaultMatch::Operation::Write;
        rule.match.table = lmtest::kParameterTable;
        rule.match.index = index;
        rule.fault = {fakedrive::Fault::DeviceError, kBusy, count};
        m_drive.AddFault(rule);
    }
};

// How often each record was written, by its index as ParameterTableExchanges names it.
std::map<std::string, int> WritesByRecord(const fakedrive::FakeDrive& drive)
{
    std::map<std::string, int> writes;
    for (const std::string& exchange : lmtest::ParameterTableExchanges(drive))
        if (exchange != "r")
            ++writes[exchange];
    return writes;
}

// The records of the write, in the order sent: 20, 324, 326, 329 (the
// drive's values that Write values sends back). Each question the user
// answers Ignore comes after the fourth send of its record, and the next
// record gets its own four sends.
TEST_F(TransferIgnoreTest, AfterIgnoreTheNextEntryIsSentAgainAsOftenBeforeTheUserIsAsked)
{
    DravonDeviceDocument* doc = OpenCompleteDrive(kComPort);
    ASSERT_NE(doc, nullptr) << m_messages.LastMessage();
    auto* frame = dynamic_cast<MainFrame*>(doc->GetDocumentWindow());
    ASSERT_NE(frame, nullptr);
    struct Refusal {
        int index;
        int count; // -1: for good
    };
    struct Case {
        const char* name;
        std::vector<Refusal> refusals;
        std::vector<std::string> asked; // the records the questions were about
        std::map<std::string, int> writes;
    };
    const Case cases[] = {
        {"the first record refused for good, the next busy three times: taken without a question",
         {{20, -1}, {324, 3}},
         {"20"},
         {{"20", 4}, {"324", 4}, {"326", 1}, {"329", 1}}},
        {"two records refused for good: each asked about after its fourth send",
         {{20, -1}, {324, -1}},
         {"20", "324"},
         {{"20", 4}, {"324", 4}, {"326", 1}, {"329", 1}}},
        {"every record refused for good",
         {{20, -1}, {324, -1}, {326, -1}, {329, -1}},
         {"20", "324", "326", "329"},
         {{"20", 4}, {"324", 4}, {"326", 4}, {"329", 4}}},
    };
    bool shot = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_drive.ClearFaults();
        for (const Refusal& refusal : c.refusals)
            RefuseWrites(refusal.index, refusal.count);
        m_drive.ClearLog();
        std::vector<std::string> asked;
        const lmx::MessageBoxHandler recorder =
            lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
                if (request.style & lmx::MD_YES)
                    return wxID_YES;
                if (!(request.style & lmx::MD_RETRY))
                    return wxID_OK;
                // The record the question is about was sent four times when the user hears of it.
                const std::vector<std::string> sofar = lmtest::ParameterTableExchanges(m_drive);
                const auto last = std::find_if(sofar.rbegin(), sofar.rend(), [](const std::string& e) { return e != "r"; });
                if (last == sofar.rend()) {
                    ADD_FAILURE() << "a question before any write";
                    return wxID_ABORT;
                }
                asked.push_back(*last);
                EXPECT_EQ(std::count(sofar.begin(), sofar.end(), *last), 4) << "record " << *last;
                if (!shot && request.parent != nullptr) {
                    lmtest::SaveScreenshot(wxGetTopLevelParent(request.parent), wxT("transfer_ignore_question"));
                    shot = true;
                }
                return wxID_IGNORE;
            });
        wxCommandEvent write(wxEVT_MENU, cmd::WriteValues);
        write.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(write);
        lmtest::Settle();
        lmx::SetMessageBoxHandler(recorder);

        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(WritesByRecord(m_drive), c.writes);
    }
    m_drive.ClearFaults();
}

// A second-family drive refuses the first writes of Write values: each
// question the user answers Ignore comes after the fourth refusal of its
// parameter, and the next parameter gets its own four sends.
class SecondFamilyTransferIgnore : public lmtest::SecondFamilySession {
protected:
    // The writes of the stand-in's action log, one "WriteSingleParameterToDrive(...) -> result" line each.
    std::vector<std::string> Writes() const { return ActionLogLines("WriteSingleParameterToDrive("); }
};

// The parameter a write line names: the line up to its result.
std::string WrittenParameter(const std::string& line)
{
    return line.substr(0, line.find(" -> "));
}

TEST_F(SecondFamilyTransferIgnore, AfterIgnoreTheNextParameterIsSentAgainAsOftenBeforeTheUserIsAsked)
{
    constexpr int32_t kCannotTakeNow = 92;
    // Two parameters' four sends each are refused; the rest are taken.
    Sim<decltype(AxSim_ForceResult)>("AxSim_ForceResult")("WriteSingleParameterToDrive", kCannotTakeNow, 8);
    Sim<decltype(AxSim_ClearActionLog)>("AxSim_ClearActionLog")();
    std::vector<std::vector<std::string>> sentBeforeEachQuestion;
    const lmx::MessageBoxHandler previous =
        lmx::SetMessageBoxHandler([&](const lmx::MessageBoxRequest& request) -> int {
            if (request.style & lmx::MD_YES)
                return wxID_YES;
            if (!(request.style & lmx::MD_RETRY))
                return wxID_OK;
            sentBeforeEachQuestion.push_back(Writes());
            return wxID_IGNORE;
        });
    wxCommandEvent write(wxEVT_MENU, cmd::WriteValues);
    write.SetEventObject(Frame());
    Frame()->GetEventHandler()->ProcessEvent(write);
    lmtest::Settle();
    lmx::SetMessageBoxHandler(previous);

    // Each question comes after four refused sends of one parameter since the
    // question before, the last four sends; what went between was taken.
    // (The stand-in's drive also refuses a parameter of its own for good: a
    // question of its own, after its own four sends.)
    ASSERT_GE(sentBeforeEachQuestion.size(), 2u);
    std::vector<std::string> asked;
    size_t from = 0;
    for (const std::vector<std::string>& sent : sentBeforeEachQuestion) {
        ASSERT_GE(sent.size(), from + 4);
        const std::string parameter = WrittenParameter(sent.back());
        asked.push_back(parameter);
        for (size_t i = from; i < sent.size(); ++i) {
            const bool refusedOfTheQuestion = i + 4 >= sent.size();
            EXPECT_EQ(sent[i].find(" -> 0") == std::string::npos, refusedOfTheQuestion) << sent[i];
            if (refusedOfTheQuestion) {
                EXPECT_EQ(WrittenParameter(sent[i]), parameter);
            }
        }
        from = sent.size();
    }
    // The first two parameters were refused by the forced answers.
    EXPECT_EQ(asked[0].rfind("WriteSingleParameterToDrive(1,1,", 0), 0u) << asked[0];
    EXPECT_EQ(asked[1].rfind("WriteSingleParameterToDrive(1,2,", 0), 0u) << asked[1];
}

} // namespace
