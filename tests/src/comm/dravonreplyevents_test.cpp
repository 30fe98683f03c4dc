/*
 * Checks that reply events survive cloning with their payload intact and can be told apart by
 * event type. wxWidgets clones an event when it is queued for another thread, so a field missing
 * from the copy would be lost on the way to its handler. The tests fill events through their
 * different constructors, compare clones with the values put in, and then compare event types and
 * class information across the classes.
 */
#include "src/comm/dravonreplyevents.h"

#include "tests/src/comm/replyrecorder_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

using zsptest::CloneOf;

TEST(DravonReplyEvents, AValueCloneCarriesTheWholeBlock)
{
    DravonValueWxEvent event;
    ZSP::ValueBlock& block = event.GetValueBlock();
    // Consecutive bytes differ (7, 8, 9 and on, wrapping from 255 to 0), so a copy that is cut
    // short or slightly shifted does not compare equal.
    std::iota(block.Data(), block.Data() + ZSP::ValueBlock::kDataSize, uint8_t(7));
    block.SetId(0x20011);
    block.SetResult(4200);
    block.SetFormat(2);

    const auto clone = CloneOf(event);
    const ZSP::ValueBlock& copy = clone->GetValueBlock();
    // The clone needs its own buffer; with a shared one the byte comparison below would pass
    // without anything having been copied.
    EXPECT_NE(copy.Data(), block.Data());
    EXPECT_TRUE(std::equal(block.Data(), block.Data() + ZSP::ValueBlock::kDataSize, copy.Data()));
    EXPECT_EQ(copy.GetId(), 0x20011u);
    EXPECT_EQ(copy.GetResult(), 4200);
    EXPECT_EQ(copy.GetFormat(), 2);
    EXPECT_EQ(clone->GetEventType(), DravonValueWxEvent::EventType);
}

TEST(DravonReplyEvents, NewValueBlocksStartEmpty)
{
    DravonParameterSetWxEvent event;
    EXPECT_EQ(event.GetKind(), 0);
    EXPECT_EQ(event.GetValueBlock().GetId(), 0u);
    EXPECT_EQ(event.GetValueBlock().GetResult(), 1);
    EXPECT_EQ(event.GetValueBlock().GetFormat(), 0);
    EXPECT_EQ(event.GetId(), 0);

    // A single argument is the result, whereas in the three-argument form below the first argument
    // is the kind.
    const DravonParameterSetWxEvent stimulation(33);
    EXPECT_EQ(stimulation.GetValueBlock().GetResult(), 33);
    EXPECT_EQ(stimulation.GetValueBlock().GetId(), 0xD0000u);
    EXPECT_EQ(stimulation.GetKind(), 0);

    const DravonParameterSetWxEvent custom(2, wxEVT_BUTTON, 12);
    EXPECT_EQ(custom.GetEventType(), wxEVT_BUTTON);
    EXPECT_EQ(custom.GetId(), 12);
    EXPECT_EQ(custom.GetKind(), 2);
    EXPECT_EQ(CloneOf(custom)->GetKind(), 2);
}

TEST(DravonReplyEvents, ClonesKeepEveryPayloadField)
{
    const DravonCommandReplyWxEvent reboot(0, 55, DravonCommandReplyWxEvent::kRebootCommandByte);
    const auto rebootClone = CloneOf(reboot);
    EXPECT_EQ(rebootClone->GetCommandByte(), 0x80);
    EXPECT_EQ(rebootClone->GetArgument(), 55);
    EXPECT_EQ(rebootClone->GetResult(), 0);

    // The original is a temporary that is gone after this statement, so the checks read only what
    // the clone holds itself.
    const auto flash = CloneOf(DravonWriteFlashRecordReplyWxEvent(3, 0x4000));
    EXPECT_EQ(flash->GetResult(), 3);
    EXPECT_EQ(flash->GetAddress(), 0x4000);

    const auto scope = CloneOf(DravonOscilloscopeWxEvent(DravonOscilloscopeWxEvent::kNeither, 0));
    EXPECT_EQ(scope->GetKind(), 0);
    EXPECT_EQ(scope->GetResult(), 0);

    const auto ack = CloneOf(DravonErrorAckReplyWxEvent(17));
    EXPECT_EQ(ack->GetResult(), 17);
    EXPECT_EQ(ack->GetEventType(), DravonErrorAckReplyWxEvent::EventType);

    const auto connect = CloneOf(DravonConnectInfoWxEvent(DravonConnectInfoWxEvent::kNotConnected));
    EXPECT_EQ(connect->GetCode(), 3);
}

TEST(DravonReplyEvents, EachClassHasItsOwnEventType)
{
    const std::vector<wxEventType> types = {
        DravonValueWxEvent::EventType,
        DravonConnectInfoWxEvent::EventType,
        DravonParameterSetWxEvent::EventType,
        DravonErrorAckReplyWxEvent::EventType,
        DravonDeleteErrorHistoryReplyWxEvent::EventType,
        DravonCommandReplyWxEvent::EventType,
        DravonWriteFlashRecordReplyWxEvent::EventType,
        DravonDisconnectInfoWxEvent::EventType,
        DravonStartSelfComReplyWxEvent::EventType,
        DravonOscilloscopeWxEvent::EventType,
        DravonSendSetpointReplyWxEvent::EventType,
        DravonSendRemoteOnOffReplyWxEvent::EventType,
    };
    // Starting j at i + 1 compares each pair once: 12 types give 66 comparisons. Handlers are
    // chosen by event type, so two classes sharing one would reach each other's handlers.
    for (size_t i = 0; i < types.size(); ++i)
        for (size_t j = i + 1; j < types.size(); ++j)
            EXPECT_NE(types[i], types[j]) << i << " " << j;
}

TEST(DravonReplyEvents, OnlyTheConnectInfoHasItsOwnClassInformation)
{
    const DravonConnectInfoWxEvent connect(0);
    EXPECT_STREQ(connect.GetClassInfo()->GetClassName(), wxT("DravonConnectInfoWxEvent"));
    EXPECT_TRUE(connect.IsKindOf(wxCLASSINFO(wxCommandEvent)));
    const DravonSendSetpointReplyWxEvent setpoint(0);
    // The setpoint event reports its base's class information, so wxWidgets' run-time class checks
    // cannot tell it from a plain wxCommandEvent; its event type has to.
    EXPECT_EQ(setpoint.GetClassInfo(), wxCLASSINFO(wxCommandEvent));
}

} // namespace
