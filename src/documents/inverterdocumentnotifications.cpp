// The document's registration lists, the events it posts to them, and the
// one edit path every property change goes through.
#include "src/base/appservices.h"
#include "src/comm/zspvalueids.h"
#include "src/documents/documentdialogs.h"
#include "src/documents/documentkeys.h"
#include "src/documents/inverterdocument.h"

#include <algorithm>
#include <cstdint>
#include <wx/textctrl.h>

namespace {

// The analog input type is a whole number; a value from a drive or file that no
// int32 holds (NaN, huge) counts as the voltage input the type has by default.
int32_t AnalogInputType(double value)
{
    constexpr int32_t kVoltage = 1;
    if (!(value > INT32_MIN - 1.0 && value < INT32_MAX + 1.0))
        return kVoltage;
    return static_cast<int32_t>(value);
}

const wxString& kKeyValue = documentkeys::kValue;
const wxString& kKeyValue2 = documentkeys::kValue2;
const wxString& kKeyManualOverride = documentkeys::kManualOverride;
const wxString& kKeyLabel = documentkeys::kLabel;
using documentkeys::kGroupParameters;
using documentkeys::kGroupMMI;
using documentkeys::kGroupDocumentTexts;
using documentkeys::kGroupTexts;


// A parameter of this group holds the name of a parameter group.
constexpr int32_t kGroupNameGroup = 31;
// The parameter index that holds the group list.
constexpr int32_t kGroupListIndex = 366;

uint32_t IdGroup(lmx::ParameterId id)
{
    return InverterParameterObjectVector::IdGroup(id);
}

bool IsParameterId(lmx::ParameterId id)
{
    return IdGroup(id) == kGroupParameters;
}

} // namespace

// ---- Registration ----

void InverterDocument::RegisterListener(wxEvtHandler* handler, int eventId, uint32_t id)
{
    const Listener listener{handler, eventId, id};
    ListenerList& ofId = m_listenersById[id];
    if (std::find(ofId.begin(), ofId.end(), listener) != ofId.end())
        return;
    ofId.push_back(listener);
    m_listeners.push_back(listener);
}

void InverterDocument::RegisterScopeListener(wxEvtHandler* handler)
{
    m_scopeListeners.push_back(Listener{handler, kScopeResultEventId, 0});
}

void InverterDocument::RegisterWriteReplyListener(wxEvtHandler* handler, int eventId, lmx::ParameterId id,
                                                   uint64_t request)
{
    if (handler != nullptr)
        m_writeReplyListeners.push_back(Listener{handler, eventId, id, request});
}

void InverterDocument::UnregisterListener(wxEvtHandler* handler)
{
    const auto ofHandler = [handler](const Listener& listener) { return listener.handler == handler; };
    // Only the ids the handler registered for have records to remove by id.
    for (const Listener& listener : m_listeners) {
        if (listener.handler != handler)
            continue;
        const auto ofId = m_listenersById.find(listener.id);
        if (ofId == m_listenersById.end())
            continue;
        ListenerList& records = ofId->second;
        records.erase(std::remove_if(records.begin(), records.end(), ofHandler), records.end());
        if (records.empty())
            m_listenersById.erase(ofId);
    }
    for (ListenerList* list : {&m_listeners, &m_writeReplyListeners, &m_scopeListeners})
        list->erase(std::remove_if(list->begin(), list->end(), ofHandler), list->end());
    // Events already on their way to the handler are dropped on arrival.
    const auto posted = m_postedEpochs.find(handler);
    if (posted != m_postedEpochs.end())
        ++posted->second;
}

// ---- Notification ----

void InverterDocument::PostToListener(const Listener& listener, int intValue, long extraLong)
{
    // Delivered on a later pass of the event loop, and only while the handler
    // has not unregistered since.
    m_posted.push_back({listener.handler, m_postedEpochs[listener.handler], listener.eventId, intValue, extraLong});
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        CallAfter(&InverterDocument::DeliverPosted);
    }
}

void InverterDocument::DeliverPosted()
{
    m_deliveryQueued = false;
    const std::weak_ptr<char> alive = m_aliveToken;
    for (size_t waiting = m_posted.size(); waiting > 0 && !m_posted.empty(); --waiting) {
        const PostedNotification notification = m_posted.front();
        m_posted.pop_front();
        const auto epoch = m_postedEpochs.find(notification.handler);
        if (epoch == m_postedEpochs.end() || epoch->second != notification.epoch)
            continue;
        // A handler that runs an event loop of its own (a message box) lets
        // that loop deliver the rest of this pass first, still in order; what
        // handlers post meanwhile queues its own call.
        if (!m_posted.empty() && !m_deliveryQueued) {
            m_deliveryQueued = true;
            CallAfter(&InverterDocument::DeliverPosted);
        }
        wxCommandEvent event(wxEVT_TEXT_ENTER, notification.eventId);
        event.SetInt(notification.intValue);
        event.SetExtraLong(notification.extraLong);
        event.SetEventObject(this);
        notification.handler->ProcessEvent(event);
        // A handler may have closed the document.
        if (alive.expired())
            return;
    }
}

size_t InverterDocument::NotifyParameterChanged(lmx::ParameterId id)
{
    const auto ofId = m_listenersById.find(id);
    if (ofId != m_listenersById.end()) {
        // Posting never runs a handler, so the records cannot change meanwhile.
        for (const Listener& listener : ofId->second)
            PostToListener(listener, static_cast<int>(id), 0);
    }
    return m_listeners.size();
}

void InverterDocument::NotifyParametersChanged(const lmx::ParameterIdList& ids)
{
    for (lmx::ParameterId id : ids)
        NotifyParameterChanged(id);
}

void InverterDocument::NotifyAllParametersChanged()
{
    for (const Listener& listener : m_listeners) {
        if (IsParameterId(listener.id))
            PostToListener(listener, static_cast<int>(listener.id), 0);
    }
}

void InverterDocument::NotifyWriteResult(lmx::ParameterId id, ParameterError error, uint64_t request)
{
    // A drive answers the writes it is sent in the order they were queued: a
    // write of id numbered below the one answered now gets no answer any more.
    for (auto it = m_writeReplyListeners.begin(); it != m_writeReplyListeners.end();) {
        const bool ofId = it->id == id;
        const bool own = ofId && (request == 0 || it->request == 0 || it->request == request);
        if (own)
            PostToListener(*it, static_cast<int>(id), error);
        if (own || (ofId && it->request < request))
            it = m_writeReplyListeners.erase(it);
        else
            ++it;
    }
}

void InverterDocument::ReportWriteResult(lmx::ParameterId id, int resultCode, uint64_t request)
{
    NotifyWriteResult(id, ConvertResultCode(resultCode), request);
}

void InverterDocument::NotifyScopeListeners(ParameterError error)
{
    for (const Listener& listener : m_scopeListeners)
        PostToListener(listener, 0, error);
}

void InverterDocument::NotifyScopeResult(int resultCode)
{
    NotifyScopeListeners(ConvertResultCode(resultCode));
}

// ---- The edit path ----

bool InverterDocument::ConfirmManualControl(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    if (key != kKeyManualOverride || m_manualControlConfirmed || !value.GetBool(false))
        return true;
    if (documentdialogs::ControlWarningDialog(GetDialogParent()) != kControlWarningContinue) {
        // The windows of the id show the unchanged value again.
        NotifyParameterChanged(id);
        return false;
    }
    m_manualControlConfirmed = true;
    return true;
}

bool InverterDocument::KeepSingleDataSet(lmx::ParameterId id, const wxString& key, const lm::Variant& value)
{
    if (key != kKeyValue)
        return true;
    const bool ownDataSet = m_parameters->GetPropertyBool(id, wxT("no_data_set"), false) || !HasTwoDataSets();
    if (!ownDataSet || !m_parameters->HasProperty(id, kKeyValue2))
        return true;
    return m_parameters->SetProperty(id, kKeyValue2, value, lmx::PropertyMap::SetMode::ConvertExisting, nullptr);
}

bool InverterDocument::DriveTakesValue(lmx::ParameterId id, const wxString& key, const lm::Variant& value) const
{
    if (IdGroup(id) != kGroupParameters || (key != kKeyValue && key != kKeyValue2))
        return true;
    // A parameter that holds a text (a name) is no number to check.
    if (m_parameters->GetPropertyValue(id, key, lm::Variant()).GetKind() == lm::Variant::kKindText)
        return true;
    return m_parameters->CanWriteValue(id, value);
}

int InverterDocument::SetParameterProperty(uint32_t id, const wxString& key, const lm::Variant& value,
                                           bool writeToDevice, wxEvtHandler* replyHandler, int replyId)
{
    if (!ConfirmManualControl(id, key, value))
        return 0;
    // Whatever window wrote it, a value the drive must not get is neither
    // stored nor sent; the windows of the id show the drive's value again.
    if (writeToDevice && HasDevicePort() && !DriveTakesValue(id, key, value)) {
        NotifyParameterChanged(id);
        return ErrorInvalidValue;
    }
    // Whether this very edit changed the property: a value that is still
    // waiting to be written stays marked modified, so the state alone cannot tell.
    const lm::Variant before = m_parameters->GetPropertyValue(id, key, lm::Variant());
    if (!m_parameters->SetProperty(id, key, value, lmx::PropertyMap::SetMode::ConvertExisting, nullptr))
        return ErrorInvalidValue;
    if (!KeepSingleDataSet(id, key, value))
        return ErrorInvalidValue;
    if (key == wxT("unit") && wxString(value.ToString()) == wxT("ipv4")) {
        m_parameters->SetProperty(id, wxT("limit_lo"), lm::Variant(0.0), lmx::PropertyMap::SetMode::AssignOrCreate,
                                  nullptr);
        m_parameters->SetProperty(id, wxT("limit_hi"), lm::Variant(4294967295.0),
                                  lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    }
    const lm::Variant& after = m_parameters->GetProperties(id).GetValue(key);
    if (before.GetType() != after.GetType() || !(before == after))
        FollowPropertyChange(id, key, writeToDevice, replyHandler, replyId);
    if (writeToDevice && HasDevicePort()) {
        const int result = WriteParameterValue(id, key, replyHandler, replyId);
        FollowOverrideWrite(id, key, value, result);
        return result;
    }
    return 0;
}

void InverterDocument::FollowGroupNameLabel(lmx::ParameterId id)
{
    if (m_parameters->GetPropertyLong(id, wxT("group"), -1) == kGroupNameGroup &&
        m_parameters->IsPropertyModified(id, kKeyLabel))
        NotifyParameterChanged(kIdGroupsChanged);
    m_parameters->MarkPropertyUnmodified(id, kKeyLabel);
}

void InverterDocument::FollowPropertyChange(lmx::ParameterId id, const wxString& key, bool writeToDevice,
                                            wxEvtHandler* replyHandler, int replyId)
{
    const uint32_t group = IdGroup(id);
    if (KeepsWorkForItsFile() && (group == kGroupParameters || group == kGroupMMI || group == kGroupTexts))
        Modify(true);
    if (key == kKeyManualOverride || key == wxT("spc is started"))
        m_parameters->MarkPropertyModified(id, kKeyValue);
    if (IsDravon())
        m_parameters->ApplyTemplateTexts(id);
    if (id == kIdDeviceName && key == wxT("def_name")) {
        m_parameters->SetDeviceName(m_parameters->GetPropertyText(id, wxT("def_name"), wxString()));
        ReloadTemplateTexts();
        NotifyAllParametersChanged();
        NotifyParameterChanged(kIdGroupsChanged);
    }
    FollowGroupNameLabel(id);
    if (key == kKeyValue && m_parameters->GetPropertyLong(id, wxT("index"), -1) == kGroupListIndex)
        NotifyParameterChanged(kIdGroupsChanged);
    if (group == kGroupDocumentTexts) {
        // A document-side text is never written as such; its parts are.
        m_parameters->MarkPropertyUnmodified(id, kKeyValue);
        if (id == kIdTextParameter)
            SplitTextParameter(writeToDevice, replyHandler, replyId);
    }
    if (key == kKeyValue) {
        // The edit is the change to follow, although it still waits to be written.
        m_editedValueIds.push_back(id);
        UpdateParameterProperties(id);
        m_editedValueIds.pop_back();
        if (id == kIdDataSetSelector)
            NotifyParameterChanged(kIdDataSetsChanged);
    }
    NotifyParameterChanged(id);
}

bool InverterDocument::SetProperties(lmx::ParameterId id, const lmx::PropertyMap& properties,
                                     lmx::PropertyMap::SetMode mode, lmx::ParameterObjectObserver* observer)
{
    return m_parameters->SetProperties(id, properties, mode, observer);
}

bool InverterDocument::IsPropertyModified(lmx::ParameterId id, const wxString& key) const
{
    return m_parameters->IsPropertyModified(id, key);
}

bool InverterDocument::HasModifiedParameters() const
{
    return m_parameters->IsGroupModified(kGroupParameters) || m_parameters->IsGroupModified(kGroupMMI);
}

void InverterDocument::MarkSaved()
{
    m_parameters->MarkAllUnmodified(nullptr);
    lmx::ParameterIdList ids;
    m_parameters->CollectIdsToWrite(ids, 5, InverterParameterObjectVector::kAllGroups,
                                    InverterParameterObjectVector::AllOfGroup);
    // A parameter that commands an action is never written, but its windows lose their marks too.
    for (size_t i = 0; i < m_parameters->GetCount(); ++i) {
        if (m_parameters->CommandsAnAction(m_parameters->GetIdAt(i)))
            lmx::AddUniqueId(ids, m_parameters->GetIdAt(i));
    }
    NotifyParametersChanged(ids);
}

// ---- Texts for display ----

wxString InverterDocument::GetParameterLabel(lmx::ParameterId id) const
{
    return m_parameters->GetPropertyText(id, kKeyLabel, wxString());
}

wxString InverterDocument::GetParameterUnit(lmx::ParameterId id) const
{
    return m_parameters->GetPropertyText(id, wxT("unit"), wxString());
}

int InverterDocument::GetParameterPrecision(lmx::ParameterId id) const
{
    return m_parameters->GetPropertyLong(id, wxT("prec"), 0);
}

wxString InverterDocument::GetDisplayUnit(lmx::ParameterId id, const wxString& key) const
{
    wxString unit = GetParameterUnit(id);
    if (key == kKeyValue2)
        unit = m_parameters->GetPropertyText(id, wxT("unit_2"), unit);
    return unit == wxT("int") || unit == wxT("ipv4") ? wxString() : unit;
}

// ---- Follow-ups the families call ----

void InverterDocument::UpdateConversions(lmx::ParameterId id)
{
    ZSP::IdList conversionIds;
    ZSP::GetConversionParameterIds(conversionIds);
    if (!ZSP::ContainsId(conversionIds, id))
        return;
    lmx::ModifiedOrCreatedCollector collector;
    m_parameters->ApplyConversions(&collector);
    NotifyParametersChanged(collector.m_ids);
}

bool InverterDocument::UpdateAnalogInputType(lmx::ParameterId id, lmx::ParameterObjectObserver* observer)
{
    lmx::ParameterId actualId = 0;
    lmx::ParameterId controlId = 0;
    if (id == 0x20019) {
        actualId = 0x90001;
        controlId = 0xD0001;
    } else if (id == 0x20022) {
        actualId = 0x90002;
        controlId = 0xD0002;
    } else {
        return false;
    }
    const int32_t type = AnalogInputType(m_parameters->GetPropertyDouble(id, kKeyValue, 1.0));
    if (type == m_parameters->GetPropertyLong(controlId, wxT("analog input type"), 0))
        return true;
    if (!m_parameters->Exists(actualId))
        m_parameters->Create(actualId, observer);
    const auto assign = lmx::PropertyMap::SetMode::AssignOrCreate;
    const bool hasControl = m_parameters->Exists(controlId);
    if (hasControl) {
        // The stimulation's range changes under it: control the program holds ends first.
        GiveBackControlOf(controlId);
        m_parameters->SetProperty(controlId, kKeyValue, lm::Variant(0.0), assign, nullptr);
        m_parameters->SetProperty(controlId, wxT("analog input type"), lm::Variant(type), assign, nullptr);
    }
    const bool current = type == 2;
    const wxString unit = current ? wxT("mA") : wxT("V");
    const int32_t precision = current ? 1 : 2;
    if (hasControl) {
        m_parameters->SetProperty(controlId, wxT("limit_lo"), lm::Variant(current ? 0.0 : -10.0), assign, observer);
        m_parameters->SetProperty(controlId, wxT("limit_hi"), lm::Variant(current ? 20.0 : 10.0), assign, observer);
        m_parameters->SetProperty(controlId, wxT("unit"), lm::Variant(unit.ToStdWstring()), assign, observer);
        m_parameters->SetProperty(controlId, wxT("prec"), lm::Variant(precision), assign, observer);
    }
    m_parameters->SetProperty(actualId, wxT("unit"), lm::Variant(unit.ToStdWstring()), assign, observer);
    m_parameters->SetProperty(actualId, wxT("prec"), lm::Variant(precision), assign, observer);
    m_parameters->SetProperty(actualId, wxT("phys slop"), lm::Variant(current ? 2.0 : 1.0), assign, observer);
    m_parameters->SetProperty(actualId, wxT("phys yintercept"), lm::Variant(0.0), assign, observer);
    return true;
}

void InverterDocument::AddControlValue(lmx::ParameterId sourceId, lmx::ParameterId controlId,
                                       const lm::Variant& initialValue)
{
    if (sourceId != 0 && !m_parameters->Exists(sourceId))
        return;
    m_parameters->Create(controlId, nullptr);
    const auto ifMissing = lmx::PropertyMap::SetMode::CreateIfMissing;
    m_parameters->SetProperty(controlId, kKeyValue, initialValue, ifMissing, nullptr);
    m_parameters->SetProperty(controlId, kKeyManualOverride, lm::Variant(false), ifMissing, nullptr);
}

lmx::ParameterId InverterDocument::AddParameter(int type, int index, int flags)
{
    if (type < 0 || index < 0)
        return 0;
    const lmx::ParameterId id = ZSP::IndexToId(static_cast<unsigned>(type), static_cast<unsigned>(index));
    if (id == 0 || m_parameters->Exists(id))
        return 0;
    if (!m_parameters->CreateParameter(static_cast<uint32_t>(type), static_cast<uint32_t>(index), flags != 0))
        return 0;
    m_parameters->ApplyTemplateTexts(id);
    return id;
}

void InverterDocument::ReloadTemplateTexts()
{
    if (!m_templates)
        return;
    m_templates->Load(GetDocumentWindow());
    m_parameters->ApplyValueTables();
}
