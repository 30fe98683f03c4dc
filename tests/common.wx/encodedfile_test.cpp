/*
 * Checks the encoded file container and its XML form by writing files into temporary folders,
 * reading them back and comparing result code, detail and text. A container is a plain signature,
 * a plain header text and a zip archive whose bytes are XORed with a key belonging to the header;
 * the archive's first entry holds the text as UTF-16LE. Valid files come from the class's own
 * Write or from stored golden files, while damaged ones are assembled by hand: an archive is built
 * in memory, patched if needed, scrambled and put behind signature and header. The XML tests go
 * through the same container and add the document state after success and failure. A few small
 * helpers for file removal, byte-order marks and file names are tested at the end.
 */
#include "tests/support/testpaths.h"
#include "common.wx/lmxencodedfile.h"

#include "core/lmwstring.h"
#include "tests/support/filefault.h"
#include "tests/support/storedentries.h"
#include "tests/support/tempdir.h"
#include "tests/support/xmllimits.h"

#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using Result = lmxEncodedFile::Result;

// Seven characters; with a four-character header such as *HD* the scrambled payload starts at byte
// 11.
const std::string kSignature = "lmXDPV1";

wxString Path(const std::string& path) { return wxString::FromUTF8(path); }

// Golden files lie in the source tree rather than in a temporary folder, so tests must only read
// them.
std::string GoldenFile(const std::string& name)
{
    return (std::filesystem::path(lmtest::TestSourceDir()) / "common.wx" / "golden" / name).string();
}

// The key is looked up from the header, so a description made here matches files written for that
// header without the test naming the key.
lmxEncodedFile Kind(const wxString& header, const wxString& typeValue)
{
    return lmxEncodedFile(header, typeValue, lmxEncodedFile::KeyForHeader(header));
}

// Leaving out the detail still checks it: the result must then carry 0, meaning no system or
// parser error was passed along. The expectations are not fatal, so a loop continues after a
// mismatch; loops add a trace to tell which case it was.
void ExpectResult(const Result& result, int32_t code, uint32_t detail = 0)
{
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(result.detail, detail);
}

// XOR undoes itself, so the same call scrambles and unscrambles. With key 0x3C the 'P' (0x50) of a
// zip signature becomes 0x6C, and 0x6C gives 0x50 again. The string is taken by value, which
// leaves the caller's archive plain for further use.
std::string Scrambled(std::string bytes, uint8_t key)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
    return bytes;
}

// A zip archive of the given entries, as raw data (no byte-order mark added).
std::string Archive(const std::vector<std::pair<wxString, std::string>>& entries)
{
    wxMemoryOutputStream memory;
    {
        // The inner block ends the zip stream before the memory is copied, so nothing can still be
        // pending in it.
        wxZipOutputStream zip(memory);
        for (const auto& [name, data] : entries) {
            zip.PutNextEntry(name);
            zip.Write(data.data(), data.size());
        }
        // Closing writes the central directory; without it the memory would hold entries but no
        // complete archive.
        zip.Close();
    }
    std::string bytes(static_cast<size_t>(memory.GetSize()), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Adds no byte-order mark; callers put FF FE in front where they want one. The length is passed in
// and out explicitly, so zero characters inside the text survive. U+1F600 comes out as the
// surrogate pair 3D D8 00 DE.
std::string Utf16(const std::wstring& text)
{
    size_t length = 0;
    const wxCharBuffer bytes = wxMBConvUTF16LE().cWC2MB(text.c_str(), text.size(), &length);
    return std::string(bytes.data(), length);
}

// Rewrites one field of the archive's (only) entry wherever the archive holds
// it: at these offsets in the local header, the data descriptor and the central
// directory.
struct EntryField {
    // Each offset counts from the first byte of that record's signature.
    size_t local, descriptor, central;
};
// In the descriptor the size comes after the signature, checksum and compressed size, four bytes
// each, hence 12.
const EntryField kUncompressedSize{22, 12, 24};
const EntryField kChecksum{14, 4, 16};

// Must be given the plain archive: the records are found by their signatures, which scrambling
// would hide. A record type that the archive does not contain is simply skipped. The data itself
// is not touched, so the result is an archive whose claims disagree with its content.
std::string WithEntryField(std::string zip, EntryField field, uint32_t value)
{
    auto put = [&zip, value](size_t at) {
        // Zip numbers are stored lowest byte first: 1000 (0x3E8) is written as E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (size_t at = zip.find("PK\3\4"); at != std::string::npos; at = zip.find("PK\3\4", at + 4))
        put(at + field.local);
    // \10 is an octal escape, so this signature ends in the bytes 7 and 8.
    for (size_t at = zip.find("PK\7\10"); at != std::string::npos; at = zip.find("PK\7\10", at + 4))
        put(at + field.descriptor);
    for (size_t at = zip.find("PK\1\2"); at != std::string::npos; at = zip.find("PK\1\2", at + 4))
        put(at + field.central);
    return zip;
}

std::string WithClaimedSize(const std::string& zip, uint32_t size)
{
    return WithEntryField(zip, kUncompressedSize, size);
}

// Each test gets a fresh fixture and so a folder of its own; file names can repeat between tests.
// The two descriptions differ in header, key and type value, which lets a test read one kind's
// file as the other.
class EncodedFile : public testing::Test {
protected:
    lmtest::TempDir dir;
    const lmxEncodedFile device = Kind(wxT("*HD*"), wxT("Dravon"));
    const lmxEncodedFile motor = Kind(wxT("*HM*"), wxT("DravonMotorParameter"));

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        lmtest::WriteFileBytes(path, bytes);
        return path;
    }

    // A device file around the given archive bytes.
    std::string DeviceFile(const std::string& archive)
    {
        // The name is fixed, so every call replaces the previous file. Tests rely on this when
        // they ignore the returned path and read f.drv again.
        return Write("f.drv", kSignature + "*HD*" + Scrambled(archive, device.GetKey()));
    }
};

// The header selects the key and must be the one the file was written with; the type value is what
// its root element is expected to carry.
struct GoldenCase {
    const char* file;
    const wchar_t* header;
    const wchar_t* typeValue;
};

class EncodedGolden : public testing::TestWithParam<GoldenCase> {};

// A round trip would still pass if a key or the layout changed for writing and reading alike.
// These files hold fixed bytes, so such a change fails here and shows that existing files would no
// longer open.
TEST_P(EncodedGolden, FilesWrittenWithEachKindsKeyStillOpen)
{
    const GoldenCase& c = GetParam();
    const lmxEncodedFile kind = Kind(c.header, c.typeValue);
    wxString text;
    ExpectResult(lmxEncodedFile::Read(Path(GoldenFile(c.file)), kind, text), lmxEncodedFile::CodeOk);
    // The container returns the text as stored: the reference &#34; is still there, whereas the
    // XML form below yields a real quote for it.
    EXPECT_EQ(text, wxString(L"<Device type=\"") + c.typeValue +
                        L"\">\n <p id=\"#00020001\" unit=\"\u00b0C\" note=\"\U0001F600 &#34;x&#34;\">1.5</p>\n</Device>\n");

    lmxEncodedXMLFile xml(kind);
    ExpectResult(xml.Read(Path(GoldenFile(c.file))), lmxEncodedFile::CodeOk);
    EXPECT_EQ(wxString(xml.GetDocument().GetAttribute(L"type")), c.typeValue);
    EXPECT_EQ(wxString(xml.GetDocument().GetChildNode(L"p").GetAttribute(L"note")), wxString(L"\U0001F600 \"x\""));
}

// The last case has an empty header, so its payload follows the signature directly and uses the
// key for an empty header.
INSTANTIATE_TEST_SUITE_P(Kinds, EncodedGolden,
                         testing::Values(GoldenCase{"device.bin", L"*HD*", L"Dravon"},
                                         GoldenCase{"motor.bin", L"*HM*", L"DravonMotorParameter"},
                                         GoldenCase{"update.bin", L"*U2*", L"DravonParameterUpdate"},
                                         GoldenCase{"scope.bin", L"*HS*", L"DravonScope"},
                                         GoldenCase{"solmara.bin", L"*HL*", L"Solmara"},
                                         GoldenCase{"default.bin", L"", L"Unknown"}));

// The text "other" stands for a header without a kind of its own. Equal keys would collapse in the
// set, so a size of 6 proves that the five known headers and the fallback differ from each other.
TEST(EncodedKinds, EveryKindHasItsOwnKey)
{
    std::set<int> keys;
    for (const wchar_t* header : {L"*HD*", L"*HM*", L"*U2*", L"*HS*", L"*HL*", L"other"})
        keys.insert(lmxEncodedFile::KeyForHeader(header));
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys.count(0), 0u) << "a zero key would leave the archive plain";
}

TEST(EncodedKinds, DescriptionDefaultsAndCopies)
{
    const lmxEncodedFile defaults;
    EXPECT_EQ(defaults.GetSignature(), wxT("lmXDPV1"));
    EXPECT_EQ(defaults.GetHeaderText(), wxString());
    EXPECT_EQ(defaults.GetEntryName(), wxT("file.xml"));
    EXPECT_EQ(defaults.GetRootName(), wxT("Device"));
    EXPECT_EQ(defaults.GetTypeValue(), wxT("Unknown"));
    // The argument does not influence the answer here: the attribute is "type" although "x" is
    // asked for.
    EXPECT_EQ(defaults.GetTypeAttributeName(wxT("x")), wxT("type"));
    EXPECT_EQ(defaults.GetKey(), lmxEncodedFile::KeyForHeader(wxString()));

    // The key 7 is taken as given and not derived from *HM*, which the copy below confirms.
    lmxEncodedFile motor(wxT("*HM*"), wxT(""), 7);
    EXPECT_EQ(motor.GetTypeValue(), wxT("Unknown")) << "an empty text falls back to the default";
    // The setter follows the same rule as the constructor: an empty name brings back the default
    // instead of leaving the root without a name.
    motor.SetRootName(wxT(""));
    EXPECT_EQ(motor.GetRootName(), wxT("Device"));
    motor.SetRootName(wxT("Motor"));
    const lmxEncodedFile copy(&motor);
    EXPECT_EQ(copy.GetHeaderText(), wxT("*HM*"));
    EXPECT_EQ(copy.GetRootName(), wxT("Motor"));
    EXPECT_EQ(copy.GetKey(), 7);
    // Copying from a null pointer is allowed and gives the defaults.
    EXPECT_EQ(lmxEncodedFile(nullptr).GetHeaderText(), wxString());
}

TEST_F(EncodedFile, WriteThenReadGivesTheTextBackFromAMarkedScrambledContainer)
{
    const wxString text = L"<Device a=\"\u00e9\U0001F600\"/>\n";
    const std::string path = dir.File("x.drv");
    ExpectResult(lmxEncodedFile::Write(Path(path), device, text), lmxEncodedFile::CodeOk);
    const std::string bytes = lmtest::ReadFileBytes(path);
    // Seven bytes of signature, four of header and at least the four of the first zip signature.
    // This has to be fatal, because substr throws when its start lies beyond the end.
    ASSERT_GT(bytes.size(), 11u + 4u);
    EXPECT_EQ(bytes.substr(0, 11), "lmXDPV1*HD*");
    EXPECT_EQ(Scrambled(bytes.substr(11, 4), device.GetKey()), "PK\3\4") << "the whole payload is scrambled";

    wxString back;
    ExpectResult(lmxEncodedFile::Read(wxFileName(Path(path)), device, back), lmxEncodedFile::CodeOk);
    EXPECT_EQ(back, text);

    // Up to the first zero character.
    ExpectResult(lmxEncodedFile::Write(Path(path), device, wxString(L"ab\0cd", 5)), lmxEncodedFile::CodeOk);
    ExpectResult(lmxEncodedFile::Read(Path(path), device, back), lmxEncodedFile::CodeOk);
    EXPECT_EQ(back, wxT("ab"));
}

// One damaged or absent file and the code that reading it must give. The name also becomes part of
// the test's name.
struct ReadFailure {
    const char* name;
    std::string bytes; // the file's content; "<dir>" makes a folder, "<none>" no file
    int32_t code;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EncodedReadFailures : public EncodedFile, public testing::WithParamInterface<ReadFailure> {};

TEST_P(EncodedReadFailures, GiveTheirErrorCodeAndLeaveTheTextAlone)
{
    const ReadFailure& c = GetParam();
    std::string path = dir.File("f.drv");
    if (c.bytes == "<dir>")
        std::filesystem::create_directory(path);
    else if (c.bytes != "<none>")
        lmtest::WriteFileBytes(path, c.bytes);
    // Starts with a recognisable value, so that clearing or partly filling the output on failure
    // would be noticed.
    wxString text = wxT("untouched");
    ExpectResult(lmxEncodedFile::Read(Path(path), device, text), c.code);
    EXPECT_EQ(text, wxT("untouched"));
}

// The entry is 20 bytes long: two for the mark and two for each of the nine characters of
// <Device/>. The patched sizes in the cases below are to be seen against this number.
const std::string kDeviceArchive = Archive({{wxT("file.xml"), "\xFF\xFE" + Utf16(L"<Device/>")}});

// The keys are literals because the fixture's members do not exist here: 0x3C belongs to *HD*,
// 0x6B to *HM*. Ten bytes are too short for signature and header, while eleven pass that check and
// fail at the archive. With the wrong key 'P' turns into 0x50 ^ 0x6B ^ 0x3C = 0x07, so no zip
// entry is found. A claim of 1000 bytes for an entry of 20 is a size mismatch, but one of
// 0xF0000000 is refused as too large.
INSTANTIATE_TEST_SUITE_P(
    Encoded, EncodedReadFailures,
    testing::Values(ReadFailure{"missing", "<none>", lmxEncodedFile::CodeNotFound},
                    ReadFailure{"folder", "<dir>", lmxEncodedFile::CodeNotAFile},
                    ReadFailure{"shorter than signature and header", "lmXDPV1*HD", lmxEncodedFile::CodeSize},
                    ReadFailure{"no payload", "lmXDPV1*HD*", lmxEncodedFile::CodeZipEntry},
                    ReadFailure{"signature differs in case", "LMXDPV1*HD*" + Scrambled(kDeviceArchive, 0x3C),
                                lmxEncodedFile::CodeType},
                    ReadFailure{"motor header", "lmXDPV1*HM*" + Scrambled(kDeviceArchive, 0x6B),
                                lmxEncodedFile::CodeHeader},
                    ReadFailure{"another kind's key", "lmXDPV1*HD*" + Scrambled(kDeviceArchive, 0x6B),
                                lmxEncodedFile::CodeZipEntry},
                    ReadFailure{"not scrambled", "lmXDPV1*HD*" + kDeviceArchive, lmxEncodedFile::CodeZipEntry},
                    ReadFailure{"entry claims more than it holds",
                                "lmXDPV1*HD*" + Scrambled(WithClaimedSize(kDeviceArchive, 1000), 0x3C),
                                lmxEncodedFile::CodeZipSize},
                    // A damaged payload may still inflate: its checksum tells.
                    ReadFailure{"entry content does not match its checksum",
                                "lmXDPV1*HD*" + Scrambled(WithEntryField(kDeviceArchive, kChecksum, 0x12345678u), 0x3C),
                                lmxEncodedFile::CodeZipSize},
                    ReadFailure{"entry claims gigabytes",
                                "lmXDPV1*HD*" + Scrambled(WithClaimedSize(kDeviceArchive, 0xF0000000u), 0x3C),
                                lmxEncodedFile::CodeTooLarge}),
    [](const testing::TestParamInfo<ReadFailure>& info) {
        // GoogleTest accepts letters, digits and underscores here, and names must stay unique:
        // "another kind's key" becomes another_kind_s_key. The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Which code comes back depends on where the cut falls: the cases above give CodeSize for 10 bytes
// and CodeZipEntry for 11. What counts here is that no cut passes as a valid file, not even one
// that lacks just the last byte.
TEST_F(EncodedFile, TruncatedFilesGiveAnErrorAtEveryLength)
{
    const std::string path = dir.File("full.drv");
    ASSERT_EQ(lmxEncodedFile::Write(Path(path), device, wxT("<Device><p id=\"1\"/></Device>")).code, 0);
    const std::string full = lmtest::ReadFileBytes(path);
    for (size_t length = 0; length < full.size(); ++length) {
        const std::string cut = Write("cut.drv", full.substr(0, length));
        wxString text;
        EXPECT_NE(lmxEncodedFile::Read(Path(cut), device, text).code, lmxEncodedFile::CodeOk) << length;
        lmxEncodedXMLFile xml(device);
        EXPECT_NE(xml.Read(Path(cut)).code, lmxEncodedFile::CodeOk) << length;
    }
}

TEST_F(EncodedFile, FirstEntryCountsAndItsByteOrderMarkIsOptional)
{
    wxString text;
    // The second entry bears the name from the description, yet the first one is read: position
    // decides, not the name.
    DeviceFile(Archive({{wxT("a.txt"), "\xFF\xFE" + Utf16(L"first")}, {wxT("file.xml"), Utf16(L"second")}}));
    ExpectResult(lmxEncodedFile::Read(Path(dir.File("f.drv")), device, text), lmxEncodedFile::CodeOk);
    EXPECT_EQ(text, wxT("first"));

    // The bytes 00 D8 are the high surrogate U+D800 with no partner. The explicit length of 2 is
    // needed because the first byte is zero and would otherwise end the literal.
    DeviceFile(Archive({{wxT("file.xml"), Utf16(L"no mark \U0001F600") + std::string("\0\xD8", 2)}}));
    ExpectResult(lmxEncodedFile::Read(Path(dir.File("f.drv")), device, text), lmxEncodedFile::CodeOk);
    EXPECT_EQ(text, wxString(L"no mark \U0001F600\uFFFD")) << "a lone surrogate is replaced, not fatal";
}

// The entry's text is inflated in pieces of 256 kB and decoded in blocks: a
// surrogate pair, a lone surrogate, a NUL (which ends the text) or an odd
// last byte reads the same wherever it falls against a block's or a piece's
// edge, with or without a byte-order mark, as the whole text decoded at once.
TEST_F(EncodedFile, EntryUnitsReadTheSameWhereverTheyFall)
{
    // Units are written low byte first, and the lengths are explicit because the sequences contain
    // zero bytes.
    const std::string specials[] = {
        std::string("\x3D\xD8\x00\xDE", 4),         // U+1F600 as a pair
        std::string("\x00\xD8", 2),                 // lone high surrogate
        std::string("\x00\xDC", 2),                 // lone low surrogate
        std::string("\x00\xD8\x00\xD8\x00\xDC", 6), // a high surrogate, then a pair
        std::string("\x00\x00", 2),                 // NUL
    };
    const std::string path = dir.File("f.drv");
    // 131072 characters of two bytes are exactly 256 kB, the size of a piece. Without a mark,
    // 131071 characters put the two halves of a pair on either side of that edge; a mark moves
    // everything by one unit, so 131070 does the same there.
    for (const size_t before : {0, 1, 31, 32, 33, 63, 64, 131070, 131071, 131072}) {
        for (const std::string& special : specials) {
            for (const size_t after : {0, 100}) {
                // The extra byte leaves half a unit at the end of the entry.
                for (const bool oddByte : {false, true}) {
                    std::string payload = Utf16(std::wstring(before, L'a')) + special + Utf16(std::wstring(after, L'b'));
                    if (oddByte)
                        payload += '\x01';
                    // The reference is decoded in one go from the payload without its mark. It
                    // serves both runs below, so a mark that leaked into the text would show as a
                    // difference.
                    const std::wstring expected =
                        lm::DecodeUtf16LE(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
                    for (const bool mark : {false, true}) {
                        SCOPED_TRACE(testing::Message() << before << " " << special.size() << " " << after << " "
                                                        << oddByte << " " << mark);
                        DeviceFile(Archive({{wxT("file.xml"), (mark ? std::string("\xFF\xFE") : "") + payload}}));
                        wxString text;
                        ExpectResult(lmxEncodedFile::Read(Path(path), device, text), lmxEncodedFile::CodeOk);
                        EXPECT_EQ(text.ToStdWstring(), expected);
                    }
                }
            }
        }
    }
}

// A text longer than the caller allows is refused before room for it is
// taken, whatever size the entry claims; a shorter one, or one that ends
// early at a NUL, reads.
TEST_F(EncodedFile, ATextBeyondTheLengthAskedForIsRefused)
{
    const std::string text = "\xFF\xFE" + Utf16(std::wstring(1000, L'a'));
    const std::string archive = Archive({{wxT("file.xml"), text}});
    // The limit counts characters and leaves out the mark: the entry of 2 + 2000 bytes reads with
    // a limit of 1000 and is refused with 999. A claim of 20 bytes gives the size error instead,
    // although the text is also too long. In the last two cases the entry holds far more than 999
    // characters, but the text ends at the NUL and only the part before it counts.
    const struct {
        const char* what;
        std::string archive;
        size_t maxLength;
        int32_t code;
        std::wstring read; // the text read when it is not refused
    } cases[] = {
        {"longer", archive, 999, lmxEncodedFile::CodeTooLarge, L""},
        {"as long", archive, 1000, lmxEncodedFile::CodeOk, std::wstring(1000, L'a')},
        {"claiming less than it holds", WithClaimedSize(archive, 20), 999, lmxEncodedFile::CodeZipSize, L""},
        {"claiming gigabytes", WithClaimedSize(archive, 0x0F000000u), 999, lmxEncodedFile::CodeTooLarge, L""},
        {"ended by a NUL right behind the length asked for",
         Archive({{wxT("file.xml"), "\xFF\xFE" + Utf16(std::wstring(999, L'a')) + std::string(2, '\0') + text}}), 999,
         lmxEncodedFile::CodeOk, std::wstring(999, L'a')},
        {"ended early by a NUL",
         Archive({{wxT("file.xml"), "\xFF\xFE" + Utf16(L"short") + std::string(2, '\0') + text}}), 999,
         lmxEncodedFile::CodeOk, L"short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFile(c.archive);
        std::unique_ptr<wchar_t[]> read;
        size_t length = 7;
        ExpectResult(lmxEncodedFile::Read(Path(dir.File("f.drv")), device, read, length, c.maxLength), c.code);
        // The buffer is set exactly when the read succeeds; a refused text leaves no partial
        // buffer behind.
        EXPECT_EQ(read == nullptr, c.code != lmxEncodedFile::CodeOk);
        if (read) {
            EXPECT_EQ(std::wstring(read.get(), length), c.read);
            // The terminator lies behind the reported length and is not counted in it, so the
            // buffer holds at least length + 1 characters.
            EXPECT_EQ(read[length], L'\0');
        }
    }
}

// The XML form refuses a text beyond the XML reader's bounds before it is
// decoded, and a tree beyond them as the parser reports it: both for their size.
TEST_F(EncodedFile, XmlFormRefusesDocumentsBeyondTheBounds)
{
    // Kept in a named local so that the small bounds apply until the test ends; as a temporary
    // they would be gone before the first read.
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    const struct {
        lmtest::OversizedXml shape;
        // The detail is 0 even when the parser was the one to stop, so callers see one size error
        // and no parser code.
        Result result;
    } cases[] = {
        {lmtest::OversizedXml::ManyEmptyElements, {lmxEncodedFile::CodeTooLarge, 0}},
        {lmtest::OversizedXml::LongBlankRun, {lmxEncodedFile::CodeTooLarge, 0}},
        {lmtest::OversizedXml::HugeAttribute, {lmxEncodedFile::CodeTooLarge, 0}},
    };
    const std::string path = dir.File("big.drv");
    for (const auto& c : cases) {
        SCOPED_TRACE(lmtest::OversizedXmlName(c.shape));
        const std::wstring text = L"<Device>" + lmtest::OversizedXmlText(c.shape) + L"</Device>";
        // Writing is not subject to the reader's bounds, so the oversized text can be stored and
        // the refusal comes from reading alone.
        ASSERT_EQ(lmxEncodedFile::Write(Path(path), device, wxString(text)).code, lmxEncodedFile::CodeOk);
        lmxEncodedXMLFile file(device);
        ExpectResult(file.Read(Path(path)), c.result.code, c.result.detail);
        // No partly read children may remain. A syntax error is handled differently: there the
        // elements read so far are kept.
        EXPECT_EQ(file.GetDocument().CountChildNodes(), 0);
    }
}

// The index is the position in the list of headers, or -1 when none of them matches.
struct FileTypeCase {
    std::string bytes;
    std::vector<const wchar_t*> headers;
    int32_t code;
    int32_t index;
};

class EncodedFileTypes : public EncodedFile, public testing::WithParamInterface<FileTypeCase> {};

TEST_P(EncodedFileTypes, RecogniseTheKind)
{
    const FileTypeCase& c = GetParam();
    const std::string path = Write("t.drv", c.bytes);
    wxArrayString headers;
    for (const wchar_t* header : c.headers)
        headers.Add(header);
    // Neither a position in the lists below nor -1, so the call has to set the index itself.
    int32_t index = 99;
    ExpectResult(lmxEncodedFile::GetFileType(Path(path), headers, index), c.code);
    EXPECT_EQ(index, c.index);
}

// The first header that the file's text starts with wins: *H is a prefix of *HM* and gives 0
// although the full text stands at 1. An unknown or cut-off header is no error, just index -1,
// whereas a wrong, short or differently cased signature is one. With no header to look for, or
// only empty ones, even a file without the signature gives success and -1.
INSTANTIATE_TEST_SUITE_P(
    Encoded, EncodedFileTypes,
    testing::Values(FileTypeCase{"lmXDPV1*HM*payload", {L"*HD*", L"*HM*"}, 0, 1},
                    FileTypeCase{"lmXDPV1*HM*payload", {L"*H", L"*HM*"}, 0, 0},
                    FileTypeCase{"lmXDPV1*HX*payload", {L"*HD*", L"*HM*"}, 0, -1},
                    FileTypeCase{"lmXDPV1*H", {L"*HD*", L"*HM*"}, 0, -1},
                    FileTypeCase{"lmXDPV", {L"*HD*"}, lmxEncodedFile::CodeType, -1},
                    FileTypeCase{"lmxdpv1*HD*", {L"*HD*"}, lmxEncodedFile::CodeType, -1},
                    FileTypeCase{"", {L"*HD*"}, lmxEncodedFile::CodeType, -1},
                    FileTypeCase{"anything", {}, 0, -1},
                    FileTypeCase{"anything", {L"", L""}, 0, -1}));

TEST_F(EncodedFile, FileTypeOfMissingFileOrFolder)
{
    wxArrayString headers;
    headers.Add(wxT("*HD*"));
    // A valid-looking position beforehand shows that the index is reset to -1 even when the file
    // cannot be examined.
    int32_t index = 5;
    ExpectResult(lmxEncodedFile::GetFileType(Path(dir.File("none")), headers, index), lmxEncodedFile::CodeNotFound);
    EXPECT_EQ(index, -1);
    ExpectResult(lmxEncodedFile::GetFileType(Path(dir.Path()), headers, index), lmxEncodedFile::CodeNotAFile);
    EXPECT_EQ(lmxEncodedFile::CheckFile(Path(dir.Path())), lmxEncodedFile::CodeNotAFile);
    // An empty path counts as a missing file, not as a folder.
    EXPECT_EQ(lmxEncodedFile::CheckFile(wxString()), lmxEncodedFile::CodeNotFound);
}

TEST_F(EncodedFile, HeaderTextsAndSignature)
{
    const std::string path = Write("h.drv", "lmXDPV1*HS*rest");
    wxString signature = wxT("x"), header = wxT("y");
    ExpectResult(lmxEncodedFile::ReadHeaderTexts(Path(path), 7, signature, 4, header), 0);
    EXPECT_EQ(signature, wxT("lmXDPV1"));
    EXPECT_EQ(header, wxT("*HS*"));
    // 7 + 20 characters are more than the 15 in the file. The signature alone would have fitted,
    // but both outputs stay empty rather than one being filled.
    ExpectResult(lmxEncodedFile::ReadHeaderTexts(Path(path), 7, signature, 20, header), lmxEncodedFile::CodeSize);
    EXPECT_EQ(signature, wxString()) << "outputs are emptied first";
    // Reads as many characters as asked for and compares nothing, so a length of 3 returns just
    // the start of the signature.
    ExpectResult(lmxEncodedFile::ReadSignature(wxFileName(Path(path)), 3, signature), 0);
    EXPECT_EQ(signature, wxT("lmX"));
    ExpectResult(lmxEncodedFile::CheckSignature(Path(path), wxT("lmXDPV1"), 4, header), 0);
    EXPECT_EQ(header, wxT("*HS*"));
    ExpectResult(lmxEncodedFile::CheckSignature(Path(path), wxT("lmXDPV2"), 4, header), lmxEncodedFile::CodeType);
    // Two lengths of zero ask for nothing, and the call succeeds even though the file does not
    // exist.
    ExpectResult(lmxEncodedFile::ReadHeaderTexts(Path(dir.File("none")), 0, signature, 0, header), 0);
}

TEST_F(EncodedFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string path = dir.File("keep.drv");
    ASSERT_EQ(lmxEncodedFile::Write(Path(path), device, wxT("<Device old=\"1\"/>")).code, 0);
    const std::string old = lmtest::ReadFileBytes(path);
    // The text has to stay larger than the limit after compression, so the values jump about: 7919
    // for i = 1, 5831 for i = 2.
    wxString big;
    for (int i = 0; i < 2000; ++i)
        big << wxT("<p id=\"") << i << wxT("\" v=\"") << (i * 7919 % 10007) << wxT("\"/>");
    {
        // Ten bytes more than the old file needs: the new one can be started but not finished. The
        // block ends the limit before the following writes, which must fail for their own reasons.
        lmtest::FileSizeLimit limit(old.size() + 10);
        ExpectResult(lmxEncodedFile::Write(Path(path), device, big), lmxEncodedFile::CodeWrite, EFBIG);
    }
    // The old content survives because the new file is built under another name and takes the
    // final name only when complete. The folder listing then shows that the unfinished file was
    // removed.
    EXPECT_EQ(lmtest::ReadFileBytes(path), old);
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), std::vector<std::string>{"keep.drv"});

    // The rename is the last step that can fail: a folder stands in the way.
    const std::string folder = dir.File("folder.drv");
    // The inner folder keeps the target from being empty. Renaming a file onto a folder fails with
    // EISDIR, after all the data has been written.
    std::filesystem::create_directories(folder + "/inside");
    ExpectResult(lmxEncodedFile::Write(Path(folder), device, big), lmxEncodedFile::CodeWrite, EISDIR);
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), (std::vector<std::string>{"folder.drv", "keep.drv"}));

    // The parent folder is missing, so the failure comes before any writing and has a code of its
    // own.
    ExpectResult(lmxEncodedFile::Write(Path(dir.File("none/x.drv")), device, big), lmxEncodedFile::CodeCreate,
                 ENOENT);
}

TEST(EncodedErrors, TextsWithTheSystemErrorLine)
{
    const wxString f = wxT("f.drv");
    EXPECT_EQ(lmxEncodedFile::GetErrorText(f, 0, 0), wxString());
    // The detail is shown as eight hexadecimal digits, followed by the system's own text for that
    // error number.
    EXPECT_EQ(lmxEncodedFile::GetErrorText(f, 3, 2),
              wxT("E10203 Unable to open file 'f.drv'!\nSystem error #00000002H - '") +
                  wxString::FromUTF8(std::strerror(2)) + wxT("'."));
    EXPECT_EQ(lmxEncodedFile::GetErrorText(f, 0, 2).Left(14), wxT("System error #")) << "no line feed first";
    // The codes are plain numbers on purpose of the check: renumbering one would give another
    // message and fail here. 14 shares E10503 with 12 but adds a second line, and -1 falls into
    // the same catch-all text as 13.
    const std::pair<int32_t, const wchar_t*> texts[] = {
        {1, L"E10202 Unable to create file 'f.drv'!"},
        {2, L"E10205 Unable to write to file 'f.drv'!"},
        {4, L"E10204 Unable to read from file 'f.drv'!"},
        {5, L"E10200 File 'f.drv' not found!"},
        {6, L"E10211 Incorrect file system object. 'f.drv' is not a file!"},
        {7, L"E10207 Invalid size. File = 'f.drv'!"},
        {8, L"E10208 Invalid type. File = 'f.drv'!"},
        {9, L"E10210 Invalid file header. File = 'f.drv'!"},
        {10, L"E10501 Unable to decrypt file 'f.drv'!"},
        {11, L"E10502 Unable to decrypt file 'f.drv'!"},
        {12, L"E10503 Unable to decrypt file 'f.drv'!"},
        {13, L"Internal error."},
        {14, L"E10503 Unable to decrypt file 'f.drv'!\nError: document too large to read"},
        {-1, L"Internal error."},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(lmxEncodedFile::GetErrorText(f, code, 0), wxString(text)) << code;
    // Code 13 has a meaning for the XML form alone: the detail is then the parser's error, printed
    // in decimal and not as a system error. Other codes get the same text as from the base class.
    EXPECT_EQ(lmxEncodedXMLFile::GetErrorText(f, 13, 14), wxT("E10601 XML decode failure (14). File = 'f.drv'"));
    EXPECT_EQ(lmxEncodedXMLFile::GetErrorText(f, 5, 0), wxT("E10200 File 'f.drv' not found!"));
    EXPECT_EQ(lmxEncodedXMLFile::GetErrorText(f, 14, 0), lmxEncodedFile::GetErrorText(f, 14, 0));
}

// An archive whose entries are stored, not compressed: only the first entry
// is read, whatever follows it, and a file longer than the bound of its text
// is refused by its length before any of it is read.
TEST_F(EncodedFile, StoredEntriesReadTheFirstAndALongerFileIsRefusedForItsSize)
{
    const std::wstring document = L"<Device type=\"Dravon\"><p id=\"1\"/></Device>";
    const std::string path = dir.File("stored.drv");
    // With 4-byte wide characters the bound is 16384 bytes, which the second entries of 12000 and
    // 20000 bytes lie on either side of.
    const size_t maxLength = 4096; // 16 KiB of wide text
    const struct {
        const char* what;
        // Size of the second entry; 0 stands for the archive with the document alone.
        uint64_t second;
        int32_t code;
    } cases[] = {
        {"the document alone", 0, lmxEncodedFile::CodeOk},
        {"a second entry within the bound", 12000, lmxEncodedFile::CodeOk},
        {"a second entry that makes the file longer than the bound", 20000, lmxEncodedFile::CodeTooLarge},
        {"a second entry of a gigabyte", uint64_t(1) << 30, lmxEncodedFile::CodeTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lmtest::WriteStoredEntries(path, device, document, c.second));
        std::unique_ptr<wchar_t[]> text;
        size_t length = 0;
        ExpectResult(lmxEncodedFile::Read(Path(path), device, text, length, maxLength), c.code);
        if (c.code == lmxEncodedFile::CodeOk) {
            EXPECT_EQ(std::wstring(text.get(), length), document);
        }
        // Into a string, within the XML reader's bound, the first entry is all that is read.
        wxString whole;
        // This overload takes its bound from the XML limits instead of maxLength. The case of
        // 20000 bytes, refused above, is therefore expected to read here as long as that limit is
        // above 40000.
        const bool withinTheBound = c.second < lmx::GetXmlLimits().bytes / 2;
        ExpectResult(lmxEncodedFile::Read(Path(path), device, whole),
                     withinTheBound ? lmxEncodedFile::CodeOk : lmxEncodedFile::CodeTooLarge);
        EXPECT_EQ(whole.ToStdWstring(), withinTheBound ? document : std::wstring());
    }
    std::filesystem::remove(path);
}

TEST_F(EncodedFile, XmlFormResetsReadsAndWrites)
{
    lmxEncodedXMLFile xml(device);
    // A new object already has a root, made from the description's root name and type value.
    EXPECT_EQ(xml.GetDocument().CreateString(), wxT("<Device type=\"Dravon\"/>\n"));

    const std::string path = dir.File("x.drv");
    // Covers markup characters, white space that XML would normalise in an attribute unless
    // written as references, and a character outside the 16-bit range.
    xml.GetDocument().AddChild(L"p").AddAttribute(L"v", L"\"<>&'\t\n\r\U0001F600");
    ExpectResult(xml.Write(Path(path)), 0);
    lmxEncodedXMLFile back(device);
    // Emptied first, so that the equality below can only come from what Read put there.
    back.GetDocument() = lmx::XmlNode();
    ExpectResult(back.Read(Path(path)), 0);
    EXPECT_EQ(back.GetDocument().CreateString(), xml.GetDocument().CreateString());

    // A motor file read as a device file: the document starts afresh.
    ExpectResult(lmxEncodedFile::Write(Path(path), motor, wxT("<Device type=\"x\"><q/></Device>")), 0);
    // The header is checked before any content is taken over. The document read earlier is not
    // kept either: after the failure it is the default root again.
    ExpectResult(back.Read(Path(path)), lmxEncodedFile::CodeHeader);
    EXPECT_EQ(back.GetDocument().CreateString(), wxT("<Device type=\"Dravon\"/>\n"));
}

// Content streamed into the open root lands in the file exactly as the same
// content added to the document would.
TEST_F(EncodedFile, StreamedRootContentIsWrittenLikeTheTree)
{
    lmxEncodedXMLFile streamed(device);
    streamed.GetDocument().AddChild(L"own").AddText(L"1");
    // The returned writer stands inside the still open root, behind the children the document
    // already has. That is why "own" comes before the streamed "p", as in the tree built below.
    lmx::XmlWriter writer = streamed.BeginWrite();
    writer.StartElement(L"p");
    writer.Attribute(L"v", L"\"<>&'\t\n\r\U0001F600");
    writer.EndElement();
    const std::string streamedPath = dir.File("streamed.drv");
    // Writing with the writer closes the root that BeginWrite left open and stores the text; the
    // open count of 0 confirms it.
    ExpectResult(streamed.Write(Path(streamedPath), writer), 0);
    EXPECT_EQ(writer.OpenCount(), 0);

    lmxEncodedXMLFile tree(device);
    tree.GetDocument().AddChild(L"own").AddText(L"1");
    tree.GetDocument().AddChild(L"p").AddAttribute(L"v", L"\"<>&'\t\n\r\U0001F600");
    const std::string treePath = dir.File("tree.drv");
    ExpectResult(tree.Write(Path(treePath)), 0);

    // The texts are compared and not the files, since a zip entry also records a modification
    // time.
    wxString streamedText;
    wxString treeText;
    ExpectResult(lmxEncodedFile::Read(Path(streamedPath), device, streamedText), 0);
    ExpectResult(lmxEncodedFile::Read(Path(treePath), device, treeText), 0);
    EXPECT_EQ(streamedText, treeText);
    EXPECT_EQ(treeText, tree.GetDocument().CreateString());
}

TEST_F(EncodedFile, XmlErrorsKeepWhatTheParserLeft)
{
    const std::string path = dir.File("x.drv");
    lmxEncodedXMLFile xml(device);
    ExpectResult(lmxEncodedFile::Write(Path(path), device, wxT("<Device>\n<p></Device>")), 0);
    // The second line, <p></Device>, has 12 characters; column 13 is the place right behind the
    // end tag that does not match.
    ExpectResult(xml.Read(Path(path)), lmxEncodedFile::CodeXmlParse, lmx::XmlErrorUnmatchedEndTag);
    EXPECT_EQ(xml.GetErrorLine(), 2);
    EXPECT_EQ(xml.GetErrorColumn(), 13);
    // The open <p> is kept as an empty child, so a caller can still look at what was read before
    // the error.
    EXPECT_EQ(xml.GetDocument().CreateText(false).get(), std::wstring(L"<Device><p/></Device>"));

    // Well formed, but the root is not the expected Device, so the parser finds no first tag and
    // the document ends up empty rather than with the default root.
    ExpectResult(lmxEncodedFile::Write(Path(path), device, wxT("<Motor/>")), 0);
    ExpectResult(xml.Read(Path(path)), lmxEncodedFile::CodeXmlParse, lmx::XmlErrorFirstTagNotFound);
    EXPECT_TRUE(xml.GetDocument().IsEmpty());
}

TEST(EncodedHelpers, FileRemoveGuardDeletesUnlessReleased)
{
    lmtest::TempDir dir;
    const wxString kept = Path(dir.File("kept")), removed = Path(dir.File("removed"));
    // Opening for writing creates the file on disk. The object is declared outside the block
    // because the guard uses it through a pointer when the block ends.
    wxFile open(removed, wxFile::write);
    lmtest::WriteFileBytes(dir.File("kept"), "x");
    {
        lmx::FileRemoveGuard guardRemoved(wxFileName(removed), &open);
        lmx::FileRemoveGuard guardKept(kept, nullptr);
        // An empty name gives a guard with nothing to delete; its destruction must have no effect.
        lmx::FileRemoveGuard unarmed(wxString(), nullptr);
        guardKept.Release();
    }
    EXPECT_FALSE(open.IsOpened()) << "the guard closes the file it deletes";
    EXPECT_EQ(lmtest::FolderEntries(dir.Path()), std::vector<std::string>{"kept"});
}

TEST(EncodedHelpers, ByteOrderMarks)
{
    EXPECT_TRUE(lmx::HasUtf16Bom("\xFF\xFE", 2));
    // The length given is the limit, even if the mark's remaining bytes happen to follow in
    // memory.
    EXPECT_FALSE(lmx::HasUtf16Bom("\xFF\xFE", 1));
    // The big-endian mark is not accepted, as the text is decoded as little-endian.
    EXPECT_FALSE(lmx::HasUtf16Bom("\xFE\xFF", 2));
    EXPECT_TRUE(lmx::HasUtf8Bom("\xEF\xBB\xBFx", 4));
    EXPECT_FALSE(lmx::HasUtf8Bom("\xEF\xBB", 2));
}

TEST(EncodedHelpers, CombineFileNameAppendsFoldersAndNormalises)
{
    // The base's file name is dropped and its folder kept: /opt/app/bin with ../lib/. becomes
    // /opt/app/lib. The second check has no folder to add and shows that upper case in the name is
    // preserved.
    const wxFileName base(wxT("/opt/app/bin/dravonpc"));
    const wxFileName combined = lmx::CombineFileName(base, wxFileName(wxT("../lib/./libZsp_RM.so")));
    EXPECT_EQ(combined.GetFullPath(), wxT("/opt/app/lib/libZsp_RM.so"));
    EXPECT_EQ(lmx::CombineFileName(wxFileName(wxT("/a/b/x.txt")), wxFileName(wxT("Y.CSV"))).GetFullPath(),
              wxT("/a/b/Y.CSV"));
}

} // namespace
