// The parameter window on a drive: the fake drive on a pseudo-terminal takes
// what the Write tool and the automatic write send, and answers what the Read
// tool asks for.
#include "tests/support/testpaths.h"
#include "src/paramviews/parameterframe.h"

#include "src/base/appservices.h"
#include "src/documents/dravondevicedocument.h"
#include "src/paramviews/parametergrid.h"
#include "tests/src/comm/connecteddrive_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/eventpump.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modaldriver.h"
#include "tests/support/screenshot.h"

#include "common.wx/lmxcombobox.h"
#include "common.wx/lmxmessagehook.h"
#include "common.wx/lmxrestext.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr lmx::ParameterId kDrive = 0x20045;
// A parameter only the drive holds, in a group of its own.
constexpr unsigned kRampIndex = 0x46;
constexpr unsigned kRampGroup = 5;
constexpr uint16_t kMMITable = 90;
// What a drive answers for a record it does not have: "address not accessible".
constexpr uint8_t kNoSuchRecord = 1;

// Clicks a tool of the frame's tool bar.
void ClickTool(wxFrame* frame, int id)
{
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->GetToolEnabled(id)) << id;
    wxCommandEvent click(wxEVT_TOOL, id);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
}

class FrameOnADrive : public testing::Test, public zsptest::ConnectedDriveHarness {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        // Room for the values the tests write: the document refuses what lies outside the limits.
        ConnectDocument({{zsptest::MakeParameter(0x45, "Drive", 5.0f), 0.0, 1000.0}});
        ASSERT_FALSE(HasFatalFailure());
        m_frame = new ParameterFrame(ParameterFrame::ParValue, -1, m_document.get(), nullptr, nullptr, wxString());
        lmtest::Settle();
        m_drive.ClearLog();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        lmtest::Settle();
        DisconnectDocument();
        lmx::SetResourcesDir(wxString());
    }

    // A value changed in the document only, as a file or the administration would.
    void ChangeInDocument(double value)
    {
        ASSERT_EQ(m_document->SetParameterProperty(kDrive, wxT("value"), lm::Variant(value), false, nullptr, -1), 0);
        ASSERT_TRUE(m_document->IsPropertyModified(kDrive, wxT("value")));
    }

    // The drive's parameter records from now on; other indexes it does not have.
    void HoldOnDrive(const std::vector<ZSP::ParameterRecord>& records)
    {
        std::map<uint8_t, zsptest::Bytes> byIndex;
        for (const ZSP::ParameterRecord& record : records)
            byIndex[static_cast<uint8_t>(record.GetIndex())] = zsptest::RecordBytes(record);
        m_drive.SetTableRecords(kParameterTable, byIndex);
        m_drive.SetMissingRecordError(kParameterTable, kNoSuchRecord);
    }

    // The record indexes (low and high byte) of the drive's table reads, in order.
    std::vector<unsigned> ReadsOfTable(uint16_t table) const
    {
        std::vector<unsigned> indexes;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            if (exchange.op == 'r' && exchange.where == table && exchange.payload.size() >= 2)
                indexes.push_back(exchange.payload[0] | unsigned{exchange.payload[1]} << 8);
        }
        return indexes;
    }

    std::string ValueCell(ParameterFrame* frame, lmx::ParameterId id) const
    {
        ParameterGrid* grid = frame->GetGrid();
        return grid->GetCellValue(grid->FindRow(id), grid->FindColumn(wxT("value"))).ToStdString();
    }

    lmtest::MessageRecorder m_messages{wxID_NO};
    ParameterFrame* m_frame = nullptr;
};

bool Holds(const std::vector<unsigned>& values, unsigned value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The whole read list goes to the drive, the firmware version first; what the
// drive holds replaces the document's values, a parameter new to the document
// gets its row, and its group is offered in the group box.
TEST_F(FrameOnADrive, TheReadToolShowsWhatTheDriveHolds)
{
    ZSP::ParameterRecord ramp = zsptest::MakeParameter(kRampIndex, "Ramp", 12.0f);
    ramp.SetIndexWord(kRampIndex, kRampGroup, false);
    HoldOnDrive({zsptest::MakeParameter(0x45, "Drive", 77.0f), ramp});
    const lmx::ParameterId rampId = ZSP::ParameterIndexToId(kRampIndex);
    ASSERT_EQ(m_frame->GetGrid()->FindRow(rampId), -1);
    ASSERT_FALSE(m_frame->GetGroupBox()->SelectValue(kRampGroup));
    {
        // The read ends by itself; the driver only guards against a hang.
        lmtest::ModalDriver watchdog({[](wxDialog*) {}});
        ClickTool(m_frame, ParameterFrame::kReadId);
        EXPECT_EQ(watchdog.Opened().size(), 1u);
    }
    const std::vector<unsigned> reads = ReadsOfTable(kParameterTable);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), 0x101u) << "the firmware version comes first";
    EXPECT_TRUE(Holds(reads, 0x45));
    EXPECT_TRUE(Holds(reads, kRampIndex));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    // The end of the read reaches the document after the dialog.
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_frame->GetGrid()->FindRow(rampId) != -1; }));
    EXPECT_EQ(ValueCell(m_frame, kDrive).rfind("77", 0), 0u) << ValueCell(m_frame, kDrive);
    EXPECT_EQ(ValueCell(m_frame, rampId).rfind("12", 0), 0u) << ValueCell(m_frame, rampId);
    EXPECT_TRUE(m_frame->GetGroupBox()->SelectValue(kRampGroup));
    lmtest::SaveScreenshot(m_frame, wxT("parameterframe_read_from_drive"));
}

// The MMI administration reads the drive's operating-panel entries over a
// connection of its own until the drive has no more, then shows them; the
// document is connected again afterwards.
TEST_F(FrameOnADrive, TheMMIReadToolShowsTheDrivesPanelEntries)
{
    m_frame->Destroy();
    m_frame = new ParameterFrame(ParameterFrame::MMIAdmin, -1, m_document.get(), nullptr, nullptr, wxString());
    lmtest::Settle();
    std::map<uint8_t, zsptest::Bytes> entries;
    for (unsigned index : {0u, 1u})
        entries[static_cast<uint8_t>(index)] = zsptest::RecordBytes(zsptest::MakeMMI(index, "Panel"));
    m_drive.SetTableRecords(kMMITable, entries);
    // Any other record reads as one without an index: the end of the list.
    m_drive.SetTable(kMMITable, zsptest::Bytes(ZSP::RecordBase::kSize, 0xFF));
    m_drive.ClearLog();
    {
        lmtest::ModalDriver watchdog({[](wxDialog*) {}});
        ClickTool(m_frame, ParameterFrame::kReadId);
        EXPECT_EQ(watchdog.Opened().size(), 1u);
    }
    const std::vector<unsigned> reads = ReadsOfTable(kMMITable);
    EXPECT_TRUE(Holds(reads, 0) && Holds(reads, 1) && Holds(reads, 2)) << reads.size();
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_frame->GetGrid()->FindRow(ZSP::MMIIndexToId(1)) != -1; }));
    EXPECT_NE(m_frame->GetGrid()->FindRow(ZSP::MMIIndexToId(0)), -1);
    EXPECT_TRUE(lmtest::DeliverUntil([&] { return m_document->IsConnected(); }));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
    lmtest::SaveScreenshot(m_frame, wxT("parameterframe_mmi_read_from_drive"));
}

TEST_F(FrameOnADrive, TheWriteToolSendsTheChangedValues)
{
    ASSERT_NE(m_frame->GetGrid()->FindRow(kDrive), -1);
    ChangeInDocument(42.0);
    ClickTool(m_frame, ParameterFrame::kWriteId);
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 42.0f; })) << DriveValue();
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(FrameOnADrive, SwitchingAutoWriteOnSendsWhatWasChangedAtOnce)
{
    ChangeInDocument(43.0);
    wxCheckBox* box = m_frame->GetAutoWriteBox();
    ASSERT_NE(box, nullptr);
    box->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(1);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(m_document->IsAutoWrite());
    ASSERT_TRUE(lmtest::DeliverUntil([&] { return DriveValue() == 43.0f; })) << DriveValue();
    lmtest::SaveScreenshot(m_frame, wxT("parameterframe_autowrite_on_drive"));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// ---- The read on the built-in simulator ----

// The program's own first-family document on the shipped simulator file.
class SimulatedDrive : public DravonDeviceDocument {
public:
    using InverterDocument::SetConnectionState;
};

// Answers the error boxes with the given buttons in turn, as a person would,
// and keeps what each box said; a box beyond the answers is aborted, so that
// no read can go on without an answer.
class ErrorBoxAnswers {
public:
    explicit ErrorBoxAnswers(std::vector<int> answers) : m_answers(std::move(answers))
    {
        m_previous = lmx::SetMessageBoxHandler([this](const lmx::MessageBoxRequest& request) {
            m_asked.push_back(request.message);
            return m_asked.size() <= m_answers.size() ? m_answers[m_asked.size() - 1] : int{wxID_ABORT};
        });
    }
    ~ErrorBoxAnswers() { lmx::SetMessageBoxHandler(m_previous); }
    ErrorBoxAnswers(const ErrorBoxAnswers&) = delete;
    ErrorBoxAnswers& operator=(const ErrorBoxAnswers&) = delete;

    const std::vector<wxString>& Asked() const { return m_asked; }

private:
    std::vector<int> m_answers;
    std::vector<wxString> m_asked;
    lmx::MessageBoxHandler m_previous;
};

class FrameOnTheSimulator : public testing::Test {
protected:
    void SetUp() override
    {
        lmx::SetResourcesDir(wxString::FromUTF8(lmtest::SourceResourcesDir()));
        wxConfigBase::Get()->DeleteGroup(wxT("/LastRun"));
        SetAccessLevel(4);
    }
    void TearDown() override
    {
        Close();
        SetAccessLevel(2);
        lmx::SetResourcesDir(wxString());
    }

    // A simulator document, connected, in the value list.
    void Open()
    {
        Close();
        lmtest::MessageRecorder quiet(wxID_ABORT);
        m_document = std::make_unique<SimulatedDrive>();
        ASSERT_TRUE(m_document->OnOpenDocument(lmx::GetProgramDataDir() + wxT("/files/@SIMULATOR@.drv")));
        ASSERT_TRUE(lmtest::DeliverUntil([&] { return m_document->IsConnected(); }));
        m_frame = new ParameterFrame(ParameterFrame::ParValue, -1, m_document.get(), nullptr, nullptr, wxString());
        lmtest::Settle();
    }
    // The window goes before its document.
    void Close()
    {
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        lmtest::Settle();
        m_document.reset();
    }

    std::unique_ptr<SimulatedDrive> m_document;
    ParameterFrame* m_frame = nullptr;
};

// The simulator answers its actual values only, so the read of the whole list
// meets a parameter it does not simulate at once. Asking again or moving on
// would bring the same answer back: whatever the person would answer, the read
// says so in one message and ends, and afterwards read and write follow the
// document's connection.
TEST_F(FrameOnTheSimulator, AReadOfWhatTheSimulatorLacksSaysSoOnceAndEnds)
{
    for (int answer : {wxID_ABORT, wxID_CANCEL, wxID_RETRY, wxID_IGNORE}) {
        SCOPED_TRACE(testing::Message() << "answer " << answer);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        ErrorBoxAnswers person({answer, answer, answer});
        {
            lmtest::ModalDriver watchdog({[](wxDialog*) {}});
            ClickTool(m_frame, ParameterFrame::kReadId);
            EXPECT_EQ(watchdog.Opened().size(), 1u);
        }
        lmtest::Settle();
        ASSERT_EQ(person.Asked().size(), 1u);
        const wxString& asked = person.Asked().front();
        EXPECT_TRUE(asked.StartsWith(wxT("Reading parameter failed!\nE296 "))) << asked;
        EXPECT_TRUE(asked.EndsWith(wxT("The built-in simulator does not offer this!"))) << asked;
        EXPECT_TRUE(m_document->IsConnected());
        EXPECT_EQ(m_frame->GetToolBar()->GetToolEnabled(ParameterFrame::kReadId), m_document->IsConnected());
    }
}

} // namespace
