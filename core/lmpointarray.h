// A bounded array of (x, y) pairs of doubles, oldest first. The pairs live in
// a ring, so adding to a full array drops the oldest pair without moving the
// others; indexes always count from the oldest pair.
#pragma once

#include <cstdint>
#include <memory>

namespace lm {

struct DoubleValuePair {
    double x;
    double y;
};

class DoubleValuePairProcessor {
public:
    virtual ~DoubleValuePairProcessor() = default;
    virtual bool Process(uint32_t index, uint32_t count, const DoubleValuePair& pair) = 0;
};

class DoubleValuePairArray {
public:
    static constexpr uint32_t kDefaultCapacity = 256;

    DoubleValuePairArray() = default;
    DoubleValuePairArray(const DoubleValuePairArray& other);
    DoubleValuePairArray& operator=(const DoubleValuePairArray& other);
    ~DoubleValuePairArray() = default;

    void Assign(const DoubleValuePairArray& other);
    void Free();
    void SetCapacity(uint32_t capacity);
    // Appends; when full the oldest pair is dropped. False when the capacity is 0.
    bool Add(double x, double y);
    // Inserts at index 0; when full the last pair is dropped, or nothing happens when refused.
    bool PushFront(double x, double y, bool refuseWhenFull);
    bool Set(uint32_t index, double x, double y);
    bool SetX(uint32_t index, double x);
    bool SetY(uint32_t index, double y);
    bool GetPair(uint32_t index, double& x, double& y) const;
    double GetX(uint32_t index, double defaultValue) const;
    double GetY(uint32_t index, double defaultValue) const;
    double GetScaledX(uint32_t index, double factor, double offset, double defaultValue) const;
    double GetScaledY(uint32_t index, double factor, double offset, double defaultValue) const;
    double GetMaxX(double defaultValue) const;
    double GetMinX(double defaultValue) const;
    double GetMaxY(double defaultValue) const;
    double GetMinY(double defaultValue) const;
    double GetMeanX(uint32_t first, uint32_t last, double defaultValue) const;
    double GetMeanY(uint32_t first, uint32_t last, double defaultValue) const;
    void Translate(double dx, double dy);
    void Scale(double fx, double fy);
    bool Process(DoubleValuePairProcessor& processor) const;
    // NaN coordinates sort behind every number in either direction.
    void SortByX(bool ascending);
    void SortByY(bool ascending);
    void Swap(DoubleValuePairArray& other);
    void TakeFrom(DoubleValuePairArray& other);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    bool Allocate();
    double Extreme(double DoubleValuePair::*coordinate, bool largest, double defaultValue) const;
    double Mean(double DoubleValuePair::*coordinate, uint32_t first, uint32_t last, double defaultValue) const;
    void SortBy(double DoubleValuePair::*coordinate, bool ascending);
    // The stored pair at index (0 = oldest); index must be below the count.
    DoubleValuePair& At(uint32_t index) { return m_pairs[Slot(index)]; }
    const DoubleValuePair& At(uint32_t index) const { return m_pairs[Slot(index)]; }
    uint32_t Slot(uint32_t index) const;
    // Moves the pairs so that the oldest is in slot 0.
    void Unwrap();

    std::unique_ptr<DoubleValuePair[]> m_pairs;
    uint32_t m_capacity = kDefaultCapacity;
    uint32_t m_count = 0;
    uint32_t m_head = 0; // slot of the oldest pair
};

} // namespace lm
