#include "src/shell/doctemplates.h"

#include "src/comm/deviceport.h"
#include "src/shell/brandtexts.h"

#include "common.wx/lmxrestext.h"

namespace {

lmx::ResText g_textAllFiles(wxT("Application"), wxT("all files"), wxT("all $1 files"));

const wxChar* const kMainViewClass = wxT("InverterViewMain");
const wxChar* const kViewTypeName = wxT("Inverter View");

wxString Wildcard(const wxString& extension)
{
    return wxT("*.") + extension;
}

// ";*.<text of key>" when the brand text is not empty.
wxString OptionalWildcard(const wxChar* key)
{
    const wxString extension = brand::Text(key);
    return extension.empty() ? wxString() : wxT(";") + Wildcard(extension);
}

wxString AllFilesDescription()
{
    return g_textAllFiles.Format(brand::Text(brand::kName));
}

// A template with the brand texts of this moment and the classes found by name.
template <class Template>
Template* MakeTemplate(wxDocManager* manager, const wxString& description, const wxString& filter,
                       const wxString& extension, const wxString& docTypeName, const wxChar* docClass)
{
    return new Template(manager, description, filter, wxEmptyString, extension, docTypeName, kViewTypeName,
                        wxClassInfo::FindClass(docClass), wxClassInfo::FindClass(kMainViewClass), wxTEMPLATE_VISIBLE);
}

void SetTexts(wxDocTemplate* docTemplate, const wxString& description, const wxString& filter,
              const wxString& extension)
{
    if (!docTemplate)
        return;
    docTemplate->SetDescription(description);
    docTemplate->SetFileFilter(filter);
    docTemplate->SetDefaultExtension(extension);
}

DevicePort::DeviceType PortType(const wxString& path)
{
    return DevicePort(path).GetType();
}

} // namespace

bool DravonDocTemplate::FileMatchesTemplate(const wxString& path)
{
    const DevicePort::DeviceType type = PortType(path);
    return type == DevicePort::SerialAuto || type == DevicePort::Zsp || wxDocTemplate::FileMatchesTemplate(path);
}

bool SolmaraDocTemplate::FileMatchesTemplate(const wxString& path)
{
    return PortType(path) == DevicePort::Axleassist || wxDocTemplate::FileMatchesTemplate(path);
}

wxDocument* DravonpcTemplate::CreateDocument(const wxString&, long)
{
    return nullptr;
}

bool DravonpcTemplate::FileMatchesTemplate(const wxString&)
{
    return false;
}

AppTemplates::AppTemplates(wxDocManager* manager) : m_manager(manager)
{
    const int level = 2;
    m_allFiles = new DravonpcTemplate(manager, AllFilesDescription(), BuildAllFilesFilter(level), wxEmptyString,
                                      wxEmptyString, wxEmptyString, wxEmptyString, nullptr, nullptr,
                                      wxTEMPLATE_VISIBLE);
    const wxString extension = brand::Text(brand::kFileExtension);
    m_device = MakeTemplate<DravonDocTemplate>(manager, brand::Text(brand::kFiles), Wildcard(extension), extension,
                                               wxT("Inverter"), wxT("DravonDeviceDocument"));
    const wxString motorExtension = brand::Text(brand::kMotorFileExtension);
    m_motor = MakeTemplate<wxDocTemplate>(manager, brand::Text(brand::kMotorFiles), Wildcard(motorExtension),
                                          motorExtension, wxT("Motor"), wxT("DravonMotorDocument"));
    m_scope = MakeTemplate<wxDocTemplate>(manager, brand::Text(brand::kScopeFiles),
                                          Wildcard(GetScopeFileExtensions()),
                                          brand::Text(brand::kScopeFileExtension), wxT("Oscilloscope"),
                                          wxT("DravonOscilloscopeDocument"));
    const wxString updateExtension = brand::Text(brand::kDownloadFileExtension);
    m_update = MakeTemplate<wxDocTemplate>(manager, brand::Text(brand::kDownloadFiles), Wildcard(updateExtension),
                                           updateExtension, wxT("Download"), wxT("dravonDownloadDocument"));
    AssociateUpdateTemplate(false);

    const wxString files2 = brand::Text(brand::kFiles2);
    if (!files2.empty()) {
        const wxString extension2 = brand::Text(brand::kFileExtension2);
        m_product2 = MakeTemplate<SolmaraDocTemplate>(manager, files2, Wildcard(extension2), extension2,
                                                      wxT("Product2"), wxT("SolmaraDeviceDocument"));
    }
    const wxString files3 = brand::Text(brand::kFiles3);
    if (!files3.empty()) {
        const wxString extension3 = brand::Text(brand::kFileExtension3);
        m_product3 = MakeTemplate<SolmaraDocTemplate>(manager, files3, Wildcard(extension3), extension3,
                                                      wxT("Product3"), wxT("SolmaraDeviceDocument"));
    }
}

AppTemplates::~AppTemplates()
{
    AssociateUpdateTemplate(true);
}

void AppTemplates::FollowAccessLevel(int level)
{
    AssociateUpdateTemplate(level >= 3);
    m_allFiles->SetFileFilter(BuildAllFilesFilter(level));
}

void AppTemplates::AssociateUpdateTemplate(bool associate)
{
    if (associate == m_updateAssociated)
        return;
    if (associate)
        m_manager->AssociateTemplate(m_update);
    else
        m_manager->DisassociateTemplate(m_update);
    m_updateAssociated = associate;
}

void AppTemplates::ApplyBrandTexts(int accessLevel)
{
    m_allFiles->SetDescription(AllFilesDescription());
    m_allFiles->SetFileFilter(BuildAllFilesFilter(accessLevel));
    auto apply = [](wxDocTemplate* docTemplate, const wxChar* descriptionKey, const wxString& extensions,
                    const wxChar* extensionKey) {
        SetTexts(docTemplate, brand::Text(descriptionKey), Wildcard(extensions), brand::Text(extensionKey));
    };
    apply(m_device, brand::kFiles, brand::Text(brand::kFileExtension), brand::kFileExtension);
    apply(m_motor, brand::kMotorFiles, brand::Text(brand::kMotorFileExtension), brand::kMotorFileExtension);
    apply(m_scope, brand::kScopeFiles, GetScopeFileExtensions(), brand::kScopeFileExtension);
    apply(m_update, brand::kDownloadFiles, brand::Text(brand::kDownloadFileExtension), brand::kDownloadFileExtension);
    apply(m_product2, brand::kFiles2, brand::Text(brand::kFileExtension2), brand::kFileExtension2);
    apply(m_product3, brand::kFiles3, brand::Text(brand::kFileExtension3), brand::kFileExtension3);
}

wxString AppTemplates::BuildAllFilesFilter(int accessLevel)
{
    const wxString deviceAndMotor = Wildcard(brand::Text(brand::kFileExtension)) + wxT(";") +
                                    Wildcard(brand::Text(brand::kMotorFileExtension));
    const wxString secondFamily = OptionalWildcard(brand::kFileExtension2) + OptionalWildcard(brand::kFileExtension3);
    const wxString scope = wxT(";") + Wildcard(GetScopeFileExtensions());
    if (accessLevel >= 3)
        return deviceAndMotor + scope + secondFamily + wxT(";") + Wildcard(brand::Text(brand::kDownloadFileExtension));
    return deviceAndMotor + secondFamily + scope;
}

wxString AppTemplates::GetScopeFileExtensions()
{
    wxString extensions = brand::Text(brand::kScopeFileExtension);
    if (brand::Text(brand::kVendor) == wxT("HALBEK"))
        extensions += wxT(";*.DRAVONScope");
    return extensions;
}
