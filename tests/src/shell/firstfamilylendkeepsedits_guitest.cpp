// Device > Read, or File > Download, on the fake first-family drive, right
// after the user typed a value into the parameter window and a correction of
// it, while the drive is slow to answer the first: the document lends its
// thread to the transfer with the correction still queued behind that write.
// The correction is the user's value, which the window took: it reaches the
// drive before the transfer's own requests, however late the drive answers,
// and the window never waits for it. A read then shows it; a download's
// value, which the user chose after typing, is written over it.
#include "src/comm/zspvalueids.h"
#include "src/documents/dravondevicedocument.h"
#include "src/kit/inverterview.h"
#include "src/paramviews/parameterframe.h"
#include "src/paramviews/parametergrid.h"
#include "src/shell/mainframe/mainframe.h"
#include "src/shell/mainframe/menurules.h"
#include "tests/src/comm/zspdrive_support.h"
#include "tests/src/paramviews/parametergrid_support.h"
#include "tests/src/shell/drivesession_support.h"
#include "tests/src/shell/explorer_support.h"
#include "tests/src/shell/filedialogentry_support.h"
#include "tests/support/tempdir.h"
#include "tools/fakedrive/drivetables.h"
#include "tools/fakedrive/wirelog.h"

#include "common.wx/lmxdocview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kComPort = 27;
// The motor's rated current on the whole drive, 2.5 A.
constexpr unsigned kRatedCurrentIndex = 326;
const lmx::ParameterId kRatedCurrent = ZSP::ParameterIndexToId(kRatedCurrentIndex);

class FirstFamilyLendKeepsEdits : public lmtest::DriveSessionTest {
protected:
    ~FirstFamilyLendKeepsEdits() override { CloseSession(); }

    void SetUp() override
    {
        m_frame = OpenWholeDriveFrame(kComPort);
        ASSERT_NE(m_frame, nullptr) << m_messages.LastMessage();
        const wxDocVector documents = m_manager->GetDocumentsVector();
        m_document = documents.size() == 1 ? dynamic_cast<DravonDeviceDocument*>(documents.front()) : nullptr;
        ASSERT_NE(m_document, nullptr);
        m_grid = OpenParameterWindow();
        ASSERT_NE(m_grid, nullptr);
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(command);
    }
    ParameterFrame* ParameterWindow() const
    {
        wxView* view = m_document->FindView(InverterViewParameter::GetModeName(0));
        return view != nullptr ? dynamic_cast<ParameterFrame*>(view->GetFrame()) : nullptr;
    }
    // Selection > Parameter, once it shows the rated current's row.
    ParameterGrid* OpenParameterWindow()
    {
        Command(cmd::Parameter);
        const bool shown = explorer::WaitOnClock(
            [&] { return ParameterWindow() != nullptr && ParameterWindow()->GetGrid()->FindRow(kRatedCurrent) >= 0; },
            5000);
        return shown ? ParameterWindow()->GetGrid() : nullptr;
    }
    // The rated current as the parameter window shows it, without its unit.
    wxString ShownRatedCurrent() const
    {
        return m_grid->GetCellValue(m_grid->FindRow(kRatedCurrent), m_grid->FindColumn(wxT("value"))).BeforeFirst(' ');
    }
    // The drive answers the next parameter write the time late.
    void AnswerTheNextWriteLate(int lateMs)
    {
        fakedrive::FaultRule late;
        late.match.operation = fakedrive::FaultMatch::Operation::Write;
        late.match.table = fakedrive::kParameterTable;
        late.fault = {fakedrive::Fault::LateReply, lateMs, 1};
        m_drive.AddFault(late);
    }
    // The user types a value into the rated current, then at once its correction.
    void TypeValueAndCorrection(const wxString& value, const wxString& correction)
    {
        const int row = m_grid->FindRow(kRatedCurrent);
        const int valueColumn = m_grid->FindColumn(wxT("value"));
        m_messages.SetAnswer(wxID_YES);
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, row, valueColumn, value));
        ASSERT_TRUE(gridtest::TypeAndEnter(m_grid, row, valueColumn, correction));
    }
    void Quiet()
    {
        explorer::DeliverUntilQuiet([&] { return m_drive.ExchangeCount(); }, [&] { return m_drive.Idle(); });
    }
    // The values of the rated current the drive was sent, in order.
    std::vector<float> WritesOfRatedCurrent() const
    {
        std::vector<float> writes;
        for (const zsptest::Exchange& exchange : zsptest::ExchangesOf(m_drive)) {
            constexpr size_t kAt = fakedrive::kValueAt;
            if (exchange.op != 'w' || exchange.where != fakedrive::kParameterTable ||
                exchange.payload.size() < kAt + 4 || fakedrive::RecordIndex(exchange.payload) != kRatedCurrentIndex)
                continue;
            float value = 0;
            std::memcpy(&value, exchange.payload.data() + kAt, sizeof value);
            writes.push_back(value);
        }
        return writes;
    }
    // A box since the count names the rated current.
    bool NamedSince(size_t count) const
    {
        for (size_t i = count; i < m_messages.Count(); ++i)
            if (m_messages.Messages()[i].message.Contains(wxT("Rated current")))
                return true;
        return false;
    }

    MainFrame* m_frame = nullptr;
    DravonDeviceDocument* m_document = nullptr;
    ParameterGrid* m_grid = nullptr;
};

// However late the drive answers the first value, also later than the link
// waits for a reply (the first value's box then says it went unanswered), the
// correction goes to the drive after it, before the read, and the window
// shows it after the read.
TEST_F(FirstFamilyLendKeepsEdits, AReadAfterTypingKeepsTheCorrectionQueuedBehindASlowWrite)
{
    struct Case {
        int lateMs;
        const wxChar* first;
        const wxChar* correction;
        bool firstNamedUnanswered;
    };
    const Case cases[] = {
        {1000, wxT("30"), wxT("3"), false},
        {3000, wxT("40"), wxT("4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateMs);
        m_drive.ClearLog();
        const size_t messagesBefore = m_messages.Count();
        AnswerTheNextWriteLate(c.lateMs);
        ASSERT_NO_FATAL_FAILURE(TypeValueAndCorrection(c.first, c.correction));
        Command(cmd::Read);
        Quiet();
        m_messages.SetAnswer(0);

        double first = 0;
        double correction = 0;
        ASSERT_TRUE(wxString(c.first).ToDouble(&first) && wxString(c.correction).ToDouble(&correction));
        EXPECT_EQ(WritesOfRatedCurrent(), (std::vector<float>{float(first), float(correction)}))
            << "the drive is to take the correction after the first value";
        EXPECT_EQ(zsptest::WrittenValue(m_drive, kRatedCurrentIndex), float(correction));
        double shown = 0;
        EXPECT_TRUE(ShownRatedCurrent().ToDouble(&shown) && shown == correction) << ShownRatedCurrent();
        EXPECT_EQ(NamedSince(messagesBefore), c.firstNamedUnanswered) << m_messages.LastMessage();
    }
}

// A file saved before the typing and downloaded after it: what the user typed
// goes to the drive first, and the file's value, chosen last, is the one the
// drive keeps and the window shows.
TEST_F(FirstFamilyLendKeepsEdits, ADownloadAfterTypingWritesTheFilesValueLast)
{
    const wxString filesValue = ShownRatedCurrent();
    double filesAmperes = 0;
    ASSERT_TRUE(filesValue.ToDouble(&filesAmperes)) << filesValue;
    const lmtest::TempDir files;
    const wxString path = wxString::FromUTF8(files.File("drive.dwl"));
    m_messages.SetAnswer(wxID_YES);
    {
        const lmtest::ChosenFiles chosen({path});
        Command(cmd::SaveParaUpdate);
    }
    Quiet();
    ASSERT_TRUE(wxFileExists(path));

    m_drive.ClearLog();
    AnswerTheNextWriteLate(1000);
    ASSERT_NO_FATAL_FAILURE(TypeValueAndCorrection(wxT("30"), wxT("3")));
    {
        const lmtest::ChosenFiles chosen({path});
        Command(cmd::FileDownload);
    }
    Quiet();
    m_messages.SetAnswer(0);

    EXPECT_EQ(WritesOfRatedCurrent(), (std::vector<float>{30.0f, 3.0f, float(filesAmperes)}))
        << "the typed values go first, the file's last";
    EXPECT_EQ(zsptest::WrittenValue(m_drive, kRatedCurrentIndex), float(filesAmperes));
    EXPECT_EQ(ShownRatedCurrent(), filesValue);
}

} // namespace
