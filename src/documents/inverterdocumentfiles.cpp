// A document's files: the device, motor and parameter-update files (an encoded
// container of the parameter-list XML), the device report and the plain XML
// export. Every file is written beside its target and renamed over it, so a
// failure at any point leaves the old file byte for byte.
#include "src/documents/inverterdocument.h"

#include "core/lmwstring.h"
#include "common.wx/lmxatomicfile.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxparameterfilter.h"
#include "common.wx/lmxparameterkeys.h"
#include "common.wx/lmxparameterxml.h"
#include "common.wx/lmxscopefile.h"
#include "common.wx/lmxstandardtexts.h"
#include "src/base/appservices.h"
#include "src/comm/zspdatatypes.h"
#include "src/documents/documentbusycursor.h"
#include "src/documents/documentdialogs.h"
#include "src/documents/documentfilewrite.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/strconv.h>
#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>

namespace {

using lmx::kKeyFilterGroup;
using lmx::kKeyGroup;
using lmx::kKeyValue;
constexpr const wchar_t* kKeyWriteLevel = lmx::kKeyPwlWr;

constexpr uint32_t kIdGroupParameters = 2;
constexpr uint32_t kIdGroupMMI = 14;
constexpr lmx::ParameterId kIdDeviceKind = 0x5000C;

// The upper 16 bits of an id are its group and the lower 16 its number within it: 0x5000C gives
// group 5, 0x20072 gives group 2.
uint32_t IdGroup(lmx::ParameterId id)
{
    return id >> 16;
}

// Values of the two data sets count as equal within the float's precision.
constexpr double kRelativeTolerance = FLT_EPSILON; // 2^-23
// A relative limit shrinks with the values: about 0.00012 near 1000, nothing at zero. This fixed
// limit, the smallest normal float, covers the values around zero.
constexpr double kAbsoluteTolerance = FLT_MIN;     // 2^-126

// Objects that name a parameter group.
class ParameterGroupNameFilter : public lmx::ParameterObjectFilter {
public:
    bool Accept(const lmx::ParameterObject& object) const override
    {
        // An object without a filter group is tested as 9999, not as 0, which would be an ordinary
        // group number.
        return ZSP::IsGroupNameFilterGroup(object.GetLong(kKeyFilterGroup, 9999));
    }
    lmx::ParameterObjectFilter* Clone() const override { return new ParameterGroupNameFilter(); }
};

using BusyCursor = DocumentBusyCursor;

// $1 is the file name without its folder, see SayIfRecordingLeftOut.
lmx::ResText g_textRecordingLeftOut(wxT("SaveDlg"), wxT("RecordingLeftOut"),
                                    wxT("'$1' was saved without the oscilloscope recording, which is still running. "
                                        "Save again once the recording has finished to keep it."));

// How an existing text file is encoded; the report appends in the same encoding.
enum class TextEncoding { Utf8, Utf16LE, Cp1252 };

// The byte-order marks are tested first, because they settle the encoding without looking at the
// text. An empty or missing file counts as UTF-8, so a new report is written in it.
TextEncoding DetectEncoding(const std::string& bytes)
{
    if (lmx::HasUtf16Bom(bytes.data(), bytes.size()))
        return TextEncoding::Utf16LE;
    if (lmx::HasUtf8Bom(bytes.data(), bytes.size()) || bytes.empty())
        return TextEncoding::Utf8;
    // FromUTF8 returns an empty string for invalid input. The bytes are known not to be empty
    // here, so an empty result means they are not UTF-8; a lone 0xE9 followed by a space, for
    // example, leads to Windows-1252. Plain ASCII is valid UTF-8 and stays with it.
    const wxString asUtf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    return asUtf8.empty() ? TextEncoding::Cp1252 : TextEncoding::Utf8;
}

// A character the encoding lacks is written as a stand-in ('?' in
// Windows-1252, U+FFFD for a lone surrogate), so that every line is written.
std::string Encode(const wxString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return lm::EncodeUtf16LE(text.ToStdWstring());
    case TextEncoding::Cp1252: {
        const std::wstring wide = text.ToStdWstring();
        // Windows-1252 takes one byte for each wide character, so the result has its final size
        // before the conversion fills it.
        std::string bytes(wide.size(), '\0');
        std::transform(wide.begin(), wide.end(), bytes.begin(), lm::CharToCp1252);
        return bytes;
    }
    case TextEncoding::Utf8:
        break;
    }
    return lm::EncodeUtf8(text.ToStdWstring());
}

// In UTF-16LE a line feed is the byte pair 0A 00, so the last byte alone would never show it.
// Empty contents have no line end; WriteDeviceReport tests for that case itself.
bool EndsWithLineEnd(const std::string& bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf16LE)
        return bytes.size() >= 2 && bytes[bytes.size() - 2] == '\n' && bytes.back() == '\0';
    return !bytes.empty() && bytes.back() == '\n';
}

// The whole file; false when it exists but cannot be read.
bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    bytes.clear();
    // A missing file is success with empty contents, so that the first report at a path starts a
    // new file instead of failing.
    if (!wxFileExists(path))
        return true;
    wxFFile file(path, wxT("rb"));
    if (!file.IsOpened())
        return false;
    // Length returns a negative value when it fails; cast to size_t unchecked, that would ask for
    // a huge buffer.
    const wxFileOffset length = file.Length();
    if (length < 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    // A short read counts as failure. The report writes these bytes back in front of its new
    // lines, so a truncated read would cost the old file its tail.
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

// The && chain stops at the first failure, so Commit, the step that replaces the target, is
// reached only after both parts have been written in full.
bool WriteAtomically(const wxString& path, const std::string& first, const std::string& second)
{
    lmx::AtomicFile file;
    return file.Open(path) && file.Write(first.data(), first.size()) && file.Write(second.data(), second.size()) &&
           file.Commit();
}

} // namespace

// ---- Id lists ----

void InverterDocument::GetDeviceFileIds(lmx::ParameterIdList& out) const
{
    // Starts from every parameter and takes away what does not belong, so a parameter of a new
    // group gets into device files unless it is excluded here.
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t group = IdGroup(id);
        // Manual control, custom values and the lookup table are no part of a device file.
        if (group != 13 && group != 17 && group != 24 && group != 25)
            lmx::AddUniqueId(out, id);
    }
    // Ids that are not in the list are simply not found, so the exclusions below need no check
    // whether the drive has them.
    const auto remove = [&out](std::initializer_list<lmx::ParameterId> ids) {
        for (lmx::ParameterId id : ids)
            out.erase(std::remove(out.begin(), out.end(), id), out.end());
    };
    if (IsSolmaraStandard())
        remove({0x2000E, 0x20025});
    if (IsSolmaraE())
        remove({0x20072, 0x200F0, 0x20276});
    // Added after the exclusions, so none of them can remove it. AddUniqueId avoids a second entry
    // when the loop has already taken it.
    lmx::AddUniqueId(out, kIdUserAccessLevel);
}

void InverterDocument::GetParameterUpdateIds(lmx::ParameterIdList& out) const
{
    // The content of an update file depends on who saves it: a parameter goes in only if its write
    // level does not exceed the current access level. One without a write level counts as 10.
    const int level = GetAccessLevel();
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const uint32_t group = IdGroup(id);
        if (group == kIdGroupParameters) {
            // A parameter without a group reads as 99, which is neither of the two excluded
            // groups, so it stays in.
            const int32_t parameterGroup = m_parameters->GetPropertyLong(id, kKeyGroup, 99);
            if (m_parameters->GetPropertyLong(id, kKeyWriteLevel, 10) <= level && parameterGroup != 31 &&
                parameterGroup != 63)
                out.push_back(id);
        } else if (group == kIdGroupMMI) {
            // Below level 5 the entry must also be in group 1 or lower; a missing group reads as
            // 10 and fails. An entry of group 2 with write level 3 is left out at level 4 and
            // written at level 5.
            if (m_parameters->GetPropertyLong(id, kKeyWriteLevel, 10) <= level &&
                (level >= 5 || m_parameters->GetPropertyLong(id, kKeyGroup, 10) <= 1))
                out.push_back(id);
        }
    }
}

// The write level is compared with the fixed value 3, not with the user's access level, so this
// selection is the same for every user.
void InverterDocument::GetMotorParameterIds(lmx::ParameterIdList& out) const
{
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        const int32_t filterGroup = m_parameters->GetPropertyLong(id, kKeyFilterGroup, 0);
        if (IdGroup(id) == kIdGroupParameters && (filterGroup == 33 || filterGroup == 34) &&
            m_parameters->GetPropertyLong(id, kKeyWriteLevel, 10) <= 3)
            out.push_back(id);
    }
}

// Appends without looking for repeats. That works because the lists its callers in this file pass
// in hold no ids of groups 24 and 25: GetDeviceFileIds skips them, and the motor and update lists
// take other groups.
void InverterDocument::GetLookupTableIds(lmx::ParameterIdList& out) const
{
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        if (IdGroup(id) == 24 || IdGroup(id) == 25)
            out.push_back(id);
    }
}

// ---- Device files ----

bool InverterDocument::ReadDeviceFile(const wxString& path, const lmxEncodedFile& format)
{
    BusyCursor busy;
    // The previous parameters go before the file is read, so after a failed read the document does
    // not have them any more.
    m_parameters->Clear();
    lmxEncodedXMLFile file(format);
    lmxEncodedFile::Result read;
    // Two results come back: read.code tells how decoding the container went, listRead whether the
    // parameter list in it could be used. The code is examined first because it has the more exact
    // error text.
    const bool listRead = m_parameters->ReadFile(file, path, read);
    if (read.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(GetDocumentWindow(), lmxEncodedXMLFile::GetErrorText(path, read.code, read.detail));
        return false;
    }
    if (!listRead) {
        lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1301")));
        return false;
    }
    // The recording sits in the same XML as the parameters. If it cannot be read, the parameters
    // just loaded are dropped too, so the document never shows half a file.
    if (!ReadRecordingOf(file.GetDocument())) {
        m_parameters->Clear();
        return false;
    }
    m_parameters->ApplyConversions(nullptr);
    UpdateSchematicFile();
    UpdateFirmwareVersion();
    UpdateFactorySettingsFile();
    // Reached only when parameters and recording have both been read; the error returns above
    // leave the connection state as it was.
    m_connectionState = StateReady;
    // The title is set before SetFilename, whose second argument notifies the views, so that they
    // find the new title in place.
    SetTitle(wxFileName(path).GetFullName());
    SetFilename(path, true);
    SetDocumentSaved(true);
    return true;
}

// The steps that change the document come before the ids are collected and written, so the file
// holds their outcome.
bool InverterDocument::WriteParameterFile(const wxString& path, const lmxEncodedFile& format)
{
    BusyCursor busy;
    ClearCompareValues();
    StoreUserAccessLevel();
    WidenSmallIntegerProperties();
    lmx::ParameterIdList ids;
    GetDeviceFileIds(ids);
    // GetDeviceFileIds leaves groups 24 and 25 out for every drive; these two kinds get them back
    // here.
    if (IsKindGDS() || IsKindGD())
        GetLookupTableIds(ids);
    if (!WriteEncodedFile(path, format, ids, true, GetFinishedRecording()))
        return false;
    // Comes after the successful write, since the message says that the file was saved.
    SayIfRecordingLeftOut(path);
    return true;
}

// Null stands both for no recording and for one that is not finished; WriteEncodedFile and
// ExportXMLFile then write the parameters alone.
const lmx::ScopeData* InverterDocument::GetFinishedRecording() const
{
    const lmx::ScopeData* data = GetScopeData();
    return data && data->GetState() == lmx::ScopeData::StateFinished ? data : nullptr;
}

void InverterDocument::SayIfRecordingLeftOut(const wxString& path) const
{
    const lmx::ScopeData* data = GetScopeData();
    // The message says the recording is still running, so a missing recording or one in another
    // state passes silently.
    if (!data || (data->GetState() != lmx::ScopeData::StateRecording &&
                  data->GetState() != lmx::ScopeData::StateStartRequested))
        return;
    // Without an application object the dialog gets an empty caption.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    lmx::ShowMessageDialog(GetDocumentWindow(), g_textRecordingLeftOut.Format(wxFileName(path).GetFullName()),
                           app ? app->GetAppDisplayName() : wxString(), lmx::MD_OK | lmx::MD_ICON_INFORMATION);
}

// A file without a scope element is a normal file and counts as success. False means that a
// recording is there but could not be read, which the user has then been told.
bool InverterDocument::ReadRecordingOf(const lmx::XmlNode& root)
{
    if (!lmx::HasScopeRoot(root))
        return true;
    lmx::ScopeData* data = CreateScopeData(0, 0);
    if (data && lmx::ReadScopeXml(root, *data))
        return true;
    lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1302")));
    return false;
}

bool InverterDocument::SaveMotorFile(const wxString& path)
{
    BusyCursor busy;
    ClearCompareValues();
    StoreUserAccessLevel();
    lmx::ParameterIdList ids;
    GetMotorParameterIds(ids);
    // The question comes before AddKindAndGroupNames, so only the motor parameters themselves are
    // compared, not the entries that accompany them.
    if (!ConfirmDifferentValues(ids))
        return false;
    AddKindAndGroupNames(ids);
    return WriteEncodedFile(path, DravonMotorFileFormat(), ids, false);
}

bool InverterDocument::SaveParameterUpdateFile(const wxString& path)
{
    BusyCursor busy;
    StoreUserAccessLevel();
    lmx::ParameterIdList ids;
    // The ids depend on the access level, so the same drive can give files of different size to
    // different users.
    GetParameterUpdateIds(ids);
    // A batch run writes differing values without asking.
    if (!IsBatchMode() && !ConfirmDifferentValues(ids))
        return false;
    AddKindAndGroupNames(ids);
    return WriteEncodedFile(path, DravonParameterUpdateFileFormat(), ids, false);
}

// Asks only when at least one value differs between the data sets. False means the user did not
// confirm, and both callers then stop before anything is written.
bool InverterDocument::ConfirmDifferentValues(const lmx::ParameterIdList& ids)
{
    lmx::ParameterIdList differing;
    CollectDifferingIds(differing, ids, kKeyValue, kRelativeTolerance, kAbsoluteTolerance);
    if (differing.empty())
        return true;
    lmx::ParameterIdList sorted;
    // The sorted copy serves the dialog; the caller's list keeps its order.
    m_parameters->SortIdsByGroup(sorted, differing);
    return documentdialogs::DifferentValuesDialog(this, sorted, GetDocumentWindow()) == wxID_OK;
}

// Completes a motor or update list with entries that were not chosen as parameters. It must run
// last, after the list has been collected and confirmed.
void InverterDocument::AddKindAndGroupNames(lmx::ParameterIdList& ids) const
{
    if (IsKindGDS() || IsKindGD())
        GetLookupTableIds(ids);
    lmx::AddUniqueId(ids, kIdDeviceKind);
    const ParameterGroupNameFilter groupNames;
    m_parameters->CollectIds(ids, &groupNames);
    lmx::AddUniqueId(ids, kIdUserAccessLevel);
}

// Builds the whole content in the writer first and touches the target only in file.Write, so a
// failure while the XML is made leaves the path alone. Errors are reported here, and callers just
// pass the false on.
bool InverterDocument::WriteEncodedFile(const wxString& path, const lmxEncodedFile& format,
                                        const lmx::ParameterIdList& ids, bool reportToConsole,
                                        const lmx::ScopeData* recording)
{
    lmxEncodedXMLFile file(format);
    file.Reset();
    // A file saved while the drive measures never starts a measurement later.
    const InverterParameterObjectVector::ActionsAtRest atRest(*m_parameters, ids);
    // The parameter list is streamed into the root element: no tree is built for it.
    lmx::XmlWriter writer = file.BeginWrite();
    // The parameters are read while they are streamed, so atRest has to live past this call. The
    // recording follows in the same document and is skipped when the pointer is null.
    if (!lmx::WriteParameterObjectVectorXML(writer, *m_parameters, &ids) ||
        (recording && !lmx::WriteScopeXml(writer, *recording))) {
        lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1401")));
        return false;
    }
    const lmxEncodedFile::Result written = file.Write(path, writer);
    return ReportWriteResult(written.code, written.detail, path, reportToConsole);
}

// Turns a write result into the bool the save methods return. Device files pass true and go
// through ReportError, the other files get a message box.
bool InverterDocument::ReportWriteResult(int32_t code, uint32_t detail, const wxString& path, bool reportToConsole)
{
    if (code == lmxEncodedFile::CodeOk)
        return true;
    const wxString text = lmxEncodedXMLFile::GetErrorText(path, code, detail);
    if (reportToConsole)
        ReportError(GetDocumentWindow(), text);
    else
        lmx::ShowErrorMessage(GetDocumentWindow(), text);
    return false;
}

bool InverterDocument::SaveScopeFile(const wxString& path)
{
    BusyCursor busy;
    lmxEncodedXMLFile file{DravonScopeFileFormat()};
    // Without a recording the file holds no scope data.
    if (m_scopeData && !lmx::WriteScopeXml(file.GetDocument(), *m_scopeData)) {
        lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1401")));
        return false;
    }
    const lmxEncodedFile::Result written = file.Write(path);
    return ReportWriteResult(written.code, written.detail, path, false);
}

// ---- Report and export ----

bool InverterDocument::WriteDeviceReport(const wxString& path)
{
    BusyCursor busy;
    std::string old;
    // The report is appended by writing the old contents and the new lines as one new file, so the
    // old contents must be readable first. An unreadable file ends the report rather than being
    // replaced.
    if (!ReadWholeFile(path, old)) {
        lmx::ShowErrorMessage(GetDocumentWindow(), lmx::stdtext::ErrorFileRead.Format(path));
        return false;
    }
    const TextEncoding encoding = DetectEncoding(old);
    wxString lines;
    // An old file whose last line is not terminated gets a line end first; otherwise DATETIME
    // would continue that line.
    if (!old.empty() && !EndsWithLineEnd(old, encoding))
        lines << wxT("\r\n");
    // %c gives date and time in the form of the current locale, so the text differs between
    // computers.
    lines << wxT("DATETIME\t") << wxDateTime::Now().Format(wxT("%c")) << wxT("\r\n");
    static const std::pair<lmx::ParameterId, const wchar_t*> kIdentity[] = {
        {0x5000C, L"VERSION"},  {0x5000B, L"BARCODE"},   {0x50006, L"SERIAL"},     {0x50001, L"HARDWARE"},
        {0xC0001, L"SOFTWARE"}, {0x50003, L"PARAMETER"}, {0xC0002, L"PCSVERSION"},
    };
    for (const auto& [id, key] : kIdentity) {
        // A parameter the drive lacks gets no line at all, while one without a value gets its key
        // and an empty text.
        if (m_parameters->Exists(id))
            lines << key << wxT("\t") << m_parameters->GetPropertyText(id, kKeyValue, wxString()) << wxT("\r\n");
    }
    // A new file gets no byte-order mark; an existing one keeps its encoding.
    if (!WriteAtomically(path, old, Encode(lines, encoding))) {
        lmx::ShowErrorMessage(GetDocumentWindow(), lmx::stdtext::ErrorFileWrite.Format(path));
        return false;
    }
    return true;
}

bool InverterDocument::ExportXMLFile(const wxString& path, bool all)
{
    BusyCursor busy;
    // "All" writes without an id list: a list of every id would only be
    // sorted again to admit every parameter.
    lmx::ParameterIdList ids;
    // With "all" the condition is false at once, and the list stays empty and unused.
    for (size_t i = 0; !all && i < m_parameters->GetCount(); ++i) {
        const lmx::ParameterId id = m_parameters->GetIdAt(i);
        if (IdGroup(id) == kIdGroupParameters || IdGroup(id) == kIdGroupMMI)
            ids.push_back(id);
    }
    // A partial export holds no recording, finished or not, so the message at the end is also
    // limited to the full export.
    const lmx::ScopeData* recording = all ? GetFinishedRecording() : nullptr;
    lmx::XmlWriter writer(true);
    writer.StartElement(L"DevParameterVector");
    if (!lmx::WriteParameterObjectVectorXML(writer, *m_parameters, all ? nullptr : &ids) ||
        (recording && !lmx::WriteScopeXml(writer, *recording))) {
        lmx::ShowErrorMessage(GetDocumentWindow(), GetApplicationText(wxT("E1401")));
        return false;
    }
    // Closes the root element, so it has to come before the text is fetched.
    writer.EndAll();
    // This is a view of the writer's own text; the wxString below makes the copy.
    const std::wstring_view list = writer.GetText();
    const wxString text =
        wxT("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n") + wxString(list.data(), list.size()) + wxT("\r\n");
    // The declaration above names UTF-8, so the bytes must be encoded that way whatever the
    // locale.
    const std::string bytes = lm::EncodeUtf8(text.ToStdWstring());
    if (!ReplaceFileContents(GetDocumentWindow(), path, bytes.data(), bytes.size()))
        return false;
    if (all)
        SayIfRecordingLeftOut(path);
    return true;
}
