// The main frame's file commands: a parameter file into a drive, the document
// saved as a motor, parameter-update or EtherCAT file, the plain XML exports,
// a device file's decoded content as text, and the device-text check.
#include "src/kit/programfacts.h"
#include "src/shell/mainframe/mainframe.h"

#include "core/lmwstring.h"
#include "common.wx/lmxencodedfile.h"
#include "common.wx/lmxmessagedialog.h"
#include "common.wx/lmxstandardtexts.h"
#include "common.wx/lmxwildcards.h"
#include "src/base/appservices.h"
#include "src/base/brandtexts.h"
#include "src/documents/documentfilewrite.h"
#include "src/documents/dravonfileformat.h"
#include "src/documents/errortexts.h"
#include "src/documents/inverterdocument.h"
#include "src/family2/solmaraparameterobjectvector.h"
#include "src/family2/solmaraparametertemplates.h"
#include "src/kit/menutexts.h"
#include "src/params/dravonparameterobjectvector.h"
#include "src/params/dravonparametertemplates.h"
#include "src/params/solmaraids.h"
#include "src/paramviews/writeparametersdialog.h"
#include "src/shell/downloadkinds.h"
#include "src/shell/dravonpc.h"
#include "src/shell/filedialogentry.h"
#include "src/shell/mainframe/menurules.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include <memory>

namespace {

// Turns the main frame's file commands into a chosen path and then a call on the document, the
// write dialog or a plain file write. A command that needs a path builds its filters, asks through
// ChooseFile and stops silently on an empty path. A download goes through DownloadFile: the marker
// in the file gives the kind, MakeDownloadSource supplies the matching format and parameter
// vector, and the ids picked go to the write dialog. DownloadFile takes a path and a port, so the
// firmware update calls it without a file dialog.
const wxChar* const kPathParameter = wxT("PathParameter");
const wxChar* const kPathMotorParameter = wxT("PathMotorParameter");
const wxChar* const kPathParameterUpdate = wxT("PathParameterUpdate");
const wxChar* const kPathEtherCatFile = wxT("PathEtherCATFile");
const wxChar* const kPathDebugXmlFile = wxT("PathDebugXMLFile");
const wxChar* const kPathImportParameter = wxT("PathImportParameter");
const wxChar* const kFileDialogName = wxT("filedlg");
constexpr lmx::ParameterId kIdUpdateFileLevel = 0xF0001;
// Handed in as the default when DownloadFile asks the file's parameters for the pwl_user property
// of the id above.
constexpr int32_t kDefaultUpdateFileLevel = 5;
// A raw export's error box: error icon and a close button.
constexpr lmx::MessageStyle kRawExportErrorStyle = lmx::MD_ICON_ERROR | lmx::MD_CLOSE;
const wxChar* const kRawExportDialogName = wxT("lmxFileDialog");


// Fills in what the dialogs here have in common. The wildcard, and for the raw export's save
// dialog the directory and file name, are left to the caller.
FileDialogRequest FileRequest(wxWindow* parent, const wxString& title, long style)
{
    FileDialogRequest request;
    request.parent = parent;
    request.title = title;
    request.style = style;
    request.name = kFileDialogName;
    return request;
}

// Looks up a brand text by its key. Despite the name it serves the filter descriptions, such as
// kFiles, as well as the extensions.
wxString Ext(const wxChar* key)
{
    return brand::Text(key);
}

// The first-family kinds: "All download files" and one entry per kind.
void AddFirstFamilyDownloads(lmx::FileWildcard& wildcard, bool withSecondFamily)
{
    // The combined entry repeats each extension that gets an entry of its own below. A new file
    // kind therefore has to be added in both places, and under the same family condition.
    wxArrayString all;
    all.Add(Ext(brand::kFileExtension));
    all.Add(Ext(brand::kMotorFileExtension));
    all.Add(Ext(brand::kDownloadFileExtension));
    if (withSecondFamily) {
        all.Add(Ext(brand::kFileExtension2));
        all.Add(Ext(brand::kFileExtension3));
    }
    wildcard.Add(menutext::AllDownloadFileType.GetText(), all);
    wildcard.Add(Ext(brand::kFiles), Ext(brand::kFileExtension), 0);
    wildcard.Add(Ext(brand::kMotorFiles), Ext(brand::kMotorFileExtension), 0);
    wildcard.Add(Ext(brand::kDownloadFiles), Ext(brand::kDownloadFileExtension), 0);
    if (withSecondFamily) {
        wildcard.Add(Ext(brand::kFiles2), Ext(brand::kFileExtension2), 0);
        wildcard.Add(Ext(brand::kFiles3), Ext(brand::kFileExtension3), 0);
    }
}

wxString DownloadWildcard(InverterDocument* document)
{
    // Without a connected drive the filter offers every kind the program can download. A connected
    // drive narrows it to its own family, and for the second family to the one extension of its
    // variant. If such a drive is connected while that family is not supported, no entry is added
    // at all.
    lmx::FileWildcard wildcard;
    if (document == nullptr || !document->IsConnected()) {
        AddFirstFamilyDownloads(wildcard, IsSolmaraSupported());
    } else if (document->IsDravon()) {
        AddFirstFamilyDownloads(wildcard, false);
    } else if (IsSolmaraSupported()) {
        const bool e = document->IsSolmaraE();
        const wchar_t* extension = e ? brand::kFileExtension3 : brand::kFileExtension2;
        wxArrayString all;
        all.Add(Ext(extension));
        wildcard.Add(menutext::AllDownloadFileType.GetText(), all);
        wildcard.Add(Ext(e ? brand::kFiles3 : brand::kFiles2), Ext(extension), 0);
    }
    return wildcard.GetText();
}

// The file description, the vector and its templates of one download.
struct DownloadSource {
    std::unique_ptr<lmxEncodedFile> format;
    std::unique_ptr<InverterParameterObjectVector> parameters;
    std::unique_ptr<InverterParameterTemplates> templates;
};

// Builds the three objects that must fit together for one kind. Only SecondFamilyDevice brings its
// own vector and templates; the other kinds leave them empty in the switch and get the first
// family's pair afterwards.
DownloadSource MakeDownloadSource(DownloadKind kind)
{
    DownloadSource source;
    switch (kind) {
    case DownloadKind::Motor:
        source.format = std::make_unique<DravonMotorFileFormat>();
        break;
    case DownloadKind::Device:
        source.format = std::make_unique<DravonDeviceFileFormat>();
        break;
    case DownloadKind::ParameterUpdate:
        source.format = std::make_unique<DravonParameterUpdateFileFormat>();
        break;
    case DownloadKind::SecondFamilyDevice:
        source.format = std::make_unique<SolmaraFileFormat>();
        source.parameters = std::make_unique<SolmaraParameterObjectVector>();
        source.templates = std::make_unique<SolmaraParameterTemplates>();
        break;
    }
    if (!source.parameters) {
        source.parameters = std::make_unique<DravonParameterObjectVector>();
        source.templates = std::make_unique<DravonParameterTemplates>();
    }
    // The vector gets a plain pointer while the source keeps ownership of the templates. Returning
    // the struct moves the unique_ptrs but not the objects they point to, so this pointer stays
    // valid for the caller.
    source.parameters->SetTemplates(source.templates.get());
    return source;
}

// The E variant writes neither of the standard variant's version ids, and the other way round.
void RemoveOtherVariantsVersionIds(const SolmaraParameterObjectVector& parameters, lmx::ParameterIdList& ids)
{
    // The choice rests on the vector's variant flag, so SetE must have run before. For an E file
    // the three ids 0x20072, 0x200F0 and 0x20276 go; for a standard file it is 0x2000E and
    // 0x20025.
    const std::vector<lmx::ParameterId> removed =
        parameters.IsSolmaraE() ? std::vector<lmx::ParameterId> {0x20072, 0x200F0, 0x20276}
                                : std::vector<lmx::ParameterId> {0x2000E, 0x20025};
    for (lmx::ParameterId id : removed)
        Solmara::RemoveId(ids, id);
}

// The decoded text as the raw export writes it: CR LF line ends, UTF-16 little endian.
std::string RawTextBytes(const wxString& text)
{
    // Line ends are first reduced to LF and then widened, so mixed input comes out even:
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". Without the first step an existing CR
    // LF would turn into CR CR LF.
    wxString lines = text;
    lines.Replace(wxT("\r\n"), wxT("\n"));
    lines.Replace(wxT("\n"), wxT("\r\n"));
    return lm::EncodeUtf16LE(lines.ToStdWstring());
}

} // namespace

// ---- File download ----

void MainFrame::OnFileDownload(wxCommandEvent&)
{
    // The filter follows the document's connection at the moment of the command. No port is named
    // in the call below, unlike the download after a firmware update, which passes on the port
    // just used.
    FileDialogRequest request = FileRequest(this, menutext::TitleDownloadDlg.GetText(), wxFD_OPEN);
    request.wildcard = DownloadWildcard(GetInverterDocument());
    const wxString path = ChooseFile(this, kPathParameter, request);
    if (!path.empty())
        DownloadFile(path, wxString());
}

// Returns wxID_CANCEL when the file is refused, after reporting the reason, and otherwise the
// write dialog's result. The firmware update hands this value on as its own result in a batch run.
int MainFrame::DownloadFile(const wxString& path, wxString portText)
{
    // The order of the markers is part of the logic: the position of the one found is cast to
    // DownloadKind below. A marker added or moved here needs the same change in that enumeration.
    wxArrayString markers;
    markers.Add(kDravonMotorFileMarker);
    markers.Add(kDravonDeviceFileMarker);
    markers.Add(kDravonParameterUpdateFileMarker);
    markers.Add(kSolmaraFileMarker);
    int32_t index = -1;
    const lmxEncodedFile::Result typeResult = lmxEncodedFile::GetFileType(path, markers, index);
    if (typeResult.code != lmxEncodedFile::CodeOk) {
        ReportError(this, lmxEncodedFile::GetErrorText(path, typeResult.code, typeResult.detail));
        return wxID_CANCEL;
    }
    // A file can be read without fault and still carry none of the markers; the index then may
    // keep its starting value -1. Checking the range here keeps the cast below from producing a
    // kind that does not exist.
    if (index < 0 || index >= static_cast<int32_t>(markers.size())) {
        ReportError(this, lmx::stdtext::ErrorFileType.Format(path));
        return wxID_CANCEL;
    }
    const auto kind = static_cast<DownloadKind>(index);
    DownloadSource source = MakeDownloadSource(kind);
    lmxEncodedXMLFile file(*source.format);
    lmxEncodedFile::Result readResult;
    // Two outcomes come back: readResult tells whether the file itself could be read and decoded,
    // the return value whether a parameter list came out of it. The file error is tested first
    // because it has the more exact text.
    const bool listRead = source.parameters->ReadFile(file, path, readResult);
    if (readResult.code != lmxEncodedFile::CodeOk) {
        ReportError(this, lmxEncodedXMLFile::GetErrorText(path, readResult.code, readResult.detail));
        return wxID_CANCEL;
    }
    if (!listRead) {
        ReportError(this, GetApplicationText(wxT("E1401")));
        return wxID_CANCEL;
    }
    // The level stored in the file is one of three inputs to GetDownloadValues, next to the kind
    // and the user's access level. Its answer sets the groups and the level for the selection that
    // follows.
    const int32_t fileLevel =
        source.parameters->GetPropertyLong(kIdUpdateFileLevel, wxT("pwl_user"), kDefaultUpdateFileLevel);
    const DownloadValues values = GetDownloadValues(kind, GetAccessLevel(), fileLevel);
    WriteParametersRequest request;
    // The request only borrows the vector. It belongs to source, which lives until this function
    // returns and so outlasts the dialog call at the end.
    request.parameters = source.parameters.get();
    // The variant first: it names the parameters a download never writes.
    if (kind == DownloadKind::SecondFamilyDevice)
        static_cast<SolmaraParameterObjectVector&>(*source.parameters).SetE(brand::IsEVariantFile(path));
    // What the file holds beyond the download's level is named, not dropped unseen.
    for (uint32_t group : values.groups)
        source.parameters->CollectIdsToWrite(request.ids, request.leftOut,
                                             static_cast<uint32_t>(values.selectionLevel), group,
                                             InverterParameterObjectVector::AllOfGroup);
    // Both lists are cleaned: an id of the other variant must not be written, and it must not be
    // named as left out either, since it does not concern this drive.
    if (kind == DownloadKind::SecondFamilyDevice) {
        const auto& secondFamily = static_cast<const SolmaraParameterObjectVector&>(*source.parameters);
        RemoveOtherVariantsVersionIds(secondFamily, request.ids);
        RemoveOtherVariantsVersionIds(secondFamily, request.leftOut);
    }
    request.accessLevel = static_cast<uint8_t>(values.selectionLevel);
    request.deviceAccessLevel = values.deviceAccessLevel;
    request.family = values.family;
    request.portText = portText;
    return ShowWriteParametersDialog(GetInverterDocument(), this, request);
}

// ---- Saving the document in other forms ----

wxString MainFrame::ChooseSaveFile(const wxString& title, const wxString& wildcard, const wxString& folderKey)
{
    // Shared by the motor, update, EtherCAT and XML saves. The prompt for overwriting belongs to
    // the dialog, so callers do not ask again; they only test for an empty path.
    FileDialogRequest request = FileRequest(this, title, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    request.wildcard = wildcard;
    return ChooseFile(this, folderKey, request);
}

void MainFrame::OnSaveMotorFile(wxCommandEvent&)
{
    lmx::FileWildcard wildcard;
    wildcard.Add(Ext(brand::kMotorFiles), Ext(brand::kMotorFileExtension), 0);
    const wxString path = ChooseSaveFile(menutext::TitleMotorParaDlg.GetText(), wildcard, kPathMotorParameter);
    // The document is fetched after the dialog has closed, so the frame's current one is used and
    // not one remembered from before the user's choice. The two save commands below do the same.
    if (InverterDocument* document = GetInverterDocument(); document && !path.empty())
        document->SaveMotorFile(path);
}

void MainFrame::OnSaveParameterUpdateFile(wxCommandEvent&)
{
    lmx::FileWildcard wildcard;
    wildcard.Add(Ext(brand::kDownloadFiles), Ext(brand::kDownloadFileExtension), 0);
    const wxString path = ChooseSaveFile(menutext::TitleParaUpdateDlg.GetText(), wildcard, kPathParameterUpdate);
    if (InverterDocument* document = GetInverterDocument(); document && !path.empty())
        document->SaveParameterUpdateFile(path);
}

void MainFrame::OnSaveEtherCatFile(wxCommandEvent&)
{
    lmx::FileWildcard wildcard;
    wildcard.AddXml();
    const wxString path = ChooseSaveFile(menutext::TitleEthercatDlg.GetText(), wildcard, kPathEtherCatFile);
    if (InverterDocument* document = GetInverterDocument(); document && !path.empty())
        document->WriteEtherCatFile(path);
}

// Both XML export commands end here and share one folder key; they differ only in the flag passed
// to the document. Without a document no dialog is shown.
void MainFrame::ExportXml(bool all)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    lmx::FileWildcard wildcard;
    wildcard.AddXml();
    const wxString path = ChooseSaveFile(lmx::stdtext::MessageSaveAs.GetText(), wildcard,
                                         kPathDebugXmlFile);
    if (!path.empty())
        document->ExportXMLFile(path, all);
}

void MainFrame::OnExportXmlAll(wxCommandEvent&)
{
    ExportXml(true);
}

void MainFrame::OnExportXml(wxCommandEvent&)
{
    ExportXml(false);
}

// ---- Raw export ----

void MainFrame::OnExportRawFile(wxCommandEvent&)
{
    // Works on a chosen file and does not touch the document. Only first-family extensions are
    // offered, which fits the detection used below. Reading and decoding come before the save
    // dialog, so the user is asked for a target only once there is text to write.
    lmx::FileWildcard wildcard;
    wxArrayString all;
    all.Add(Ext(brand::kDownloadFileExtension));
    all.Add(Ext(brand::kMotorFileExtension));
    all.Add(Ext(brand::kFileExtension));
    wildcard.Add(menutext::AllDownloadFileType.GetText(), all);
    wildcard.Add(Ext(brand::kFiles), Ext(brand::kFileExtension), 0);
    wildcard.Add(Ext(brand::kMotorFiles), Ext(brand::kMotorFileExtension), 0);
    wildcard.Add(Ext(brand::kDownloadFiles), Ext(brand::kDownloadFileExtension), 0);
    FileDialogRequest open = FileRequest(this, lmx::stdtext::MessageOpen.GetText(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    open.wildcard = wildcard;
    open.name = kRawExportDialogName;
    const wxString source = ChooseFile(this, wxT("PathDebugDecodeFileLoad"), open);
    if (source.empty())
        return;
    lmxEncodedFile format;
    wxString errorText;
    // Detection fills in the format, which the read below needs to decode the file, so the two
    // calls cannot change places.
    if (!DetectDravonFileFormat(source, format, &errorText)) {
        lmx::ShowErrorMessage(this, errorText, nullptr, kRawExportErrorStyle);
        return;
    }
    wxString text;
    const lmxEncodedFile::Result result = lmxEncodedFile::Read(source, format, text);
    if (result.code != lmxEncodedFile::CodeOk) {
        lmx::ShowErrorMessage(this, lmxEncodedFile::GetErrorText(source, result.code, result.detail), nullptr,
                              kRawExportErrorStyle);
        return;
    }
    lmx::FileWildcard xmlWildcard;
    xmlWildcard.AddXml();
    // The default target sits beside the source: x.drv gives x.drv_Raw.
    FileDialogRequest save = FileRequest(this, lmx::stdtext::MessageSaveAs.GetText(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    save.wildcard = xmlWildcard;
    save.name = kRawExportDialogName;
    // The suffix goes on the full path before it is split, so a source C:\data\x.drv offers the
    // directory C:\data and the name x.drv_Raw. The original extension stays visible in the new
    // name.
    const wxFileName defaultTarget(source + wxT("_Raw"));
    save.directory = defaultTarget.GetPath();
    save.fileName = defaultTarget.GetFullName();
    const wxString target = ChooseFile(this, wxT("PathDebugDecodeFileSave"), save);
    if (target.empty())
        return;
    const std::string bytes = RawTextBytes(text);
    // The size is passed along because UTF-16 text holds zero bytes: "ab" is four bytes, two of
    // them zero. A length found by looking for a terminator would stop after the first letter.
    ReplaceFileContents(this, target, bytes.data(), bytes.size());
}

// ---- Device texts and the import ----

void MainFrame::OnCheckDeviceTexts(wxCommandEvent&)
{
    InverterDocument* document = GetInverterDocument();
    if (document == nullptr)
        return;
    wxArrayString problems;
    // Checking works by applying: the document applies its device texts and collects what went
    // wrong in the list. An empty list ends the command without a message.
    document->ApplyDeviceTexts(problems);
    if (!problems.empty())
        lmx::ShowErrorMessage(this, GetApplicationText(wxT("E540")), &problems, kRawExportErrorStyle);
}

void MainFrame::OnImportParameters(wxCommandEvent&)
{
    lmx::FileWildcard wildcard;
    wildcard.Add(menutext::AllParamFileType.GetText(), Ext(brand::kFileExtension), Ext(brand::kMotorFileExtension));
    wildcard.Add(Ext(brand::kFiles), Ext(brand::kFileExtension), 0);
    wildcard.Add(Ext(brand::kMotorFiles), Ext(brand::kMotorFileExtension), 0);
    wildcard.AddAllFiles();
    FileDialogRequest request =
        FileRequest(this, menutext::TitleImportParaDlg.GetText(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    request.wildcard = wildcard;
    if (ChooseFile(this, kPathImportParameter, request).empty())
        return;
    // The chosen file is not read; only the document's own edits are written.
    InverterDocument* document = GetInverterDocument();
    if (document != nullptr && m_autoWriteBox != nullptr && m_autoWriteBox->IsChecked())
        document->WriteParameters(this, InverterDocument::WriteModifiedValues, nullptr);
}
