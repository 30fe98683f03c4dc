// What the program's windows drag between each other: the start of a drag
// (a left press followed by a few motions with a button held) and three data
// objects of the program's own formats. Each data object also publishes what it
// carries in a process-wide variable while it exists, so that a drop target
// can look at a drag in progress before the data arrive.
#pragma once

#include <wx/dataobj.h>
#include <wx/event.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class wxWindow;

wxDECLARE_EVENT(lmxEVT_DRAG_START, wxCommandEvent);
wxDECLARE_EVENT(lmxEVT_DRAG_BUTTON_DOWN, wxCommandEvent);

namespace lmx {

// Watches the mouse of a set of windows and posts lmxEVT_DRAG_START to the
// target once a left press is followed by enough motions with a button held.
class DragStartMonitor : public wxEvtHandler {
public:
    explicit DragStartMonitor(wxEvtHandler* target = nullptr);
    ~DragStartMonitor() override;

    void AddWindow(wxWindow* window);
    void RemoveWindow(wxWindow* window);
    void RemoveAllWindows();
    bool HasWindow(wxWindow* window) const;

protected:
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnMotion(wxMouseEvent& event);
    virtual void OnMouseEnd(wxMouseEvent& event);

private:
    void Bind(wxWindow* window);
    void Unbind(wxWindow* window);
    void Disarm();
    void Post(wxEventType type);

    std::vector<wxWindow*> m_windows;
    wxEvtHandler* m_target;
    int32_t m_motionCount = 0;
    int32_t m_threshold = 3;
    int32_t m_eventId = -1;
    bool m_armed = false;
    bool m_enabled = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DragStartMonitor);
};

// Byte layouts of the three formats, little-endian as on the wire of the
// clipboard. Kept apart from the data objects so that they can be checked
// without a display.
namespace dragbytes {
constexpr size_t ColumnSize = 4;
constexpr size_t NativeIdSize = 4;
constexpr size_t UnitUnits = 100; // UTF-16 code units, including the terminating zero
constexpr size_t ValueSize = 8 + 2 * UnitUnits;

void PutInt32(int32_t value, void* buffer);
int32_t GetInt32(const void* buffer);
void PutUInt32(uint32_t value, void* buffer);
uint32_t GetUInt32(const void* buffer);

// A unit as stored: at most UnitUnits - 1 UTF-16 code units, zero-terminated;
// a surrogate pair that would be split by the cut is left out whole.
using Unit16 = std::array<char16_t, UnitUnits>;
Unit16 EncodeUnit(const wxString& unit);
wxString DecodeUnit(const Unit16& unit);

void PutValue(double value, const Unit16& unit, void* buffer);
void GetValue(const void* buffer, double& value, Unit16& unit);
} // namespace dragbytes

// A grid column being moved; publishes the source grid's window token.
class DataObjectColumn : public wxDataObjectSimple {
public:
    DataObjectColumn();
    // sourceWindow: a process-wide token of the grid the column comes from
    // (pointer-sized, so that a window address fits unchanged).
    DataObjectColumn(int32_t column, uintptr_t sourceWindow);
    ~DataObjectColumn() override;

    int32_t GetColumn() const { return m_column; }
    static uintptr_t GetDragSourceWindow();

    using wxDataObjectSimple::GetDataHere;
    using wxDataObjectSimple::GetDataSize;
    using wxDataObjectSimple::SetData;
    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

private:
    int32_t m_column = 0;
};

// A parameter id being dragged; publishes the id.
class DataObjectZSPNativeID : public wxDataObjectSimple {
public:
    explicit DataObjectZSPNativeID(uint32_t parameterId = 0);
    ~DataObjectZSPNativeID() override;

    uint32_t GetId() const { return m_id; }
    static uint32_t GetDraggedId();

    using wxDataObjectSimple::GetDataHere;
    using wxDataObjectSimple::GetDataSize;
    using wxDataObjectSimple::SetData;
    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

private:
    uint32_t m_id;
};

// A value with its unit; publishes the unit.
class DataObjectValue : public wxDataObjectSimple {
public:
    DataObjectValue();
    DataObjectValue(const wxString& unit, double value);
    ~DataObjectValue() override;

    void SetValue(double value) { m_value = value; }
    void SetUnit(const wxString& unit);
    double GetValue() const { return m_value; }
    wxString GetUnit() const;

    static wxString GetDraggedUnit();
    static bool HasUnit();
    // The unit text of a value without unit.
    static wxString NoUnit();

    using wxDataObjectSimple::GetDataHere;
    using wxDataObjectSimple::GetDataSize;
    using wxDataObjectSimple::SetData;
    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

private:
    double m_value;
    dragbytes::Unit16 m_unit{};
};

} // namespace lmx
