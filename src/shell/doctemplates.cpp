/*
 * Creates the document templates and keeps their texts in step with the brand texts and the access
 * level. The constructor registers the templates with the document manager, takes the update
 * template out again and fills in the texts. Later level changes go through FollowAccessLevel,
 * which puts that template in or out and rebuilds the combined filter. When a path is to be
 * opened, two of the template classes also recognise device-port texts, while the combined entry
 * refuses every path.
 */
#include "src/shell/doctemplates.h"

#include "src/comm/deviceport.h"
#include "src/base/brandtexts.h"

#include "common.wx/lmxrestext.h"

namespace {

lmx::ResText g_textAllFiles(wxT("Application"), wxT("all files"), wxT("all $1 files"));

const wxChar* const kMainViewClass = wxT("InverterViewMain");
const wxChar* const kViewTypeName = wxT("Inverter View");

// Prefixes the first extension only; further ones must bring their own ";*.". So
// "drvscope;*.DRAVONScope" becomes "*.drvscope;*.DRAVONScope".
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

// A template whose texts the brand texts fill in; the classes are found by name.
template <class Template>
Template* MakeTemplate(wxDocManager* manager, const wxString& docTypeName, const wxChar* docClass)
{
    // The base constructor registers the template with the manager, which then owns it, so the raw
    // pointer is not leaked. The empty texts are filled in later by SetTexts.
    return new Template(manager, wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, docTypeName,
                        kViewTypeName, wxClassInfo::FindClass(docClass), wxClassInfo::FindClass(kMainViewClass),
                        wxTEMPLATE_VISIBLE);
}

// The description from the brand key, the filter for the extensions, the
// default extension from the brand key.
void SetTexts(wxDocTemplate* docTemplate, const wxChar* descriptionKey, const wxString& extensions,
              const wxChar* extensionKey)
{
    // Null for a second-family template that was not created.
    if (!docTemplate)
        return;
    docTemplate->SetDescription(brand::Text(descriptionKey));
    docTemplate->SetFileFilter(Wildcard(extensions));
    docTemplate->SetDefaultExtension(brand::Text(extensionKey));
}

DevicePort::DeviceType PortType(const wxString& path)
{
    return DevicePort(path).GetType();
}

} // namespace

bool DravonDocTemplate::FileMatchesTemplate(const wxString& path)
{
    // The path may be a port text instead of a file name, so its port type is tested before the
    // usual match against the file filter.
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
    // The filter of this entry names the extensions of the other templates, so a normal match
    // would take their files away from them.
    return false;
}

AppTemplates::AppTemplates(wxDocManager* manager) : m_manager(manager)
{
    m_allFiles = new DravonpcTemplate(manager, wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString,
                                      wxEmptyString, wxEmptyString, nullptr, nullptr, wxTEMPLATE_VISIBLE);
    m_device = MakeTemplate<DravonDocTemplate>(manager, wxT("Inverter"), wxT("DravonDeviceDocument"));
    m_motor = MakeTemplate<wxDocTemplate>(manager, wxT("Motor"), wxT("DravonMotorDocument"));
    m_scope = MakeTemplate<wxDocTemplate>(manager, wxT("Oscilloscope"), wxT("DravonOscilloscopeDocument"));
    m_update = MakeTemplate<wxDocTemplate>(manager, wxT("Download"), wxT("dravonDownloadDocument"));
    // The template's constructor has just associated it and m_updateAssociated starts as true, so
    // this call really takes it out.
    AssociateUpdateTemplate(false);
    // With an empty brand text the pointer stays null, and GetProduct2 returns null.
    if (!brand::Text(brand::kFiles2).empty())
        m_product2 = MakeTemplate<SolmaraDocTemplate>(manager, wxT("Product2"), wxT("SolmaraDeviceDocument"));
    if (!brand::Text(brand::kFiles3).empty())
        m_product3 = MakeTemplate<SolmaraDocTemplate>(manager, wxT("Product3"), wxT("SolmaraDeviceDocument"));
    // Level 2 leaves the update files out of the filter, in line with the template being
    // disassociated at this point.
    ApplyBrandTexts(2);
}

AppTemplates::~AppTemplates()
{
    // The manager frees only the templates it still holds. It must therefore be alive here and be
    // deleted after this object.
    AssociateUpdateTemplate(true);
}

void AppTemplates::FollowAccessLevel(int level)
{
    // The same limit of 3 stands in BuildAllFilesFilter; change both together, or the filter and
    // the registered templates disagree.
    AssociateUpdateTemplate(level >= 3);
    m_allFiles->SetFileFilter(BuildAllFilesFilter(level));
}

void AppTemplates::AssociateUpdateTemplate(bool associate)
{
    // Repeated calls with the same state leave the manager's list untouched.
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
    SetTexts(m_device, brand::kFiles, brand::Text(brand::kFileExtension), brand::kFileExtension);
    SetTexts(m_motor, brand::kMotorFiles, brand::Text(brand::kMotorFileExtension), brand::kMotorFileExtension);
    SetTexts(m_scope, brand::kScopeFiles, GetScopeFileExtensions(), brand::kScopeFileExtension);
    SetTexts(m_update, brand::kDownloadFiles, brand::Text(brand::kDownloadFileExtension),
             brand::kDownloadFileExtension);
    SetTexts(m_product2, brand::kFiles2, brand::Text(brand::kFileExtension2), brand::kFileExtension2);
    SetTexts(m_product3, brand::kFiles3, brand::Text(brand::kFileExtension3), brand::kFileExtension3);
}

wxString AppTemplates::BuildAllFilesFilter(int accessLevel)
{
    const wxString deviceAndMotor = Wildcard(brand::Text(brand::kFileExtension)) + wxT(";") +
                                    Wildcard(brand::Text(brand::kMotorFileExtension));
    // Each optional part brings its own leading semicolon, so an empty brand text leaves no gap in
    // the list.
    const wxString secondFamily = OptionalWildcard(brand::kFileExtension2) + OptionalWildcard(brand::kFileExtension3);
    const wxString scope = wxT(";") + Wildcard(GetScopeFileExtensions());
    if (accessLevel >= 3)
        return deviceAndMotor + scope + secondFamily + wxT(";") + Wildcard(brand::Text(brand::kDownloadFileExtension));
    // Below level 3 the second-family extensions stand before the scope ones; from level 3 on they
    // stand after them.
    return deviceAndMotor + secondFamily + scope;
}

wxString AppTemplates::GetScopeFileExtensions()
{
    wxString extensions = brand::Text(brand::kScopeFileExtension);
    // The appended part carries ";*." itself because Wildcard adds the prefix only once, at the
    // front.
    if (brand::Text(brand::kVendor) == wxT("HALBEK"))
        extensions += wxT(";*.DRAVONScope");
    return extensions;
}
