// The events a first-family drive's commands answer with. They are built on
// the communication thread, posted with wxPostEvent (which clones them into
// the receiver's queue) and read on the GUI thread, so each one carries its
// whole payload by value.
#pragma once

#include <wx/event.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZSP {

// A value read or written, as it travels to the GUI thread.
class ValueBlock {
public:
    static constexpr size_t kDataSize = 2312;

    // Only the first data word is cleared; the reads fill what they read.
    ValueBlock() { ClearFirstWord(); }

    uint8_t* Data() { return m_data.data(); }
    const uint8_t* Data() const { return m_data.data(); }
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    int32_t GetResult() const { return m_result; }
    void SetResult(int32_t result) { m_result = result; }
    uint16_t GetFormat() const { return m_format; }
    void SetFormat(uint16_t format) { m_format = format; }
    void ClearFirstWord() { m_data[0] = m_data[1] = m_data[2] = m_data[3] = 0; }

private:
    std::array<uint8_t, kDataSize> m_data;
    uint32_t m_id = 0;
    int32_t m_result = 1;
    uint16_t m_format = 0;
};

} // namespace ZSP

class DravonValueWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    DravonValueWxEvent();
    DravonValueWxEvent(const DravonValueWxEvent& other) = default;
    ~DravonValueWxEvent() override;
    wxEvent* Clone() const override;

    ZSP::ValueBlock& GetValueBlock() { return m_block; }
    const ZSP::ValueBlock& GetValueBlock() const { return m_block; }

private:
    ZSP::ValueBlock m_block;
};

class DravonParameterSetWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    DravonParameterSetWxEvent();
    DravonParameterSetWxEvent(int32_t kind, wxEventType type, int id);
    // The reply of an I/O stimulation write: kind 0 and the stimulation's id.
    explicit DravonParameterSetWxEvent(int32_t result);
    DravonParameterSetWxEvent(const DravonParameterSetWxEvent& other) = default;
    ~DravonParameterSetWxEvent() override;
    wxEvent* Clone() const override;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    ZSP::ValueBlock& GetValueBlock() { return m_block; }
    const ZSP::ValueBlock& GetValueBlock() const { return m_block; }
    // The number of the write this reply answers (0: not known).
    uint64_t GetRequest() const { return m_request; }
    void SetRequest(uint64_t request) { m_request = request; }

private:
    int32_t m_kind = 0;
    uint64_t m_request = 0;
    ZSP::ValueBlock m_block;
};

class DravonConnectInfoWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;
    static constexpr int32_t kConnected = 0;
    static constexpr int32_t kNotConnected = 3;

    explicit DravonConnectInfoWxEvent(int32_t code);
    DravonConnectInfoWxEvent(wxEventType type, int id);
    DravonConnectInfoWxEvent(const DravonConnectInfoWxEvent& other) = default;
    ~DravonConnectInfoWxEvent() override;
    wxEvent* Clone() const override;

    int32_t GetCode() const { return m_code; }
    void SetCode(int32_t code) { m_code = code; }

private:
    int32_t m_code;

    wxDECLARE_ABSTRACT_CLASS(DravonConnectInfoWxEvent);
};

// The replies that carry only a result. Each instantiation is a class of its
// own with its own event type.
template <typename Tag>
class DravonResultWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    explicit DravonResultWxEvent(int32_t result) : wxCommandEvent(EventType, 0), m_result(result) {}
    DravonResultWxEvent(wxEventType type, int id) : wxCommandEvent(type, id), m_result(1) {}
    DravonResultWxEvent(const DravonResultWxEvent& other) = default;
    ~DravonResultWxEvent() override = default;
    wxEvent* Clone() const override { return new DravonResultWxEvent(*this); }

    int32_t GetResult() const { return m_result; }
    void SetResult(int32_t result) { m_result = result; }
    // The number of the command this reply answers (0: not known).
    uint64_t GetRequest() const { return m_request; }
    void SetRequest(uint64_t request) { m_request = request; }

private:
    int32_t m_result;
    uint64_t m_request = 0;
};

template <typename Tag>
const wxEventType DravonResultWxEvent<Tag>::EventType = wxNewEventType();

using DravonErrorAckReplyWxEvent = DravonResultWxEvent<struct DravonErrorAckTag>;
using DravonDeleteErrorHistoryReplyWxEvent = DravonResultWxEvent<struct DravonDeleteErrorHistoryTag>;
using DravonDisconnectInfoWxEvent = DravonResultWxEvent<struct DravonDisconnectTag>;
using DravonStartSelfComReplyWxEvent = DravonResultWxEvent<struct DravonStartSelfComTag>;
using DravonSendSetpointReplyWxEvent = DravonResultWxEvent<struct DravonSendSetpointTag>;
using DravonSendRemoteOnOffReplyWxEvent = DravonResultWxEvent<struct DravonSendRemoteOnOffTag>;
// The read of the control tables; its extra long holds the flags below.
using DravonHeldControlReplyWxEvent = DravonResultWxEvent<struct DravonHeldControlTag>;
// What the drive's control tables hold, one flag a table (and whether the
// remote word runs the drive): none set when every one shows released.
namespace heldcontrol {
constexpr long kRemote = 1;
constexpr long kRemoteRuns = 2;
constexpr long kSetpoint = 4;
constexpr long kStimulation = 8;
} // namespace heldcontrol

class DravonCommandReplyWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;
    // The command byte a reboot is sent as.
    static constexpr int32_t kRebootCommandByte = 0x80;

    DravonCommandReplyWxEvent(int32_t result, int32_t argument, int32_t commandByte);
    DravonCommandReplyWxEvent(wxEventType type, int id);
    DravonCommandReplyWxEvent(const DravonCommandReplyWxEvent& other) = default;
    ~DravonCommandReplyWxEvent() override;
    wxEvent* Clone() const override;

    int32_t GetResult() const { return m_result; }
    int32_t GetArgument() const { return m_argument; }
    int32_t GetCommandByte() const { return m_commandByte; }

private:
    int32_t m_result;
    int32_t m_argument;
    int32_t m_commandByte;
};

class DravonWriteFlashRecordReplyWxEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;

    DravonWriteFlashRecordReplyWxEvent(int32_t result, int32_t address);
    DravonWriteFlashRecordReplyWxEvent(const DravonWriteFlashRecordReplyWxEvent& other) = default;
    ~DravonWriteFlashRecordReplyWxEvent() override;
    wxEvent* Clone() const override;

    int32_t GetResult() const { return m_result; }
    int32_t GetAddress() const { return m_address; }

private:
    int32_t m_result;
    int32_t m_address;
};

// Posted when a communication thread's scope starts or stops. Each
// instantiation is a class of its own with its own event type.
template <typename Tag>
class DravonOscilloscopeEvent : public wxCommandEvent {
public:
    static const wxEventType EventType;
    enum Kind : int32_t { kNeither = 0, kStarted = 1, kStopped = 2 };

    DravonOscilloscopeEvent(int32_t kind, int32_t result)
        : wxCommandEvent(EventType, 0), m_result(result), m_kind(kind)
    {
    }
    DravonOscilloscopeEvent(const DravonOscilloscopeEvent& other) = default;
    ~DravonOscilloscopeEvent() override = default;
    wxEvent* Clone() const override { return new DravonOscilloscopeEvent(*this); }

    int32_t GetResult() const { return m_result; }
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_result;
    int32_t m_kind;
};

template <typename Tag>
const wxEventType DravonOscilloscopeEvent<Tag>::EventType = wxNewEventType();

using DravonOscilloscopeWxEvent = DravonOscilloscopeEvent<struct DravonOscilloscopeTag>;
