// Reads what a value-request key stands for and answers with a DravonValueWxEvent.
#pragma once

#include "src/comm/invertercommand.h"

#include <cstdint>

namespace ZSP {
class ValueBlock;
}

class DravonReadValueCommand : public DravonCommandProcessor {
public:
    // A key whose type the drive has nothing for.
    static constexpr int kResultUnknownType = CommResult::kUnknownType;

    DravonReadValueCommand(uint32_t key, wxEvtHandler* replyHandler);
    ~DravonReadValueCommand() override;

    uint32_t GetKey() const { return m_key; }

protected:
    int DoExecute(DravonComThread* thread) override;

private:
    // Fills the block for the key and sets the id it answers for; the result.
    int Read(DravonComThread& thread, ZSP::ValueBlock& block) const;

    uint32_t m_key;
};
