/*
 * Checks the second family's reply events as plain objects: their event types, class information,
 * starting contents and cloning. No thread, window or event loop takes part; each test builds
 * events directly and reads them back. Cloning matters because wxWidgets hands a posted event on
 * as the copy its Clone makes, so a field lost there would not reach the handler.
 */
#include "src/family2/solmarareplyevents.h"

#include "tests/src/comm/replyrecorder_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using zsptest::CloneOf;

TEST(SolmaraReplyEvents, EachClassHasItsOwnEventType)
{
    const wxEventType types[] = {SolmaraValueWxEvent::EventType,
                                 SolmaraValueListWxEvent::EventType,
                                 SolmaraConnectInfoWxEvent::EventType,
                                 SolmaraParameterSetWxEvent::EventType,
                                 SolmaraDisconnectInfoWxEvent::EventType,
                                 SolmaraSendSetpointReplyWxEvent::EventType,
                                 SolmaraSendRemoteOnOffReplyWxEvent::EventType,
                                 SolmaraRestoreDefaultParamSetReplyWxEvent::EventType,
                                 SolmaraResetDriveReplyWxEvent::EventType,
                                 SolmaraOscilloscopeWxEvent::EventType};
    // The set drops duplicates, so ten entries left over from ten classes means that no two share
    // a type. A class added to the array needs the count below raised with it.
    const std::set<wxEventType> distinct(std::begin(types), std::end(types));
    EXPECT_EQ(distinct.size(), 10u);
    // A single type left at wxEVT_NULL would still be distinct and pass the count, hence the
    // separate check.
    EXPECT_EQ(distinct.count(wxEVT_NULL), 0u);
    EXPECT_EQ(distinct.count(DravonValueWxEvent::EventType), 0u) << "the families' events stay apart";

    // What a command builds carries its class's type and window id 0.
    EXPECT_EQ(SolmaraValueWxEvent().GetEventType(), SolmaraValueWxEvent::EventType);
    EXPECT_EQ(SolmaraResetDriveReplyWxEvent(0).GetEventType(), SolmaraResetDriveReplyWxEvent::EventType);
    // The 1 is the event's kind and the 0 its result; neither is taken as the window id.
    EXPECT_EQ(SolmaraOscilloscopeWxEvent(1, 0).GetId(), 0);
}

TEST(SolmaraReplyEvents, OnlyTheConnectInfoHasClassInformationOfItsOwn)
{
    const SolmaraConnectInfoWxEvent connectInfo(0);
    EXPECT_STREQ(connectInfo.GetClassInfo()->GetClassName(), L"SolmaraConnectInfoWxEvent");
    EXPECT_TRUE(connectInfo.IsKindOf(wxCLASSINFO(wxCommandEvent)));
    // A class without class information of its own inherits wxCommandEvent's, so IsKindOf can't
    // tell these events apart. Code that has to distinguish them must go by the event type.
    EXPECT_STREQ(SolmaraValueWxEvent().GetClassInfo()->GetClassName(), L"wxCommandEvent");
    EXPECT_STREQ(SolmaraDisconnectInfoWxEvent(0).GetClassInfo()->GetClassName(), L"wxCommandEvent");
    EXPECT_STREQ(SolmaraOscilloscopeWxEvent(0, 0).GetClassInfo()->GetClassName(), L"wxCommandEvent");
}

TEST(SolmaraReplyEvents, NewRecordsAreZeroWithIdZeroAndResultOne)
{
    const SolmaraValueWxEvent command;
    const SolmaraValueWxEvent byType(SolmaraValueWxEvent::EventType, 7);
    for (const SolmaraValueWxEvent* event : {&command, &byType}) {
        EXPECT_EQ(event->GetValueRecord().GetId(), 0u);
        EXPECT_EQ(event->GetResult(), 1);
        EXPECT_EQ(event->GetValueRecord().Data(), Solmara::RecordData{});
    }
    EXPECT_EQ(byType.GetId(), 7);

    // The arguments are event type, window id, record id and result. The record's data still
    // starts as zeros.
    const SolmaraParameterSetWxEvent withRecord(SolmaraParameterSetWxEvent::EventType, 0, 0x20003, 4252);
    EXPECT_EQ(withRecord.GetValueRecord().GetId(), 0x20003u);
    EXPECT_EQ(withRecord.GetResult(), 4252);
    EXPECT_EQ(withRecord.GetValueRecord().Data(), Solmara::RecordData{});
    // With three arguments the last one is the kind, whereas in the four-argument form above the
    // third is the record id.
    EXPECT_EQ(SolmaraParameterSetWxEvent(SolmaraParameterSetWxEvent::EventType, 0, 5).GetKind(), 5);

    EXPECT_EQ(SolmaraValueListWxEvent().GetResult(), 1);
    EXPECT_TRUE(SolmaraValueListWxEvent().GetValues().empty());
    EXPECT_EQ(SolmaraConnectInfoWxEvent(SolmaraConnectInfoWxEvent::EventType, 0).GetResult(), 1);
    EXPECT_EQ(SolmaraSendSetpointReplyWxEvent(SolmaraSendSetpointReplyWxEvent::EventType, 0).GetResult(), 1);
}

TEST(SolmaraReplyEvents, CloneCopiesTheWholeRecord)
{
    SolmaraValueWxEvent value;
    Solmara::RecordData& data = value.GetValueRecord().Data();
    // Position i gets 0xA0 + i, for example 0xA3 at index 3, so a copy that is cut short or
    // shifted compares unequal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0xA0 + i);
    value.GetValueRecord().SetId(0x70058);
    value.SetResult(7);
    const auto clone = CloneOf(value);
    EXPECT_EQ(clone->GetValueRecord().Data(), data);
    EXPECT_EQ(clone->GetValueRecord().GetId(), 0x70058u);
    EXPECT_EQ(clone->GetResult(), 7);
    EXPECT_EQ(clone->GetEventType(), SolmaraValueWxEvent::EventType);

    SolmaraParameterSetWxEvent set(SolmaraParameterSetWxEvent::EventType, 0, 0x60011, 0);
    // A new record is all zeros, so a copy that stopped before index 43 would show 0 here instead
    // of 0x5A.
    set.GetValueRecord().Data()[43] = 0x5A;
    const auto setClone = CloneOf(set);
    EXPECT_EQ(setClone->GetValueRecord().Data(), set.GetValueRecord().Data());
    EXPECT_EQ(setClone->GetValueRecord().GetId(), 0x60011u);
    EXPECT_EQ(setClone->GetResult(), 0);
}

TEST(SolmaraReplyEvents, CloneOfAValueListIsAnIndependentList)
{
    SolmaraValueListWxEvent list;
    for (int32_t i = 0; i < 1000; ++i)
        list.GetValues().push_back(i * 3 - 500);
    list.SetResult(0);
    const auto clone = CloneOf(list);
    EXPECT_EQ(clone->GetValues(), list.GetValues());
    EXPECT_EQ(clone->GetResult(), 0);
    // The source is changed only after the clone was compared with it. If both shared one list,
    // the clone would now be empty; its first value must still be 0 * 3 - 500 = -500.
    list.GetValues()[0] = 42;
    list.GetValues().clear();
    ASSERT_EQ(clone->GetValues().size(), 1000u);
    EXPECT_EQ(clone->GetValues()[0], -500);

    SolmaraValueListWxEvent empty;
    empty.SetResult(7);
    const auto emptyClone = CloneOf(empty);
    EXPECT_TRUE(emptyClone->GetValues().empty());
    EXPECT_EQ(emptyClone->GetResult(), 7);
}

TEST(SolmaraReplyEvents, ResultRepliesKeepTheirResultAndKind)
{
    // None of these results is 1, the value a new connect info starts with, so a clone built
    // afresh instead of copied would be noticed.
    EXPECT_EQ(CloneOf(SolmaraConnectInfoWxEvent(3))->GetResult(), 3);
    EXPECT_EQ(CloneOf(SolmaraDisconnectInfoWxEvent(0))->GetResult(), 0);
    EXPECT_EQ(CloneOf(SolmaraRestoreDefaultParamSetReplyWxEvent(7))->GetResult(), 7);
    const auto scope = CloneOf(SolmaraOscilloscopeWxEvent(SolmaraOscilloscopeWxEvent::kStopped, 4201));
    EXPECT_EQ(scope->GetKind(), SolmaraOscilloscopeWxEvent::kStopped);
    EXPECT_EQ(scope->GetResult(), 4201);
}

} // namespace
