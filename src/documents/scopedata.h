// The oscilloscope data model over a raw sample store: its acquisition state
// and the samples taken over from the input. The full model with channels and
// diagram points replaces this one; the document needs only what is here.
#pragma once

#include <cstdint>

namespace lm {
class ScopeRawData;
}

namespace lmx {

class ScopeData {
public:
    enum State : int { StateNoData = 1, StateRecording = 3, StateFinished = 4 };

    // Not owned; the store outlives the model.
    explicit ScopeData(lm::ScopeRawData* rawData) : m_rawData(rawData) {}

    int GetState() const { return m_state; }
    // The change to finished first takes the remaining input into the store.
    void SetState(int state);
    // Takes new input into the store.
    void UpdatePoints();
    uint32_t GetNoOfSamples() const;
    lm::ScopeRawData* GetRawData() const { return m_rawData; }

private:
    lm::ScopeRawData* m_rawData;
    int m_state = StateNoData;
};

} // namespace lmx
