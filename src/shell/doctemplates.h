// The document templates: which kind of document a path or a device-port text
// opens, and the file types the file dialogs offer. Their descriptions, filters
// and extensions come from the brand texts; the all-files filter and the
// parameter-update template follow the access level.
#pragma once

#include <wx/docview.h>

// Device files of the first family, and the device-port texts "serial.auto",
// "serial.zsp" and "tcp.zsp".
class DravonDocTemplate : public wxDocTemplate {
public:
    using wxDocTemplate::wxDocTemplate;
    bool FileMatchesTemplate(const wxString& path) override;
};

// Device files of the second family, and the device-port texts "serial.axleassist".
class SolmaraDocTemplate : public wxDocTemplate {
public:
    using wxDocTemplate::wxDocTemplate;
    bool FileMatchesTemplate(const wxString& path) override;
};

// Only the "all files" entry of the file dialogs: creates nothing, matches nothing.
class DravonpcTemplate : public wxDocTemplate {
public:
    using wxDocTemplate::wxDocTemplate;
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    bool FileMatchesTemplate(const wxString& path) override;
};

// The seven templates of the program. The document manager owns them; the
// second-family ones exist only when the brand texts name their files.
class AppTemplates {
public:
    // Creates the templates in their fixed order with the brand texts of this
    // moment; the parameter-update one is disassociated at once. Document classes are found by name: a class that is
    // not part of the program leaves its template creating no document.
    explicit AppTemplates(wxDocManager* manager);
    // Hands the parameter-update template back to the manager, which then frees it.
    ~AppTemplates();
    AppTemplates(const AppTemplates&) = delete;
    AppTemplates& operator=(const AppTemplates&) = delete;

    wxDocTemplate* GetAllFiles() const { return m_allFiles; }
    wxDocTemplate* GetDevice() const { return m_device; }
    wxDocTemplate* GetMotor() const { return m_motor; }
    wxDocTemplate* GetScope() const { return m_scope; }
    wxDocTemplate* GetUpdate() const { return m_update; }
    wxDocTemplate* GetProduct2() const { return m_product2; }
    wxDocTemplate* GetProduct3() const { return m_product3; }

    // Offers parameter-update files from access level 3 on, and rebuilds the all-files filter.
    void FollowAccessLevel(int level);
    // Descriptions, filters and extensions from the current brand texts.
    void ApplyBrandTexts(int accessLevel);

    // "*.drv;*.drvmot;*.drvscope" at level 2, with ";*.drvdownload" from level 3.
    static wxString BuildAllFilesFilter(int accessLevel);
    // The oscilloscope extension, and the legacy one for the vendor "HALBEK".
    static wxString GetScopeFileExtensions();

private:
    void AssociateUpdateTemplate(bool associate);

    wxDocManager* m_manager;
    wxDocTemplate* m_allFiles = nullptr;
    wxDocTemplate* m_device = nullptr;
    wxDocTemplate* m_motor = nullptr;
    wxDocTemplate* m_scope = nullptr;
    wxDocTemplate* m_update = nullptr;
    wxDocTemplate* m_product2 = nullptr;
    wxDocTemplate* m_product3 = nullptr;
    bool m_updateAssociated = true;
};
