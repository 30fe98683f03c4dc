/*
 * Exports small recordings with scope::WriteScopeCsv and compares the resulting file with the
 * expected text, mostly byte for byte in UTF-16LE. The fixture holds three records in a temporary
 * folder, and its Write helper exports them and reads the file back. Other tests cover a recording
 * larger than one written piece, failures that must leave the old file untouched, and the wording
 * of the error texts.
 */
#include "src/scope/scopeexport.h"

#include "common.wx/lmxscopedata.h"
#include "tests/common.wx/threadlocale_support.h"
#include "tests/support/filefault.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int64_t kStart = 130000000000000000; // a whole second in 2012, in 100 ns ticks
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01

// The start time as the C library writes "%x %X" in the thread's locale and local time.
std::string LocalStartTime()
{
    // Ticks become whole seconds since 1601, then Unix seconds: 13000000000 - 11644473600 =
    // 1355526400.
    const time_t seconds = static_cast<time_t>(kStart / kTicksPerSecond - kUnixEpochSeconds);
    struct tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    // The text depends on the locale in force at the call, so a test that switches locale must do
    // so before it builds its expected text.
    strftime(text, sizeof text, "%x %X", &local);
    return text;
}

// Four channels: the second has no signal, the third no unit.
class ScopeCsv : public testing::Test {
protected:
    ScopeCsv()
    {
        // Id 0 marks the channel without a signal. Its name "Unused" must therefore appear in no
        // header, and each record has three values for four channels.
        const uint32_t ids[] = {1, 0, 3, 4};
        for (uint32_t channel = 0; channel < 4; ++channel)
            m_data.SetChannelId(channel, ids[channel]);
        m_data.SetChannelInfo(0, lmx::ChannelInfo(wxT("Speed"), wxT("rpm"), 0, *wxRED));
        m_data.SetChannelInfo(1, lmx::ChannelInfo(wxT("Unused"), wxT("V"), 0, *wxBLUE));
        m_data.SetChannelInfo(2, lmx::ChannelInfo(wxT("Flag"), wxString(), 0, *wxGREEN));
        m_data.SetChannelInfo(3, lmx::ChannelInfo(wxT("Current"), wxT("A"), 2, *wxBLACK));
        // A record holds the values of the valid channels only.
        Add(0.0, {1500, 1, -2.5});
        Add(0.5, {1510.25, 0, 0.125});
        Add(1.25, {-3, 1, 3});
        m_data.UpdatePoints();
    }

    void Add(double seconds, std::vector<double> values)
    {
        // The times used are exact in binary, so the cast loses nothing: 1.25 s gives 12500000
        // ticks. A failed assertion leaves only this helper, not the test that is running.
        ASSERT_TRUE(m_data.AddSampleAt(values, kStart + static_cast<int64_t>(seconds * kTicksPerSecond)));
    }

    std::string Write(const wxString& separator)
    {
        wxString error;
        // These are EXPECT checks because ASSERT needs a function returning void. Success also
        // requires that the error text stays empty.
        EXPECT_TRUE(scope::WriteScopeCsv(m_data, wxString::FromUTF8(m_path), separator, error));
        EXPECT_TRUE(error.empty()) << error;
        return lmtest::ReadFileBytes(m_path);
    }

    // The order of these members matters: m_data is built on m_raw, and m_path asks m_dir for its
    // name. Destruction runs in reverse, so the store outlives the data that uses it.
    lm::ScopeRawData m_raw{16, 4, true};
    lmx::ScopeData m_data{m_raw};
    lmtest::TempDir m_dir;
    std::string m_path = m_dir.File("export.csv");
};

TEST_F(ScopeCsv, FiltersChooseTheSeparator)
{
    EXPECT_EQ(scope::GetCsvSeparator(0), wxT("\t"));
    EXPECT_EQ(scope::GetCsvSeparator(1), wxT(","));
    EXPECT_EQ(scope::GetCsvSeparator(2), wxT(","));
}

TEST_F(ScopeCsv, TabSeparatedFileByteForByte)
{
    m_data.SetComment(wxT("first run"));
    // The two head lines end in CR LF but the rows in LF alone. Times count in seconds from the
    // first record, and a channel without a unit gets no brackets.
    const std::string expected = lmtest::AsciiToUtf16LE(LocalStartTime() + "\tfirst run\r\n"
                                                        "Timestamp\tSpeed [rpm]\tFlag\tCurrent [A]\r\n"
                                                        "0.000000\t1500.000000\t1.000000\t-2.500000\n"
                                                        "0.500000\t1510.250000\t0.000000\t0.125000\n"
                                                        "1.250000\t-3.000000\t1.000000\t3.000000\n");
    EXPECT_EQ(Write(wxT("\t")), expected);
}

TEST_F(ScopeCsv, EmptyCommentStillGivesItsField)
{
    const std::string bytes = Write(wxT(","));
    // Only the head is compared here. The separator after the start time must be there even when
    // no comment follows it.
    const std::string head = lmtest::AsciiToUtf16LE(LocalStartTime() + ",\r\nTimestamp,Speed [rpm],Flag,Current [A]\r\n");
    EXPECT_EQ(bytes.substr(0, head.size()), head);
}

TEST_F(ScopeCsv, DecimalCommaIsQuotedWithTheCommaSeparator)
{
    lmtest::ThreadLocale german(lmtest::DecimalCommaLocale.name);
    ASSERT_TRUE(german.IsOk()) << "run-tests installs de_DE.UTF-8";
    m_data.SetComment(wxT("hot, loaded"));
    // Only fields that contain the separator are quoted: the comment, and each number because of
    // its decimal comma. The column titles stay bare.
    const std::string expected =
        lmtest::AsciiToUtf16LE(LocalStartTime() + ",\"hot, loaded\"\r\n"
                               "Timestamp,Speed [rpm],Flag,Current [A]\r\n"
                               "\"0,000000\",\"1500,000000\",\"1,000000\",\"-2,500000\"\n"
                               "\"0,500000\",\"1510,250000\",\"0,000000\",\"0,125000\"\n"
                               "\"1,250000\",\"-3,000000\",\"1,000000\",\"3,000000\"\n");
    EXPECT_EQ(Write(wxT(",")), expected);
}

TEST_F(ScopeCsv, RowsLongerThanOnePieceAreAllWritten)
{
    // Some 40 bytes a row: more than two pieces.
    const unsigned rows = 2 * lmx::ScopeData::kCsvPieceBytes / 40 + 3;
    // The store gets exactly as many places as there are rows, and a single channel keeps the rows
    // short.
    lm::ScopeRawData raw(rows, 1, true);
    lmx::ScopeData data(raw);
    data.SetChannelId(0, 1);
    for (unsigned i = 0; i < rows; ++i) {
        std::vector<double> value{static_cast<double>(i)};
        data.AddSampleAt(value, kStart + i * kTicksPerSecond / 100);
    }
    data.UpdatePoints();
    wxString error;
    ASSERT_TRUE(scope::WriteScopeCsv(data, wxString::FromUTF8(m_path), wxT("\t"), error));
    // The first two bytes are skipped before decoding. The length is passed explicitly because
    // ASCII characters in UTF-16 contain zero bytes, at which a plain C string would end.
    const wxString text(lmtest::ReadFileBytes(m_path).substr(2).c_str(), wxMBConvUTF16LE(),
                        lmtest::ReadFileBytes(m_path).size() - 2);
    // The two extra line feeds belong to the head lines.
    EXPECT_EQ(text.Freq(wxT('\n')), static_cast<int>(rows + 2));
    // What follows the head must equal the rows formatted in one go, so no row is lost, doubled or
    // cut where two pieces meet.
    EXPECT_EQ(data.FormatCsvRows(wxT("\t"), wxT("\"")), text.AfterFirst(wxT('\n')).AfterFirst(wxT('\n')));
}

TEST_F(ScopeCsv, FailuresKeepTheOldFileAndSayWhy)
{
    const std::string old = "old content";
    lmtest::WriteFileBytes(m_path, old);
    wxString error;
    {
        // The export is longer than 64 bytes, so writing fails partway with EFBIG. The block
        // confines the limit to this one call.
        lmtest::FileSizeLimit limit(64);
        EXPECT_FALSE(scope::WriteScopeCsv(m_data, wxString::FromUTF8(m_path), wxT("\t"), error));
    }
    EXPECT_EQ(error, scope::GetFileWriteErrorText(wxString::FromUTF8(m_path), true, EFBIG));
    EXPECT_EQ(lmtest::ReadFileBytes(m_path), old);
    // The folder may hold nothing but the old file, so a failed export leaves no partial file
    // beside it.
    EXPECT_EQ(lmtest::FolderEntries(m_dir.Path()), std::vector<std::string>{"export.csv"});

    // Here the folder itself does not exist, so the file cannot even be created. The flag passed
    // for the error text is therefore false, where the failed write above has true.
    const wxString missing = wxString::FromUTF8(m_dir.File("missing/export.csv"));
    error.clear();
    EXPECT_FALSE(scope::WriteScopeCsv(m_data, missing, wxT("\t"), error));
    EXPECT_EQ(error, scope::GetFileWriteErrorText(missing, false, ENOENT));
    EXPECT_EQ(lmtest::FolderEntries(m_dir.Path()), std::vector<std::string>{"export.csv"});
}

TEST(ScopeFileErrors, NameTheFileAndTheSystemError)
{
    const wxString created = scope::GetFileWriteErrorText(wxT("/x/a.csv"), false, ENOENT);
    const wxString written = scope::GetFileWriteErrorText(wxT("/x/a.csv"), true, ENOSPC);
    EXPECT_NE(created.Find(wxT("/x/a.csv")), wxNOT_FOUND);
    EXPECT_NE(written.Find(wxT("/x/a.csv")), wxNOT_FOUND);
    // The first line tells a failure to create from a failure to write, whatever the system error
    // is.
    EXPECT_NE(created.BeforeFirst(wxT('\n')), written.BeforeFirst(wxT('\n')));
    EXPECT_NE(written.Find(wxString(strerror(ENOSPC))), wxNOT_FOUND) << written;
}

} // namespace
