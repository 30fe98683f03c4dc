/*
 * Fills a vector of template objects, which hold the default properties of drive parameters, from
 * CSV files: value info, device texts per language and developer actual values.
 * TemplateFileReader::Read opens a file and feeds it row by row to the ReadRecord of a reader
 * class, which turns type name and index into a parameter id and stores properties through
 * SetTemplateProperty. Device texts also fill the error, state and group name lists of the caller,
 * which the reader holds by reference. Value tables span several rows, so a DeviceTextReader needs
 * its Finish call after the last row. Row errors are gathered and shown together, and the other
 * rows still count.
 */
#include "src/params/inverterparametertemplates.h"

#include "common.wx/lmxcp1252conv.h"
#include "common.wx/lmxcsvfile.h"
#include "common.wx/lmxinternalerror.h"
#include "common.wx/lmxlanguage.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxnumberparse.h"
#include "common.wx/lmxstandardtexts.h"
#include "src/base/appservices.h"
#include "src/comm/zspvalueids.h"
#include "src/params/solmaraids.h"

#include <wx/tokenzr.h>

#include <cwctype>

namespace {

using lm::Variant;
using lmx::ParameterObjectVector;
using lmx::PropertyMap;
namespace stdtext = lmx::stdtext;

lmx::ResTextError g_textCannotOpen(wxT("ParameterTemplates"), wxT("ErrorOpen"), wxT("E1003 Can not open '$1'!"));
lmx::ResTextError g_textUnknownError(wxT("ParameterTemplates"), wxT("UnknownError"), wxT("E8001 Unknown error $1"));
lmx::ResTextError g_textDescribeId(wxT("ParameterTemplates"), wxT("DescribeId"), wxT("E8005 Key ='$1' ID = $2"));

// Ties a type name used in the CSV files to its numeric code. GetTypeNameOfId looks up the upper
// 16 bits of an id as this code.
struct TypeName {
    unsigned code;
    const wchar_t* name;
};

// Searched in this order: code 2 has two names, the first one names it.
constexpr TypeName kTypeNames[] = {
    {6, L"actvalue"},   {7, L"actvalint"}, {20, L"actvalint8"}, {3, L"input"},     {8, L"output"},
    {4, L"opdata"},     {5, L"eoldata"},   {9, L"infoanalog"},  {10, L"voltmeasure"}, {12, L"version"},
    {13, L"control"},   {2, L"nodatasets"}, {2, L"parameter"},  {14, L"mmi"},       {21, L"sto"},
    {17, L"custom"},    {24, L"lutheader"}, {25, L"lutdata"},
};

// Device texts for parameters accept indexes 0..1023; DeviceTextParameterId answers 0 from 1024
// on.
constexpr unsigned kParameterIndexLimit = 1024;
constexpr size_t kDravonLabelLength = 16;
// Stands between the entries of a "value_table" text, so an entry's own text can hold commas,
// semicolons or colons without ending the entry.
constexpr wxChar kValueTableSeparator = 0x1F;
// Major and minor each get 16 bits of a packed version number, so neither may exceed this.
constexpr uint32_t kVersionPartLimit = 0xFFFF;

// Array size, not the highest number: index 0 is counted too. With 64 entries, application errors
// take 1..31 and power errors 32..62, because SetOtherText adds 31 to the latter.
size_t ErrorTextCount(InverterParameterTemplates::DeviceType type)
{
    return type == InverterParameterTemplates::DeviceTypeSolmara ? 80 : 64;
}

// State texts are numbered from 0, so 9 entries accept the indexes 0..8 and 7 entries 0..6.
size_t StateTextCount(InverterParameterTemplates::DeviceType type)
{
    return type == InverterParameterTemplates::DeviceTypeSolmara ? 9 : 7;
}

// Application errors 1..31 (1..80 for the second family, whose array ends at 79).
unsigned LastAppErrorIndex(InverterParameterTemplates::DeviceType type)
{
    return type == InverterParameterTemplates::DeviceTypeSolmara ? 80 : 31;
}

// Parameter ids of device texts are the first family's whatever the family.
uint32_t DeviceTextParameterId(unsigned index)
{
    // 0 means no parameter, and callers must test for it before storing. Index 257, for example,
    // gives 0x20101.
    return index < kParameterIndexLimit ? 0x20000 + index : 0;
}

wxString LineText(size_t line)
{
    return wxString::Format(wxT("%zu"), line);
}

// Every row starts with a type name and an index; false with the row's error
// added when either is missing or the index is no 16-bit number.
bool ReadRowIndex(const wxArrayString& fields, size_t line, wxArrayString& errors, unsigned& index)
{
    if (fields.size() < 2) {
        errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        return false;
    }
    bool bad = false;
    // Index 0 passes here; whether an index suits its type is decided later, when the id is
    // formed.
    index = lmx::ParseUInt16(fields[1], &bad);
    if (bad)
        errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
    return !bad;
}

// Lets rows end early: a column past the end reads as empty, the same as a column left blank.
wxString Field(const wxArrayString& fields, size_t column)
{
    return column < fields.size() ? fields[column] : wxString();
}

// Shorthand for the readers; the object is created when the id is new, so rows may come in any
// order of ids.
void Set(ParameterObjectVector& templates, uint32_t id, const wxString& key, const Variant& value)
{
    InverterParameterTemplates::SetTemplateProperty(templates, id, key, value);
}

Variant TextValue(const wxString& text)
{
    return Variant(text.ToStdWstring());
}

bool ParseSignedDecimal(const wxString& text, int32_t& value)
{
    return lmx::ConvertToInt32(text, 10, value);
}

// Reads rows of type, index, default label, unit, precision, group index, then major and minor of
// the lowest and of the highest version. The first three columns are required. A bad optional
// column adds an error but leaves the properties already set by the row in place.
class ValueInfoReader : public TemplateFileReader {
public:
    ValueInfoReader(ParameterObjectVector& templates, InverterParameterTemplates::DeviceType type)
        : m_templates(templates), m_type(type)
    {
    }

    void ReadRecord(const wxArrayString& fields, size_t line, wxArrayString& errors) override
    {
        unsigned index = 0;
        if (!ReadRowIndex(fields, line, errors, index))
            return;
        if (fields.size() < 3 || fields[2].empty())
            return errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        const uint32_t id = InverterParameterTemplates::GetIdFromTypeName(fields[0], index, m_type);
        // An id of 0 has two causes, told apart for the message: the type name is unknown, or the
        // name is known and the family has no id for this index.
        if (id == 0) {
            if (InverterParameterTemplates::GetTypeCode(fields[0]) == 0)
                return errors.push_back(stdtext::ReadLangErrorFileUnknownKey.Format(LineText(line), fields[0]));
            return errors.push_back(
                stdtext::ReadLangErrorFileIndex.Format(LineText(line), wxString::Format(wxT("%u"), index)));
        }
        Set(m_templates, id, wxT("iptv default label"), TextValue(fields[2]));
        // "nodatasets" shares code 2 with "parameter" and so names the same ids. Such a row marks
        // the parameter and ends here, leaving access level, unit and versions to other rows.
        if (fields[0] == wxT("nodatasets"))
            return Set(m_templates, id, wxT("no_data_set"), Variant(true));
        Set(m_templates, id, wxT("pwl_rd"), Variant(int32_t(2)));
        if (!Field(fields, 3).empty())
            Set(m_templates, id, wxT("unit"), TextValue(fields[3]));
        SetCount(id, wxT("prec"), Field(fields, 4), line, errors);
        SetCount(id, wxT("group_index"), Field(fields, 5), line, errors);
        SetVersion(id, wxT("min_version_number"), Field(fields, 6), Field(fields, 7), 0, line, errors);
        SetVersion(id, wxT("max_version_number"), Field(fields, 8), Field(fields, 9), kVersionPartLimit + 1, line,
                   errors);
    }

private:
    // An optional integer >= 0.
    void SetCount(uint32_t id, const wxString& key, const wxString& text, size_t line, wxArrayString& errors)
    {
        // A blank column leaves the property unset, which differs from storing 0.
        if (text.empty())
            return;
        int32_t value = 0;
        if (!ParseSignedDecimal(text, value) || value < 0)
            return errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
        Set(m_templates, id, key, Variant(value));
    }

    // A minor default above 65535 makes the minor column required.
    void SetVersion(uint32_t id, const wxString& key, const wxString& majorText, const wxString& minorText,
                    uint32_t minorDefault, size_t line, wxArrayString& errors)
    {
        // Both columns blank means no version bound and no property. A minor without its major
        // cannot be packed and is an error.
        if (majorText.empty()) {
            if (!minorText.empty())
                errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
            return;
        }
        // Text that is no number yields 0xFFFFFFFF, which the range check below then refuses.
        const uint32_t major = lmx::ParseULong(majorText, 0xFFFFFFFF, nullptr);
        // With the default 0 a lowest version may omit its minor. The highest version passes
        // 65536, so an omitted minor fails the check below instead of silently meaning minor 0.
        const uint32_t minor = lmx::ParseULong(minorText, minorDefault, nullptr);
        if (major > kVersionPartLimit || minor > kVersionPartLimit)
            return errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
        // Major in the upper half keeps the numbers in version order: 2 and 5 give 0x20005, which
        // is below 3 and 0 with 0x30000.
        Set(m_templates, id, key, Variant(uint32_t(major << 16 | minor)));
    }

    ParameterObjectVector& m_templates;
    InverterParameterTemplates::DeviceType m_type;
};

// Reads one language column of a device text file. Rows of a value table are collected in
// m_pendingTable and stored when a row for another target, a copy row or Finish ends the table;
// other kinds of rows in between do not end it. With labelsOnly, just labels and units are stored.
class DeviceTextReader : public TemplateFileReader {
public:
    DeviceTextReader(size_t column, ParameterObjectVector& templates, bool labelsOnly,
                     InverterParameterTemplates::DeviceType type, wxArrayString& errorTexts,
                     wxArrayString& stateTexts, TemplateGroupNames& groupNames)
        : m_column(column), m_templates(templates), m_labelsOnly(labelsOnly), m_type(type),
          m_errorTexts(errorTexts), m_stateTexts(stateTexts), m_groupNames(groupNames)
    {
    }

    void ReadRecord(const wxArrayString& fields, size_t line, wxArrayString& errors) override
    {
        unsigned index = 0;
        if (!ReadRowIndex(fields, line, errors, index))
            return;
        const wxString& key = fields[0];
        // Handled before the language column is checked, since a copy row holds two indexes and no
        // text and may be shorter than the others.
        if (key == wxT("copypvalues"))
            return m_labelsOnly ? void() : CopyValueTable(fields, index, line, errors);
        if (fields.size() <= m_column)
            return errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        const wxString& text = fields[m_column];
        if (key == wxT("pvalue"))
            return AddValueTableRow(DeviceTextParameterId(index), fields, text);
        // These tables belong to ids of type code 7 and take the full 16-bit index, without the
        // limit of 1024 that applies to "pvalue".
        if (key == wxT("actvalint_tab"))
            return AddValueTableRow(0x70000 | index, fields, text);
        const uint32_t id = InverterParameterTemplates::GetIdFromTypeName(key, index, m_type);
        if (id != 0)
            return SetLabel(id, fields, index, text, line, errors);
        // With labelsOnly the remaining rows are passed over without an error, unknown type names
        // included.
        if (!m_labelsOnly)
            SetOtherText(key, index, text, line, errors);
    }

    // Stores the table still being built.
    void Finish() { StorePendingTable(); }

private:
    // The text comes by value because it may be shortened here.
    void SetLabel(uint32_t id, const wxArrayString& fields, unsigned index, wxString text, size_t line,
                  wxArrayString& errors)
    {
        const wxString& key = fields[0];
        if (m_type == InverterParameterTemplates::DeviceTypeDravon && (key == wxT("parameter") || key == wxT("mmi"))
            && text.length() > kDravonLabelLength) {
            // Reported, yet still stored: the label is cut to its first 16 characters, so the
            // parameter does not go without one.
            errors.push_back(stdtext::ReadLangErrorTextTooLong.Format(LineText(line), key,
                                                                      wxString::Format(wxT("%u"), index)));
            text.Truncate(kDravonLabelLength);
        }
        Set(m_templates, id, wxT("label"), TextValue(text));
        // For this family column 2 holds the unit; a blank one leaves a unit from the value info
        // untouched.
        if (m_type == InverterParameterTemplates::DeviceTypeSolmara && !Field(fields, 2).empty())
            Set(m_templates, id, wxT("unit"), TextValue(fields[2]));
    }

    void SetOtherText(const wxString& key, unsigned index, const wxString& text, size_t line, wxArrayString& errors)
    {
        const wxString wrongIndex =
            stdtext::ReadLangErrorFileIndex.Format(LineText(line), wxString::Format(wxT("%u"), index));
        if (key == wxT("group"))
            return InverterParameterTemplates::SetGroupName(int(index), text, m_groupNames);
        if (key == wxT("apperror"))
            return SetArrayText(m_errorTexts, index, 1, LastAppErrorIndex(m_type), 0, text, wrongIndex, errors);
        // Power errors share the array with application errors, shifted by 31: number 1 lands at
        // position 32 and number 31 at 62.
        if (key == wxT("pwrerror"))
            return SetArrayText(m_errorTexts, index, 1, 31, 31, text, wrongIndex, errors);
        // The array's size sets the last index, so LoadDeviceTexts must have sized it first. Were
        // it empty, the subtraction would wrap to the largest unsigned number, and the position
        // check in SetArrayText would still refuse the row.
        if (key == wxT("actstate"))
            return SetArrayText(m_stateTexts, index, 0, unsigned(m_stateTexts.size()) - 1, 0, text, wrongIndex,
                                errors);
        errors.push_back(stdtext::ReadLangErrorFileUnknownKey.Format(LineText(line), key));
    }

    // An index past the end of the array is refused as a wrong index, never written.
    static void SetArrayText(wxArrayString& texts, unsigned index, unsigned first, unsigned last, unsigned offset,
                             const wxString& text, const wxString& wrongIndex, wxArrayString& errors)
    {
        const size_t position = size_t(index) + offset;
        // The position is checked apart from the index range, because the range may reach beyond
        // the array: application error 80 passes "last" but not an array of 80 entries.
        if (index < first || index > last || position >= texts.size())
            return errors.push_back(wrongIndex);
        texts[position] = text;
    }

    void CopyValueTable(const wxArrayString& fields, unsigned index, size_t line, wxArrayString& errors)
    {
        if (fields.size() < 3)
            return errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        // The table being built may be the very source of this copy. Until it is stored, the
        // lookup below would not find it.
        StorePendingTable();
        bool bad = false;
        const unsigned sourceIndex = lmx::ParseUInt16(fields[2], &bad);
        if (bad)
            return errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
        const uint32_t target = DeviceTextParameterId(index);
        if (target == 0)
            return errors.push_back(
                stdtext::ReadLangErrorFileIndex.Format(LineText(line), wxString::Format(wxT("%u"), index)));
        m_templates.Create(target, nullptr);
        // The copy is taken at this moment: the source's rows must stand above the copy row, and
        // rows that follow do not reach the target. A source without a table leaves the target's
        // properties as they are.
        const lmx::ParameterObject* source = m_templates.Find(DeviceTextParameterId(sourceIndex));
        if (source != nullptr && source->HasKey(wxT("value_table")))
            Set(m_templates, target, wxT("value_table"), source->GetValueCopy(wxT("value_table"), Variant()));
    }

    // Appends one entry, value then colon then text. Rows with 0 "Off" and 1 "On" become "0:Off",
    // the separator and "1:On".
    void AddValueTableRow(uint32_t target, const wxArrayString& fields, const wxString& text)
    {
        if (m_labelsOnly)
            return;
        // A new target ends the previous table, which must be stored under its old id before
        // m_pendingId changes.
        if (target != m_pendingId)
            StorePendingTable();
        m_pendingId = target;
        // An index without a parameter drops its row. m_pendingId is already 0 then, so the text
        // cannot join the table before it.
        if (target == 0)
            return;
        if (!m_pendingTable.empty())
            m_pendingTable += kValueTableSeparator;
        m_pendingTable += Field(fields, 2) + wxT(":") + text;
    }

    void StorePendingTable()
    {
        // An empty table is not stored, so calling this twice, or with no table begun, changes
        // nothing.
        if (!m_pendingTable.empty() && m_pendingId != 0)
            Set(m_templates, m_pendingId, wxT("value_table"), TextValue(m_pendingTable));
        m_pendingTable.clear();
    }

    size_t m_column;
    ParameterObjectVector& m_templates;
    bool m_labelsOnly;
    InverterParameterTemplates::DeviceType m_type;
    wxArrayString& m_errorTexts;
    wxArrayString& m_stateTexts;
    TemplateGroupNames& m_groupNames;
    // Target of the rows in m_pendingTable; 0 before the first table row and after one whose index
    // has no parameter.
    uint32_t m_pendingId = 0;
    wxString m_pendingTable;
};

// Reads rows of index, label, unit and precision. They carry no type name: each index belongs to
// type code 6, "actvalue".
class ActualValuesReader : public TemplateFileReader {
public:
    explicit ActualValuesReader(ParameterObjectVector& templates) : m_templates(templates) {}

    void ReadRecord(const wxArrayString& fields, size_t line, wxArrayString& errors) override
    {
        if (fields.size() < 4)
            return errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        bool bad = false;
        const unsigned index = lmx::ParseUInt16(fields[0], &bad);
        if (bad)
            return errors.push_back(stdtext::ReadLangErrorFileFormat.Format(LineText(line)));
        const uint32_t id = 0x60000 | index;
        // A value known from the value info may be bound to certain versions. The bounds are
        // removed so that they do not limit the developer's entry; a new id has none to remove.
        if (lmx::ParameterObject* existing = m_templates.Find(id)) {
            existing->RemoveProperty(wxT("min_version_number"));
            existing->RemoveProperty(wxT("max_version_number"));
        }
        Set(m_templates, id, wxT("label"), TextValue(fields[1]));
        Set(m_templates, id, wxT("unit"), TextValue(fields[2]));
        Set(m_templates, id, wxT("prec"), Variant(LeadingNumber(fields[3])));
        // Developer values sort after the shipped groups, in file order.
        Set(m_templates, id, wxT("group_index"), Variant(uint32_t(line + 99)));
        // Same level that ReadActualValuesFile demands before it reads the file.
        Set(m_templates, id, wxT("pwl_rd"), Variant(int32_t(4)));
    }

private:
    // The decimal number at the start of the text, -1 when there is none.
    static int32_t LeadingNumber(const wxString& text)
    {
        size_t end = 0;
        if (end < text.length() && (text[end] == '-' || text[end] == '+'))
            ++end;
        const size_t digitsStart = end;
        // Nine digits at most, so the number stays within 999999999 and fits 32 bits. "12 V" gives
        // 12, and text without a leading digit gives -1.
        while (end < text.length() && end - digitsStart < 9 && std::iswdigit(wint_t(text[end])))
            ++end;
        int32_t value = -1;
        if (end == digitsStart || !lmx::ConvertToInt32(text.Left(end), 10, value))
            return -1;
        return value;
    }

    ParameterObjectVector& m_templates;
};

} // namespace

// False means that the file was missing or could not be opened. Errors in single rows do not
// change the result: they are listed in one message at the end, while the good rows have already
// been stored.
bool TemplateFileReader::Read(wxWindow* parent, const wxString& path, bool reportMissing)
{
    lmx::CsvTextFile file(path);
    if (!file.Exists()) {
        // An optional file is skipped without a message; the caller learns it from the result
        // alone.
        if (reportMissing)
            lmx::ShowErrorMessage(parent, stdtext::ReadLangErrorFileNotFound.Format(path));
        return false;
    }
    if (!file.Open(lmx::Cp1252FallbackConv())) {
        lmx::ShowErrorMessage(parent, g_textCannotOpen.Format(path) + file.RefusalReason());
        return false;
    }
    // The first line holds headings and is dropped, which is why counting starts at 2 and the
    // numbers in messages match the file.
    file.ReadLine();
    wxArrayString errors;
    for (size_t line = 2; !file.Eof(); ++line) {
        wxArrayString fields;
        if (!file.ReadFields(fields))
            errors.push_back(stdtext::ReadLangErrorFields.Format(LineText(line)));
        else if (!fields.empty())
            ReadRecord(fields, line, errors);
    }
    if (!errors.empty())
        lmx::ShowErrorMessage(parent, stdtext::ReadLangErrorFile.Format(path), &errors);
    return true;
}

// Ignores upper and lower case. 0 stands for an unknown name, so no row of the table may use it as
// a code.
unsigned InverterParameterTemplates::GetTypeCode(const wxString& name)
{
    for (const TypeName& row : kTypeNames)
        if (name.IsSameAs(row.name, false))
            return row.code;
    return 0;
}

// Code 2 answers "nodatasets", the first of its two names, even for an id read from a "parameter"
// row. A code without a name is shown as a number, for example "#99".
wxString InverterParameterTemplates::GetTypeName(unsigned code)
{
    for (const TypeName& row : kTypeNames)
        if (row.code == code)
            return row.name;
    return wxString::Format(wxT("#%u"), code);
}

wxString InverterParameterTemplates::GetTypeNameOfId(uint32_t id)
{
    return GetTypeName(id >> 16);
}

// 0 means no id, from an unknown name or from an index that the family's own mapping refuses.
// ReadRecord and SetLabel callers rely on 0 never being a usable id.
uint32_t InverterParameterTemplates::GetIdFromTypeName(const wxString& name, unsigned index, DeviceType deviceType)
{
    const unsigned code = GetTypeCode(name);
    if (code == 0)
        return 0;
    switch (deviceType) {
    case DeviceTypeDravon:
        return ZSP::IndexToId(code, index);
    case DeviceTypeSolmara:
        return Solmara::IndexToId(code, index);
    }
    // Reached with a value outside the two families; a new device type needs its own case above.
    lmx::ReportDefaultCase(deviceType, __FILE__, __LINE__);
    return 0;
}

wxString InverterParameterTemplates::DescribeId(uint32_t id)
{
    const unsigned index = id & 0xFFFF;
    wxString indexText = wxString::Format(wxT("%u"), index);
    // Up to 9 the decimal and hexadecimal forms are the same, so the second is left out. Index 257
    // reads "257 (0101H)".
    if (index > 9)
        indexText += wxString::Format(wxT(" (%04XH)"), index);
    return g_textDescribeId.Format(GetTypeNameOfId(id), indexText);
}

bool InverterParameterTemplates::ReadValueInfo(wxWindow* parent, const wxString& fileName,
                                               ParameterObjectVector& templates, DeviceType deviceType)
{
    ValueInfoReader reader(templates, deviceType);
    return reader.Read(parent, GetResourcePath(fileName));
}

bool InverterParameterTemplates::ReadDeviceTextFile(wxWindow* parent, const wxString& path, size_t languageColumn,
                                                    ParameterObjectVector& templates, bool labelsOnly,
                                                    DeviceType deviceType, wxArrayString& errorTexts,
                                                    wxArrayString& stateTexts, TemplateGroupNames& groupNames)
{
    DeviceTextReader reader(languageColumn, templates, labelsOnly, deviceType, errorTexts, stateTexts, groupNames);
    const bool opened = reader.Read(parent, path);
    // No further row follows the last value table to end it, so it would be lost without this
    // call.
    reader.Finish();
    return opened;
}

namespace {

// Column 0 means none was given: the first column of a device text file holds the type name and
// cannot be a language.
struct LanguageFile {
    wxString path;
    size_t column = 0;
    wxString name;
};

// The entry is name|code|column|path; false without an entry.
bool FindDeviceTextFile(const wxString& code, const wxString& suffix, LanguageFile& file)
{
    const wxString found = lmx::FindLanguageFile(code, suffix, true);
    if (found.empty())
        return false;
    // The lookup answers the language name in lower case; the listed entry keeps its own letters.
    wxString entry = found;
    // Compared in lower case on both sides, because the found entry is used just to pick the
    // listed one. Without a match the found entry itself is used.
    for (const wxString& listed : lmx::GetAvailableLanguages(suffix))
        if (listed.Lower() == found.Lower()) {
            entry = listed;
            break;
        }
    // Empty parts are kept, so a blank name or code does not shift the column number to another
    // place.
    const wxArrayString parts = wxStringTokenize(entry, wxT("|"), wxTOKEN_RET_EMPTY_ALL);
    file.name = Field(parts, 0);
    unsigned long column = 0;
    if (Field(parts, 2).ToULong(&column))
        file.column = column;
    // The path is everything after the third bar.
    const size_t pathStart = Field(parts, 0).length() + Field(parts, 1).length() + Field(parts, 2).length() + 3;
    // Cut by position rather than taken from the parts, since a path may itself contain a bar. For
    // "English|en|3|" the lengths 7, 2 and 1 plus three bars give 13, the first character of the
    // path. With fewer than three bars the start lies past the end and the path stays empty.
    file.path = pathStart <= entry.length() ? entry.Mid(pathStart) : wxString();
    return true;
}

} // namespace

bool InverterParameterTemplates::LoadDeviceTexts(wxWindow* parent, ParameterObjectVector& templates,
                                                 DeviceType deviceType, wxArrayString& errorTexts,
                                                 wxArrayString& stateTexts, const wxString& textSuffix,
                                                 const wxString& customSuffix, TemplateGroupNames& groupNames,
                                                 bool labelsOnly, const wxString& languageCode)
{
    // Every entry starts as "?", so texts of a language loaded before do not remain where the new
    // file has no row. With labelsOnly the caller's arrays are left alone.
    if (!labelsOnly) {
        errorTexts.assign(ErrorTextCount(deviceType), wxT("?"));
        stateTexts.assign(StateTextCount(deviceType), wxT("?"));
    }
    LanguageFile file;
    if (!FindDeviceTextFile(languageCode, textSuffix, file)) {
        ReportError(parent, stdtext::ReadLangErrorResource.Format(textSuffix, languageCode));
        return false;
    }
    // An entry was found but names no path or language column, so the message can give the
    // language's name instead of its code.
    if (file.path.empty() || file.column == 0) {
        ReportError(parent, stdtext::ReadLangErrorResource.Format(textSuffix, file.name));
        return false;
    }
    ReadDeviceTextFile(parent, file.path, file.column, templates, labelsOnly, deviceType, errorTexts, stateTexts,
                       groupNames);
    CheckDeviceTexts(parent, file.path, templates);
    LanguageFile custom;
    // The custom file is optional, and its absence is no error. It is read last so that its texts
    // replace the shipped ones for the same index, and it comes after the check, which therefore
    // sees the shipped texts alone.
    if (!labelsOnly && FindDeviceTextFile(languageCode, customSuffix, custom) && !custom.path.empty()
        && custom.column != 0)
        ReadDeviceTextFile(parent, custom.path, custom.column, templates, false, deviceType, errorTexts,
                           stateTexts, groupNames);
    return true;
}

void InverterParameterTemplates::ReadActualValuesFile(wxWindow* parent, ParameterObjectVector& templates)
{
    // Below level 4 nothing is read, so the templates keep their shipped labels and units.
    if (GetAccessLevel() >= 4)
        ReadActualValuesFileAt(parent, GetDeveloperFilePath(wxT("actualvalues.csv")), templates);
}

void InverterParameterTemplates::ReadActualValuesFileAt(wxWindow* parent, const wxString& path,
                                                        ParameterObjectVector& templates)
{
    ActualValuesReader reader(templates);
    reader.Read(parent, path, false);
}

void InverterParameterTemplates::SetGroupName(int group, const wxString& text, TemplateGroupNames& groupNames)
{
    // Keeps one entry per group: a later text for the same number, as from a custom file, replaces
    // the earlier one in its place.
    for (auto& entry : groupNames)
        if (entry.first == group) {
            entry.second = text;
            return;
        }
    groupNames.emplace_back(group, text);
}

wxString InverterParameterTemplates::UnknownErrorText(unsigned number)
{
    return g_textUnknownError.Format(wxString::Format(wxT("%u"), number));
}

void InverterParameterTemplates::SetTemplateProperty(ParameterObjectVector& templates, uint32_t id,
                                                     const wxString& key, const Variant& value,
                                                     PropertyMap::SetMode mode)
{
    // Create refuses an id that is present and leaves its object alone, so the call serves new and
    // known ids alike and Find has an object to return. No observer hears of template changes.
    templates.Create(id, nullptr);
    templates.Find(id)->SetProperty(key, value, mode, nullptr);
}

void InverterParameterTemplates::SetControlTemplate(ParameterObjectVector& templates, uint32_t id,
                                                    const wchar_t* label)
{
    SetTemplateProperty(templates, id, wxT("pwl_rd"), Variant(int32_t(2)));
    SetTemplateProperty(templates, id, wxT("pwl_wr"), Variant(int32_t(2)));
    // A label that is already there, such as one from a language file, stays; the built-in one
    // fills the gap.
    SetTemplateProperty(templates, id, wxT("label"), Variant(label), PropertyMap::SetMode::CreateIfMissing);
}
