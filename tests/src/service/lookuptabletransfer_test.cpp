// The lookup-table block on its way into the fake drive: built from values,
// queued on a first-family thread and written by the thread's passes.
#include "src/documents/lookuptableblock.h"

#include "common.wx/lmxparameterobjectvector.h"
#include "src/comm/dravonreplyevents.h"
#include "src/documents/solmaradevicedocument.h"
#include "tests/src/comm/dravonthreadtest_support.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zsptest;
using Mode = lmx::PropertyMap::SetMode;

// Page k of the block goes to this address plus 64 * k, so the last of the 37 pages starts at
// 0x100B000 + 2304 = 0x100B900.
constexpr uint32_t kTableAddress = 0x100B000;

// Fills a parameter vector with known values, builds the block from it and runs the thread's
// passes by hand, so a test can compare the page writes, the drive's memory and the reply with
// those values.
class LookupTableTransferTest : public DravonThreadTest {
protected:
    void SetUp() override
    {
        DravonThreadTest::SetUp();
        Set(0x180001, lm::Variant(uint32_t{0xCAFE}));
        Set(0x180002, lm::Variant(uint32_t{2}));
        Set(0x180006, lm::Variant(std::wstring(L"drive table")));
        Set(0x190051, lm::Variant(12.5));
        // Eight rows of eight values. Row starts lie 10 ids apart (decimal), so two ids after each
        // row stay unset: i = 9 gives 0x190001 + 10 + 1 = 0x19000C with 11.25. The last, i = 63,
        // is 0x19004E and stays clear of the single value at 0x190051.
        for (int i = 0; i < 64; ++i)
            Set(0x190001 + 10 * (i / 8) + i % 8, lm::Variant(i * 1.25));
        Set(0x190064, lm::Variant(41.0));
        Set(0x190065, lm::Variant(42.0));
    }

    void Set(lmx::ParameterId id, const lm::Variant& value)
    {
        values.CreateAndSetProperty(id, wxT("value"), value, Mode::ConvertOrCreate, nullptr);
    }

    void RunUntilIdle()
    {
        // The limit of 100 passes ends the loop even if the thread never reports itself idle.
        for (int i = 0; i < 100 && m_thread->RunOnePass(); ++i) {
        }
        m_document.Deliver();
    }

    std::vector<Exchange> PageWrites() const
    {
        std::vector<Exchange> writes;
        for (const Exchange& exchange : Exchanges())
            if (exchange.op == 'W')
                writes.push_back(exchange);
        return writes;
    }

    const DravonParameterSetWxEvent& LastReply() const
    {
        // Needs at least one delivered event, as Count() - 1 names none on an empty list; the
        // tests assert the count first.
        return m_document.As<DravonParameterSetWxEvent>(m_document.Count() - 1);
    }

    lookuptable::Block Built() const
    {
        lookuptable::Block block{};
        lmx::ParameterId refused = 0;
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a block can't do.
        EXPECT_TRUE(lookuptable::BuildBlock(&values, block, refused));
        return block;
    }

    lmx::ParameterObjectVector values;
};

TEST_F(LookupTableTransferTest, TheDriveGetsTheHeaderThenTheTableIn37PageWrites)
{
    const lookuptable::Block block = Built();
    ASSERT_TRUE(lookuptable::QueueOnThread(m_thread.get(), block));
    RunUntilIdle();

    const std::vector<Exchange> writes = PageWrites();
    ASSERT_EQ(writes.size(), 37u);
    for (size_t k = 0; k < writes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(writes[k].where, kTableAddress + 64 * k);
        EXPECT_EQ(writes[k].kind, 0);
        // 36 full pages and a rest of 40 bytes make 2304 + 40 = 2344, the length read back from
        // the drive below.
        EXPECT_EQ(writes[k].count, k < 36 ? 64u : 40u);
    }
    EXPECT_EQ(writes.back().where, 0x100B900u);

    // The drive's image: header first, then the table.
    Bytes image(block.begin() + lookuptable::kTableSize, block.end());
    // In memory the table comes first and the header behind it; the drive holds them the other way
    // round, so the two ranges are joined swapped.
    image.insert(image.end(), block.begin(), block.begin() + lookuptable::kTableSize);
    EXPECT_EQ(m_drive.Page(0, kTableAddress, 2344), image);
    // The value of 0x180001 opens the header, low byte first: FE CA 00 00.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), LE32(0xCAFE));

    ASSERT_GE(m_document.Count(), 1u);
    EXPECT_EQ(LastReply().GetValueBlock().GetId(), lookuptable::kBlockId);
    EXPECT_EQ(LastReply().GetValueBlock().GetResult(), 0);
}

TEST_F(LookupTableTransferTest, AFailingPageEndsTheTransferAndTheReplyCarriesItsCode)
{
    m_drive.SetFault({fakedrive::Fault::DeviceError, 0x0B, 1});
    ASSERT_TRUE(lookuptable::QueueOnThread(m_thread.get(), Built()));
    RunUntilIdle();

    EXPECT_EQ(PageWrites().size(), 1u) << "nothing after the failing page";
    // The second page still holds zeros, so the rest of the block was dropped and not merely left
    // unrecorded.
    EXPECT_EQ(m_drive.Page(0, kTableAddress + 64, 64), Bytes(64, 0));
    ASSERT_GE(m_document.Count(), 1u);
    EXPECT_EQ(LastReply().GetValueBlock().GetId(), lookuptable::kBlockId);
    EXPECT_NE(LastReply().GetValueBlock().GetResult(), 0);
}

// A document-side sink for the block's reply.
class ReplySink : public wxEvtHandler {
public:
    // The event is copied because the reference is good only during the call. The cast holds as
    // long as the sink is connected for this event type alone.
    void OnReply(wxCommandEvent& event) { replies.emplace_back(static_cast<DravonParameterSetWxEvent&>(event)); }
    std::vector<DravonParameterSetWxEvent> replies;
};

TEST(LookupTableSend, ARefusedBlockIsNotSentAndTheDocumentHearsWhichValue)
{
    lmtest::TestFamilyDocument document;
    ReplySink sink;
    static_cast<wxEvtHandler&>(document).Connect(wxID_ANY, DravonParameterSetWxEvent::EventType, wxCommandEventHandler(ReplySink::OnReply),
                     nullptr, &sink);
    document.GetParameterVector()->CreateAndSetProperty(0x190051, wxT("value"), lm::Variant(1e300),
                                                        Mode::ConvertOrCreate, nullptr);
    EXPECT_FALSE(lookuptable::SendToDrive(&document));
    // The reply is a posted event, so the queue has to run before the sink can hold it.
    lmtest::DeliverPostedEvents();
    EXPECT_EQ(document.CountCalls("SendLUT"), 0u);
    ASSERT_EQ(sink.replies.size(), 1u);
    EXPECT_EQ(sink.replies[0].GetValueBlock().GetId(), lookuptable::kBlockId);
    EXPECT_EQ(sink.replies[0].GetValueBlock().GetResult(), lookuptable::kResultValueNotHeld);
    // The extra long names the value that stopped the block, here the one set to 1e300.
    EXPECT_EQ(sink.replies[0].GetExtraLong(), 0x190051);

    // A block that can be held goes to the document.
    document.GetParameterVector()->SetProperty(0x190051, wxT("value"), lm::Variant(1.0), Mode::ConvertOrCreate,
                                               nullptr);
    EXPECT_TRUE(lookuptable::SendToDrive(&document));
    EXPECT_EQ(document.CountCalls("SendLUT"), 1u);
    EXPECT_FALSE(lookuptable::SendToDrive(nullptr));
}

TEST(LookupTableSend, ASecondFamilyDocumentSendsNothing)
{
    SolmaraDeviceDocument document;
    EXPECT_FALSE(document.SendLUT(lookuptable::Block{}));
    EXPECT_FALSE(lookuptable::SendToDrive(&document));
}

} // namespace
