/*
 * Checks how the encoded file kinds are described and how a file's first bytes select one of these
 * descriptions. One test compares each kind with its expected marker, type text and key, the next
 * runs both detection functions over the golden files, and the last feeds the Dravon detection
 * with small damaged files written on the spot. ExpectSameDescription is the common yardstick for
 * all three. A detection hands its result back through the format argument, which has to stay as
 * it was when nothing is recognised.
 */
#include "tests/support/testpaths.h"
#include "src/documents/dravonfileformat.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The container's golden files: one file of every kind, written with the frozen keys.
wxString GoldenFile(const char* name)
{
    // The files belong to the common.wx tests, so one for a new kind has to be added there and not
    // beside this test.
    const std::filesystem::path golden = std::filesystem::path(lmtest::TestSourceDir()) / "common.wx" / "golden";
    return wxString::FromUTF8((golden / name).string());
}

// Signature, entry name and root name are compared with fixed texts because they don't depend on
// the kind. Even a default-made lmxEncodedFile has to carry them, as DetectionByMarker compares
// with one.
void ExpectSameDescription(const lmxEncodedFile& actual, const lmxEncodedFile& expected)
{
    EXPECT_EQ(actual.GetHeaderText(), expected.GetHeaderText());
    EXPECT_EQ(actual.GetTypeValue(), expected.GetTypeValue());
    EXPECT_EQ(actual.GetKey(), expected.GetKey());
    EXPECT_EQ(actual.GetSignature(), wxString(wxT("lmXDPV1")));
    EXPECT_EQ(actual.GetEntryName(), wxString(wxT("file.xml")));
    EXPECT_EQ(actual.GetRootName(), wxString(wxT("Device")));
}

TEST(DravonFileFormat, EachKindHasItsMarkerTypeAndFrozenKey)
{
    struct Row {
        // Held by value, so each kind is cut down to its lmxEncodedFile part. That part must carry
        // everything the comparison reads.
        lmxEncodedFile kind;
        const wchar_t* marker;
        const wchar_t* typeValue;
        uint8_t key;
    };
    const Row rows[] = {
        {DravonDeviceFileFormat(), L"*HD*", L"Dravon", 0x3C},
        {DravonParameterUpdateFileFormat(), L"*U2*", L"DravonParameterUpdate", 0x9E},
        {DravonMotorFileFormat(), L"*HM*", L"DravonMotorParameter", 0x6B},
        {DravonScopeFileFormat(), L"*HS*", L"DravonScope", 0xD1},
        {SolmaraFileFormat(), L"*HL*", L"Solmara", 0x47},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.marker);
        ExpectSameDescription(row.kind, lmxEncodedFile(row.marker, row.typeValue, row.key));
    }
}

// Which description each detection hands back for a file of each kind; null: not recognised.
TEST(DravonFileFormat, DetectionByMarker)
{
    // The last two members are the expected results of DetectDravonFileFormat and
    // DetectParameterFileFormat. They differ for two files: only the first knows a scope file and
    // only the second a Solmara file.
    struct Row {
        const char* file;
        const lmxEncodedFile* dravon;
        const lmxEncodedFile* either;
    };
    const DravonDeviceFileFormat device;
    const DravonMotorFileFormat motor;
    const DravonParameterUpdateFileFormat update;
    const DravonScopeFileFormat scope;
    const SolmaraFileFormat solmara;
    const Row rows[] = {
        {"device.bin", &device, &device}, {"motor.bin", &motor, &motor},      {"update.bin", &update, &update},
        {"scope.bin", &scope, nullptr},   {"solmara.bin", nullptr, &solmara}, {"default.bin", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        for (const bool eitherFamily : {false, true}) {
            const lmxEncodedFile* expected = eitherFamily ? row.either : row.dravon;
            // Made anew for each call, so a description found by the call before can't pass for a
            // result of this one.
            lmxEncodedFile format;
            // The filler text shows that the detection doesn't even empty the string when it has
            // nothing to report.
            wxString error = wxT("untouched");
            const bool found = eitherFamily ? DetectParameterFileFormat(GoldenFile(row.file), format, &error)
                                            : DetectDravonFileFormat(GoldenFile(row.file), format, &error);
            EXPECT_EQ(found, expected != nullptr);
            EXPECT_EQ(error, wxT("untouched")); // a readable file with the signature gives no text
            ExpectSameDescription(format, expected ? *expected : lmxEncodedFile());
        }
    }
}

class DravonFileFormatFailure : public testing::Test {
protected:
    wxString Write(const std::string& bytes)
    {
        // The counter gives file1.drv, file2.drv and so on. The table below writes its files
        // before the first one is read, so with a single name the last would replace the others.
        const std::string path = m_dir.File("file" + std::to_string(++m_files) + ".drv");
        lmtest::WriteFileBytes(path, bytes);
        return wxString::FromUTF8(path);
    }

    lmtest::TempDir m_dir;
    int m_files = 0;
};

// A failing file leaves the description as it was, with or without an error text.
TEST_F(DravonFileFormatFailure, FilesThatAreNotRecognised)
{
    struct Row {
        const char* what;
        wxString path;
        const wchar_t* text; // null: no text
    };
    const wxString folder = wxString::FromUTF8(m_dir.Path());
    const wxString missing = folder + wxT("/missing.drv");
    // The rows follow the order of the checks: the path must be a file, then the signature must
    // match, then the marker must be known. The first two failures give a text, an unknown or cut
    // marker gives none. "lmXDP" has five of the seven signature characters, "lmXDPV1*H" two of
    // the four marker characters.
    const Row rows[] = {
        {"missing", missing, L"E10200 File '$1' not found!"},
        {"a folder", folder, L"E10211 Incorrect file system object. '$1' is not a file!"},
        {"another signature", Write("lmXDPV2*HD*rest"), L"E10208 Invalid type. File = '$1'!"},
        {"cut inside the signature", Write("lmXDP"), L"E10208 Invalid type. File = '$1'!"},
        {"cut inside the marker", Write("lmXDPV1*H"), nullptr},
        {"an unknown marker", Write("lmXDPV1*XX*rest"), nullptr},
        {"a second-family file", Write("lmXDPV1*HL*rest"), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from the motor kind and not from an empty description, so that a detection which
        // resets its output on failure would be noticed.
        const DravonMotorFileFormat before;
        lmxEncodedFile format = before;
        wxString error;
        EXPECT_FALSE(DetectDravonFileFormat(row.path, format, &error));
        wxString expected = row.text != nullptr ? wxString(row.text) : wxString();
        expected.Replace(wxT("$1"), row.path);
        EXPECT_EQ(error, expected);
        ExpectSameDescription(format, before);
        // The error text is optional: a null pointer must give the same answer and leave the
        // description alone too.
        EXPECT_FALSE(DetectDravonFileFormat(row.path, format, nullptr));
        ExpectSameDescription(format, before);
    }
}

} // namespace
