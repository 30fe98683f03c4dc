#include "common.wx/lmxscopedata.h"

#include <wx/strconv.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using lmx::ScopeData;

constexpr int64_t kStart = 130000000000000000; // some day in 2012, in 100 ns ticks
constexpr int64_t kTicksPerMillisecond = 10000; // of 100 ns

constexpr uint32_t kRows = 20000; // some 40 bytes a row: several pieces

// A recording long enough to be written in several pieces, the later ones on
// the second thread while the next is formatted.
class LongRecording : public ::testing::Test {
protected:
    LongRecording()
    {
        data.SetChannelId(0, 1);
        for (uint32_t i = 0; i < kRows; ++i) {
            std::vector<double> value{std::sin(i * 0.01)};
            EXPECT_TRUE(data.AddSampleAt(value, kStart + int64_t(i) * kTicksPerMillisecond));
        }
        data.UpdatePoints();
    }

    // The rows formatted a few at a time: each call's rows fit one piece,
    // which is written on the caller's thread.
    wxString RowsInSmallRuns() const
    {
        wxString rows;
        for (ScopeData::Index first = 0; first < kRows; first += 1000)
            rows += data.FormatCsvRows(first, first + 999, wxT("\t"), wxT("\""));
        return rows;
    }

    lm::ScopeRawData raw{kRows, 1, true};
    ScopeData data{raw};
};

// The pieces are whole rows, reach the file in order and together read as
// the same rows formatted in runs too short to be handed over. The file is
// slow, so that formatting runs ahead while a piece is being written.
TEST_F(LongRecording, ComesInOrderedPiecesOfWholeRows)
{
    std::vector<std::string> pieces;
    ASSERT_TRUE(data.WriteCsvRowsUtf16LE(0, kRows - 1, wxT("\t"), wxT("\""), [&](const char* bytes, size_t size) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pieces.emplace_back(bytes, size);
        return true;
    }));
    ASSERT_GT(pieces.size(), 2u);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), ScopeData::kCsvPieceBytes);
        EXPECT_EQ(piece.substr(piece.size() - 2), std::string("\n\0", 2)) << "a piece ends with a whole row";
        whole += piece;
    }
    const wxString text(whole.data(), wxMBConvUTF16LE(), whole.size());
    EXPECT_EQ(text, RowsInSmallRuns());
    EXPECT_EQ(text, data.FormatCsvRows(wxT("\t"), wxT("\"")));
    EXPECT_EQ(text.Freq(wxT('\n')), static_cast<int>(kRows));
}

// A piece the file refuses (a full disk) ends the rows: nothing is offered
// after it, and the export reports the failure.
TEST_F(LongRecording, ARefusedPieceEndsTheRows)
{
    for (const int refused : {1, 2}) {
        int offered = 0;
        EXPECT_FALSE(data.WriteCsvRowsUtf16LE(0, kRows - 1, wxT("\t"), wxT("\""), [&](const char*, size_t) {
            return ++offered < refused;
        }));
        EXPECT_EQ(offered, refused) << "nothing is offered after the refused piece";
    }
}

} // namespace
