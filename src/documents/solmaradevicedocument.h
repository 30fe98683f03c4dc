// The document the second-family templates create: opened with a port text of
// the type "serial.axleassist" it connects the drive; opened with any other
// path it reads a second-family device file, whose extension names the variant.
#pragma once

#include "src/documents/solmaradocument.h"

class SolmaraDeviceDocument : public SolmaraDocument {
public:
    SolmaraDeviceDocument() = default;

    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    // Before a connected drive's document closes: write changed values to the drive?
    bool OnSaveModified() override;
    bool IsDeviceDocument() const override { return true; }

    // The E variant's files carry the brand's third file extension.
    static bool IsEFileName(const wxString& path);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(SolmaraDeviceDocument);
};
