// The parameter vector of a second-family drive or device file: turns the
// records of the drive-support library into parameter properties and an
// edited value back into the 16-bit word written to the drive, shows speeds in
// Hz or 1/min, and applies the drive's parameter list as access levels.
#pragma once

#include "src/family2/solmararecords.h"
#include "src/params/inverterparameterobjectvector.h"

#include <cstdint>
#include <vector>

class SolmaraParameterObjectVector : public InverterParameterObjectVector {
public:
    // The variant: standard (false, the start) or E. It selects the special
    // decodings, the speed ids, the base speed factor and the rated-speed parameters.
    void SetE(bool e) { m_e = e; }

    bool IsSolmara() const override { return true; }
    bool IsSolmaraStandard() const override { return !m_e; }
    bool IsSolmaraE() const override { return m_e; }
    // The variant's self-commissioning start: its 1 starts a motor measurement.
    bool CommandsAnAction(lmx::ParameterId id) const override;

    // Decoders of group 2 and 6 records, the drive information (group 5), the
    // drive status (groups 3, 7 and 8) and the drive variables (group 23).
    // A missing object is created; they never fail.
    bool DecodeValue(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                     lmx::ParameterObjectObserver* observer);
    void DecodeScaledValue(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                           lmx::ParameterObjectObserver* observer);
    bool DecodeDriveInfo(const Solmara::DriveInfoRecord& record, lmx::ParameterObjectObserver* observer);
    bool DecodeDriveStatus(const Solmara::DriveStatusRecord& record, lmx::ParameterObjectObserver* observer);
    bool DecodeDriveVariables(const Solmara::DriveVariablesRecord& record, lmx::ParameterObjectObserver* observer);

    // The 16-bit word the drive takes for a parameter (group 2). False, with out 0,
    // for another group or a value the check of values on their way to a drive
    // refuses: no finite number, outside the limits, or not a whole word after
    // scaling (-32768..65535; negative numbers go as two's complement; a packed
    // piece within its bits). Nothing is rounded or cut.
    bool EncodeValue(lmx::ParameterId id, uint16_t& out) const;

    // Whether the word sent for id lies inside the raw limits of a drive's own
    // record of it (a negative lower limit reads the word as signed). For a
    // packed parameter that is the whole word its pieces make up.
    bool IsWordWithinDriveLimits(lmx::ParameterId id, const Solmara::ParameterRecord& drive) const;
    // Whether id is a packed parameter or one of its pieces.
    static bool IsPacked(lmx::ParameterId id);

    // Access levels from the drive's parameter list: 3/3 for a listed parameter, else 2/2.
    bool ApplyParameterList(const std::vector<int32_t>& flags, lmx::ParameterObjectObserver* observer);
    void SetListAccess(lmx::ParameterId id, lmx::ParameterObjectObserver* observer, bool listed);

    bool IsSpeedId(lmx::ParameterId id) const;
    // Shows one speed in 1/min when the rated speed is positive, else in Hz,
    // keeping the drive's raw value; the observer may be none.
    void ApplySpeedUnit(lmx::ParameterId id, lmx::ParameterObjectObserver* observer);
    void ApplySpeedUnits(lmx::ParameterObjectObserver* observer);
    double GetSpeedScalingFactor() const;
    double GetBaseSpeedFactor() const;
    // E variant: limits -v..v from parameter 0x20065 on the speed set-points.
    void ApplySymmetricLimits(lmx::ParameterObjectObserver* observer);

    void ApplyTemplateTexts(lmx::ParameterId id) override;
    void ApplyValueTables() override;
    bool CreateParameter(uint32_t idType, uint32_t index, bool markModified) override;

protected:
    // The 16-bit word, scaled back to a whole number, and a packed piece's bits.
    bool FieldHolds(lmx::ParameterId id, double value) const override;
    // The whole word a number stands for, scaled as the parameter is.
    double InDriveWord(lmx::ParameterId id, double value) const override;

private:
    struct PackedPiece;
    struct PackedParameter;
    static const PackedParameter kPackedParameters[];
    static const PackedParameter* FindPackedParameter(lmx::ParameterId id);
    static const PackedPiece* FindPackedPiece(lmx::ParameterId id);
    // The whole word value stands for; false when it has none.
    bool WordOf(lmx::ParameterId id, double value, int32_t& word) const;
    // The parameter's value is shown scaled: the word holds it without decimals.
    bool IsScaled(lmx::ParameterId id) const;

    bool DecodeStandardSpecial(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                               lmx::ParameterObjectObserver* observer);
    bool DecodeESpecial(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                        lmx::ParameterObjectObserver* observer);
    void DecodePacked(const PackedParameter& packed, const Solmara::ParameterRecord& record,
                      lmx::ParameterObjectObserver* observer);
    void DecodeTimeText(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                        lmx::ParameterObjectObserver* observer);
    void DecodeErrorBytes(const Solmara::ParameterRecord& record, lmx::ParameterObjectObserver* observer);
    void DecodeErrorTime(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                         lmx::ParameterObjectObserver* observer);
    void DecodeFourWords(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                         lmx::ParameterObjectObserver* observer);
    void DecodeDigitGroupText(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                              lmx::ParameterObjectObserver* observer);
    // Word 0 into the first id, word 1 with the given decimals into the second.
    void DecodeTwoValues(lmx::ParameterId first, lmx::ParameterId second, const Solmara::ParameterRecord& record,
                         int32_t secondDecimals, lmx::ParameterObjectObserver* observer);
    void DecodeMinutesText(lmx::ParameterId id, const Solmara::ParameterRecord& record,
                           lmx::ParameterObjectObserver* observer);
    void DecodeVersionTexts(const Solmara::ParameterRecord& record, lmx::ParameterObjectObserver* observer);
    // Creates the object and sets "value" converting to the type present.
    void SetDecodedValue(lmx::ParameterId id, const lm::Variant& value, lmx::ParameterObjectObserver* observer);
    // The same for an actual value: time-stamped, with its template texts.
    void SetStampedValue(lmx::ParameterId id, const lm::Variant& value, lmx::ParameterObjectObserver* observer);

    bool EncodeWord(lmx::ParameterId id, uint16_t& out) const;
    double GetRatedSpeed() const;
    // The id's object in the template set; null without one or without a set.
    const lmx::ParameterObject* FindTemplate(lmx::ParameterId id) const;

    bool m_e = false;
};
