#include "src/paramviews/writeparametersdialog.h"

#include "src/comm/connectionsuspender.h"
#include "src/comm/dravonreplyevents.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/service/lookuptableblock.h"
#include "tests/src/comm/comthreadprobe_support.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kComPort = 7;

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

// The drive: every queued write is answered with the result the test chose for its id.
class ProbeDrive : public wxTimer {
public:
    ProbeDrive(zsptest::DravonProbe& probe, std::vector<std::pair<uint32_t, int>> results)
        : m_probe(probe), m_results(std::move(results))
    {
        Start(5);
    }
    std::vector<uint32_t> written;

    void Notify() override
    {
        while (lmx::ThreadCommandProcessor* command = m_probe.Commands().Pop(50)) {
            delete command;
            if (written.empty())
                lmtest::SaveScreenshot(dynamic_cast<wxWindow*>(m_probe.GetReplyHandler()),
                                       wxT("write_parameters_dialog"));
            if (m_results.empty())
                return;
            const auto [id, result] = m_results.front();
            m_results.erase(m_results.begin());
            written.push_back(id);
            DravonParameterSetWxEvent reply;
            reply.GetValueBlock().SetId(id);
            reply.GetValueBlock().SetResult(result);
            wxPostEvent(m_probe.GetReplyHandler(), reply);
        }
    }

private:
    zsptest::DravonProbe& m_probe;
    std::vector<std::pair<uint32_t, int>> m_results;
};

TEST_F(WriteDialogTest, WritesParametersAndPanelEntriesAndReportsWhatWasWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> replies;
        int result;
        std::vector<uint32_t> written;
        size_t boxes;
    };
    const std::vector<Case> cases = {
        {"all written; values that are not writable are passed over", {{0x20014, 0}, {0x20015, 0}, {0xE0003, 0}},
         wxID_OK, {0x20014, 0x20015, 0xE0003}, 0},
        {"40 skips the entry without a word and without counting it",
         {{0x20014, 40}, {0x20015, 0}, {0xE0003, 0}}, wxID_OK, {0x20015, 0xE0003}, 0},
        {"a reply about another entry fails the current one until aborted",
         {{0x20015, 0}, {0x20015, 0}, {0x20015, 0}, {0x20015, 0}}, wxID_CANCEL, {}, 1},
    };
    messages.SetAnswer(wxID_ABORT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        zsptest::DravonProbe probe;
        ProbeDrive drive(probe, c.replies);
        WriteParametersDialog dialog(frame, &source, nullptr, &probe, 1, 0);
        dialog.GetIdList() = {0x20014, 0x30001, 0x20015, 0xE0003};
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.GetWrittenIds(), c.written);
        EXPECT_EQ(messages.Count(), c.boxes) << messages.LastMessage();
    }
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
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.LastMessage().Find(wxT("E219")), wxNOT_FOUND) << messages.LastMessage();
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
