// The online oscilloscope panel's settings in the configuration store, under
// the panel's window path, so that the next oscilloscope opened for a drive
// starts as the last one was left.
#include "src/scope/oscilloscopecontrolpanelonline.h"

#include "common.wx/lmxchoicectrl.h"
#include "common.wx/lmxscopedata.h"
#include "common.wx/lmxunittextctrl.h"
#include "common.wx/lmxwindowpos.h"
#include "src/documents/inverterdocument.h"

#include <wx/checkbox.h>

#include <limits>

namespace {

// A first-family drive without saved settings shows these two signals on its
// first two channels, at these scales.
struct DefaultChannel {
    // The parameter the channel shows. LoadDefaultChannels hands it to SetChannelSignal, which may
    // leave the channel Off.
    lmx::ParameterId signal;
    double scale;
};
// The order is the channel order, and LoadDefaultChannels writes one channel per entry. Its test
// for at least two channels must grow with this table.
constexpr DefaultChannel kDefaultChannels[] = {{0x60068, 10.0}, {0x6004B, 2.0}};
// Counted in the fallback unit "s" that LoadSettings sets right after the value, so the two
// defaults belong together.
constexpr double kDefaultDuration = 60.0;

// Channels count from 0 in the keys: an empty prefix, "Scale" and channel 1 give "Scale1".
// SaveSettings and LoadChannelSettings both build their keys here and so stay in step.
wxString ChannelKey(const wxString& prefix, const wxChar* name, size_t channel)
{
    return prefix + name + wxString::Format(wxT("%u"), static_cast<unsigned>(channel));
}

// The field's value as stored: an empty field is not a number.
double StoredFieldValue(const lmx::DoubleWithUnitCtrl* field)
{
    return field->GetLabel().IsEmpty() ? std::numeric_limits<double>::quiet_NaN() : field->GetValue();
}

// A stored number; a key that is there but holds no number reads as not a number.
bool ReadNumber(wxWindow* window, const wxString& key, double& value)
{
    wxString text;
    if (!lmx::ReadWindowSetting(window, key, text))
        return false;
    // ToCDouble expects a decimal point whatever the user's locale is. The result is still true
    // when the text is no number, so the caller passes the not-a-number on instead of keeping the
    // old field value.
    if (!text.Trim().Trim(false).ToCDouble(&value))
        value = std::numeric_limits<double>::quiet_NaN();
    return true;
}

template <typename Value>
Value ReadOr(wxWindow* window, const wxString& key, Value fallback)
{
    // The type of the fallback decides how the setting is read, which is why callers write
    // int32_t{0} or wxString(...). The result of the read is ignored: a read that writes nothing
    // leaves the fallback.
    Value value = fallback;
    lmx::ReadWindowSetting(window, key, value);
    return value;
}

} // namespace

wxString OscilloscopeControlPanelOnline::MakeSettingsPrefix(InverterDocument* document)
{
    // An empty prefix is shared by drives with IsDravon() and by a panel without a document; other
    // drives get one set of keys per device type.
    if (!document || document->IsDravon())
        return wxString();
    return scope::SettingsKeyPrefix(document->GetPropertyText(kIdDeviceType, wxT("value"), wxString()));
}

void OscilloscopeControlPanelOnline::SaveSettings()
{
    // Without the online controls there is nothing to save, and the lines below use them
    // unchecked. The virtual output box is tested by itself because it can be missing while the
    // others exist.
    if (!m_rollMode)
        return;
    const wxString& prefix = m_settingsPrefix;
    const std::vector<ChannelControls>& channels = GetChannelControls();
    lmx::WriteWindowSetting(this, prefix + wxT("NumberOfChannels"), static_cast<int32_t>(channels.size()));
    for (size_t c = 0; c < channels.size(); ++c) {
        const int32_t index = channels[c].signal->GetValue();
        // The choice is a position in m_signals, which can differ between drives, so the parameter
        // id is stored instead. A position outside the list, such as -1, is stored as 0, the id
        // that loading uses for Off.
        const lmx::ParameterId id =
            index >= 0 && static_cast<size_t>(index) < m_signals.size() ? m_signals[static_cast<size_t>(index)].id : 0;
        lmx::WriteWindowSetting(this, ChannelKey(prefix, wxT("ParameterId"), c), static_cast<uint32_t>(id));
        lmx::WriteWindowSetting(this, ChannelKey(prefix, wxT("Scale"), c), StoredFieldValue(channels[c].scale));
        lmx::WriteWindowSetting(this, ChannelKey(prefix, wxT("Position"), c), StoredFieldValue(channels[c].position));
    }
    const auto* timeScale = static_cast<lmx::DoubleWithUnitCtrl*>(FindWindow(ID_TIME_SCALE));
    const auto* timePosition = static_cast<lmx::DoubleWithUnitCtrl*>(FindWindow(ID_TIME_POSITION));
    lmx::WriteWindowSetting(this, prefix + wxT("TimeValue"), StoredFieldValue(timeScale));
    lmx::WriteWindowSetting(this, prefix + wxT("TimeUnit"), timeScale->GetUnit());
    lmx::WriteWindowSetting(this, prefix + wxT("PositionX"), StoredFieldValue(timePosition));
    lmx::WriteWindowSetting(this, prefix + wxT("DurationValue"), StoredFieldValue(GetDurationField()));
    lmx::WriteWindowSetting(this, prefix + wxT("DurationUnit"), GetDurationField()->GetUnit());
    lmx::WriteWindowSetting(this, prefix + wxT("SampleRate"), StoredFieldValue(GetSampleIntervalField()));
    lmx::WriteWindowSetting(this, prefix + wxT("RollMode"), m_rollMode->GetValue());
    lmx::WriteWindowSetting(this, prefix + wxT("StopOnError"), m_stopOnError->GetValue());
    if (m_stopOnVirtualOutput)
        lmx::WriteWindowSetting(this, prefix + wxT("StopOnVirtualOutput"), m_stopOnVirtualOutput->GetValue());
    lmx::WriteWindowSetting(this, prefix + wxT("AutoScale"), m_autoScale->GetValue());
}

void OscilloscopeControlPanelOnline::LoadSettings()
{
    lmx::ScopeData* data = GetScopeData();
    if (!data)
        return;
    const wxString& prefix = m_settingsPrefix;
    // Stored signals and options apply only while nothing is recorded. Otherwise the panel takes
    // them from the scope data, so that it shows what the recording really uses.
    if (data->GetState() == lmx::ScopeData::StateIdle) {
        LoadChannelSettings(prefix);
        LoadTimeAxisSettings(prefix);
        SetRollMode(ReadOr(this, prefix + wxT("RollMode"), true));
        SetStopOnError(ReadOr(this, prefix + wxT("StopOnError"), true));
        SetStopOnVirtualOutput(ReadOr(this, prefix + wxT("StopOnVirtualOutput"), false));
    } else {
        SelectChannelSignalsFromScopeData();
        SetRollMode(data->IsRollMode());
        SetStopOnError(data->IsStopOnError());
        SetStopOnVirtualOutput(data->IsStopOnVirtualOutput());
    }
    GetDurationField()->SetValue(ReadOr(this, prefix + wxT("DurationValue"), kDefaultDuration));
    GetDurationField()->SetUnit(ReadOr(this, prefix + wxT("DurationUnit"), wxString(wxT("s"))));
    GetSampleIntervalField()->SetValue(ReadOr(this, prefix + wxT("SampleRate"), GetMinSampleInterval()));
    SetAutoScale(ReadOr(this, prefix + wxT("AutoScale"), true));
    // Comes last because the count depends on the duration and the interval set above.
    UpdateSampleCount();
}

void OscilloscopeControlPanelOnline::LoadChannelSettings(const wxString& prefix)
{
    const size_t count = GetChannelControls().size();
    const int32_t stored = ReadOr(this, prefix + wxT("NumberOfChannels"), int32_t{0});
    // Tested before the cast to size_t, where a negative number would become a huge one.
    if (stored <= 0) {
        LoadDefaultChannels();
        return;
    }
    // With 4 rows and 2 stored channels, channels 0 and 1 are loaded and 2 and 3 are switched Off;
    // with 8 stored, the first 4 are loaded.
    const size_t loaded = std::min(count, static_cast<size_t>(stored));
    for (size_t c = 0; c < loaded; ++c) {
        double value = 0.0;
        if (ReadNumber(this, ChannelKey(prefix, wxT("Position"), c), value))
            SetChannelPosition(c, value);
        if (ReadNumber(this, ChannelKey(prefix, wxT("Scale"), c), value))
            SetChannelScale(c, value);
        uint32_t id = 0;
        if (lmx::ReadWindowSetting(this, ChannelKey(prefix, wxT("ParameterId"), c), id))
            SetChannelSignal(c, id);
    }
    for (size_t c = loaded; c < count; ++c)
        SetChannelSignal(c, 0);
}

void OscilloscopeControlPanelOnline::LoadDefaultChannels()
{
    const size_t count = GetChannelControls().size();
    size_t first = 0;
    if (m_onlineDocument && m_onlineDocument->IsDravon() && count >= 2) {
        for (const DefaultChannel& channel : kDefaultChannels) {
            SetChannelSignal(first, channel.signal);
            // A signal the drive does not offer leaves the channel Off, and
            // an Off channel's field stays empty.
            if (GetScopeData()->GetChannelId(static_cast<uint32_t>(first)) != 0)
                SetChannelScale(first, channel.scale);
            // Advances even when the drive lacks the signal, so the second default stays on the
            // second channel.
            ++first;
        }
    }
    for (size_t c = first; c < count; ++c)
        SetChannelSignal(c, 0);
}

void OscilloscopeControlPanelOnline::LoadTimeAxisSettings(const wxString& prefix)
{
    auto* timeScale = static_cast<lmx::DoubleWithUnitCtrl*>(FindWindow(ID_TIME_SCALE));
    auto* timePosition = static_cast<lmx::DoubleWithUnitCtrl*>(FindWindow(ID_TIME_POSITION));
    double value = 0.0;
    if (lmx::ReadWindowSetting(this, prefix + wxT("TimeValue"), value))
        timeScale->SetValue(value);
    wxString unit;
    if (lmx::ReadWindowSetting(this, prefix + wxT("TimeUnit"), unit))
        timeScale->SetUnit(unit);
    // The value and unit must be in their fields before this applies them, and the position
    // follows because its permitted range depends on the time scale.
    ApplyTimeScale();
    SetTimePosition(ReadOr(this, prefix + wxT("PositionX"), timePosition->GetValue()));
}
