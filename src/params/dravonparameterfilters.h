// Filters over the device service protocol's id scheme and the first family's
// values, for walks over parameter vectors.
#pragma once

#include "common.wx/lmxparameterfilter.h"
#include "src/comm/zspvalueids.h"

#include <cstdint>

// Relative precision and smallest normal value of a 32-bit float: values read
// from a drive are floats, so differences below these are noise.
constexpr double kFloatRelativeTolerance = 1.1920928955078125e-07;
constexpr double kFloatAbsoluteTolerance = 1.1754943508222875e-38;

// Objects whose id type (id >> 16) is in a list.
class DravonZSPGroupFilter : public lmx::ParameterObjectFilter {
public:
    explicit DravonZSPGroupFilter(unsigned group);
    // Both, in this order, even when equal.
    DravonZSPGroupFilter(unsigned first, unsigned second);
    // A copy without duplicates.
    explicit DravonZSPGroupFilter(const ZSP::GroupList& groups);

    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;
    const ZSP::GroupList& GetGroups() const { return m_groups; }

private:
    ZSP::GroupList m_groups;
};

// Objects whose id is in a list.
class DravonZSPNativeIDFilter : public lmx::ParameterObjectFilter {
public:
    explicit DravonZSPNativeIDFilter(const ZSP::IdList& ids);

    void AddIds(const ZSP::IdList& ids);
    bool ContainsId(uint32_t id) const;
    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;

private:
    ZSP::IdList m_ids;
};

// Parameters (id type 2).
class DravonZSPParameterFilter : public lmx::ParameterObjectFilter {
public:
    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;
};

// Actual values that a device of a firmware version has.
class DravonActualValuesFilter : public lmx::ParameterObjectFilter {
public:
    static constexpr uint32_t kAnyVersion = 0xFFFFFFFF;

    explicit DravonActualValuesFilter(uint32_t version);

    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;

private:
    uint32_t m_version;
};

// Objects whose two named properties differ beyond the tolerances.
class DifferentPropertyValuesFilter : public lmx::ParameterObjectFilter {
public:
    // Empty (equal) keys: accepts nothing.
    DifferentPropertyValuesFilter();
    DifferentPropertyValuesFilter(const wxString& key1, const wxString& key2, double relativeTolerance,
                                  double absoluteTolerance);

    bool Accept(const lmx::ParameterObject& object) const override;
    lmx::ParameterObjectFilter* Clone() const override;

private:
    wxString m_key1;
    wxString m_key2;
    double m_relativeTolerance;
    double m_absoluteTolerance;
};

// Id type 2 or 14.
bool IsParameterOrMMIObject(const lmx::ParameterObject& object);
// "filter_group" 63 and "value" 1 or 2 within the float tolerances.
bool IsFilterGroup63WithValueOneOrTwo(const lmx::ParameterObject& object);
