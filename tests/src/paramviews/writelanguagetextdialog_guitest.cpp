#include "src/paramviews/writelanguagetextdialog.h"

#include "src/base/appservices.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kComPort = 7;
constexpr uint16_t kParameterTable = 9;

// Whether some request carried the text among its bytes.
bool Sent(const fakedrive::FakeDrive& drive, const std::string& text)
{
    for (const fakedrive::Frame& frame : drive.Requests()) {
        if (std::search(frame.data.begin(), frame.data.end(), text.begin(), text.end()) != frame.data.end())
            return true;
    }
    return false;
}

class LanguageTextWrite : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxT("language"));
        ASSERT_TRUE(drive.StartPty(kComPort));
        zsptest::PrepareForConnect(drive, 3, 0x0391);
        // The drive answers each parameter's record by its index.
        drive.SetTableRecords(kParameterTable,
                              {{20, zsptest::RecordBytes(zsptest::MakeParameter(20, "Old", 1.0f))},
                               {21, zsptest::RecordBytes(zsptest::MakeParameter(21, "Old", 1.0f))},
                               {22, zsptest::RecordBytes(zsptest::MakeParameter(22, "Old", 1.0f))}});
        // A failure ends the write rather than being retried.
        messages.SetAnswer(wxID_ABORT);
        SetLabel(0x20014, L"Speed");
        // The language has no text of its own for 0x20015.
        SetLabel(0x20015, L"");
        SetLabel(0x20016, L"Torque");
    }
    void TearDown() override { frame->Destroy(); }

    void SetLabel(uint32_t id, const wchar_t* label)
    {
        texts.CreateAndSetProperty(id, wxT("label"), lm::Variant(std::wstring(label)),
                                   lmx::PropertyMap::SetMode::ConvertOrCreate, nullptr);
    }

    wxFrame* frame = nullptr;
    lmtest::MessageRecorder messages;
    fakedrive::FakeDrive drive;
    lmx::ParameterObjectVector texts;
};

// The names the drive was given, by parameter index, in the order written.
std::vector<std::pair<unsigned, wxString>> NamesWritten(const fakedrive::FakeDrive& drive)
{
    std::vector<std::pair<unsigned, wxString>> names;
    for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
        if (exchange.op != 'w' || exchange.where != kParameterTable ||
            exchange.payload.size() < ZSP::RecordBase::kSize)
            continue;
        ZSP::ParameterRecord record;
        std::copy(exchange.payload.begin(), exchange.payload.begin() + ZSP::RecordBase::kSize, record.Bytes());
        wxString name;
        record.GetDefaultName(name);
        names.emplace_back(record.GetIndex(), name);
    }
    return names;
}

// Each label goes into the drive as the name of its parameter over a
// connection of the dialog's own; a label the language lacks leaves the
// drive's own name, and the labels after it are still written. What is not a
// parameter (0x30001) is passed over.
TEST_F(LanguageTextWrite, WritesEveryLabelTheLanguageHas)
{
    WriteLanguageTextDialog dialog(frame, &texts, L"serial.zsp:COM7");
    dialog.GetIdList() = {0x20014, 0x30001, 0x20015, 0x20016};
    // Shot once the first name is in work, outside the timer's callback.
    bool shoot = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (shoot || dialog.GetLastProgress() > 100)
            return;
        shoot = true;
        dialog.CallAfter([&] { lmtest::SaveScreenshot(&dialog, wxT("write_language_text_dialog")); });
    });
    watch.Start(1);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    watch.Stop();
    EXPECT_TRUE(shoot);
    const std::vector<std::pair<unsigned, wxString>> written = {{20, wxT("Speed")}, {22, wxT("Torque")}};
    EXPECT_EQ(NamesWritten(drive), written);
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

// A failed name is asked for again three times before it is reported: one
// the drive write-protects goes to it four times and is reported; one whose
// record read lost its reply once is asked for again and written.
TEST_F(LanguageTextWrite, AFailedNameIsAskedForAgainThreeTimes)
{
    constexpr uint8_t kWriteProtected = 0x89;
    struct Case {
        const char* name;
        uint8_t writeError;               // of every record write; 0 none
        fakedrive::FaultSetting readFault; // of the replies to the record's read
        int result;
        size_t reads;
        size_t writes;
    };
    const Case cases[] = {
        {"write protected", kWriteProtected, {}, wxID_CANCEL, 4, 4},
        {"the read's reply lost once", 0, {fakedrive::Fault::NoReply, 0, 1}, wxID_OK, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        drive.ClearLog();
        drive.SetTableWriteError(kParameterTable, c.writeError);
        drive.SetRecordReadFault(kParameterTable, 20, c.readFault);
        WriteLanguageTextDialog dialog(frame, &texts, L"serial.zsp:COM7");
        dialog.GetIdList() = {0x20014};
        EXPECT_EQ(dialog.ShowModal(), c.result);
        size_t reads = 0;
        size_t writes = 0;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(drive)) {
            if (exchange.where == kParameterTable)
                ++(exchange.op == 'w' ? writes : reads);
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(writes, c.writes);
        if (c.result == wxID_OK) {
            EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
        } else {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_TRUE(messages.LastMessage().Contains(wxT("write protected"))) << messages.LastMessage();
        }
    }
    drive.SetTableWriteError(kParameterTable, 0);
}

// Without a port given or chosen nothing is written; an unattended run asks nobody.
TEST_F(LanguageTextWrite, WithoutAPortNothingIsWritten)
{
    SetBatchMode(true);
    EXPECT_EQ(ShowWriteLanguageTextDialog(frame, nullptr, &texts, {0x20014}, 2, wxString()), wxID_CANCEL);
    SetBatchMode(false);
    EXPECT_FALSE(Sent(drive, "Speed"));
    EXPECT_EQ(messages.Count(), 0u) << messages.LastMessage();
}

} // namespace
