/*
 * Pins the program's dialect of delimited text and the classes that write and read it. On the way
 * out a field is marked if it must stay text, mangled, quoted where needed and joined; on the way
 * in, Split undoes this, except in some corners where a value comes back changed.
 * CsvFileSequential writes UTF-16 and puts the file in place on Close, or writes into the target
 * directly if write-through was set before Create. CsvTextFile reads a file within limits on bytes
 * and lines, and CsvTableSequential works in memory.
 */
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxcsvstring.h"
#include "common.wx/lmxcsvtable.h"
#include "tests/support/filefault.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"
#include "tests/support/xmllimits.h"

#include <wx/dir.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const wxString kQuote = wxT("\"");

// Splits with the double quote as quote sign; an empty separator leaves the choice to detection.
// The vector it returns can be compared with a list in one step.
std::vector<wxString> SplitLine(const wxString& line, const wxString& separator)
{
    wxArrayString fields;
    lmx::CsvString::Split(line, fields, separator, kQuote);
    return std::vector<wxString>(fields.begin(), fields.end());
}

// Puts the low byte of each unit first, so the letter a becomes 61 00. A character beyond 16 bits
// is already two units in the input: U+1F600 is D83D DE00 and gives 3D D8 00 DE.
std::string Utf16(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The byte order mark U+FEFF with its low byte first, which tells a reader that UTF-16
// little-endian follows.
const std::string kBom = "\xFF\xFE";

// Counts hidden files too, so a temporary file left behind shows up. Folders are not counted.
size_t CountEntries(const std::string& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(wxString::FromUTF8(dir), &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

} // namespace

TEST(CsvString, SplitsLinesOfTheDialect)
{
    // In a field a backslash with t or n reads as a tab or a line feed; before other characters it
    // is dropped, so \12 gives 12 and \\y gives \y. A doubled quote inside quotes stands for one,
    // and a byte order mark at the start is skipped.
    const struct {
        const wchar_t* line;
        const wchar_t* separator;
        std::vector<wxString> fields;
    } cases[] = {
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L"a,b,", L",", {L"a", L"b", L""}},
        {L"", L",", {}},
        {L"\"x,y\",z", L",", {L"x,y", L"z"}},
        {L"\"say \"\"hi\"\"\",b", L",", {L"say \"hi\"", L"b"}},
        {L"\\12,\\-x,\\\\y", L",", {L"12", L"-x", L"\\y"}},
        {L"a\\tb,c\\nd", L",", {L"a\tb", L"c\nd"}},
        {L"a;b\tc", L";", {L"a", L"b\tc"}},
        {L"\xFEFF" L"a\tb", L"\t", {L"a", L"b"}},
        // Detected when no separator is given.
        {L"a;b;c", L"", {L"a", L"b", L"c"}},
        // The format's lossy corners: a leading empty field vanishes, blanks at the
        // start of the line and at the end of a field are cut while blanks after a
        // separator stay, and an unclosed quote empties the rest of the line.
        {L",a", L",", {L"a"}},
        {L"  a  , b ", L",", {L"a", L" b"}},
        {L"a,\"open,b", L",", {L"a", L""}},
        // Without any separator the whole line is one field.
        {L"a b c", L"", {L"a b c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLine(c.line, c.separator), c.fields) << wxString(c.line).utf8_str().data();
}

TEST(CsvString, WritesFieldsOfTheDialect)
{
    const struct {
        const wchar_t* value;
        bool textField;
        const wchar_t* written;
    } cases[] = {
        {L"plain", false, L"plain"},
        {L"it's", false, L"\"it's\""},
        {L"\t", false, L"\\t"},
        {L"a,b", false, L"\"a,b\""},
        {L"say \"hi\"", false, L"\"say \"\"hi\"\"\""},
        {L"two\nlines", false, L"\"two\nlines\""},
        {L"12", true, L"\\12"},
        {L"Motor", true, L"Motor"},
        {L" x", true, L"\\ x"},
        {L"\x00C4rger", true, L"\\\x00C4rger"},
        {L"", true, L""},
    };
    for (const auto& c : cases) {
        // The order matters. Marking puts a backslash before a value that does not begin with an
        // ASCII letter, so 12 becomes \12 while Motor stays. Mangling then turns a tab into \t,
        // which needs no quotes, but leaves a line feed as it is, and that makes the last step
        // quote the field.
        wxString value = c.textField ? lmx::CsvString::MarkTextField(c.value) : wxString(c.value);
        EXPECT_EQ(lmx::CsvString::QuoteIfNeeded(lmx::CsvString::Mangle(value, kQuote), wxT(","), kQuote), c.written)
            << wxString(c.value).utf8_str().data();
    }
}

TEST(CsvString, TextFieldsSurviveJoinAndSplit)
{
    // Marking is what saves the difficult ones: \lead is written with a second backslash in front,
    // and reading takes one away again.
    const wxString values[] = {wxT("12"), wxT("-3.5"), wxT("Motor"), wxT("tab\there"), wxT("a \"quoted\" word"),
                               wxT("x,y;z"), wxT("\\lead")};
    for (const wxString& value : values) {
        wxArrayString fields;
        fields.Add(lmx::CsvString::MarkTextField(value));
        // A second field shows that the border between fields survives as well, even when the
        // value holds a comma.
        fields.Add(wxT("end"));
        EXPECT_EQ(SplitLine(lmx::CsvString::Join(fields, wxT(","), kQuote), wxT(",")),
                  (std::vector<wxString>{value, wxT("end")}));
    }
}

TEST(CsvString, LossyCornersArePinned)
{
    // A plain field that starts with a backslash loses it on reading; a written
    // backslash and "n" comes back as a line feed.
    wxArrayString fields;
    // Added without MarkTextField, whose extra backslash would have kept this leading one.
    fields.Add(wxT("\\x"));
    fields.Add(wxT("a\\nb"));
    EXPECT_EQ(SplitLine(lmx::CsvString::Join(fields, wxT(","), kQuote), wxT(",")),
              (std::vector<wxString>{wxT("x"), wxT("a\nb")}));
}

TEST(CsvString, DetectsTheSeparator)
{
    // A separator next to a quoted field decides, blanks between them aside, so the comma wins
    // over the tab in the sixth line. Otherwise rank counts and not position: in the last line a
    // letter follows the quote, and the tab wins over the semicolon before it. Separators inside
    // quotes are ignored.
    const struct {
        const wchar_t* line;
        const wchar_t* separator;
    } cases[] = {
        {L"a;b;c", L";"},
        {L"a;b,c", L";"},
        {L"a\tb;c,d", L"\t"},
        {L"abc", L""},
        {L"a,b", L","},
        {L"\"x;y\" , z\tw", L","},
        {L"a, \"x;y\"\tq", L","},
        {L"\"x,y\"q;z\tw", L"\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmx::CsvString::DetectSeparator(c.line, kQuote), c.separator) << wxString(c.line).utf8_str().data();
}

TEST(CsvString, RecordKeepsItsDetectedSeparator)
{
    lmx::CsvString record(wxT("a;\"b;c\""), wxEmptyString, kQuote);
    EXPECT_EQ(record.GetSeparator(), wxT(";"));
    ASSERT_EQ(record.GetFields().size(), 2u);
    EXPECT_EQ(record.GetFields()[1], wxT("b;c"));
    EXPECT_EQ(record.Join(), wxT("a;\"b;c\""));
    // Quoting is worked out anew for the separator given: with a tab, b;c needs no quotes. The
    // record also takes over this separator, as the next check shows.
    EXPECT_EQ(record.Join(wxT("\t"), kQuote), wxT("a\tb;c"));
    EXPECT_EQ(record.GetSeparator(), wxT("\t"));
    EXPECT_TRUE(lmx::IsAsciiLetter(wxT('z')));
    // 0xE4 is a letter but not an ASCII one.
    EXPECT_FALSE(lmx::IsAsciiLetter(wxUniChar(0xE4)));
}

TEST(CsvFileSequential, WritesUtf16WithBomAndCrLf)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("out.csv");
    {
        lmx::CsvFileSequential file(wxT(","), kQuote);
        ASSERT_TRUE(file.Create(wxString::FromUTF8(path)));
        EXPECT_TRUE(file.AddField(wxT("a")));
        EXPECT_TRUE(file.AddField(wxT("b")));
        EXPECT_TRUE(file.NewLine());
        EXPECT_TRUE(file.AddTextField(wxT("12")));
        // Lies beyond 16 bits, so it must be written as a pair of units.
        EXPECT_TRUE(file.AddField(wxT("\U0001F600")));
        // Ends the line still open, which is why the expected bytes finish with a line end
        // although NewLine was called once.
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(lmtest::ReadFileBytes(path), kBom + Utf16(u"a,b\r\n\\12,\U0001F600\r\n"));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(CsvFileSequential, RecordsAndUnmangledBlocks)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("out.csv");
    lmx::CsvFileSequential file(wxT(";"), kQuote);
    ASSERT_TRUE(file.Create(wxString::FromUTF8(path)));
    EXPECT_TRUE(file.AddField(wxT("head")));
    lmx::CsvString record;
    record.AddField(wxT("x;y"));
    record.AddField(wxT("z"));
    // A record starts on a line of its own, so the open line holding head is ended first.
    EXPECT_TRUE(file.AddRecord(record));
    // The block goes in as it stands, its semicolons unquoted. It ends with a line end, so Close
    // adds none.
    EXPECT_TRUE(file.AddFieldUnmangled(wxT("1;2\r\n3;4\r\n")));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(lmtest::ReadFileBytes(path), kBom + Utf16(u"head\r\n\"x;y\";z\r\n1;2\r\n3;4\r\n"));
}

TEST(CsvFileSequential, ReplacesTheOldFileOnlyWhenClosed)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("keep.csv");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "old"));
    lmx::CsvFileSequential file(wxT(","), kQuote);
    ASSERT_TRUE(file.Create(wxString::FromUTF8(path)));
    file.AddField(wxT("new"));
    // Until Close the new text is kept apart, and a reader of the path still sees the old file.
    EXPECT_EQ(lmtest::ReadFileBytes(path), "old");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(lmtest::ReadFileBytes(path), kBom + Utf16(u"new\r\n"));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(CsvFileSequential, FailureLeavesNoTraceAndTheTargetUntouched)
{
    lmtest::TempDir dir;
    // The target is a folder: everything is written, but the last step cannot replace it.
    const std::string target = dir.File("folder");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    lmx::CsvFileSequential file(wxT(","), kQuote);
    // Succeeds although a folder has this name, because the target is not touched before Close.
    ASSERT_TRUE(file.Create(wxString::FromUTF8(target)));
    file.AddField(wxT("x"));
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(wxDirExists(wxString::FromUTF8(target)));
    // The folder itself is not counted, so zero means that the temporary file was removed after
    // the failure.
    EXPECT_EQ(CountEntries(dir.Path()), 0u);
}

// A log keeps every line as soon as it is written and flushed: a program that
// ends without closing it (a crash, a pulled plug) loses nothing written.
TEST(CsvFileSequential, WriteThroughKeepsWhatWasWrittenWithoutClose)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("log.csv");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "an older and longer log"));
    {
        lmx::CsvFileSequential file(wxT("\t"), kQuote);
        // Must be set before Create, which then opens the target itself: the old log is replaced
        // at once and not on Close.
        file.SetWriteThrough(true);
        ASSERT_TRUE(file.Create(wxString::FromUTF8(path)));
        EXPECT_TRUE(file.AddField(wxT("Timestamp")));
        // The dialect's own escaping of a tab inside a field holds here too.
        EXPECT_TRUE(file.AddField(wxT("a\tb")));
        EXPECT_TRUE(file.NewLine());
        EXPECT_TRUE(file.Flush());
        // Read through a second opening while the writer still has the file open, so the flushed
        // line must have left the program's buffers.
        EXPECT_EQ(lmtest::ReadFileBytes(path), kBom + Utf16(u"Timestamp\ta\\tb\r\n"));
        EXPECT_EQ(CountEntries(dir.Path()), 1u);
        EXPECT_TRUE(file.AddField(wxT("1")));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(lmtest::ReadFileBytes(path), kBom + Utf16(u"Timestamp\ta\\tb\r\n1\r\n"));

    lmx::CsvFileSequential missing(wxT(","), kQuote);
    missing.SetWriteThrough(true);
    // With write-through the target is opened right here, so a missing folder already fails Create
    // and leaves an error number.
    EXPECT_FALSE(missing.Create(wxString::FromUTF8(dir.File("no/such/folder.csv"))));
    EXPECT_NE(missing.GetLastError(), 0u);
    EXPECT_FALSE(missing.Flush());
}

// A log on a full disk: the failure carries the system's error from the first
// byte on, so the message can say why.
TEST(CsvFileSequential, WriteThroughOnAFullDiskFailsWithTheSystemError)
{
    lmtest::TempDir dir;
    // One limit leaves no room at all and the other a little, so writing fails once at the very
    // start and once partway.
    for (unsigned long room : {0ul, 4ul}) {
        SCOPED_TRACE(room);
        const std::string path = dir.File("full" + std::to_string(room) + ".csv");
        lmx::CsvFileSequential file(wxT(","), kQuote);
        file.SetWriteThrough(true);
        {
            lmtest::FileSizeLimit full(room);
            ASSERT_TRUE(file.Create(wxString::FromUTF8(path)));
            // The results of these two calls are not checked, as text may still sit in a buffer;
            // Flush is where the failure must show at the latest.
            file.AddField(wxT("Timestamp"));
            file.NewLine();
            EXPECT_FALSE(file.Flush());
        }
        // EFBIG is the system's error for a write past the process's file size limit, which plays
        // the full disk here. It is read after the limit is lifted, so the file object must have
        // kept it.
        EXPECT_EQ(file.GetLastError(), static_cast<uint32_t>(EFBIG));
        EXPECT_FALSE(file.Close());
    }
}

// Root writes into any folder: the check runs as an unprivileged user.
TEST(CsvFileSequential, CreateFailsInAFolderThatCannotBeWritten)
{
    lmtest::TempDir dir;
    const std::string locked = dir.File("locked");
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    lmtest::GiveToUnprivileged(dir.Path());
    EXPECT_TRUE(lmtest::RunUnprivileged([&](std::string& why) {
        lmx::CsvFileSequential file(wxT(","), kQuote);
        why = "created or wrote in a read-only folder";
        // After a failed Create, adding a field must be refused too.
        return !file.Create(wxString::FromUTF8(locked + "/x.csv")) && !file.AddField(wxT("x"));
    }));
}

TEST(CsvFileSequential, CannotRead)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("in.csv");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "a,b\n"));
    // Given a path, the constructor opens the existing file without emptying it; the last check
    // shows that closing leaves its bytes alone.
    lmx::CsvFileSequential file(wxString::FromUTF8(path));
    EXPECT_TRUE(file.IsOpened());
    wxArrayString fields;
    EXPECT_FALSE(file.ReadFields(fields));
    EXPECT_EQ(file.ReadLine(), wxString());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(lmtest::ReadFileBytes(path), "a,b\n");
}

TEST(CsvTextFile, ReadsRecordsAndJoinsQuotedLineBreaks)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("in.csv");
    // Seven lines of text make four records: a line that ends inside quotes is joined with the
    // next until the quote closes. The CR LF between them becomes a single line feed in the field.
    ASSERT_TRUE(lmtest::WriteFileBytes(path, kBom + Utf16(u"Type\tKey\r\n\"first\r\nsecond\"\tk\r\n\"a\r\nb\r\nc\"\r\nlast\tx\r\n")));
    lmx::CsvTextFile file(wxString::FromUTF8(path));
    // wxConvAuto recognises the encoding by the byte order mark. The separator is known as soon as
    // the file is open, before any record is read.
    ASSERT_TRUE(file.Open(wxConvAuto()));
    EXPECT_EQ(file.GetSeparator(), wxT("\t"));
    const std::vector<std::vector<wxString>> expected = {
        {wxT("Type"), wxT("Key")}, {wxT("first\nsecond"), wxT("k")}, {wxT("a\nb\nc")}, {wxT("last"), wxT("x")}};
    for (const auto& record : expected) {
        ASSERT_FALSE(file.Eof());
        wxArrayString fields;
        EXPECT_TRUE(file.ReadFields(fields));
        EXPECT_EQ(std::vector<wxString>(fields.begin(), fields.end()), record);
    }
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.ReadLine(), wxString());
}

TEST(CsvTextFile, UnclosedQuoteSwallowsTheRestOfTheFile)
{
    lmtest::TempDir dir;
    const std::string path = dir.File("in.csv");
    ASSERT_TRUE(lmtest::WriteFileBytes(path, "a,\"b\nc,d\ne,f\n"));
    lmx::CsvTextFile file(wxString::FromUTF8(path));
    ASSERT_TRUE(file.Open(wxConvAuto()));
    wxArrayString fields;
    EXPECT_TRUE(file.ReadFields(fields));
    // The open quote draws in both following lines, and the field it began comes back empty, so
    // one read uses up the file.
    EXPECT_EQ(std::vector<wxString>(fields.begin(), fields.end()), (std::vector<wxString>{wxT("a"), wxT("")}));
    EXPECT_TRUE(file.Eof());
}

// A table is read within the bound of what a read may take: a file of more
// bytes or more lines than its share of the bound is refused before its text
// or its lines take room, and says it was refused for its size.
TEST(CsvTextFile, ATableBeyondItsShareOfTheBoundIsRefused)
{
    // Lowers the limits for the life of this object, which keeps the test files small. It must
    // come before the two maxima are read.
    const lmtest::ScopedXmlLimits limits(lmtest::kSmallXmlLimits);
    const size_t maxBytes = static_cast<size_t>(lmx::CsvTextBuffer::MaxBytes());
    const size_t maxLines = static_cast<size_t>(lmx::CsvTextBuffer::MaxLines());
    // Makes sure that the case of lone carriage returns, maxLines + 1 bytes long, breaks the limit
    // on lines and not the one on bytes.
    ASSERT_LT(maxLines * 2, maxBytes);
    // Builds count lines of four bytes and fills up with x to exactly the given size. That size
    // must be at least four times count, or the unsigned subtraction wraps round. Three lines and
    // a filler make four lines; without a filler the last line end starts no further line.
    const auto lines = [](size_t count, size_t bytes) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "a;b\n";
        return text + std::string(bytes - text.size(), 'x');
    };
    const struct {
        const char* what;
        std::string text;
        bool opens;
        size_t lineCount;
    } cases[] = {
        {"as many bytes as it may take", lines(3, maxBytes), true, 4},
        {"a byte more", lines(3, maxBytes + 1), false, 0},
        {"as many lines as it may take", lines(maxLines, maxLines * 4), true, maxLines},
        {"a line more", lines(maxLines + 1, (maxLines + 1) * 4), false, 0},
        {"a line more, ended by lone carriage returns", std::string(maxLines + 1, '\r'), false, 0},
    };
    lmtest::TempDir dir;
    const std::string path = dir.File("table.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lmtest::WriteFileBytes(path, c.text));
        lmx::CsvTextFile file(wxString::FromUTF8(path), wxT(";"), wxT("\""));
        EXPECT_EQ(file.Open(wxConvAuto()), c.opens);
        EXPECT_EQ(file.IsTooLarge(), !c.opens);
        size_t read = 0;
        // A refused file is at its end at once, so the loop counts zero lines for it.
        for (; !file.Eof(); ++read)
            file.ReadLine();
        EXPECT_EQ(read, c.lineCount);
    }
}

TEST(CsvTextFile, MissingFileFailsQuietly)
{
    lmtest::TempDir dir;
    lmx::CsvTextFile file(wxString::FromUTF8(dir.File("none.csv")));
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Open(wxConvAuto()));
    // A file that did not open reports its end, so a loop that reads until then stops without a
    // read.
    EXPECT_TRUE(file.Eof());
}

TEST(CsvTable, RowsWrittenAreReadBack)
{
    lmx::CsvTableSequential table(wxT(","), wxT("\n"), kQuote);
    lmx::CsvString row;
    row.AddField(wxT("a"));
    row.AddField(wxT("two\nlines"));
    // AddRow ends its line itself, while fields added one by one need the NewLine below.
    table.AddRow(row);
    table.AddField(wxT("x"));
    table.AddField(wxT("y,z"));
    table.NewLine();
    EXPECT_EQ(table.GetText(), wxT("a,\"two\nlines\"\nx,\"y,z\"\n"));

    lmx::CsvTableSequential reader(table.GetText(), wxT(","), wxT("\n"), kQuote);
    wxArrayString fields;
    ASSERT_TRUE(reader.ReadFields(fields));
    EXPECT_EQ(std::vector<wxString>(fields.begin(), fields.end()), (std::vector<wxString>{wxT("a"), wxT("two\nlines")}));
    ASSERT_TRUE(reader.ReadFields(fields));
    EXPECT_EQ(std::vector<wxString>(fields.begin(), fields.end()), (std::vector<wxString>{wxT("x"), wxT("y,z")}));
    EXPECT_TRUE(reader.AtEnd());
    // At the end a read fails instead of giving an empty record, so a caller can loop on its
    // result.
    EXPECT_FALSE(reader.ReadFields(fields));

    // Clearing also forgets that a row was begun or ended: the next field comes without a
    // separator in front.
    table.Clear();
    table.AddField(wxT("new"));
    EXPECT_EQ(table.GetText(), wxT("new"));
}

TEST(CsvTable, LineEndCharactersBetweenLinesAreSkipped)
{
    // The mark at the start and the empty lines are passed over, so two reads give the two texts.
    // The last line needs no line end of its own.
    lmx::CsvTableSequential reader(wxT("\xFEFF\r\n\r\nfirst\r\n\r\nsecond"), wxT(";"), wxT("\r\n"), kQuote);
    EXPECT_EQ(reader.ReadLine(), wxT("first"));
    EXPECT_EQ(reader.ReadLine(), wxT("second"));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), wxString());
}
