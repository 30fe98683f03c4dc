// The main frame's firmware update entry: the file is checked before anything
// else, the port comes from the port dialog, and the update dialog runs modally
// over the frame against the fake drive.
#include "common.wx/lmxconsole.h"
#include "common.wx/lmxwindowpos.h"
#include "src/base/appservices.h"
#include "src/documents/dravonfileformat.h"
#include "src/kit/connectionsuspender.h"
#include "src/service/firmwareupdatedialog.h"
#include "src/service/srecordfile.h"
#include "src/shell/batchmessages.h"
#include "src/shell/commandline.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/service/srecord_support.h"
#include "tests/src/shell/batchfiles_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/src/shell/mainframefixture.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kComPort = 7;
constexpr uint32_t kImageAddress = 0x20000;

class MainFrameFirmwareTest : public lmtest::MainFrameTest {
protected:
    void SetUp() override
    {
        FirmwareUpdateDialog::Delays delays;
        delays.afterResetMs = delays.afterStartMs = delays.afterDisconnectMs = delays.withoutConnectionMs = 5;
        m_savedDelays = FirmwareUpdateDialog::GetDefaultDelays();
        FirmwareUpdateDialog::SetDefaultDelays(delays);
        ConnectionSuspender::SetPortDialog([this](wxWindow*, const wxString&, const wxString&, wxString& port, int,
                                                  const wxString&, int serialOnly) {
            ++m_portDialogs;
            EXPECT_NE(serialOnly, 0);
            port = wxT("serial.zsp:COM7");
            return wxID_OK;
        });
        zsptest::PrepareForConnect(m_drive, 3, 0x0391);
        m_drive.SetBootLoader(true);
        ASSERT_TRUE(m_drive.StartPty(kComPort));
        m_frame = MainFrame::FindOrCreate(manager.get());
        m_frame->Show();
    }

    void TearDown() override
    {
        SetFirmwareUpdateDialog({});
        SetBatchMode(false);
        SetBatchFailed(false);
        SetBatchPortText(wxString());
        ConnectionSuspender::SetPortDialog({});
        FirmwareUpdateDialog::SetDefaultDelays(m_savedDelays);
    }

    // The update dialog answers `answer` at once and records what it was given
    // and parameter 20's value in the drive at that moment.
    void AnswerUpdateDialog(int answer)
    {
        SetFirmwareUpdateDialog([this, answer](wxWindow* parent, const wxString& port, const wxString& path, unsigned) {
            m_updates.push_back({parent, port, path, lmtest::StoredSpeed(m_drive)});
            return answer;
        });
    }

    // A valid S-record file in the test folder.
    wxString FirmwareFile(const char* name = "fw.rec")
    {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(kImageAddress, 48, 16)));
        return wxString::FromUTF8(path);
    }

    // The console lines written since the given count.
    static std::vector<wxString> ConsoleSince(size_t count)
    {
        const wxArrayString& lines = lmx::GetConsoleLines();
        return std::vector<wxString>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size())),
                                     lines.end());
    }
    static bool Has(const std::vector<wxString>& lines, const wxString& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static ptrdiff_t IndexOf(const std::vector<wxString>& lines, const wxString& line)
    {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }

    struct Update {
        wxWindow* parent;
        wxString port;
        wxString path;
        float speedInDrive;
    };
    std::vector<Update> m_updates;
    lmtest::MessageRecorder m_messages;
    lmtest::TempDir m_dir;
    fakedrive::FakeDrive m_drive;
    MainFrame* m_frame = nullptr;
    int m_portDialogs = 0;
    FirmwareUpdateDialog::Delays m_savedDelays;
};

// From the Device menu: the chosen S-record file is updated and its folder remembered.
TEST_F(MainFrameFirmwareTest, TheMenuUpdatesTheChosenFileAndRemembersItsFolder)
{
    const wxString file = FirmwareFile();
    AnswerUpdateDialog(wxID_OK);
    const lmtest::WindowSettingsCleanup cleanup(m_frame);
    {
        lmtest::ChosenFiles chosen({file});
        wxCommandEvent command(wxEVT_MENU, cmd::FirmwareUpdate);
        command.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(command);
        ASSERT_EQ(chosen.asked.size(), 1u);
        EXPECT_NE(chosen.asked[0].wildcard.Find(wxT("*.rec")), wxNOT_FOUND);
    }
    ASSERT_EQ(m_updates.size(), 1u);
    EXPECT_EQ(m_updates[0].path, file);
    wxString folder;
    EXPECT_TRUE(lmx::ReadWindowSetting(m_frame, wxT("FirmwarePath"), folder));
    EXPECT_EQ(folder, wxString::FromUTF8(m_dir.Path()));
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Records of one row and records longer than one page write of the link
// leave the flash holding exactly the file's bytes.
TEST_F(MainFrameFirmwareTest, TheUpdateRunsModallyOnTheChosenPort)
{
    const size_t recordSizes[] = {16, 128};
    for (size_t recordBytes : recordSizes) {
        SCOPED_TRACE(testing::Message() << recordBytes << "-byte records");
        const uint32_t address = kImageAddress + static_cast<uint32_t>(recordBytes) * 0x100;
        std::vector<uint8_t> image;
        const std::string path = m_dir.File("fw.rec");
        ASSERT_TRUE(lmtest::WriteFileBytes(path, srectest::Image(address, 3 * recordBytes, recordBytes, &image)));
        EXPECT_EQ(m_frame->UpdateFirmware(wxString(path)), wxID_OK);
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
        EXPECT_EQ(m_drive.Page(0x80, address, image.size()), image);
        EXPECT_TRUE(m_frame->IsEnabled());
    }
    EXPECT_EQ(m_portDialogs, 2);
}

// A file the update could not write whole, or that holds nothing to write, is
// refused before a port is chosen: the drive is never switched to its boot loader.
TEST_F(MainFrameFirmwareTest, AnInvalidFileIsReportedBeforeAPortIsChosen)
{
    const std::string kS7 = srectest::Record('7', "00000000") + "\n";
    const wxString kNotValid = wxT("E121 File %s is not a valid SREC file!");
    const wxString kNoData = wxT("The file '%s' holds no data to program. Nothing was sent to the drive.");
    const struct {
        std::string text;
        wxString message;
    } files[] = {
        {srectest::DataRecord('1', 0, {1, 2}) + "\n", kNotValid},
        {srectest::DataRecord('3', 0, std::vector<uint8_t>(241, 0x5A)) + "\n" + kS7, kNotValid},
        {srectest::DataRecord('3', 0xFFFFFFF8, {1}) + "\n" + kS7, kNotValid},
        {srectest::Record('0', "000048445200") + "\n" + kS7, kNoData},
        {srectest::DataRecord('2', 0x100, {}) + "\n" + kS7, kNoData},
        {srectest::DataRecord('1', 0x10, {1, 2}) + "\n" + srectest::DataRecord('1', 0x11, {3}) + "\n" + kS7,
         wxT("Records of the file '%s' give different bytes for address #00000011. Nothing was sent to the drive.")},
    };
    const std::string path = m_dir.File("fw.rec");
    for (const auto& file : files) {
        SCOPED_TRACE(file.text.substr(0, 16));
        ASSERT_TRUE(lmtest::WriteFileBytes(path, file.text));
        EXPECT_EQ(m_frame->UpdateFirmware(wxString(path)), wxID_CANCEL);
        EXPECT_EQ(m_messages.LastMessage(), wxString::Format(file.message, path));
    }
    EXPECT_EQ(m_portDialogs, 0);
    EXPECT_TRUE(m_drive.Requests().empty());
}

// The drive runs firmware 3.91; the version given with the file decides
// whether the update runs and whether the user is asked first.
TEST_F(MainFrameFirmwareTest, TheGivenVersionDecidesWhetherTheDriveIsUpdated)
{
    const wxString kQuestion = wxT("Firmware in device ('03.91') is newer than firmware file ('03.90')!\n"
                                   "Are you sure you want to overwrite the firmware?");
    struct Case {
        const wxChar* version;
        int answer;         // the question's answer, when one is asked
        bool asked;
        bool updated;
        const wxChar* line; // a console line the case writes
    };
    const Case cases[] = {
        {wxT("3.91"), 0, false, false, wxT("Firmware update not necessary.")},
        {wxT("3.92"), 0, false, true, wxT("Firmware in device: '03.91'")},
        {wxT("4"), 0, false, true, wxT("Firmware in device: '03.91'")},
        {wxT("3.90"), wxID_NO, true, false, wxT("Firmware in device: '03.91'")},
        {wxT("3.90"), wxID_YES, true, true, wxT("Firmware in device: '03.91'")},
        {wxT("3"), wxID_NO, true, false, wxT("Firmware in device: '03.91'")},
    };
    const wxString file = FirmwareFile();
    AnswerUpdateDialog(wxID_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.version) + wxString::Format(wxT(" answer %d"), c.answer));
        m_updates.clear();
        m_messages.Clear();
        m_messages.SetAnswer(c.answer);
        const size_t before = lmx::GetConsoleLines().size();
        EXPECT_EQ(m_frame->UpdateFirmware(file, c.version, wxT("serial.zsp:COM7")), wxID_OK);
        const std::vector<wxString> lines = ConsoleSince(before);
        EXPECT_TRUE(Has(lines, c.line));
        EXPECT_EQ(Has(lines, wxT("Firmware update not necessary.")), !c.updated && !c.asked);
        ASSERT_EQ(m_messages.Count(), c.asked ? 1u : 0u) << m_messages.LastMessage();
        if (c.asked && wxString(c.version) == wxT("3.90")) {
            EXPECT_EQ(m_messages.LastMessage(), kQuestion);
        }
        ASSERT_EQ(m_updates.size(), c.updated ? 1u : 0u);
        if (c.updated) {
            EXPECT_EQ(m_updates[0].port, wxT("serial.zsp:COM7"));
            EXPECT_EQ(m_updates[0].path, file);
            EXPECT_EQ(m_updates[0].parent, m_frame);
        }
    }
    EXPECT_EQ(m_portDialogs, 0);
}

TEST_F(MainFrameFirmwareTest, AnInvalidVersionIsReportedAndTheUpdateRunsUnchecked)
{
    AnswerUpdateDialog(wxID_OK);
    EXPECT_EQ(m_frame->UpdateFirmware(FirmwareFile(), wxT("3.x"), wxT("serial.zsp:COM7")), wxID_OK);
    EXPECT_EQ(m_messages.LastMessage(), wxT("E133 Invalid version: '3.x'!"));
    EXPECT_EQ(m_updates.size(), 1u);
    // No version check: nothing asked the drive before the update.
    EXPECT_TRUE(m_drive.Requests().empty());
}

TEST_F(MainFrameFirmwareTest, UnattendedANewerDriveKeepsItsFirmwareAndTheRunGoesOn)
{
    SetBatchMode(true);
    const lmx::MessageBoxHandler previous = lmx::SetMessageBoxHandler(AnswerBoxOnConsole);
    AnswerUpdateDialog(wxID_OK);
    const size_t before = lmx::GetConsoleLines().size();
    EXPECT_EQ(m_frame->UpdateFirmware(FirmwareFile(), wxT("3.90"), wxT("serial.zsp:COM7")), wxID_OK);
    lmx::SetMessageBoxHandler(previous);
    EXPECT_TRUE(m_updates.empty());
    EXPECT_TRUE(Has(ConsoleSince(before), wxT("Batch mode answers: No")));
}

// After a successful update of a batch run the parameter-update file of the
// same name follows; without a batch run or after a failed update it does not.
TEST_F(MainFrameFirmwareTest, TheUpdateFileBesideTheFirmwareFollowsOnlyASuccessfulBatchUpdate)
{
    lmtest::SetDriveSpeed(m_drive, 9.0f);
    const wxString file = FirmwareFile();
    const wxString sibling = wxString::FromUTF8(m_dir.File("fw.drvdownload"));
    ASSERT_TRUE(lmtest::WriteSpeedFile(sibling.ToStdString(), DravonParameterUpdateFileFormat()));
    const wxString line = wxT("File download: '") + sibling + wxT("'");
    struct Case {
        bool batch;
        int dialogResult;
        bool downloaded;
    };
    const Case cases[] = {{false, wxID_OK, false}, {true, wxID_CANCEL, false}, {true, wxID_OK, true}};
    BatchRequest request;
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format(wxT("batch %d dialog %d"), c.batch, c.dialogResult));
        m_frame->SetBatchOptions(c.batch ? &request : nullptr);
        AnswerUpdateDialog(c.dialogResult);
        const size_t before = lmx::GetConsoleLines().size();
        EXPECT_EQ(m_frame->UpdateFirmware(file, wxString(), wxT("serial.zsp:COM7")), c.dialogResult);
        EXPECT_EQ(Has(ConsoleSince(before), line), c.downloaded);
        EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), c.downloaded ? 42.0f : 9.0f);
    }
    m_frame->SetBatchOptions(nullptr);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

TEST_F(MainFrameFirmwareTest, TheDocumentsManualControlIsResetAfterTheUpdate)
{
    lmtest::TestFamilyDocument* doc = OpenDocument();
    MainFrame* frame = FrameOf(doc);
    doc->ClearCalls();
    AnswerUpdateDialog(wxID_CANCEL);
    EXPECT_EQ(frame->UpdateFirmware(FirmwareFile(), wxString(), wxT("serial.zsp:COM7")), wxID_CANCEL);
    EXPECT_EQ(m_updates.size(), 1u);
    EXPECT_EQ(doc->CountCalls("ResetManualControl"), 1u);
}

// Firmware files are written before every parameter file, whatever their order
// on the command line.
TEST_F(MainFrameFirmwareTest, ABatchWritesTheFirmwareBeforeTheParameterFiles)
{
    lmtest::SetDriveSpeed(m_drive, 9.0f);
    const std::string drv = m_dir.File("a.drv");
    ASSERT_TRUE(lmtest::WriteSpeedFile(drv, DravonDeviceFileFormat()));
    const wxString rec = FirmwareFile("b.rec");
    BatchRequest request;
    request.downloadFiles.Add(wxString::FromUTF8(drv));
    request.downloadFiles.Add(rec);
    SetBatchPortText(wxT("serial.zsp:COM7"));
    m_frame->SetBatchOptions(&request);
    AnswerUpdateDialog(wxID_OK);
    // A failing write ends instead of being repeated.
    m_messages.SetAnswer(wxID_ABORT);
    const size_t before = lmx::GetConsoleLines().size();
    m_frame->ExecuteBatch();
    ASSERT_EQ(m_updates.size(), 1u);
    EXPECT_EQ(m_updates[0].path, rec);
    EXPECT_FLOAT_EQ(m_updates[0].speedInDrive, 9.0f);
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), 42.0f);
    const std::vector<wxString> lines = ConsoleSince(before);
    EXPECT_LT(IndexOf(lines, wxT("Firmware update: '") + rec + wxT("'")),
              IndexOf(lines, wxT("File download: '") + wxString::FromUTF8(drv) + wxT("'")));
    // In the window the run is done once and its log page goes.
    EXPECT_EQ(m_frame->GetBatchRequest(), nullptr);
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.LastMessage();
}

// Unattended, an invalid firmware file fails the run: the parameter files
// after it are not written and the frame closes.
TEST_F(MainFrameFirmwareTest, AnInvalidFirmwareFileEndsTheBatchRun)
{
    lmtest::SetDriveSpeed(m_drive, 9.0f);
    const std::string drv = m_dir.File("a.drv");
    ASSERT_TRUE(lmtest::WriteSpeedFile(drv, DravonDeviceFileFormat()));
    const std::string rec = m_dir.File("b.rec");
    ASSERT_TRUE(lmtest::WriteFileBytes(rec, "S1 not a record\n"));
    BatchRequest request;
    request.downloadFiles.Add(wxString::FromUTF8(drv));
    request.downloadFiles.Add(wxString::FromUTF8(rec));
    SetBatchMode(true);
    SetBatchPortText(wxT("serial.zsp:COM7"));
    m_frame->SetBatchOptions(&request);
    AnswerUpdateDialog(wxID_OK);
    const size_t before = lmx::GetConsoleLines().size();
    m_frame->ExecuteBatch();
    EXPECT_TRUE(HasBatchFailed());
    EXPECT_TRUE(m_updates.empty());
    EXPECT_FLOAT_EQ(lmtest::StoredSpeed(m_drive), 9.0f);
    const std::vector<wxString> lines = ConsoleSince(before);
    EXPECT_TRUE(Has(lines, wxT("Switch to batch mode")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const wxString& line) { return line.Contains(wxT("E121 File ")); }));
    // The frame closed: it is gone once the pending deletions ran.
    lmtest::Settle();
    const auto& frames = lmx::DocFrame::GetFrames();
    EXPECT_EQ(std::find(frames.begin(), frames.end(), m_frame), frames.end());
}

} // namespace
