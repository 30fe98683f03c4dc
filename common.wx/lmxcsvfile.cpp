/*
 * Reads and writes CSV files in two ways behind the common base CsvFile, whose Create and Open
 * close the current file before they start the next. CsvFileSequential streams UTF-16LE output,
 * either straight into the target or through an AtomicFile that replaces the target on closing.
 * CsvTextFile loads a whole file into a CsvTextBuffer, which bounds its size, and then hands out
 * lines and fields from memory. In both, fields build up a line that NewLine ends, and closing
 * ends a line still pending.
 */
#include "common.wx/lmxcsvfile.h"

#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxxmlparser.h"
#include "core/lmwstring.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <string>
#include <vector>

namespace lmx {

CsvFile::CsvFile() : m_quote(DefaultCsvQuote()) {}

CsvFile::CsvFile(const wxString& fileName) : m_fileName(fileName), m_quote(DefaultCsvQuote()) {}

CsvFile::CsvFile(const wxString& separator, const wxString& quote) : m_separator(separator), m_quote(quote) {}

CsvFile::CsvFile(const wxString& fileName, const wxString& separator, const wxString& quote)
    : m_fileName(fileName), m_separator(separator), m_quote(quote)
{
}

bool CsvFile::Create(const wxString& fileName)
{
    // An empty name keeps the one already set.
    if (!fileName.empty())
        m_fileName = fileName;
    // If a file is still being written, this finishes it as CloseFile does; its result is not
    // passed on.
    CloseFile();
    return CreateFile();
}

bool CsvFile::Open(const wxMBConv& conversion)
{
    CloseFile();
    return OpenFile(conversion);
}

bool CsvFile::Open(const wxString& fileName, const wxMBConv& conversion)
{
    m_fileName = fileName;
    return Open(conversion);
}

// ---- CsvFileSequential

CsvFileSequential::CsvFileSequential() = default;

CsvFileSequential::CsvFileSequential(const wxString& fileName) : CsvFile(fileName)
{
    // A constructor cannot return the result, so the caller has to ask IsOpened.
    OpenFile(wxConvAuto());
}

CsvFileSequential::CsvFileSequential(const wxString& separator, const wxString& quote) : CsvFile(separator, quote) {}

CsvFileSequential::CsvFileSequential(const wxString& fileName, const wxString& separator, const wxString& quote)
    : CsvFile(fileName, separator, quote)
{
    OpenFile(wxConvAuto());
}

// An abandoned writer's temporary file goes with it; only Close commits.
CsvFileSequential::~CsvFileSequential()
{
    // The writer has to go before CloseFile runs, which would otherwise commit it.
    m_writer.reset();
    CloseFile();
}

void CsvFileSequential::Reset()
{
    if (m_file.IsOpened())
        m_file.Seek(0);
    m_atLineStart = true;
}

bool CsvFileSequential::Exists()
{
    return wxFileExists(m_fileName);
}

bool CsvFileSequential::IsOpened()
{
    return m_file.IsOpened() || m_writer || m_direct.IsOpened();
}

bool CsvFileSequential::Eof()
{
    // Only a file open for reading can be at its end; while writing the answer is false.
    return m_file.IsOpened() && m_file.Eof();
}

bool CsvFileSequential::Write(const wxString& text)
{
    std::string bytes;
    // The encoding has to match the byte-order mark that CreateFile writes.
    lm::AppendUtf16LE(bytes, text.wc_str(), text.length());
    return WriteBytes(bytes.data(), bytes.size());
}

bool CsvFileSequential::WriteBytes(const char* data, size_t size)
{
    if (m_direct.IsOpened())
        return WriteDirect(data, size);
    const bool written = m_writer && m_writer->Write(data, size);
    if (!written) {
        // Only the first failure stores its error code. Later ones, often mere consequences, do
        // not overwrite it, and m_writeFailed stays set until the next CreateFile.
        if (m_writer && !m_writeFailed)
            m_lastError = m_writer->GetLastError();
        m_writeFailed = true;
    }
    return written;
}

// A short write (the disk filled halfway) is written on, so that the failing
// write reports the system's reason.
bool CsvFileSequential::WriteDirect(const char* data, size_t size)
{
    wxLogNull quiet;
    while (size > 0) {
        const size_t written = m_direct.Write(data, size);
        if (written == 0) {
            if (!m_writeFailed)
                m_lastError = static_cast<uint32_t>(m_direct.GetLastError());
            m_writeFailed = true;
            return false;
        }
        // After a partial write of 300 out of 1000 bytes, the next round starts at byte 300 with
        // 700 left.
        data += written;
        size -= written;
    }
    return true;
}

bool CsvFileSequential::AddField(const wxString& value)
{
    // The separator goes before each field but the first of a line, so a line never ends in one
    // that no field follows.
    if (!m_atLineStart && !Write(m_separator))
        return false;
    m_atLineStart = false;
    // Mangle comes first, so that the need for quotes is judged on the text that is really
    // written.
    return Write(CsvString::QuoteIfNeeded(CsvString::Mangle(value, m_quote), m_separator, m_quote));
}

bool CsvFileSequential::AddTextField(const wxString& value)
{
    return AddField(CsvString::MarkTextField(value));
}

bool CsvFileSequential::NewLine()
{
    m_atLineStart = true;
    return Write(wxT("\r\n"));
}

bool CsvFileSequential::ReadFields(wxArrayString&)
{
    // This class has no field or line reading: ReadFields leaves the array alone and fails, and
    // ReadLine gives an empty text.
    return false;
}

wxString CsvFileSequential::ReadLine()
{
    return wxString();
}

bool CsvFileSequential::OpenFile(const wxMBConv&)
{
    // The conversion is not used, as the file is opened without decoding it.
    m_atLineStart = true;
    wxLogNull quiet;
    return m_file.Open(m_fileName, wxFile::read);
}

bool CsvFileSequential::CreateFile()
{
    m_atLineStart = true;
    m_writeFailed = false;
    m_lastError = 0;
    static const char byteOrderMark[] = {'\xFF', '\xFE'};
    if (m_writeThrough) {
        wxLogNull quiet;
        // With m_keepExisting the exclusive mode makes the open fail when the file already exists;
        // otherwise the old content is cut off at once.
        if (!m_direct.Open(m_fileName, m_keepExisting ? wxFile::write_excl : wxFile::write)) {
            m_lastError = static_cast<uint32_t>(m_direct.GetLastError());
            return false;
        }
        // A failure here does not fail the creation: it sets m_writeFailed, and CloseFile reports
        // it.
        WriteDirect(byteOrderMark, sizeof byteOrderMark);
        return true;
    }
    m_writer = std::make_unique<AtomicFile>();
    if (!m_writer->Open(m_fileName, m_keepExisting ? AtomicFile::Existing::Keep : AtomicFile::Existing::Replace)) {
        m_lastError = m_writer->GetLastError();
        // Dropping the writer makes IsOpened answer false after a failed creation.
        m_writer.reset();
        return false;
    }
    m_writeFailed = !m_writer->Write(byteOrderMark, sizeof byteOrderMark);
    if (m_writeFailed)
        m_lastError = m_writer->GetLastError();
    return true;
}

bool CsvFileSequential::AddFieldUnmangled(const wxString& text)
{
    if (!m_atLineStart && !Write(m_separator))
        return false;
    return Write(text);
}

bool CsvFileSequential::AddFieldUnmangledUtf16LE(const char* bytes, size_t size)
{
    if (!m_atLineStart && !Write(m_separator))
        return false;
    return WriteBytes(bytes, size);
}

bool CsvFileSequential::AddRecord(const CsvString& record)
{
    // A line begun with single fields is ended first, so the record always stands on its own line.
    if (!m_atLineStart && !NewLine())
        return false;
    if (!Write(CsvString::Join(record.GetFields(), m_separator, m_quote)))
        return false;
    m_atLineStart = false;
    return NewLine();
}

bool CsvFileSequential::Flush()
{
    // Only write-through output can be flushed; with the atomic writer the target does not change
    // before the commit.
    if (!m_direct.IsOpened())
        return false;
    wxLogNull quiet;
    return !m_writeFailed && m_direct.Flush();
}

bool CsvFileSequential::CloseFile()
{
    if (m_direct.IsOpened()) {
        if (!m_atLineStart)
            NewLine();
        wxLogNull quiet;
        // The file is closed whatever happened before, and only then is an earlier write failure
        // taken into the result.
        const bool closed = m_direct.Close();
        return closed && !m_writeFailed;
    }
    if (m_writer) {
        if (!m_atLineStart)
            NewLine();
        // The old file is replaced only by a complete new one.
        const bool complete = !m_writeFailed && m_writer->Commit();
        // The code is fetched only when the commit itself failed; a failed write has already left
        // its own.
        if (!complete && !m_writeFailed)
            m_lastError = m_writer->GetLastError();
        m_writer.reset();
        return complete;
    }
    wxLogNull quiet;
    // With nothing open, closing counts as success.
    return !m_file.IsOpened() || m_file.Close();
}

// ---- CsvTextBuffer

uint64_t CsvTextBuffer::MaxBytes()
{
    // Both bounds derive from the XML limit, so a change to that limit moves them too.
    return GetXmlLimits().bytes / kBoundPerByte;
}

uint64_t CsvTextBuffer::MaxLines()
{
    return GetXmlLimits().bytes / kBoundPerLine;
}

bool CsvTextBuffer::OnOpen(const wxString& name, wxTextBufferOpenMode mode)
{
    // Reading goes through m_input, where OnRead can check the size; the other modes keep the
    // toolkit's own file.
    if (mode != ReadAccess)
        return wxTextFile::OnOpen(name, mode);
    m_tooLarge = false;
    return m_input.Open(name, wxFile::read);
}

bool CsvTextBuffer::OnClose()
{
    // Closes whichever file OnOpen chose.
    if (m_input.IsOpened())
        return m_input.Close();
    return wxTextFile::OnClose();
}

// Like the text file's own reading, with the bound applied: the size before
// the bytes are read, the lines before they are made.
bool CsvTextBuffer::OnRead(const wxMBConv& conversion)
{
    const wxFileOffset length = m_input.Length();
    // A negative length means failure and must be caught before the cast, which would turn it into
    // a huge size and report the file as too large.
    if (length < 0)
        return false;
    if (static_cast<uint64_t>(length) > MaxBytes()) {
        m_tooLarge = true;
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    wxWCharBuffer text;
    size_t characters = 0;
    {
        // The inner block frees the raw bytes before the lines are made, so the two are not in
        // memory together.
        std::vector<char> bytes(size);
        if (size > 0 && m_input.Read(bytes.data(), size) != static_cast<ssize_t>(size))
            return false;
        // An empty file is a valid one without lines.
        if (size == 0)
            return true;
        text = conversion.cMB2WC(bytes.data(), size, &characters);
    }
    // No buffer means that the bytes do not fit the conversion.
    if (!text.data())
        return false;
    return ReadLines(text.data(), characters);
}

// Lines end at CR LF, LF or a lone CR, as the text file's own reading ends them.
bool CsvTextBuffer::ReadLines(const wchar_t* text, size_t length)
{
    uint64_t lines = 0;
    for (size_t i = 0; i < length; ++i) {
        // A CR before an LF is skipped here and the pair is counted at its LF. In a CR LF b CR c
        // this finds two endings; the loop below then adds a, b and, with no ending, c.
        if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == length || text[i + 1] != L'\n')))
            ++lines;
    }
    if (lines > MaxLines()) {
        m_tooLarge = true;
        return false;
    }
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != L'\r' && text[i] != L'\n')
            continue;
        wxTextFileType type = wxTextFileType_Unix;
        if (text[i] == L'\r')
            type = i + 1 < length && text[i + 1] == L'\n' ? wxTextFileType_Dos : wxTextFileType_Mac;
        AddLine(wxString(text + start, i - start), type);
        // Steps over the LF of a pair, which would otherwise add an empty line.
        if (type == wxTextFileType_Dos)
            ++i;
        start = i + 1;
    }
    if (start < length)
        AddLine(wxString(text + start, length - start), wxTextFileType_None);
    return true;
}

// ---- CsvTextFile

CsvTextFile::~CsvTextFile()
{
    CloseFile();
}

wxString CsvTextFile::RefusalReason() const
{
    if (!IsTooLarge())
        return wxString();
    // The leading line break lets the reason be appended to another message.
    return wxT("\n") + wxString(XmlNode::GetErrorText(XmlResults{XmlErrorTooLarge, 0, 0, true}));
}

void CsvTextFile::Reset()
{
    // This empties the buffer; it does not rewind to the first line as the sequential class does.
    m_text.Clear();
    m_line.clear();
    m_readIndex = 0;
}

bool CsvTextFile::Exists()
{
    return wxFileExists(m_fileName);
}

bool CsvTextFile::IsOpened()
{
    return m_text.IsOpened();
}

bool CsvTextFile::Eof()
{
    return m_readIndex >= m_text.GetLineCount();
}

bool CsvTextFile::AddField(const wxString& value)
{
    if (!m_line.empty())
        m_line += m_separator;
    m_line += CsvString::QuoteIfNeeded(CsvString::Mangle(value, m_quote), m_separator, m_quote);
    return true;
}

bool CsvTextFile::AddTextField(const wxString& value)
{
    return AddField(CsvString::MarkTextField(value));
}

bool CsvTextFile::NewLine()
{
    m_text.AddLine(m_line, wxTextFileType_Dos);
    m_line.clear();
    return true;
}

bool CsvTextFile::ReadFields(wxArrayString& fields)
{
    // Past the last line this splits an empty text and still succeeds, so a reading loop has to
    // stop on Eof.
    CsvString::Split(ReadLine(), fields, m_separator, m_quote);
    return true;
}

wxString CsvTextFile::ReadLine()
{
    if (m_readIndex >= m_text.GetLineCount())
        return wxString();
    return m_text.GetLine(m_readIndex++);
}

bool CsvTextFile::OpenFile(const wxMBConv& conversion)
{
    // The text-file class logs (and in a GUI shows) its own errors; a failure is reported by the result.
    wxLogNull quiet;
    if (!m_text.Open(m_fileName, conversion))
        return false;
    m_line.clear();
    m_readIndex = 0;
    // A detected separator is stored, so a later Open on the same object uses it without detecting
    // again.
    if (m_separator.empty() && m_text.GetLineCount() > 0)
        m_separator = CsvString::DetectSeparator(m_text.GetFirstLine(), m_quote);
    JoinQuotedLineBreaks();
    return true;
}

void CsvTextFile::JoinQuotedLineBreaks()
{
    // Rebuilt in one pass: removing lines one by one would make a long quoted run quadratic.
    wxArrayString lines;
    std::vector<wxTextFileType> types;
    const size_t count = m_text.GetLineCount();
    for (size_t i = 0; i < count; ++i) {
        wxString line = m_text.GetLine(i);
        bool open = CsvString::EndsInsideQuotes(line, m_quote);
        // A quoted field may span lines. The lines a;"x and y";b become one line, with a backslash
        // and the letter n in place of the break. A quote that is never closed takes in all lines
        // to the end of the file.
        while (open && i + 1 < count) {
            const wxString& next = m_text.GetLine(++i);
            line += wxT("\\n");
            line += next;
            // Each line is judged by itself, as if it began outside quotes. Since the text is
            // inside them here, a true answer means the quote was closed: y";b ends the run.
            open = open != CsvString::EndsInsideQuotes(next, m_quote);
        }
        lines.Add(line);
        // By now i stands at the last line joined, so the ending kept is the one that really
        // closes the record.
        types.push_back(m_text.GetLineType(i));
    }
    // Equal counts mean nothing was joined, and the buffer can stay as it is.
    if (lines.size() == count)
        return;
    m_text.Clear();
    for (size_t i = 0; i < lines.size(); ++i)
        m_text.AddLine(lines[i], types[i]);
}

bool CsvTextFile::CreateFile()
{
    m_line.clear();
    m_readIndex = 0;
    wxLogNull quiet;
    return m_text.Create(m_fileName);
}

bool CsvTextFile::CloseFile()
{
    if (!m_text.IsOpened())
        return true;
    // Fields added without a closing NewLine still become a line before the buffer closes.
    if (!m_line.empty())
        NewLine();
    // Lines added here stay in memory: the system writes files only sequentially.
    return m_text.Close();
}

} // namespace lmx
