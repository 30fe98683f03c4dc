#include "common.wx/lmxdragdata.h"

#include <wx/window.h>

#include <cstring>
#include <limits>

wxDEFINE_EVENT(lmxEVT_DRAG_START, wxCommandEvent);
wxDEFINE_EVENT(lmxEVT_DRAG_BUTTON_DOWN, wxCommandEvent);

namespace lmx {

wxIMPLEMENT_DYNAMIC_CLASS(DragStartMonitor, wxEvtHandler);

DragStartMonitor::DragStartMonitor(wxEvtHandler* target) : m_target(target) {}

DragStartMonitor::~DragStartMonitor()
{
    m_enabled = false;
    m_target = nullptr;
    RemoveAllWindows();
}

void DragStartMonitor::AddWindow(wxWindow* window)
{
    if (window == nullptr || HasWindow(window))
        return;
    Bind(window);
    m_windows.push_back(window);
}

void DragStartMonitor::RemoveWindow(wxWindow* window)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (*it == window) {
            Unbind(window);
            m_windows.erase(it);
            return;
        }
    }
}

void DragStartMonitor::RemoveAllWindows()
{
    for (wxWindow* window : m_windows)
        Unbind(window);
    m_windows.clear();
}

bool DragStartMonitor::HasWindow(wxWindow* window) const
{
    if (window == nullptr)
        return false;
    for (const wxWindow* listed : m_windows) {
        if (listed == window)
            return true;
    }
    return false;
}

void DragStartMonitor::Bind(wxWindow* window)
{
    window->Bind(wxEVT_LEFT_DOWN, &DragStartMonitor::OnLeftDown, this);
    window->Bind(wxEVT_MOTION, &DragStartMonitor::OnMotion, this);
    window->Bind(wxEVT_LEFT_UP, &DragStartMonitor::OnMouseEnd, this);
    window->Bind(wxEVT_LEFT_DCLICK, &DragStartMonitor::OnMouseEnd, this);
    window->Bind(wxEVT_LEAVE_WINDOW, &DragStartMonitor::OnMouseEnd, this);
}

void DragStartMonitor::Unbind(wxWindow* window)
{
    window->Unbind(wxEVT_LEFT_DOWN, &DragStartMonitor::OnLeftDown, this);
    window->Unbind(wxEVT_MOTION, &DragStartMonitor::OnMotion, this);
    window->Unbind(wxEVT_LEFT_UP, &DragStartMonitor::OnMouseEnd, this);
    window->Unbind(wxEVT_LEFT_DCLICK, &DragStartMonitor::OnMouseEnd, this);
    window->Unbind(wxEVT_LEAVE_WINDOW, &DragStartMonitor::OnMouseEnd, this);
}

void DragStartMonitor::Disarm()
{
    m_armed = false;
    m_motionCount = 0;
}

void DragStartMonitor::Post(wxEventType type)
{
    if (m_target != nullptr)
        m_target->QueueEvent(new wxCommandEvent(type, m_eventId));
}

void DragStartMonitor::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    // A second press while armed (the second click of a double-click) cancels
    // the pending detection instead of starting it over.
    if (m_armed) {
        Disarm();
        return;
    }
    if (!m_enabled)
        return;
    m_armed = true;
    m_motionCount = 0;
    Post(lmxEVT_DRAG_BUTTON_DOWN);
}

void DragStartMonitor::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (!m_armed || !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        Disarm();
        return;
    }
    ++m_motionCount;
    if (m_motionCount < m_threshold)
        return;
    Post(lmxEVT_DRAG_START);
    Disarm();
}

void DragStartMonitor::OnMouseEnd(wxMouseEvent& event)
{
    event.Skip();
    Disarm();
}

namespace dragbytes {

namespace {
void PutUInt64(uint64_t value, unsigned char* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t GetUInt64(const unsigned char* in)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
} // namespace

void PutUInt32(uint32_t value, void* buffer)
{
    auto* out = static_cast<unsigned char*>(buffer);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetUInt32(const void* buffer)
{
    const auto* in = static_cast<const unsigned char*>(buffer);
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

void PutInt32(int32_t value, void* buffer) { PutUInt32(static_cast<uint32_t>(value), buffer); }

int32_t GetInt32(const void* buffer) { return static_cast<int32_t>(GetUInt32(buffer)); }

Unit16 EncodeUnit(const wxString& unit)
{
    Unit16 out{};
    size_t used = 0;
    for (wxUniChar c : unit) {
        const uint32_t code = c.GetValue();
        if (code == 0)
            break;
        if (code > 0xFFFF) {
            if (used + 2 > UnitUnits - 1)
                break;
            const uint32_t offset = code - 0x10000;
            out[used++] = static_cast<char16_t>(0xD800 + (offset >> 10));
            out[used++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            if (used + 1 > UnitUnits - 1)
                break;
            out[used++] = static_cast<char16_t>(code);
        }
    }
    return out;
}

wxString DecodeUnit(const Unit16& unit)
{
    wxString text;
    for (size_t i = 0; i < UnitUnits && unit[i] != 0; ++i) {
        const char16_t first = unit[i];
        if (IsHighSurrogate(first) && i + 1 < UnitUnits && IsLowSurrogate(unit[i + 1])) {
            const uint32_t code = 0x10000 + ((uint32_t(first) - 0xD800) << 10) + (uint32_t(unit[i + 1]) - 0xDC00);
            text += wxUniChar(code);
            ++i;
        } else if (IsHighSurrogate(first) || IsLowSurrogate(first)) {
            text += wxUniChar(0xFFFD); // a lone surrogate from a foreign source
        } else {
            text += wxUniChar(static_cast<uint32_t>(first));
        }
    }
    return text;
}

void PutValue(double value, const Unit16& unit, void* buffer)
{
    auto* out = static_cast<unsigned char*>(buffer);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutUInt64(bits, out);
    for (size_t i = 0; i < UnitUnits; ++i) {
        out[8 + 2 * i] = static_cast<unsigned char>(unit[i] & 0xFF);
        out[8 + 2 * i + 1] = static_cast<unsigned char>(unit[i] >> 8);
    }
}

void GetValue(const void* buffer, double& value, Unit16& unit)
{
    const auto* in = static_cast<const unsigned char*>(buffer);
    const uint64_t bits = GetUInt64(in);
    std::memcpy(&value, &bits, sizeof value);
    for (size_t i = 0; i < UnitUnits; ++i)
        unit[i] = static_cast<char16_t>(in[8 + 2 * i] | in[8 + 2 * i + 1] << 8);
    unit[UnitUnits - 1] = 0; // a foreign buffer without terminator is cut at the last unit
}

} // namespace dragbytes

namespace {
uintptr_t g_dragSourceWindow = 0;
uint32_t g_draggedId = 0;

wxString& DraggedUnit()
{
    static wxString unit = DataObjectValue::NoUnit();
    return unit;
}
} // namespace

DataObjectColumn::DataObjectColumn() : wxDataObjectSimple(wxDataFormat(wxT("application/vnd.lm-wxgrid-column"))) {}

DataObjectColumn::DataObjectColumn(int32_t column, uintptr_t sourceWindow)
    : wxDataObjectSimple(wxDataFormat(wxT("application/vnd.lm-wxgrid-column"))), m_column(column)
{
    g_dragSourceWindow = sourceWindow;
}

DataObjectColumn::~DataObjectColumn() { g_dragSourceWindow = 0; }

uintptr_t DataObjectColumn::GetDragSourceWindow() { return g_dragSourceWindow; }

size_t DataObjectColumn::GetDataSize() const { return dragbytes::ColumnSize; }

bool DataObjectColumn::GetDataHere(void* buffer) const
{
    if (buffer == nullptr)
        return false;
    dragbytes::PutInt32(m_column, buffer);
    return true;
}

bool DataObjectColumn::SetData(size_t length, const void* buffer)
{
    if (buffer == nullptr || length < dragbytes::ColumnSize)
        return false;
    m_column = dragbytes::GetInt32(buffer);
    return true;
}

DataObjectZSPNativeID::DataObjectZSPNativeID(uint32_t parameterId)
    : wxDataObjectSimple(wxDataFormat(wxT("application/vnd.zsp-nativeid"))), m_id(parameterId)
{
    g_draggedId = parameterId;
}

DataObjectZSPNativeID::~DataObjectZSPNativeID() { g_draggedId = 0; }

uint32_t DataObjectZSPNativeID::GetDraggedId() { return g_draggedId; }

size_t DataObjectZSPNativeID::GetDataSize() const { return dragbytes::NativeIdSize; }

bool DataObjectZSPNativeID::GetDataHere(void* buffer) const
{
    if (buffer == nullptr)
        return false;
    dragbytes::PutUInt32(m_id, buffer);
    return true;
}

bool DataObjectZSPNativeID::SetData(size_t length, const void* buffer)
{
    if (buffer == nullptr || length < dragbytes::NativeIdSize)
        return false;
    m_id = dragbytes::GetUInt32(buffer);
    return true;
}

DataObjectValue::DataObjectValue() : DataObjectValue(NoUnit(), std::numeric_limits<double>::quiet_NaN()) {}

DataObjectValue::DataObjectValue(const wxString& unit, double value)
    : wxDataObjectSimple(wxDataFormat(wxT("application/vnd.lm-double-value"))), m_value(value)
{
    SetUnit(unit);
}

DataObjectValue::~DataObjectValue() { SetUnit(NoUnit()); }

wxString DataObjectValue::NoUnit() { return wxT("#noUnit#"); }

void DataObjectValue::SetUnit(const wxString& unit)
{
    m_unit = dragbytes::EncodeUnit(unit);
    DraggedUnit() = dragbytes::DecodeUnit(m_unit);
}

wxString DataObjectValue::GetUnit() const { return dragbytes::DecodeUnit(m_unit); }

wxString DataObjectValue::GetDraggedUnit() { return DraggedUnit(); }

bool DataObjectValue::HasUnit() { return DraggedUnit() != NoUnit(); }

size_t DataObjectValue::GetDataSize() const { return dragbytes::ValueSize; }

bool DataObjectValue::GetDataHere(void* buffer) const
{
    if (buffer == nullptr)
        return false;
    dragbytes::PutValue(m_value, m_unit, buffer);
    return true;
}

bool DataObjectValue::SetData(size_t length, const void* buffer)
{
    if (buffer == nullptr || length < dragbytes::ValueSize)
        return false;
    dragbytes::GetValue(buffer, m_value, m_unit);
    return true;
}

} // namespace lmx
