// The parameter vector of a first-family drive: imports the value blocks the
// drive answers value requests with, and builds the input/output stimulation
// records from the stimulation values.
#pragma once

#include "src/comm/zspdatatypes.h"
#include "src/params/inverterparameterobjectvector.h"

#include <cstddef>
#include <cstdint>

// A value block as received: every read is bounded by the bytes actually there.
struct DravonValueBlock {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// What the document knows of the connected drive that decides how a block is read.
struct DravonDriveState {
    uint32_t firmwareVersion = 0; // hexadecimal digits, such as 0x30046
    wxString deviceKind;          // "GA/GB", "GD" or "GDS"
    uint32_t boardType = 0;       // application board type 0..8
    int32_t layoutVersion = 2;    // 1 for the short form of a block, 2 for the long form
};

class DravonParameterObjectVector : public InverterParameterObjectVector {
public:
    bool IsDravon() const override { return true; }

    // Parameter and operating-panel (MMI) records of the device protocol.
    bool ImportParameter(const ZSP::ParameterRecord& record, lmx::ParameterObjectObserver* observer);
    bool ImportMMIData(const ZSP::MMIRecord& record, lmx::ParameterObjectObserver* observer);
    // A record is addressed by the id alone: false (nothing exported) for an id
    // whose record cannot carry it, see IsRecordAddressConsistent.
    bool ExportParameter(lmx::ParameterId id, ZSP::ParameterRecord& record) const;
    bool ExportMMIData(lmx::ParameterId id, ZSP::MMIRecord& record) const;
    // Whether an operating-panel entry may go to a drive as it stands: its four
    // numbers fit the record's unsigned 32-bit fields, and its value and its
    // default lie inside its own limits (equal limits leave one value).
    bool CanWriteMMIEntry(lmx::ParameterId id) const;
    // Whether the id's record names that very parameter: the index fits the
    // record's index bits, an "index" property (as files carry it) equals the id's
    // index, and a "group" property fits the record's group bits.
    bool IsRecordAddressConsistent(lmx::ParameterId id) const;
    bool CreateParameterFromIndex(uint32_t index, bool markModified);
    bool CreateMMIDataFromIndex(uint32_t index, bool markModified);
    bool CreateParameter(uint32_t idType, uint32_t index, bool markModified) override;

    void MoveFrom(lmx::ParameterObjectVector& source, const lmx::ParameterIdList* ids) override;
    void UpdateInfoTexts(lmx::ParameterObjectObserver* observer) override;
    // The shown texts of a parameter or MMI entry; they never count as changes.
    void ApplyTemplateTexts(lmx::ParameterId id) override;
    void ApplyValueTables() override;
    // One "E541" text for every shown object whose template lacks a label.
    void CollectMissingLanguageData(wxArrayString& problems) const override;
    // Which name a parameter shows in the user's language.
    static wxString ChooseLabel(const wxString& languageCode, const wxString& deviceName, const wxString& defaultName,
                                const wxString& userName, const wxString& templateLabel);

    wxString GetEtherCatDataTypeText(lmx::ParameterId id, const wxString& defaultText) const;
    void CollectParametersOfGroup(lmx::ParameterIdList& ids, uint16_t group) const;

    // Reads the block of any id type by the id type's layout; false for types
    // this vector does not import.
    bool ImportValueBlock(lmx::ParameterId id, const DravonValueBlock& block, const DravonDriveState& drive,
                          lmx::ParameterObjectObserver* observer);

    // Each fills what the block holds; a field beyond the block's end is left alone.
    bool ImportBlock3(const DravonValueBlock& block, uint32_t firmwareVersion, const wxString& deviceKind,
                      uint32_t boardType, lmx::ParameterObjectObserver* observer);
    bool ImportBlock8(const DravonValueBlock& block, uint32_t firmwareVersion, const wxString& deviceKind,
                      uint32_t boardType, lmx::ParameterObjectObserver* observer);
    bool ImportBlock21(const DravonValueBlock& block, uint32_t boardType, lmx::ParameterObjectObserver* observer);
    bool ImportBlock4(const DravonValueBlock& block, int32_t layoutVersion, lmx::ParameterObjectObserver* observer);
    bool ImportBlock9(const DravonValueBlock& block, int32_t layoutVersion, uint32_t boardType,
                      lmx::ParameterObjectObserver* observer);
    bool ImportDeviceInfo(const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);
    bool ImportBlock10(const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);
    bool ImportBlock12(const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);
    bool ImportBlock19(const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);
    bool ImportBlock24(const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);
    bool ImportErrorHistoryEntry(lmx::ParameterId id, const DravonValueBlock& block,
                                 lmx::ParameterObjectObserver* observer);
    bool ImportBlock25(lmx::ParameterId id, const DravonValueBlock& block, lmx::ParameterObjectObserver* observer);

    bool SetValueTimestamped(lmx::ParameterId id, uint32_t value, lmx::ParameterObjectObserver* observer);
    bool SetDoubleTimestamped(lmx::ParameterId id, double value, lmx::ParameterObjectObserver* observer);
    bool SetUnscaledValue(double x, lmx::ParameterId id, lmx::ParameterObjectObserver* observer);

    static constexpr size_t kInputRecordSize = 24;
    static constexpr size_t kOutputRecordSize = 12;
    void BuildIOStimulation(uint32_t& overrideMask, uint8_t (&inputRecord)[kInputRecordSize],
                            uint8_t (&outputRecord)[kOutputRecordSize]) const;
    static float AnalogInputToStimulus(int32_t analogInputType, float x);

protected:
    // A record's value field: an IPv4 address as an unsigned 32-bit number, else a 32-bit float.
    bool FieldHolds(lmx::ParameterId id, double value) const override;
    // The record's value field holds an IPv4 address as the whole number and
    // anything else as a 32-bit float: a number as that field carries it.
    double InDriveWord(lmx::ParameterId id, double value) const override;

private:
    struct BitRow;
    void ImportStatusBits(const DravonValueBlock& block, const BitRow* rows, size_t count, bool extended,
                          uint32_t boardType, lmx::ParameterObjectObserver* observer);
    void ImportRecordHeader(lmx::ParameterId id, const ZSP::RecordBase& record,
                            lmx::ParameterObjectObserver* observer);
    void ExportRecordHeader(lmx::ParameterId id, ZSP::RecordBase& record) const;
    // The label of the id in the template set; empty without one.
    wxString GetTemplateLabel(lmx::ParameterId id) const;
};
