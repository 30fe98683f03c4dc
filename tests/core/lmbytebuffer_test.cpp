/*
 * Checks a growable byte buffer that keeps its length in use apart from its capacity, and a queue
 * of such buffers. The tests append, cut, copy and terminate small runs of counted bytes, then
 * compare both contents and capacity, so the growth steps are part of what is fixed here. Ranges
 * outside the bytes in use are tried as well, and give empty or shortened results.
 */
#include "core/lmbytebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts up from first, so each byte shows where it came from: Bytes(4, 1) is 1, 2, 3, 4. The cast
// wraps values past 255 to 0.
std::vector<uint8_t> Bytes(int32_t n, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Copies the bytes in use only; spare capacity does not take part in a comparison.
std::vector<uint8_t> Contents(const lm::ByteBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

TEST(ByteBuffer, AppendGrowsByOneBlockOf128BytesOrToWhatItNeedsPlusOneBlock)
{
    struct Case {
        int32_t initialCapacity;
        int32_t initialLength;
        int32_t appended;
        int32_t expectedCapacity;
    };
    // One more block is enough for 50 + 100: 50 + 128 = 178. It is not for 200 bytes into an empty
    // buffer, so that gets 200 + 128 = 328. The last two cases sit on either side of the limit,
    // needing 50 and 51 of 50 bytes.
    const Case cases[] = {
        {0, 0, 10, 128},
        {0, 0, 200, 328},
        {50, 50, 100, 178},
        {50, 10, 40, 50},  // fits: no new block
        {50, 10, 41, 178},
    };
    for (const Case& c : cases) {
        lm::ByteBuffer buffer(c.initialCapacity);
        ASSERT_TRUE(buffer.SetLength(c.initialLength));
        const std::vector<uint8_t> bytes = Bytes(c.appended, 7);
        ASSERT_TRUE(buffer.Append(bytes.data(), c.appended));
        EXPECT_EQ(buffer.GetCapacity(), c.expectedCapacity) << c.initialCapacity << "+" << c.appended;
        EXPECT_EQ(buffer.GetLength(), c.initialLength + c.appended);
        // The first new byte, 7, must land right behind the old length.
        EXPECT_EQ(buffer.GetAt(c.initialLength), 7);
    }
}

TEST(ByteBuffer, AppendKeepsOldBytesAndIgnoresNothing)
{
    lm::ByteBuffer buffer("ab");
    EXPECT_EQ(buffer.GetCapacity(), 2);
    buffer.Append("cd");
    // A null source or a zero count leaves the contents as they are.
    buffer.Append(nullptr, 5);
    buffer.Append(Bytes(1).data(), 0);
    buffer.Append(buffer);
    EXPECT_EQ(Contents(buffer), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}));
}

TEST(ByteBuffer, RemoveAndExtract)
{
    const std::vector<uint8_t> ten = Bytes(10);
    lm::ByteBuffer buffer(ten.data(), 10);
    buffer.Remove(2, 3);
    EXPECT_EQ(Contents(buffer), (std::vector<uint8_t>{0, 1, 5, 6, 7, 8, 9}));

    lm::ByteBuffer cut(ten.data(), 10);
    // A count past the end is cut to what is there, leaving bytes 0 and 1. The next two calls
    // start outside those bytes and change nothing.
    cut.Remove(2, 100);
    EXPECT_EQ(cut.GetLength(), 2);
    cut.Remove(5, 1);
    cut.Remove(-1, 1);
    EXPECT_EQ(cut.GetLength(), 2);

    lm::ByteBuffer source(ten.data(), 10);
    // Extract moves bytes out: only two remain from index 8, and the source shrinks to 8.
    const lm::ByteBuffer part = source.Extract(8, 5);
    EXPECT_EQ(Contents(part), (std::vector<uint8_t>{8, 9}));
    EXPECT_EQ(part.GetCapacity(), 128);
    EXPECT_EQ(source.GetLength(), 8);
}

TEST(ByteBuffer, SubRangeAtOrPastTheEndIsEmpty)
{
    const std::vector<uint8_t> ten = Bytes(10);
    const lm::ByteBuffer buffer(ten.data(), 10);
    const lm::ByteBuffer atEnd = buffer.SubBuffer(10, 300);
    EXPECT_EQ(atEnd.GetLength(), 0);
    // The requested count sets the capacity even when no byte is copied; a negative count falls
    // back to 128.
    EXPECT_EQ(atEnd.GetCapacity(), 300);
    EXPECT_EQ(buffer.SubBuffer(-1, 4).GetLength(), 0);
    EXPECT_EQ(buffer.SubBuffer(3, -4).GetCapacity(), 128);
}

TEST(ByteBuffer, CopyAssignAndCopyTo)
{
    const std::vector<uint8_t> four = Bytes(4, 1);
    lm::ByteBuffer buffer(four.data(), 4);
    // Makes capacity differ from length: the copy constructor takes over the 64, while assignment
    // below reallocates only if the target is too small.
    buffer.Reserve(64);
    const lm::ByteBuffer copy(buffer);
    EXPECT_EQ(copy.GetCapacity(), 64);
    EXPECT_EQ(Contents(copy), four);

    lm::ByteBuffer target(2);
    target = buffer;
    EXPECT_EQ(target.GetCapacity(), 4) << "reallocated to exactly the length";
    lm::ByteBuffer roomy(100);
    roomy = buffer;
    EXPECT_EQ(roomy.GetCapacity(), 100);
    const lm::ByteBuffer& alias = roomy;
    // Both names mean the same object, so this self-assignment must keep its four bytes.
    roomy = alias;
    EXPECT_EQ(Contents(roomy), four);

    uint8_t out[4] = {};
    // A target smaller than the contents gives 0, not a partial count.
    EXPECT_EQ(buffer.CopyTo(out, 3), 0);
    EXPECT_EQ(buffer.CopyTo(out, 4), 4);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(lm::ByteBuffer().CopyTo(out, 4), 0);
}

TEST(ByteBuffer, SmallOperations)
{
    lm::ByteBuffer buffer(6);
    // SetLength stays within the capacity and does not grow the buffer.
    EXPECT_FALSE(buffer.SetLength(7));
    EXPECT_FALSE(buffer.SetFirstByte(1)) << "no bytes in use";
    buffer.Append("abcd");
    EXPECT_EQ(buffer.Sum(), 'a' + 'b' + 'c' + 'd');
    EXPECT_TRUE(buffer.SetFirstByte('z'));
    EXPECT_EQ(buffer.GetAt(0), 'z');
    EXPECT_EQ(buffer.GetAt(4), 0);
    EXPECT_EQ(buffer.GetAt(-1), 0);

    // Adds two zero bytes, one wide terminator, taking the length from 4 to exactly the capacity
    // of 6.
    buffer.TerminateWide();
    EXPECT_EQ(buffer.GetLength(), 6);
    EXPECT_EQ(buffer.GetAt(4), 0);
    EXPECT_EQ(buffer.GetAt(5), 0);
    buffer.ZeroFill();
    EXPECT_EQ(buffer.Sum(), 0);
    buffer.Clear();
    EXPECT_EQ(buffer.GetCapacity(), 6);

    lm::ByteBuffer empty;
    // Without any capacity there is no room for a terminator, and the length stays 0.
    empty.Terminate();
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.Sum(), 0);
}

TEST(ByteBufferQueue, KeepsCopiesInOrder)
{
    lm::ByteBufferQueue queue;
    lm::ByteBuffer buffer("one");
    queue.Push(buffer);
    // Changing the buffer after Push must not reach the queued copy, which still starts with 'o'.
    buffer.SetFirstByte('X');
    queue.Push(lm::ByteBuffer("two"));
    std::unique_ptr<lm::ByteBuffer> first = queue.Pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetAt(0), 'o');
    EXPECT_EQ(queue.Pop()->GetAt(0), 't');
    EXPECT_EQ(queue.Pop(), nullptr);
}

} // namespace
