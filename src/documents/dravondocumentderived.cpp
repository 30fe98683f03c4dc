// Properties of a first-family document that follow from other parameters:
// the manual setpoint's limits, the display scales of actual values, the
// physical scaling of the two analog inputs, a companion parameter written to
// the drive, and the formulas and curves of the custom parameter files.
#include "src/documents/dravondocument.h"
#include "src/documents/documentkeys.h"

#include "common.wx/lmxparameterobjectvector.h"
#include "core/lmclocale.h"
#include "core/lmtolerance.h"
#include "src/comm/zspdatatypes.h"
#include "src/params/dravonparameterobjectvector.h"

#include <algorithm>
#include <cmath>

namespace {

const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyValue2 = documentkeys::kValue2;
const wxString kKeyScaleLo = wxT("scale_lo");
const wxString kKeyScaleHi = wxT("scale_hi");
const wxString kKeyLimitLo = wxT("limit_lo");
const wxString kKeyUnscaled = wxT("unscaled_value");

constexpr auto kAssign = lmx::PropertyMap::SetMode::AssignOrCreate;

constexpr lmx::ParameterId kIdSetpoint = 0xD005D;
constexpr lmx::ParameterId kIdSetpointWithStart = 0xD005B;
constexpr lmx::ParameterId kIdActiveDataSet = 0x700C2;
constexpr lmx::ParameterId kIdMotorDataSet = 0x20170;
constexpr lmx::ParameterId kIdMotorDataSetCompanion = 0x2016F;
constexpr lmx::ParameterId kIdRatedPower = 0x20147;
constexpr lmx::ParameterId kIdRatedSpeed = 0x20149;
constexpr lmx::ParameterId kIdRatedCurrent = 0x20146;
constexpr lmx::ParameterId kIdControlUnitVersion = 0x20007;
// Control units from this firmware on report their active data set also as GA/GB.
constexpr uint32_t kActiveDataSetFirmware = 0x3005A;
// Control units whose "limit_hi" of 0x20007 reaches this have the separate setpoint and remote on/off.
constexpr uint32_t kSeparateSetpointVersion = 14;
// Analog input 2 exists on the application boards 0, 3 and 4.
constexpr uint32_t kInput2BoardMask = 25;
// The type value of a current input (0 to 20 mA).
constexpr int32_t kCurrentInputType = 2;

// Group 0x12 carries the curves' own descriptions, which are no curve data.
constexpr uint32_t kGroupCurveDescriptions = 0x12;

// One analog input: its actual and scaled value, its type and the parameters of its scaling.
struct AnalogInput {
    lmx::ParameterId actual;
    lmx::ParameterId scaled;
    lmx::ParameterId type;
    lmx::ParameterId unit;
    lmx::ParameterId physicalLow;
    lmx::ParameterId physicalHigh;
    lmx::ParameterId inputLow;
    lmx::ParameterId inputHigh;
};

constexpr AnalogInput kInput1{0x90001, 0x90005, 0x20019, 0x20067, 0x20068, 0x20069, 0x2001A, 0x2001B};
constexpr AnalogInput kInput2{0x90002, 0x90006, 0x20022, 0x2006A, 0x2006B, 0x2006C, 0x20023, 0x20024};

const AnalogInput* InputOfScaledValue(lmx::ParameterId id)
{
    if (id == kInput1.scaled)
        return &kInput1;
    if (id == kInput2.scaled)
        return &kInput2;
    return nullptr;
}

// The input whose scaling the parameter takes part in.
const AnalogInput* InputOfParameter(lmx::ParameterId id)
{
    for (const AnalogInput* input : {&kInput1, &kInput2}) {
        for (lmx::ParameterId member : {input->inputLow, input->inputHigh, input->unit, input->physicalLow,
                                        input->physicalHigh, input->type}) {
            if (id == member)
                return input;
        }
    }
    return nullptr;
}

bool IsTextCharacterId(lmx::ParameterId id)
{
    return (id >= 0x20046 && id <= 0x2004F) || (id >= 0x20090 && id <= 0x20099);
}

// The number of decimals that resolves 0.5 % of the physical value at ten
// input units. Where that has no finite value (a physical or input high value
// of 0 or below) the value is shown without decimals.
int32_t AnalogInputPrecision(double physicalHigh, double inputHigh)
{
    const double resolution = 10.0 / inputHigh * physicalHigh * 0.005;
    if (inputHigh == 0.0 || !std::isfinite(resolution) || resolution <= 0.0)
        return 0;
    return static_cast<int32_t>(std::max(0.0, std::ceil(-std::log10(resolution))));
}

// The torque scale follows rated power and rated speed; 50 where it cannot be formed.
double TorqueScale(double ratedPower, double ratedSpeed)
{
    const double angularSpeed = ratedSpeed * 6.28 / 60.0;
    const double torque = angularSpeed > 0.0 ? ratedPower * 1.5 / angularSpeed : 50.0;
    return torque == 0.0 ? 50.0 : torque;
}

} // namespace

// The rules, one function per row of derived properties.
class DravonDocument::DerivedProperties {
public:
    explicit DerivedProperties(DravonDocument& document) : m_document(document), m_vector(document.Parameters()) {}

    void Update(lmx::ParameterId id);

private:
    DravonDocument& m_document;
    DravonParameterObjectVector& m_vector;

    double Value(lmx::ParameterId id, double defaultValue) const
    {
        return m_vector.GetPropertyDouble(id, kKeyValue, defaultValue);
    }
    void Refresh(lmx::ParameterId id);
    void SetScale(lmx::ParameterId id, double low, double high);
    lmx::ParameterId SetpointId() const;
    void UpdateSetpointDeadBand(double deadBand);
    void UpdateSetpointLimits(double limit);
    void UpdateMotorDataSetCompanion(int32_t dataSet);
    void UpdateSpeedScales(double ratedPower);
    void UpdateTorqueScale(double ratedPower, double ratedSpeed);
    void UpdateCurrentScales(double ratedCurrent);
    void UpdateActiveDataSetValue();
    void UpdateAnalogInput(lmx::ParameterId id, const AnalogInput& input);
};

void DravonDocument::DerivedProperties::Update(lmx::ParameterId id)
{
    if (id == kIdDataSetSelector) {
        // Without a clean test: the data-set value follows the selector's existence.
        UpdateActiveDataSetValue();
        return;
    }
    if (!m_document.IsValueClean(id))
        return;
    switch (id) {
    case 0x20000:
        UpdateSetpointDeadBand(Value(id, 0.0));
        break;
    case 0x20001:
        UpdateSetpointLimits(Value(id, 50.0));
        break;
    case kIdMotorDataSet:
        UpdateMotorDataSetCompanion(m_vector.GetPropertyLong(id, kKeyValue, 0));
        break;
    case kIdRatedPower:
        UpdateSpeedScales(Value(id, 1.0));
        UpdateTorqueScale(Value(id, 1.0), Value(kIdRatedSpeed, 1.0));
        break;
    case kIdRatedSpeed:
        UpdateTorqueScale(Value(kIdRatedPower, 1.0), Value(id, 1.0));
        break;
    case kIdRatedCurrent:
        UpdateCurrentScales(Value(id, 1.0));
        break;
    case 0x20144:
        SetScale(0x6004A, 0.0, 500.0);
        break;
    default:
        if (const AnalogInput* input = InputOfParameter(id)) {
            // Input 2 exists only on some application boards.
            if (input == &kInput1 || ZSP::MatchesApplBoardType(m_document.m_boardType, kInput2BoardMask))
                UpdateAnalogInput(id, *input);
        }
        break;
    }
}

void DravonDocument::DerivedProperties::Refresh(lmx::ParameterId id)
{
    m_document.UpdateParameterProperties(id);
    m_document.NotifyParameterChanged(id);
}

void DravonDocument::DerivedProperties::SetScale(lmx::ParameterId id, double low, double high)
{
    m_vector.SetProperty(id, kKeyScaleLo, lm::Variant(low), kAssign, nullptr);
    m_vector.SetProperty(id, kKeyScaleHi, lm::Variant(high), kAssign, nullptr);
    Refresh(id);
}

lmx::ParameterId DravonDocument::DerivedProperties::SetpointId() const
{
    return m_document.GetSetpointId();
}

void DravonDocument::DerivedProperties::UpdateSetpointDeadBand(double deadBand)
{
    const lmx::ParameterId setpoint = SetpointId();
    m_vector.SetProperty(setpoint, wxT("min value neg"), lm::Variant(-deadBand), kAssign, nullptr);
    m_vector.SetProperty(setpoint, wxT("min value pos"), lm::Variant(deadBand), kAssign, nullptr);
    Refresh(setpoint);
}

void DravonDocument::DerivedProperties::UpdateSetpointLimits(double limit)
{
    if (limit == 0.0)
        limit = 50.0;
    const lmx::ParameterId setpoint = SetpointId();
    m_vector.SetProperty(setpoint, kKeyLimitLo, lm::Variant(-limit), kAssign, nullptr);
    m_vector.SetProperty(setpoint, wxT("limit_hi"), lm::Variant(limit), kAssign, nullptr);
    const double value = Value(setpoint, 0.0);
    if (value < -limit)
        m_vector.SetProperty(setpoint, kKeyValue, lm::Variant(-limit), kAssign, nullptr);
    else if (value > limit)
        m_vector.SetProperty(setpoint, kKeyValue, lm::Variant(limit), kAssign, nullptr);
    Refresh(setpoint);
    SetScale(0x60049, -limit, limit);
}

void DravonDocument::DerivedProperties::UpdateMotorDataSetCompanion(int32_t dataSet)
{
    if (dataSet != 1 && dataSet != 2)
        return;
    m_document.SetParameterProperty(kIdMotorDataSetCompanion, kKeyValue, lm::Variant(int32_t(dataSet * 100)), true,
                                    nullptr, -1);
}

void DravonDocument::DerivedProperties::UpdateSpeedScales(double ratedPower)
{
    const double range = ratedPower * 2.0 == 0.0 ? 10.0 : ratedPower * 2.0;
    SetScale(0x60061, -range, range);
    SetScale(0x60064, -range, range);
}

void DravonDocument::DerivedProperties::UpdateTorqueScale(double ratedPower, double ratedSpeed)
{
    const double torque = TorqueScale(ratedPower, ratedSpeed);
    SetScale(0x60065, -torque, torque);
}

void DravonDocument::DerivedProperties::UpdateCurrentScales(double ratedCurrent)
{
    const double high = ratedCurrent * 1.5 == 0.0 ? 10.0 : ratedCurrent * 1.5;
    SetScale(0x6004B, 0.0, high);
    SetScale(0x60062, 0.0, high);
}

void DravonDocument::DerivedProperties::UpdateActiveDataSetValue()
{
    if (!m_document.HasTwoDataSets())
        return;
    // Firmware versions compare as unsigned numbers: -1 (unreadable) counts as newest.
    const bool reportsDataSet = static_cast<uint32_t>(m_document.GetFirmwareVersion()) >= kActiveDataSetFirmware;
    if (!reportsDataSet && m_document.IsKindGAGB())
        return;
    // The vector makes only parameters and MMI entries from an index: the
    // data-set value, a state value, is created as it stands.
    if (!m_vector.Exists(kIdActiveDataSet)) {
        m_vector.Create(kIdActiveDataSet, nullptr);
        m_vector.ApplyTemplateTexts(kIdActiveDataSet);
    }
    m_document.RequestValue(kIdActiveDataSet);
}

void DravonDocument::DerivedProperties::UpdateAnalogInput(lmx::ParameterId id, const AnalogInput& input)
{
    lmx::ModifiedOrCreatedCollector collector;
    m_document.UpdateAnalogInputType(id, &collector);
    m_document.UpdateAnalogInputScaling(input.scaled, &collector);
    if (m_vector.HasProperty(input.actual, kKeyUnscaled))
        m_vector.SetUnscaledValue(m_vector.GetPropertyDouble(input.actual, kKeyUnscaled, 0.0), input.actual,
                                  &collector);
    m_document.NotifyParametersChanged(collector.m_ids);
    m_vector.MarkAllUnmodified(&collector.m_ids);
    m_document.NotifyParameterChanged(kIdInputsRescaled);

    // The input's own type parameter decides, whichever of its parameters changed.
    const bool current = m_vector.GetPropertyLong(input.type, kKeyValue, 1) == kCurrentInputType;
    SetScale(input.actual, current ? 0.0 : -10.0, current ? 20.0 : 10.0);

    const double slope = m_vector.GetPropertyDouble(input.scaled, wxT("phys slop"), 0.0);
    const double intercept = m_vector.GetPropertyDouble(input.scaled, wxT("phys yintercept"), 0.0);
    double low = intercept - 10.0 * slope;
    const double high = intercept + 10.0 * slope;
    if (m_vector.GetPropertyDouble(input.scaled, kKeyLimitLo, 0.0) > 0.0)
        low = std::max(low, 0.0);
    SetScale(input.scaled, low, high);
}

void DravonDocument::UpdateParameterProperties(lmx::ParameterId id)
{
    const UpdateMark mark(*this, id);
    // A cycle among formulas leads back here: the update under way finishes the work.
    if (!mark.IsFirst())
        return;
    UpdateConversions(id);
    if (IsTextCharacterId(id))
        JoinTextParameter();
    else
        DerivedProperties(*this).Update(id);
    RunDependentFormulas(id);
}

bool DravonDocument::UpdateAnalogInputScaling(lmx::ParameterId id, lmx::ParameterObjectObserver* observer)
{
    const AnalogInput* input = InputOfScaledValue(id);
    if (input == nullptr)
        return false;
    DravonParameterObjectVector& vector = Parameters();
    const wxString unit1 = vector.GetValueTableText(input->unit, kKeyValue, wxString());
    const wxString unit2 = vector.GetValueTableText(input->unit, kKeyValue2, wxString());
    const bool secondDataSet = GetActiveDataSet() == 2;
    const wxString& key = secondDataSet ? kKeyValue2 : kKeyValue;
    const wxString& unit = secondDataSet ? unit2 : unit1;

    const double physicalLow = GetPropertyDouble(input->physicalLow, key, 0.0);
    const double physicalHigh = GetPropertyDouble(input->physicalHigh, key, 10.0);
    // The input limits are kept in tenths: 0..100 is 0..10.
    const double inputLow = GetPropertyDouble(input->inputLow, key, 0.0) * 0.1;
    const double inputHigh = GetPropertyDouble(input->inputHigh, key, 100.0) * 0.1;
    const bool sameInputLimits = lm::AlmostEqual(inputLow, inputHigh, 1.1920928955078125e-07, 1.1754943508222875e-38);
    const double slope = sameInputLimits ? 1.0 : (physicalHigh - physicalLow) / (inputHigh - inputLow);
    const double intercept = physicalHigh - slope * inputHigh;

    if (!vector.Exists(id))
        vector.Create(id, observer);
    vector.SetProperty(id, wxT("unit"), lm::Variant(unit.ToStdWstring()), kAssign, observer);
    vector.SetProperty(id, wxT("prec"), lm::Variant(AnalogInputPrecision(physicalHigh, inputHigh)), kAssign,
                       observer);
    vector.SetProperty(id, wxT("phys slop"), lm::Variant(slope), kAssign, observer);
    vector.SetProperty(id, wxT("phys yintercept"), lm::Variant(intercept), kAssign, observer);
    vector.SetProperty(id, kKeyLimitLo, lm::Variant(inputLow), kAssign, observer);
    for (lmx::ParameterId physical : {input->physicalLow, input->physicalHigh}) {
        vector.SetProperty(physical, wxT("unit"), lm::Variant(unit1.ToStdWstring()), kAssign, observer);
        vector.SetProperty(physical, wxT("unit_2"), lm::Variant(unit2.ToStdWstring()), kAssign, observer);
    }
    return true;
}

void DravonDocument::CreateControlValues()
{
    static const struct {
        lmx::ParameterId source;
        lmx::ParameterId control;
        bool analog;
    } kStimulation[] = {
        {0x30001, 0xD000B, false}, {0x30002, 0xD000C, false}, {0x30003, 0xD000D, false}, {0x30004, 0xD000E, false},
        {0x80001, 0xD001F, false}, {0x80002, 0xD0020, false}, {0x80003, 0xD0029, false}, {0x80004, 0xD002A, false},
        {0x90001, 0xD0001, true},  {0x90002, 0xD0002, true},  {0x90003, 0xD0015, true},
    };
    for (const auto& value : kStimulation)
        AddControlValue(value.source, value.control, value.analog ? lm::Variant(0.0) : lm::Variant(false));
    const bool separateSetpoint =
        GetPropertyULong(kIdControlUnitVersion, wxT("limit_hi"), 0) >= kSeparateSetpointVersion;
    if (separateSetpoint) {
        AddControlValue(0, kIdSetpoint, lm::Variant(0.0));
        AddControlValue(0, 0xD005E, lm::Variant(false));
    } else {
        AddControlValue(0, kIdSetpointWithStart, lm::Variant(0.0));
    }
    AddControlValue(0, 0xD005C, lm::Variant(false));
    // The setpoint's dead band and limits, the analog inputs' type and scaling.
    for (lmx::ParameterId id : {0x20000u, 0x20001u, kInput1.type, kInput2.type})
        UpdateParameterProperties(id);
}

void DravonDocument::CompileFormulas()
{
    ClearFormulas();
    DravonParameterObjectVector& vector = Parameters();
    for (size_t i = 0; i < vector.GetCount(); ++i) {
        const lmx::ParameterId id = vector.GetIdAt(i);
        if (vector.HasProperty(id, wxT("formula"))) {
            wxString text = vector.GetPropertyText(id, wxT("formula"), wxString());
            // "##" is the parameter's own id; ids take the calculator's "#" form.
            text.Replace(wxT("##"), wxString::Format(wxT("0x%x"), id));
            text.Replace(wxT("0x"), wxT("#"));
            AddFormula(text, id);
        }
        if (vector.HasProperty(id, wxT("spline_data_points")) &&
            InverterParameterObjectVector::IdGroup(id) != kGroupCurveDescriptions) {
            const uint32_t curve = GetPropertyULong(id, wxT("spline_index"), 0xFFFFFFFF);
            const wxString points = vector.GetPropertyText(id, wxT("spline_data_points"), wxString());
            lm::ScopedCLocale cLocale;
            // A curve number above 9 or a bad point text is refused by the array.
            m_splines.SetPoints(curve, points.ToStdWstring());
        }
    }
}
