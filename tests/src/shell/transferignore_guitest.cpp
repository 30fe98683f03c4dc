// Device > Write values on a drive that keeps refusing records, while the
// user answers the error question with Ignore: the entry after an ignored one
// is sent again as often as any entry before the user hears of it, so a drive
// busy for a moment takes it without a question.
#include "src/documents/dravondevicedocument.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/screenshot.h"
#include "tools/fakedrive/drivetables.h"

#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxmessagehook.h"

#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

} // namespace
