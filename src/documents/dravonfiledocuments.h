// The first family's documents of files that never connect by themselves: a
// parameter-update file, a motor file and an oscilloscope recording. The two
// parameter files carry an access level: below it the user may look but
// neither edit nor save.
#pragma once

#include "src/documents/dravondocument.h"

#include <cstdint>

class dravonDownloadDocument : public DravonDocument {
public:
    // The level of a file that does not name one.
    static constexpr int32_t kDefaultAccessLevel = 3;

    dravonDownloadDocument() = default;

    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnSaveModified() override;
    // The level the file was written at.
    int GetDocumentAccessLevel() const override { return m_storedAccessLevel; }

private:
    int32_t m_storedAccessLevel = kDefaultAccessLevel;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(dravonDownloadDocument);
};

class DravonMotorDocument : public DravonDocument {
public:
    static constexpr int32_t kAccessLevel = 3;

    DravonMotorDocument() = default;

    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnSaveModified() override;
    int GetDocumentAccessLevel() const override { return kAccessLevel; }

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DravonMotorDocument);
};

class DravonOscilloscopeDocument : public DravonDocument {
public:
    DravonOscilloscopeDocument() = default;

    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnSaveModified() override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DravonOscilloscopeDocument);
};
