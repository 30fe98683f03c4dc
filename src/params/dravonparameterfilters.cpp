/*
 * Decides object by object whether a walk over parameters should take it. Most tests look at the
 * id's type, taken from its upper 16 bits, or at the whole id; the others compare properties such
 * as version limits or values. Filters keep their criteria as members, and Clone builds an
 * equivalent filter from them.
 */
#include "src/params/dravonparameterfilters.h"

#include "core/lmtolerance.h"

namespace {

constexpr unsigned kParameterGroup = 2;
constexpr unsigned kMMIGroup = 14;
constexpr unsigned kActualValueGroup = 6;
constexpr unsigned kActualValueIntGroup = 7;
// Stands for "no filter group" when an object lacks the property.
constexpr uint32_t kNoFilterGroup = 9999;
// Highest version a template without a maximum can have.
constexpr uint32_t kHighestVersion = 0xFFFFFFFE;

} // namespace

DravonZSPGroupFilter::DravonZSPGroupFilter(unsigned group) : m_groups{group} {}

DravonZSPGroupFilter::DravonZSPGroupFilter(unsigned first, unsigned second) : m_groups{first, second} {}

DravonZSPGroupFilter::DravonZSPGroupFilter(const ZSP::GroupList& groups)
{
    ZSP::AddUniqueGroups(m_groups, groups);
}

bool DravonZSPGroupFilter::Accept(const lmx::ParameterObject& object) const
{
    // An id such as 0x20101 has type 2 and passes when 2 is in the list.
    return ZSP::ContainsGroup(m_groups, ZSP::GetIdGroup(object.GetId()));
}

lmx::ParameterObjectFilter* DravonZSPGroupFilter::Clone() const
{
    // Goes through the list constructor, so a pair of equal groups shrinks to one entry; what is
    // accepted stays the same.
    return new DravonZSPGroupFilter(m_groups);
}

DravonZSPNativeIDFilter::DravonZSPNativeIDFilter(const ZSP::IdList& ids)
{
    AddIds(ids);
}

void DravonZSPNativeIDFilter::AddIds(const ZSP::IdList& ids)
{
    ZSP::AddUniqueIds(m_ids, ids);
}

bool DravonZSPNativeIDFilter::ContainsId(uint32_t id) const
{
    return ZSP::ContainsId(m_ids, id);
}

bool DravonZSPNativeIDFilter::Accept(const lmx::ParameterObject& object) const
{
    return ContainsId(object.GetId());
}

lmx::ParameterObjectFilter* DravonZSPNativeIDFilter::Clone() const
{
    return new DravonZSPNativeIDFilter(m_ids);
}

bool DravonZSPParameterFilter::Accept(const lmx::ParameterObject& object) const
{
    return ZSP::GetIdGroup(object.GetId()) == kParameterGroup;
}

lmx::ParameterObjectFilter* DravonZSPParameterFilter::Clone() const
{
    return new DravonZSPParameterFilter();
}

DravonActualValuesFilter::DravonActualValuesFilter(uint32_t version) : m_version(version) {}

bool DravonActualValuesFilter::Accept(const lmx::ParameterObject& object) const
{
    const unsigned group = ZSP::GetIdGroup(object.GetId());
    // Type 6 counts by itself, type 7 only when the object carries a group index.
    const bool isActualValue = group == kActualValueGroup
                               || (group == kActualValueIntGroup && object.HasKey(wxT("group_index")));
    if (!isActualValue)
        return false;
    // An object without version limits belongs to every version.
    if (!object.HasKey(wxT("min_version_number")) && !object.HasKey(wxT("max_version_number")))
        return true;
    // Must come before the range test: the marker 0xFFFFFFFF lies above the default maximum and
    // would be refused there.
    if (m_version == kAnyVersion)
        return true;
    // A missing limit leaves that side open and both ends are inclusive. With version 305, a
    // minimum of 300 alone passes and a minimum of 310 fails.
    const uint32_t lowest = object.GetULong(wxT("min_version_number"), 0);
    const uint32_t highest = object.GetULong(wxT("max_version_number"), kHighestVersion);
    return lowest <= m_version && m_version <= highest;
}

lmx::ParameterObjectFilter* DravonActualValuesFilter::Clone() const
{
    return new DravonActualValuesFilter(m_version);
}

DifferentPropertyValuesFilter::DifferentPropertyValuesFilter()
    : DifferentPropertyValuesFilter(wxString(), wxString(), kFloatRelativeTolerance, kFloatAbsoluteTolerance)
{
}

DifferentPropertyValuesFilter::DifferentPropertyValuesFilter(const wxString& key1, const wxString& key2,
                                                             double relativeTolerance, double absoluteTolerance)
    : m_key1(key1), m_key2(key2), m_relativeTolerance(relativeTolerance), m_absoluteTolerance(absoluteTolerance)
{
}

bool DifferentPropertyValuesFilter::Accept(const lmx::ParameterObject& object) const
{
    return !object.ArePropertiesEqual(m_key1, m_key2, m_relativeTolerance, m_absoluteTolerance);
}

lmx::ParameterObjectFilter* DifferentPropertyValuesFilter::Clone() const
{
    // Copies keys and tolerances alike; the default constructor would lose them.
    return new DifferentPropertyValuesFilter(*this);
}

bool IsParameterOrMMIObject(const lmx::ParameterObject& object)
{
    const unsigned group = ZSP::GetIdGroup(object.GetId());
    return group == kParameterGroup || group == kMMIGroup;
}

bool IsFilterGroup63WithValueOneOrTwo(const lmx::ParameterObject& object)
{
    // The derived filter group is ucsel * 32 + group, so 63 comes from ucsel 1 with group 31. A
    // missing property reads as 9999 and fails.
    if (object.GetULong(wxT("filter_group"), kNoFilterGroup) != 63)
        return false;
    // A missing value reads as 0 and is therefore refused.
    const double value = object.GetDouble(wxT("value"), 0.0);
    return lm::AlmostEqual(value, 1.0, kFloatRelativeTolerance, kFloatAbsoluteTolerance)
           || lm::AlmostEqual(value, 2.0, kFloatRelativeTolerance, kFloatAbsoluteTolerance);
}
