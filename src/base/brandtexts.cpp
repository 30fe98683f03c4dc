/*
 * Looks up the edition's texts by key. A table pairs each key constant with a built-in default,
 * and the lookup walks it and asks the entry for its text at each call, so a replaced text shows
 * at the next call. The file test builds on the same lookup and judges a path by its extension
 * alone, without opening the file.
 */
#include "src/base/brandtexts.h"

#include "common.wx/lmxrestext.h"

#include <wx/filename.h>

namespace brand {

// These are keys, not texts for display: "Vendor" yields "Dravon" until it is replaced. As
// constant pointers to literals they are set before any constructor runs, so the table below can
// take them.
const wxChar* const kVendor = wxT("Vendor");
const wxChar* const kVendorLong = wxT("VendorLong");
const wxChar* const kName = wxT("Name");
const wxChar* const kProduct = wxT("Product");
const wxChar* const kDevice = wxT("Device");
const wxChar* const kFileExtension = wxT("FileExtension");
// Keys are compared with their case, so this lower-case spelling must stay the same wherever the
// key is written out.
const wxChar* const kFiles = wxT("files");
const wxChar* const kMotorFileExtension = wxT("MotorFileExtension");
const wxChar* const kMotorFiles = wxT("motorfiles");
const wxChar* const kDownloadFiles = wxT("DownloadFiles");
const wxChar* const kDownloadFileExtension = wxT("DownloadFileExtension");
const wxChar* const kScopeFiles = wxT("ScopeFiles");
const wxChar* const kScopeFileExtension = wxT("ScopeFileExtension");
const wxChar* const kDevice2 = wxT("Device2");
const wxChar* const kDevice3 = wxT("Device3");
const wxChar* const kFileExtension2 = wxT("FileExtension2");
const wxChar* const kFileExtension3 = wxT("FileExtension3");
const wxChar* const kFiles2 = wxT("Files2");
const wxChar* const kFiles3 = wxT("Files3");
const wxChar* const kVendorUrl = wxT("vendor url");
const wxChar* const kProductUrl = wxT("product url");
const wxChar* const kUpdateUrl = wxT("update url");

namespace {

// The defaults make the edition without the second drive family; "brand.csv"
// beside the program names the edition. The maker's name is our own choice.
// Registered in this order with the other global texts at start-up.
lmx::ResText g_texts[] = {
    {wxT("Brand"), kVendor, wxT("Dravon")},
    {wxT("Brand"), kVendorLong, wxT("Dravon Drive Systems")},
    {wxT("Brand"), kName, wxT("Inverter")},
    {wxT("Brand"), kProduct, wxT("Inverter")},
    {wxT("Brand"), kDevice, wxT("")},
    {wxT("Brand"), kFileExtension, wxT("drv")},
    {wxT("Brand"), kFiles, wxT("drv files")},
    {wxT("Brand"), kMotorFileExtension, wxT("drvmot")},
    {wxT("Brand"), kMotorFiles, wxT("drvmot files")},
    {wxT("Brand"), kDownloadFiles, wxT("parameter download files")},
    {wxT("Brand"), kDownloadFileExtension, wxT("drvdownload")},
    {wxT("Brand"), kScopeFiles, wxT("oscilloscope files")},
    {wxT("Brand"), kScopeFileExtension, wxT("drvscope")},
    {wxT("Brand"), kDevice2, wxT("")},
    {wxT("Brand"), kDevice3, wxT("")},
    {wxT("Brand"), kFileExtension2, wxT("")},
    {wxT("Brand"), kFileExtension3, wxT("")},
    {wxT("Brand"), kFiles2, wxT("")},
    {wxT("Brand"), kFiles3, wxT("")},
    {wxT("Brand"), kVendorUrl, wxT("")},
    {wxT("Brand"), kProductUrl, wxT("")},
    {wxT("Brand"), kUpdateUrl, wxT("")},
};

} // namespace

wxString Text(const wxString& key)
{
    // The group needs no comparison, as every entry belongs to "Brand".
    for (const lmx::ResText& text : g_texts) {
        if (text.GetKey() == key)
            return text.GetText();
    }
    return wxString();
}

bool IsEVariantFile(const wxString& path)
{
    // GetExt returns the extension without its dot ("drv" for "a.drv"), so the brand text must be
    // written without one too.
    return wxFileName(path).GetExt() == Text(kFileExtension3);
}

} // namespace brand
