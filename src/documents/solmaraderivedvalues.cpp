// Properties of a second-family document that follow from governing
// parameters: the maximum and minimum speed bound the speed set-points and the
// manual setpoint, some parameters set the display range of actual values, the
// rated speed chooses the speed unit, and a few values compared with each
// other open template groups to the user. Each variant has its own table.
//
// A governing value that the user edited but that the drive has not yet
// confirmed moves nothing: the dependent properties follow the drive's value.
#include "src/documents/solmaradocument.h"

#include "common.wx/lmxparameterkeys.h"
#include "src/documents/documentkeys.h"
#include "src/family2/solmaraparameterobjectvector.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using lmx::ParameterId;
using Collector = lmx::ModifiedOrCreatedCollector;

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

const wxString kValue = lmx::kKeyValue;
const wxString kUnit = lmx::kKeyUnit;
const wxString kLimitLo = lmx::kKeyLimitLo;
const wxString kLimitHi = lmx::kKeyLimitHi;
const wxString kScaleLo = lmx::kKeyScaleLo;
const wxString kScaleHi = lmx::kKeyScaleHi;
const wxString kMinValueNeg = lmx::kKeyMinValueNeg;
const wxString kMinValuePos = lmx::kKeyMinValuePos;
const wxString kManualOverride = lmx::kKeyManualOverride;
const wxString kTemplateGroup = lmx::kKeyGroup;
const wxString kReadLevel = lmx::kKeyPwlRd;
const wxString kWriteLevel = lmx::kKeyPwlWr;

constexpr ParameterId kIdResetRequest = 0xD005C;
constexpr ParameterId kIdSetpoint = 0xD005D;
constexpr ParameterId kIdRunCommand = 0xD005E;
constexpr ParameterId kIdSpeed = 0x70101;
// The state word's value while the drive is tripped.
constexpr uint32_t kStateTripped = 2;
// Views learn through this notification that other parameters may be shown.
constexpr ParameterId kIdAccessChanged = InverterDocument::kIdDataSetsChanged;
// Access levels: 2 is the application's default, 3 needs the user to raise it.
constexpr int32_t kOpen = 2;
constexpr int32_t kClosed = 3;

// The speed bounds of a variant: the maximum speed bounds the set-points from
// above and the manual setpoint both ways, the minimum speed bounds the
// maximum speed from below and is the setpoint's dead band.
struct SpeedBounds {
    ParameterId maximum;
    ParameterId minimum;
    std::vector<ParameterId> belowMaximum;
    std::vector<ParameterId> aboveMinimum;
    // The manual setpoint takes the maximum speed's unit with its limits.
    bool setpointTakesUnit;
};

const SpeedBounds kStandardBounds{0x20001, 0x20002, {0x20002, 0x2001A, 0x2001B, 0x2003A}, {0x20001}, false};
const SpeedBounds kEBounds{0x20065, 0x20066, {0x20066, 0x200D1, 0x200D2, 0x2013A}, {0x20065, 0x200D1}, true};

// An actual value whose display range is a multiple of a parameter.
struct DisplayRange {
    ParameterId governing;
    ParameterId shown;
    double factor;
    // Written with the rule's collector; otherwise the shown value alone is notified.
    bool collected;
    // A parameter bounded from above by the governing value, 0 for none.
    ParameterId belowGoverning;
};

constexpr DisplayRange kStandardRanges[] = {
    {0x20007, 0x60007, 1.2, true, 0x2001C},
    {0x20008, 0x70102, 2.0, false, 0},
};
constexpr DisplayRange kERanges[] = {
    {0x2006B, 0x6000B, 1.2, false, 0},
    {0x2006C, 0x70102, 2.0, false, 0},
};

// E variant: the upper parameter of each pair is the highest value its lower
// partner may take, the lower one the least the upper one may take.
constexpr std::pair<ParameterId, ParameterId> kEPairs[] = {
    {0x200D8, 0x200D9},
    {0x200DB, 0x200DC},
    {0x20133, 0x20134},
    {0x20331, 0x20332},
};

// Template groups and their level, in the order they are set.
using GroupLevels = std::vector<std::pair<uint16_t, int32_t>>;

const GroupLevels kStandardOwnLevel{{1, kOpen}, {2, kClosed}};
const GroupLevels kStandardServiceLevel{{1, kOpen}, {2, kOpen}};
const GroupLevels kStandardClosed{{1, kClosed}, {2, kClosed}};

GroupLevels EGroupsAt(int32_t level)
{
    GroupLevels levels;
    for (uint16_t group = 2; group <= 9; ++group)
        levels.emplace_back(group, level);
    return levels;
}

const GroupLevels kEOwnLevel{{2, kOpen}, {3, kOpen}, {4, kOpen}, {5, kOpen}, {8, kOpen},
                             {6, kClosed}, {7, kClosed}, {9, kClosed}};

// The access-level ids of each variant.
constexpr ParameterId kIdStandardCode = 0x2000E;
constexpr ParameterId kIdStandardKey = 0x20025;
constexpr ParameterId kIdECode = 0x20072;
constexpr ParameterId kIdEKey = 0x200F0;
constexpr ParameterId kIdEServiceKey = 0x20276;

// The rated frequency and rated speed choose the unit of the speed parameters.
constexpr ParameterId kStandardUnitIds[] = {0x20009, 0x2000A};
constexpr ParameterId kEUnitIds[] = {0x2006D, 0x2006E};
// Standard variant: the rated frequency also bounds this parameter from above.
constexpr ParameterId kIdStandardRatedFrequency = 0x20009;
constexpr ParameterId kIdBelowRatedFrequency = 0x2001D;

template <typename Range>
bool Contains(const Range& ids, ParameterId id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

// One run of a rule set for one id: the writes of a rule go through its
// collector, whose ids are notified when the rule ends.
class SolmaraDocument::DerivedRules {
public:
    explicit DerivedRules(SolmaraDocument& document) : m_document(document), m_vector(document.Parameters()) {}

    void StopRunCommandAfterTrip();
    void UpdateStandard(ParameterId id);
    void UpdateE(ParameterId id);

private:
    bool IsConfirmed(ParameterId id) const { return !m_vector.IsPropertyModified(id, kValue); }
    double Value(ParameterId id) const { return m_document.GetPropertyDouble(id, kValue, 1.0); }
    int64_t Level(ParameterId id) const { return m_document.GetPropertyLong(id, kValue, 0); }
    bool AllExist(std::initializer_list<ParameterId> ids) const;
    void Set(ParameterId id, const wxString& key, const lm::Variant& value, Collector* collector);
    void Notify(const Collector& collector) { m_document.NotifyParametersChanged(collector.m_ids); }
    // The set point re-expressed after its scale changed: the speed reference
    // the program gave the drive while it controls the set point, in the
    // speeds' present unit; 0 when the program does not control it.
    lm::Variant SetpointAsHeld() const
    {
        if (!m_document.GetPropertyBool(kIdSetpoint, kManualOverride, false))
            return lm::Variant(0.0);
        return lm::Variant(m_document.m_speedStepsSent * m_vector.GetSpeedScalingFactor());
    }

    bool UpdateSpeedBounds(ParameterId id, const SpeedBounds& bounds, Collector& collector);
    void UpdateMaximumSpeed(const SpeedBounds& bounds, Collector& collector);
    void UpdateMinimumSpeed(const SpeedBounds& bounds, Collector& collector);
    template <size_t N>
    bool UpdateDisplayRange(ParameterId id, const DisplayRange (&ranges)[N]);
    void UpdateStandardSpeedUnit(ParameterId id);
    void UpdateESpeedUnit();
    bool UpdateEPair(ParameterId id);
    void UpdateStandardAccess();
    void UpdateEAccess();
    void ApplyLevels(const GroupLevels& levels);

    SolmaraDocument& m_document;
    SolmaraParameterObjectVector& m_vector;
};

bool SolmaraDocument::DerivedRules::AllExist(std::initializer_list<ParameterId> ids) const
{
    return std::all_of(ids.begin(), ids.end(), [this](ParameterId id) { return m_vector.Exists(id); });
}

void SolmaraDocument::DerivedRules::Set(ParameterId id, const wxString& key, const lm::Variant& value,
                                        Collector* collector)
{
    // A dependent parameter the document does not hold stays missing.
    if (!m_vector.Exists(id))
        return;
    const bool edited = m_vector.IsPropertyModified(id, key);
    // A derived limit or scale is a number whatever type the drive's record
    // gave the one it replaces (a whole number where the drive names no
    // decimals): it replaces it rather than being refused for its type.
    const lm::Variant& stored = m_vector.GetProperties(id).GetValue(key);
    if (key != kValue && !stored.IsNull() && stored.GetType() != value.GetType())
        m_vector.RemoveProperty(id, key);
    m_vector.SetProperty(id, key, value, kAssign, collector);
    // A limit, scale or unit a rule derives is no edit: only the user's changes
    // mark a parameter modified, so nothing is offered for writing that the user did not change.
    if (!edited && key != kValue)
        m_vector.MarkPropertyUnmodified(id, key);
}

// A tripped drive under manual control must not start again when the trip is
// acknowledged: the run command goes off. Only a state word read after the
// last error reset tells of a trip.
void SolmaraDocument::DerivedRules::StopRunCommandAfterTrip()
{
    const bool tripped = m_document.GetPropertyULong(SolmaraDocument::kIdStateWord, kValue, 0) == kStateTripped &&
                         !m_document.m_stateWordBeforeReset;
    if (!tripped || !m_document.GetPropertyBool(kIdSetpoint, kManualOverride, false) ||
        !m_vector.Exists(kIdRunCommand))
        return;
    Collector collector;
    Set(kIdRunCommand, kValue, lm::Variant(false), &collector);
    Notify(collector);
}

bool SolmaraDocument::DerivedRules::UpdateSpeedBounds(ParameterId id, const SpeedBounds& bounds,
                                                      Collector& collector)
{
    if (id == bounds.maximum)
        UpdateMaximumSpeed(bounds, collector);
    else if (id == bounds.minimum)
        UpdateMinimumSpeed(bounds, collector);
    else
        return false;
    return true;
}

void SolmaraDocument::DerivedRules::UpdateMaximumSpeed(const SpeedBounds& bounds, Collector& collector)
{
    if (!IsConfirmed(bounds.maximum))
        return;
    const double v = Value(bounds.maximum);
    m_vector.Create(kIdSpeed, nullptr);
    Set(kIdSpeed, kScaleLo, lm::Variant(-v), &collector);
    Set(kIdSpeed, kScaleHi, lm::Variant(v), &collector);
    for (ParameterId bounded : bounds.belowMaximum)
        Set(bounded, kLimitHi, lm::Variant(v), &collector);
    Set(kIdSetpoint, kLimitLo, lm::Variant(-v), &collector);
    Set(kIdSetpoint, kLimitHi, lm::Variant(v), &collector);
    Set(kIdSetpoint, kValue, SetpointAsHeld(), &collector);
    if (bounds.setpointTakesUnit) {
        const wxString unit = m_vector.GetPropertyText(bounds.maximum, kUnit, wxString());
        Set(kIdSetpoint, kUnit, lm::Variant(unit.ToStdWstring()), &collector);
    }
    m_vector.ApplySymmetricLimits(&collector);
}

void SolmaraDocument::DerivedRules::UpdateMinimumSpeed(const SpeedBounds& bounds, Collector& collector)
{
    if (!IsConfirmed(bounds.minimum))
        return;
    const double v = Value(bounds.minimum);
    for (ParameterId bounded : bounds.aboveMinimum)
        Set(bounded, kLimitLo, lm::Variant(v), &collector);
    Set(kIdSetpoint, kMinValueNeg, lm::Variant(-v), &collector);
    Set(kIdSetpoint, kMinValuePos, lm::Variant(v), &collector);
    Set(kIdSetpoint, kValue, SetpointAsHeld(), &collector);
}

template <size_t N>
bool SolmaraDocument::DerivedRules::UpdateDisplayRange(ParameterId id, const DisplayRange (&ranges)[N])
{
    const DisplayRange* range =
        std::find_if(std::begin(ranges), std::end(ranges), [id](const DisplayRange& r) { return r.governing == id; });
    if (range == std::end(ranges))
        return false;
    if (!IsConfirmed(id))
        return true;
    const double v = Value(id);
    m_vector.Create(range->shown, nullptr);
    Collector collector;
    Collector* through = range->collected ? &collector : nullptr;
    Set(range->shown, kScaleLo, lm::Variant(-range->factor * v), through);
    Set(range->shown, kScaleHi, lm::Variant(range->factor * v), through);
    if (range->belowGoverning != 0)
        Set(range->belowGoverning, kLimitHi, lm::Variant(v), through);
    if (range->collected)
        Notify(collector);
    else
        m_document.NotifyParameterChanged(range->shown);
    return true;
}

void SolmaraDocument::DerivedRules::UpdateStandardSpeedUnit(ParameterId id)
{
    if (!IsConfirmed(id))
        return;
    Collector collector;
    if (id == kIdStandardRatedFrequency)
        Set(kIdBelowRatedFrequency, kLimitHi, lm::Variant(Value(id)), &collector);
    m_vector.ApplySpeedUnits(&collector);
    // The setpoint is re-expressed in the unit the speeds now have.
    const double deadBand = Value(kStandardBounds.minimum);
    const double maximum = Value(kStandardBounds.maximum);
    const wxString unit = m_vector.GetPropertyText(kStandardBounds.maximum, kUnit, wxString());
    Set(kIdSetpoint, kMinValueNeg, lm::Variant(-deadBand), &collector);
    Set(kIdSetpoint, kMinValuePos, lm::Variant(deadBand), &collector);
    Set(kIdSetpoint, kLimitLo, lm::Variant(-maximum), &collector);
    Set(kIdSetpoint, kLimitHi, lm::Variant(maximum), &collector);
    Set(kIdSetpoint, kValue, SetpointAsHeld(), &collector);
    Set(kIdSetpoint, kUnit, lm::Variant(unit.ToStdWstring()), &collector);
    Notify(collector);
}

void SolmaraDocument::DerivedRules::UpdateESpeedUnit()
{
    Collector collector;
    m_vector.ApplySpeedUnits(&collector);
    // The speed bounds again, now in the new unit.
    UpdateMinimumSpeed(kEBounds, collector);
    UpdateMaximumSpeed(kEBounds, collector);
    Notify(collector);
}

bool SolmaraDocument::DerivedRules::UpdateEPair(ParameterId id)
{
    for (const auto& [upper, lower] : kEPairs) {
        if (id != upper && id != lower)
            continue;
        if (!IsConfirmed(id))
            return true;
        Collector collector;
        if (id == upper)
            Set(lower, kLimitHi, lm::Variant(Value(id)), &collector);
        else
            Set(upper, kLimitLo, lm::Variant(Value(id)), &collector);
        Notify(collector);
        return true;
    }
    return false;
}

void SolmaraDocument::DerivedRules::ApplyLevels(const GroupLevels& levels)
{
    for (const auto& [group, level] : levels)
        m_document.SetGroupAccessLevel(group, level);
    m_document.NotifyParameterChanged(kIdAccessChanged);
    m_document.UpdateAllViews();
}

// The code entered in the drive opens the user's own groups when it equals the
// drive's key, and the service groups too when it is the key plus 100.
void SolmaraDocument::DerivedRules::UpdateStandardAccess()
{
    if (!AllExist({kIdStandardCode, kIdStandardKey}))
        return;
    const int64_t code = Level(kIdStandardCode);
    const int64_t key = Level(kIdStandardKey);
    if (code == key)
        ApplyLevels(kStandardOwnLevel);
    else if (code == key + 100)
        ApplyLevels(kStandardServiceLevel);
    else
        ApplyLevels(kStandardClosed);
}

void SolmaraDocument::DerivedRules::UpdateEAccess()
{
    if (!AllExist({kIdECode, kIdEKey, kIdEServiceKey}))
        return;
    const int64_t code = Level(kIdECode);
    if (code == Level(kIdEServiceKey))
        ApplyLevels(EGroupsAt(kOpen));
    else if (code == Level(kIdEKey))
        ApplyLevels(kEOwnLevel);
    else
        ApplyLevels(EGroupsAt(kClosed));
}

void SolmaraDocument::DerivedRules::UpdateStandard(ParameterId id)
{
    Collector collector;
    if (UpdateSpeedBounds(id, kStandardBounds, collector)) {
        Notify(collector);
        return;
    }
    if (UpdateDisplayRange(id, kStandardRanges))
        return;
    if (Contains(kStandardUnitIds, id)) {
        UpdateStandardSpeedUnit(id);
        return;
    }
    if ((id == kIdStandardCode || id == kIdStandardKey) && IsConfirmed(id))
        UpdateStandardAccess();
}

void SolmaraDocument::DerivedRules::UpdateE(ParameterId id)
{
    Collector collector;
    if (UpdateSpeedBounds(id, kEBounds, collector)) {
        Notify(collector);
        return;
    }
    if (UpdateEPair(id) || UpdateDisplayRange(id, kERanges))
        return;
    if (Contains(kEUnitIds, id)) {
        if (IsConfirmed(id))
            UpdateESpeedUnit();
        return;
    }
    if ((id == kIdECode || id == kIdEServiceKey || id == kIdEKey) && IsConfirmed(id))
        UpdateEAccess();
}

void SolmaraDocument::UpdateParameterProperties(lmx::ParameterId id)
{
    DerivedRules rules(*this);
    // Whatever changed: a trip under manual control switches the run command off.
    rules.StopRunCommandAfterTrip();
    if (m_isE)
        UpdateDerivedValuesE(id);
    else
        UpdateDerivedValuesStandard(id);
}

void SolmaraDocument::UpdateDerivedValuesStandard(lmx::ParameterId id)
{
    DerivedRules(*this).UpdateStandard(id);
}

void SolmaraDocument::UpdateDerivedValuesE(lmx::ParameterId id)
{
    DerivedRules(*this).UpdateE(id);
}

void SolmaraDocument::SetGroupAccessLevel(uint16_t group, int32_t level)
{
    SolmaraParameterObjectVector& vector = Parameters();
    const lm::Variant value(level);
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        const lmx::ParameterId id = vector.GetIdAt(i);
        if (id >> 16 != documentkeys::kGroupParameters || vector.GetPropertyUShort(id, kTemplateGroup) != group)
            continue;
        vector.SetProperty(id, kReadLevel, value, kAssign, nullptr);
        vector.SetProperty(id, kWriteLevel, value, kAssign, nullptr);
        // The level is no edit; an edited value still waits to be written.
        vector.MarkPropertyUnmodified(id, kReadLevel);
        vector.MarkPropertyUnmodified(id, kWriteLevel);
    }
}

void SolmaraDocument::InitControlValues()
{
    AddControlValue(0, kIdSetpoint, lm::Variant(0.0));
    AddControlValue(0, kIdRunCommand, lm::Variant(false));
    AddControlValue(0, kIdResetRequest, lm::Variant(false));
    // The setpoint's limits, dead band and unit from the speed parameters read.
    if (m_isE)
        UpdateParameterProperties(kEUnitIds[1]);
    else
        UpdateDerivedValuesStandard(kStandardUnitIds[1]);
}
