// The events a second-family drive's commands answer with. Each is built on the
// communication thread and posted with wxPostEvent, which queues a clone for the
// GUI thread, so each carries its whole payload by value.
#pragma once

#include "src/comm/dravonreplyevents.h"
#include "src/family2/solmararecords.h"

#include <wx/event.h>

#include <cstdint>
#include <vector>

namespace Solmara {

// One read or write of a value as it travels to the GUI thread: the library's
// record bytes, the id they answer and the result.
class ValueRecord {
public:
    RecordData& Data() { return m_data; }
    const RecordData& Data() const { return m_data; }
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    int32_t GetResult() const { return m_result; }
    void SetResult(int32_t result) { m_result = result; }

private:
    RecordData m_data{};
    uint32_t m_id = 0;
    int32_t m_result = 1;
};

} // namespace Solmara

class SolmaraValueWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    SolmaraValueWxEvent();
    SolmaraValueWxEvent(wxEventType type, int id);
    SolmaraValueWxEvent(const SolmaraValueWxEvent& other) = default;
    ~SolmaraValueWxEvent() override;
    wxEvent* Clone() const override;

    Solmara::ValueRecord& GetValueRecord() { return m_record; }
    const Solmara::ValueRecord& GetValueRecord() const { return m_record; }
    int32_t GetResult() const { return m_record.GetResult(); }
    void SetResult(int32_t result) { m_record.SetResult(result); }

private:
    Solmara::ValueRecord m_record;
};

class SolmaraValueListWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    SolmaraValueListWxEvent();
    SolmaraValueListWxEvent(wxEventType type, int id);
    SolmaraValueListWxEvent(const SolmaraValueListWxEvent& other) = default;
    ~SolmaraValueListWxEvent() override;
    wxEvent* Clone() const override;

    std::vector<int32_t>& GetValues() { return m_values; }
    const std::vector<int32_t>& GetValues() const { return m_values; }
    int32_t GetResult() const { return m_result; }
    void SetResult(int32_t result) { m_result = result; }

private:
    std::vector<int32_t> m_values;
    int32_t m_result = 1;
};

class SolmaraConnectInfoWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;
    static constexpr int32_t kConnected = 0;
    static constexpr int32_t kNotConnected = 3;

    explicit SolmaraConnectInfoWxEvent(int32_t result);
    SolmaraConnectInfoWxEvent(wxEventType type, int id);
    SolmaraConnectInfoWxEvent(const SolmaraConnectInfoWxEvent& other) = default;
    ~SolmaraConnectInfoWxEvent() override;
    wxEvent* Clone() const override;

    int32_t GetResult() const { return m_result; }

private:
    int32_t m_result;

    wxDECLARE_ABSTRACT_CLASS(SolmaraConnectInfoWxEvent);
};

class SolmaraParameterSetWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    SolmaraParameterSetWxEvent();
    SolmaraParameterSetWxEvent(wxEventType type, int id);
    SolmaraParameterSetWxEvent(wxEventType type, int id, uint32_t parameterId, int32_t result);
    SolmaraParameterSetWxEvent(wxEventType type, int id, int32_t kind);
    SolmaraParameterSetWxEvent(const SolmaraParameterSetWxEvent& other) = default;
    ~SolmaraParameterSetWxEvent() override;
    wxEvent* Clone() const override;

    // Carried along; no receiver reads it.
    int32_t GetKind() const { return m_kind; }
    Solmara::ValueRecord& GetValueRecord() { return m_record; }
    const Solmara::ValueRecord& GetValueRecord() const { return m_record; }
    int32_t GetResult() const { return m_record.GetResult(); }
    void SetResult(int32_t result) { m_record.SetResult(result); }
    // The number of the write this reply answers (0: not known).
    uint64_t GetRequest() const { return m_request; }
    void SetRequest(uint64_t request) { m_request = request; }

private:
    int32_t m_kind = 0;
    uint64_t m_request = 0;
    Solmara::ValueRecord m_record;
};

// Posts a successful value reply about id, with no value, to target: what ends
// a read of all values.
void SolmaraPostValueNotice(wxEvtHandler* target, uint32_t id);

// The replies that carry only a result, one class and event type each (the
// same kind of event as the first family's).
using SolmaraDisconnectInfoWxEvent = DravonResultWxEvent<struct SolmaraDisconnectTag>;
using SolmaraSendSetpointReplyWxEvent = DravonResultWxEvent<struct SolmaraSendSetpointTag>;
using SolmaraSendRemoteOnOffReplyWxEvent = DravonResultWxEvent<struct SolmaraSendRemoteOnOffTag>;
using SolmaraRestoreDefaultParamSetReplyWxEvent = DravonResultWxEvent<struct SolmaraRestoreDefaultParamSetTag>;
using SolmaraResetDriveReplyWxEvent = DravonResultWxEvent<struct SolmaraResetDriveTag>;

// Posted when the thread's scope starts or stops; no window handles it (the
// scope windows hear of it through the scope notifier).
using SolmaraOscilloscopeWxEvent = DravonOscilloscopeEvent<struct SolmaraOscilloscopeTag>;
